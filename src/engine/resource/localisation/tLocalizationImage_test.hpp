#pragma once

// Test images of ".locb" localisation tables, written by the table compiler's writer.

#include "locc/LocCompiler.hpp"

#include <string>

namespace Ekr::Testing
{
using tLocImageStrings = Tools::tLocStrings;
using tLocImagePaths = Tools::tLocPaths;

// A table image with the strings and paths in the given order; every path names a resource of
// the given class.
inline std::string fLocalizationImage(const tLocImageStrings& strings, const tLocImagePaths& paths,
                                      Rtti::tClassId pathClass)
{
    const std::vector<u8> bytes = Tools::fLocalizationImage(strings, paths, pathClass);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace Ekr::Testing
