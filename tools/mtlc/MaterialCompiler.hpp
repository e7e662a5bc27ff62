#pragma once

// The material compiler: turns the source form of a material file (cMaterialSourceHelp) into
// the file's load-in-place image. Each shader is a GLSL 4.50 file; the compiler puts before
// its text the binding preamble of its stage and the declarations of the shader globals and
// constants it uses, in the constant buffers and texture slots the material's constant blocks
// give them, and stores the whole text as the shader's byte code.

#include "engine/base/core/Types.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cMaterialSourceHelp;

// Reads a shader file named by the source; false with a message.
using tReadShaderFile = std::function<bool(const std::string& name, std::string& text, std::string& error)>;

// The image of the file, or false with a message naming the line of the first fault.
bool fCompileMaterialSource(std::string_view source, const tReadShaderFile& read, std::vector<u8>& image,
                            std::string& error);
} // namespace Ekr::Tools
