// The game's resource types as the program has them: the extension rows in their order, the
// registry's record of every load-in-place file class, and the classes made from a class id,
// with the ids and sizes their images are written with.

#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
// Compares the table index by index, so a row moved, added or dropped fails. Position is what
// identifies a row here because class ids repeat: 0x84e879be fills six rows and 0x08139e89 two,
// both of the latter with .nutb as the compiled extension.
TEST(GameResourceTypes, TheExtensionTableHasItsRowsInOrder)
{
    struct tRow
    {
        Rtti::tClassId mClassId;
        const char* mSource;
        const char* mCompiled;
    };
    const tRow expected[] = {
        {0x0d00a932, ".fxml", ".fxb"},   {0xdd7f2370, ".", ".geob"},
        {0x26980d95, ".derml", ".derb"}, {0x26980d95, ".", ".mtlb"},
        {0x84e879be, ".png", ".pngb"},   {0x84e879be, ".tga", ".tgab"},
        {0x84e879be, ".bmp", ".bmpb"},   {0x84e879be, ".dds", ".ddsb"},
        {0x84e879be, ".tatml", ".tatb"}, {0x84e879be, ".", ".texb"},
        {0xb164c06c, ".fntml", ".fntb"}, {0x08139e89, ".nut", ".nutb"},
        {0x08139e89, ".goaml", ".nutb"}, {0xe3ddd58d, ".animap", ".animapb"},
        {0xd246627f, ".anipk", ".anib"}, {0xcb91a25f, ".momap", ".momapb"},
        {0x2f5d3b8f, ".sklml", ".sklb"}, {0xa687305f, ".tab", ".tabb"},
        {0xd5cb5860, ".locml", ".locb"}, {0x54eedb93, ".mshml", ".mshb"},
        {0x54eedb93, ".ekrml", ".ekrb"}, {0xf28e6f5e, ".sacml", ".sacb"},
        {0x806571e6, ".xml", ".xmlb"},   {0x65fdee83, ".swf", ".swfb"},
        {0x7ce467f5, ".ttf", ".ttfb"},
    };
    // The rows after the typed ones: each is expected to have class id 0 and "." as its source, so
    // only the compiled extension is listed. Here .nutb appears once more, without a class.
    const char* const plain[] = {".ini",  ".tmp",  ".wem",        ".wav", ".wmv", ".bnk",
                                 ".ogv",  ".bikb", ".buildstamp", ".log", ".txt", ".json",
                                 ".nutb", ".dat",  ".sfo",        ".trp", ".jpg"};
    u32 count = 0;
    const tFileTypeRow* rows = fFileTypeTable(count);
    // The 25 typed and 17 plain rows make 42. A mismatch must stop the test, because the loop runs
    // to count and a longer table would index plain past its end.
    ASSERT_EQ(count, 42u);
    for (u32 i = 0; i < count; ++i)
    {
        // Indices 0 to 24 are typed; from there the index is shifted, so i = 25 compares with
        // plain[0], .ini, and is reported as row 26.
        const bool typed = i < std::size(expected);
        EXPECT_EQ(rows[i].mClassId, typed ? expected[i].mClassId : 0u) << "row " << i + 1;
        // Wrapped in std::string so that the text is compared and not the pointers.
        EXPECT_EQ(std::string(rows[i].mSourceExtension), typed ? expected[i].mSource : ".")
            << "row " << i + 1;
        EXPECT_EQ(std::string(rows[i].mCompiledExtension),
                  typed ? expected[i].mCompiled : plain[i - std::size(expected)])
            << "row " << i + 1;
    }
}

