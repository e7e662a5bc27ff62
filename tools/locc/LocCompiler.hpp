#pragma once

// The localisation table's source form and its image (".locb"): string entries (an id and its
// display text) and path entries (an id and the file it names), in the order given.

#include "engine/base/core/Types.hpp"
#include "engine/rtti/tClassId.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ekr::Tools
{
using tLocStrings = std::vector<std::pair<std::string, std::u16string>>;
using tLocPaths = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* cLocSourceHelp =
    "A localisation table, one entry per line; blank lines and lines starting with '#' are\n"
    "skipped:\n"
    "    string ID TEXT   the display text of the id: the rest of the line, UTF-8\n"
    "    path ID PATH     the file the id names; its extension gives the resource type\n";

// The image with the entries in the given order; every path names a resource of `pathClass`.
std::vector<u8> fLocalizationImage(const tLocStrings& strings, const tLocPaths& paths,
                                   Rtti::tClassId pathClass);
// The image with each path typed by its extension.
std::vector<u8> fLocalizationImage(const tLocStrings& strings, const tLocPaths& paths);

// Compiles the source form; false with "LINE: message" in `error`.
bool fCompileLocSource(std::string_view source, std::vector<u8>& image, std::string& error);
} // namespace Ekr::Tools
