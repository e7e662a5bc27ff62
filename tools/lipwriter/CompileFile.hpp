#pragma once

// The common run of the compiling tools: read the source file, compile it, write the image
// (to the source path with "b" appended when no output is given). Messages go to standard
// error prefixed by the tool's name; the result is the tool's exit code: 0 done, 1 the source
// does not compile, 2 a file cannot be read or written.

#include "engine/base/core/Types.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Ekr::Tools
{
using tCompile = std::function<bool(const std::string& source, std::vector<u8>& image, std::string& error)>;

int fCompileFile(const char* tool, const std::string& input, std::string output, const tCompile& compile);
} // namespace Ekr::Tools
