#pragma once

// Test images of ".locb" localisation tables, written with lip::ImageWriter.

#include "engine/resource/localisation/tLocalizationFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Ekr::Testing
{
using tLocImageStrings = std::vector<std::pair<std::string, std::u16string>>;
using tLocImagePaths = std::vector<std::pair<std::string, std::string>>;

// A table image with the strings and paths in the given order; every path names a resource of
// the given class.
inline std::string fLocalizationImage(const tLocImageStrings& strings, const tLocImagePaths& paths,
                                      Rtti::tClassId pathClass)
{
    using lip::tLocalizationFile;
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<tLocalizationFile>();
    writer.fFileHeader(Rtti::FixedId::tLocalizationFile, cLocalizationFileVersion);
    const u32 strings0 = writer.fArray<tLocalizationFile::tStringEntry>(
        root + offsetof(tLocalizationFile, mRawStrings), static_cast<u32>(strings.size()));
    for (u32 i = 0; i < strings.size(); ++i)
    {
        const u32 at = strings0 + i * 12;
        writer.fPoint(at, writer.fStringEntry(strings[i].first));
        const std::u16string& text = strings[i].second;
        const u32 chars = writer.fArray<char16_t>(at + 4, static_cast<u32>(text.size() + 1));
        for (u32 c = 0; c < text.size(); ++c)
        {
            writer.fWrite<char16_t>(chars + 2 * c, text[c]);
        }
    }
    const u32 paths0 = writer.fArray<tLocalizationFile::tPathEntry>(
        root + offsetof(tLocalizationFile, mRawPaths), static_cast<u32>(paths.size()));
    for (u32 i = 0; i < paths.size(); ++i)
    {
        writer.fPoint(paths0 + i * 8, writer.fStringEntry(paths[i].first));
        writer.fPoint(paths0 + i * 8 + 4, writer.fResourceIdEntry(pathClass, paths[i].second));
    }
    const std::vector<u8> bytes = writer.fFinish();
    return std::string(bytes.begin(), bytes.end());
}
} // namespace Ekr::Testing