TEST(GameResourceTypes, EveryFileClassHasItsRecord)
{
    const Rtti::tClassId fileClasses[] = {0xe3ddd58d, 0xd246627f, 0xa687305f, 0xf28e6f5e, 0xb164c06c,
                                          0x0d00a932, 0xdd7f2370, 0xd5cb5860, 0x26980d95, 0xcb91a25f,
                                          0x54eedb93, 0x08139e89, 0x2f5d3b8f, 0x65fdee83, 0x84e879be,
                                          0x1b32c6e1, 0x7ce467f5, 0x806571e6};
    for (const Rtti::tClassId id : fileClasses)
    {
        const tResourceTypeInfo* record = fFindResourceType(id);
        // The record is dereferenced below, so a missing one has to end the test here.
        ASSERT_NE(record, nullptr) << std::hex << id;
        EXPECT_NE(record->mFlags & tResourceTypeInfo::cRegistered, 0) << std::hex << id;
        // Textures alone read their header first: their size word lies at 108.
        const bool texture = id == 0x84e879be;
        // Compared with 1 rather than with nonzero, so the expectation also fixes cExplicitLoad as
        // the lowest bit. For the other classes both the flag and the offset must be 0.
        EXPECT_EQ(record->mFlags & tResourceTypeInfo::cExplicitLoad, texture ? 1 : 0) << std::hex << id;
        EXPECT_EQ(record->mSizeWordOffset, texture ? 108 : 0) << std::hex << id;
    }
}

// Looks each class up by id and compares its name and size. The sizes are literals and not sizeof
// expressions, so the expectation stays put when a class changes.
TEST(GameResourceTypes, ClassesMadeFromAnIdKeepTheirIdsAndSizes)
{
    struct tClass
    {
        const char* mName;
        Rtti::tClassId mClassId;
        u32 mSize;
    };
    const tClass classes[] = {
        {"t3dGridEntityDef", 0x784929c6, 188},
        {"tAniMapFile", 0xe3ddd58d, 112},
        {"tAnimPackFile", 0xd246627f, 156},
        {"tAttachmentEntityDef", 0x4eb17202, 180},
        {"tCameraEntityDef", 0x49ec69de, 180},
        {"tDataTableFile", 0xa687305f, 104},
        {"tDefaultMaterial", 0xf204ff10, 32},
        {"tEntityData", 0x0aace494, 12},
        {"tFilePackageFile", 0xf28e6f5e, 112},
        {"tFont", 0xb164c06c, 212},
        {"tFontMaterial", 0x1f0966f4, 44},
        {"tFullBrightMaterial", 0xb3656786, 60},
        {"tFxFile", 0x0d00a932, 136},
        {"tGeometryFile", 0xdd7f2370, 124},
        {"tHeightFieldMaterial", 0xa3b757a1, 248},
        {"tHeightFieldMeshEntityDef", 0xe36fc9a1, 292},
        {"tLocalizationFile", 0xd5cb5860, 208},
        {"tMaterialFile", 0x26980d95, 224},
        {"tMeshEntityDef", 0xc1a483b7, 188},
        {"tMotionMapFile", 0xcb91a25f, 116},
        {"tNavGraphEntityDef", 0x7bc32a63, 180},
        {"tNavMeshEntityDef", 0xc22f32ba, 288},
        {"tParticleMaterial", 0x0e942d6a, 52},
        {"tPathDecalEntityDef", 0xdfdbee33, 208},
        {"tPathEntityDef", 0x935dc54f, 188},
        {"tPhongMaterial", 0xcb723280, 192},
        {"tPluginMiniMapData", 0xbe6247bc, 28},
        {"tSceneGraphFile", 0x54eedb93, 304},
        {"tScriptFile", 0x08139e89, 248},
        {"tShadeMaterial", 0xc4b4be0e, 80},
        {"tShapeEntityDef", 0x5714ab93, 192},
        {"tSkeletonFile", 0x2f5d3b8f, 336},
        {"tSolidColorMaterial", 0xeceae8b1, 32},
        {"tSwfFile", 0x65fdee83, 104},
        {"tTextureFile", 0x84e879be, 132},
        {"tTileCanvasEntityDef", 0x982d49bc, 188},
        {"tTileEntityDef", 0xd07a0032, 208},
        {"tTilePackage", 0x1b32c6e1, 116},
        {"tTtfFile", 0x7ce467f5, 104},
        {"tXmlFile", 0x806571e6, 104},
    };
    for (const tClass& expected : classes)
    {
        const Rtti::tFixedClass* row = Rtti::fFindFixedClass(expected.mClassId);
        // Ends the test at the first id without a row, since row is read next; a wrong name or
        // size is only recorded, so the remaining classes are still checked.
        ASSERT_NE(row, nullptr) << expected.mName;
        EXPECT_EQ(std::string(row->mName), expected.mName);
        EXPECT_EQ(row->mSize, expected.mSize) << expected.mName;
    }
}
} // namespace
} // namespace Ekr
