// Each load-in-place type the engine registers accepts exactly the version of its format, and
// the writers write that version, so that files built to the format load and others do not.

#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tScriptFile.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tTilePackage.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "scriptc/ScriptCompiler.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace Ekr
{
namespace
{
namespace Id = Rtti::FixedId;

// The version of every compiled format, as the formats define them.
const std::map<Rtti::tClassId, std::pair<const char*, u32>> cFormatVersions = {
    {Id::tSceneGraphFile, {"tSceneGraphFile", 16}},
    {Id::tFxFile, {"tFxFile", 7}},
    {Id::tMaterialFile, {"tMaterialFile", 4}},
    {Id::tAnimPackFile, {"tAnimPackFile", 3}},
    {Id::tFilePackageFile, {"tFilePackageFile", 2}},
    {Id::tGeometryFile, {"tGeometryFile", 2}},
    {Id::tMotionMapFile, {"tMotionMapFile", 2}},
    {Id::tTextureFile, {"tTextureFile", 2}},
    {Id::tAniMapFile, {"tAniMapFile", 1}},
    {Id::tDataTableFile, {"tDataTableFile", 1}},
    {Id::tLocalizationFile, {"tLocalizationFile", 1}},
    {Id::tScriptFile, {"tScriptFile", 1}},
    {Id::tSkeletonFile, {"tSkeletonFile", 1}},
    {Id::tTilePackage, {"tTilePackage", 1}},
    {Id::tFont, {"tFont", 0}},
    {Id::tSwfFile, {"tSwfFile", 0}},
    {Id::tTtfFile, {"tTtfFile", 0}},
    {Id::tXmlFile, {"tXmlFile", 0}},
};

// Reads the version word at byte 16 of a compiled image, which must therefore hold at least 20
// bytes; callers assert that the compiler succeeded first. It uses memcpy because a byte buffer
// promises no u32 alignment.
u32 fStoredVersion(const std::vector<u8>& image)
{
    u32 version = ~0u;
    std::memcpy(&version, image.data() + 16, sizeof(version));
    return version;
}

// Checks types reached in two ways against the table above: the four named objects directly, then
// what the registry enumerates. A type that accepts a range of versions fails even if the right
// version lies within it.
TEST(FormatVersions, EveryRegisteredTypeAcceptsExactlyItsFormatsVersion)
{
    // Named here so that their registrations are in this program.
    for (const tLoadInPlaceFileType* type : {&lip::cSceneGraphFileType, &lip::cTilePackageFileType,
                                             &lip::cDataTableFileType, &lip::cScriptFileType})
    {
        // With both bounds equal, checking the minimum alone settles the accepted version. The
        // at() lookup throws for a file type without a row in the table, which also fails the
        // test.
        ASSERT_EQ(type->mMinVersion, type->mMaxVersion);
        EXPECT_EQ(type->mMinVersion, cFormatVersions.at(type->mFileType).second)
            << cFormatVersions.at(type->mFileType).first;
    }

    // The callback has no captures, so the map travels through the void pointer and is cast back
    // to the same type. A class id enumerated twice overwrites its entry, so the map holds one
    // record per id.
    std::map<Rtti::tClassId, tLoadInPlaceFileType> registered;
    fForEachLoadInPlaceResourceType(
        [](void* context, Rtti::tClassId classId, const tLoadInPlaceFileType& type)
        { (*static_cast<decltype(registered)*>(context))[classId] = type; },
        &registered);
    // Without this list a registry that enumerates too little would pass, since the loop after it
    // checks only what was found.
    for (const Rtti::tClassId expected :
         {Id::tSceneGraphFile, Id::tTilePackage, Id::tDataTableFile, Id::tScriptFile, Id::tFilePackageFile,
          Id::tLocalizationFile, Id::tTtfFile})
    {
        EXPECT_EQ(registered.count(expected), 1u)
            << cFormatVersions.at(expected).first << " is not registered";
    }
    for (const auto& [classId, type] : registered)
    {
        const auto format = cFormatVersions.find(classId);
        if (format == cFormatVersions.end())
        {
            continue; // a test's own type
        }
        // The id given to the callback and the one inside the record are separate values, so their
        // agreement is checked as well as the version.
        EXPECT_EQ(type.mFileType, classId) << format->second.first;
        EXPECT_EQ(type.mMinVersion, format->second.second) << format->second.first;
        EXPECT_EQ(type.mMaxVersion, format->second.second) << format->second.first;
    }
}

TEST(FormatVersions, TheCompilersWriteTheirFormatsVersion)
{
    std::vector<u8> image;
    std::string error;
    ASSERT_TRUE(Tools::fCompileTableSource("[table T]\nrow | A:Int\nx | 1\n", image, error)) << error;
    EXPECT_EQ(fStoredVersion(image), 1u);
    // Both formats are at version 1, so table bytes left in the buffer could satisfy the script
    // check too.
    image.clear();
    ASSERT_TRUE(Tools::fCompileScriptSource("local a = 1;\n", "v.nut", {}, image, error)) << error;
    EXPECT_EQ(fStoredVersion(image), 1u);
}
// A file of every registered type whose header says a version one off its format's is refused
// as a bad header, before anything of it is read; the same file with the right version gets past
// the header.
TEST(FormatVersions, AVersionOneOffIsRefusedByEveryRegisteredType)
{
    std::map<Rtti::tClassId, tLoadInPlaceFileType> registered;
    for (const tLoadInPlaceFileType* type : {&lip::cSceneGraphFileType, &lip::cTilePackageFileType,
                                             &lip::cDataTableFileType, &lip::cScriptFileType})
    {
        registered[type->mFileType] = *type;
    }
    fForEachLoadInPlaceResourceType(
        [](void* context, Rtti::tClassId classId, const tLoadInPlaceFileType& type)
        { (*static_cast<decltype(registered)*>(context))[classId] = type; },
        &registered);
    ASSERT_GE(registered.size(), 7u);
    for (const auto& [classId, type] : registered)
    {
        const Rtti::tClassDescriptor& root = type.mRoot();
        // A zeroed root record with the file header.
        const auto fImage = [&, classId = classId, &type = type](u32 version)
        {
            // Rounds the root record's size up to a multiple of 16: a size of 104 gives 119 / 16 =
            // 7, so 112 bytes, while 112 stays 112.
            std::vector<u8> bytes((root.mSize + 15) / 16 * 16, 0);
            std::memcpy(bytes.data(), &classId, 4);
            std::memcpy(bytes.data() + offsetof(lip::tBinaryFileBase, mSignature), lip::cSignature,
                        sizeof(lip::cSignature));
            std::memcpy(bytes.data() + offsetof(lip::tBinaryFileBase, mFileType), &type.mFileType, 4);
            std::memcpy(bytes.data() + offsetof(lip::tBinaryFileBase, mVersion), &version, 4);
            return bytes;
        };
        std::vector<u32> offVersions = {type.mMaxVersion + 1};
        // Version 0 has no lower neighbour: subtracting 1 from an unsigned 0 would wrap to the
        // largest u32. A type at version 1 is tried with 2 and 0, a type at version 0 with 1 only.
        if (type.mMinVersion > 0)
        {
            offVersions.push_back(type.mMinVersion - 1);
        }
        for (const u32 version : offVersions)
        {
            lip::OwnedImage image(fImage(version));
            tPinList pins;
            EXPECT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), type, pins),
                      lip::tLoadResult::cBadHeader)
                << root.mName << " version " << version;
            EXPECT_EQ(pins.fCount(), 0u);
        }
        lip::OwnedImage image(fImage(type.mMinVersion));
        tPinList pins;
        const lip::tLoadResult result = fLoadInPlaceFile(image.fData(), image.fSize(), type, pins);
        // A zeroed record may still be refused for its contents, so any result but a bad header
        // counts as having passed the version check.
        EXPECT_NE(result, lip::tLoadResult::cBadHeader) << root.mName;
        if (result == lip::tLoadResult::cOk)
        {
            // Only a successful load is unloaded, with the pins it filled and while the image
            // still owns the memory.
            fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(image.fData()), pins);
        }
    }
}
} // namespace
} // namespace Ekr
