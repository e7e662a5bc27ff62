#pragma once

// The animation compiler: turns the source forms of skeletons (".sklml") and animation packs
// (".anipk") into their load-in-place images (".sklb", ".anib"). The source forms are described
// by cAnimSourceHelp.

#include "engine/base/core/Types.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cAnimSourceHelp;

// The image of the file the source's first directive names ("skeleton" or "pack"), or false with
// a message naming the line of the first fault.
bool fCompileAnimSource(std::string_view source, std::vector<u8>& image, std::string& error);

// Where the compiled file goes by default: ".sklml" becomes ".sklb", ".anipk" becomes ".anib",
// any other name gets "b" appended.
std::string fAnimOutputPath(const std::string& input);
} // namespace Ekr::Tools
