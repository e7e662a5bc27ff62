#pragma once

// The animation compiler: turns the source forms of skeletons (".sklml"), animation packs
// (".anipk"), motion maps (".momap"), anim maps (".animap") and effects (".fxml") into their
// load-in-place images (".sklb", ".anib", ".momapb", ".animapb", ".fxb"). The source forms are
// described by cAnimSourceHelp.

#include "engine/base/core/Types.hpp"
#include "lipwriter/CompileFile.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cAnimSourceHelp;

// The image of the file the source's first directive names ("skeleton", "pack", "motionmap" or
// "animap" or "effect"), or false with a message naming the line of the first fault.
bool fCompileAnimSource(std::string_view source, std::vector<u8>& image, std::string& error);

// The sources whose compiled file is named by default.
inline constexpr tSourceKind cAnimSourceKinds[] = {{".sklml", ".sklb"},
                                                   {".anipk", ".anib"},
                                                   {".momap", ".momapb"},
                                                   {".animap", ".animapb"},
                                                   {".fxml", ".fxb"}};
} // namespace Ekr::Tools
