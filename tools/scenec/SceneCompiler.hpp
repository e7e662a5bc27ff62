#pragma once

// The scene compiler: turns a scene's source form (".ekrml") into its load-in-place image
// (".ekrb"). The source form is described by cSceneSourceHelp.

#include "engine/base/core/Types.hpp"
#include "lipwriter/CompileFile.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cSceneSourceHelp;

// The scene file's image, or false with a message naming the line of the first fault.
bool fCompileSceneSource(std::string_view source, std::vector<u8>& image, std::string& error);

inline constexpr tSourceKind cSceneSourceKinds[] = {{".ekrml", ".ekrb"}};
} // namespace Ekr::Tools
