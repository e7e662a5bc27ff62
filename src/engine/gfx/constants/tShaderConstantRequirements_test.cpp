// A shader family's table of constants and the stages that read them.

#include "engine/gfx/constants/tShaderConstantRequirements.hpp"

#include "engine/gfx/constants/ShaderConstantRecords.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Gfx
{
namespace
{
using tType = tShaderConstantType;
using tRequirements = tShaderConstantRequirements;

TEST(ShaderConstantRequirements, StagesAddAndMark)
{
    const tShaderConstant colour(1, tType::fFloat4(), "gColour", 30);
    tRequirements table;
    table.fMarkPixel(colour);
    table.fMarkStage(tRequirements::cVertexShader, colour);
    ASSERT_EQ(table.fCount(), 1u);
    // Vertex is bit 0 and pixel bit 1, so the byte is 1 + 2 = 3. Both marks reached the same
    // entry.
    EXPECT_EQ(table.fEntry(0).mReqs, 3u);
    std::string dump;
    table.fDump("  ", dump);
    EXPECT_EQ(dump, "  PV.  float4\tgColour\n");

    // Shader type 3 changes nothing; bit 9 adds the constant and no stage.
    const tShaderConstant unused(1, tType::fFloat4x4(), "gUnused", 20);
    table.fMarkStage(3, unused);
    EXPECT_EQ(table.fCount(), 1u);
    // The constant is added before the bit is checked, so the count grows although no stage is
    // stored.
    table.fSetStageBit(unused, 9, true);
    EXPECT_EQ(table.fCount(), 2u);
    EXPECT_FALSE(table.fIsUsed(unused));
    EXPECT_FALSE(table.fTestStageBit(unused, 9));
    // Clearing bit 1 turns 3 into 1: the pixel stage goes and the vertex stage stays.
    table.fSetStageBit(colour, 1, false);
    EXPECT_FALSE(table.fPixelUses(colour));
    EXPECT_TRUE(table.fVertexUses(colour));

    // A merged table adds its constants with the stages they have, and none without.
    const tShaderConstant skinning(0, tType::fFloat3x4Array120(), "gSkinning", 10);
    const tShaderConstant nothing(0, tType::fFloat4(), "gNothing", 5);
    tRequirements other;
    other.fMarkCompute(skinning);
    // The out-of-range bit is a way to get an entry without any stage, which the merge has to
    // skip.
    other.fSetStageBit(nothing, 9, true);
    table.fMerge(other);
    // gColour, gUnused and gSkinning; gNothing was not taken over.
    EXPECT_EQ(table.fCount(), 3u);
    EXPECT_TRUE(table.fComputeUses(skinning));
    EXPECT_FALSE(table.fVertexUses(skinning));
    EXPECT_EQ(table.fFind(nothing), -1);
}

TEST(ShaderConstantRequirements, SortedEntriesAreFoundAtTheirNewPlaces)
{
    tRequirements table;
    // Two ids have the top bit set. Compared as signed numbers they would be negative and sort
    // before 3 and 7.
    const u32 ids[] = {0xFFFFFFF0u, 7, 0x80000000u, 3};
    for (const u32 id : ids)
    {
        table.fMarkVertex(tShaderConstant(0, tType::fFloat4(), "g", id));
    }
    table.fSortById();
    const u32 sorted[] = {3, 7, 0x80000000u, 0xFFFFFFF0u};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(table.fEntry(i).mConstant.mLocalId, sorted[i]);
        // The lookup uses a new handle with the same id and so tests the rebuilt map: id 3 was
        // added at index 3 and must now be found at 0.
        EXPECT_EQ(table.fFind(tShaderConstant(0, tType::fFloat4(), "g", sorted[i])), static_cast<s32>(i));
    }
    const tRequirements::tEntries entries = table.fEntries();
    EXPECT_EQ(entries.mCount, 4u);
    EXPECT_EQ(entries.mStride, 16u);
    // The stride of 16 puts entry 2 at byte 32.
    EXPECT_EQ(entries[2].mConstant.mLocalId, 0x80000000u);
    table.fClear();
    EXPECT_EQ(table.fCount(), 0u);
    // The map has to be emptied with the array, or this id would still give an index into no
    // entries.
    EXPECT_EQ(table.fFind(tShaderConstant(0, tType::fFloat4(), "g", 3)), -1);
}
TEST(ShaderConstantRequirements, LoadsAStoredTable)
{
    // An image of a table and its two entries, as a material file holds them once placed.
    std::vector<u32> image((56 + 2 * 16) / 4, 0);
    // The image is 56 bytes of table followed by two 16-byte entries, 88 bytes in all. It is held
    // as u32 words to be aligned for the records, so the entries begin at word 14.
    auto* table = reinterpret_cast<lip::tShaderConstantRequirements*>(image.data());
    auto* entries = reinterpret_cast<lip::tShaderConstantRequirementsEntry*>(image.data() + 56 / 4);
    const lip::tImageView view{reinterpret_cast<const u8*>(image.data()), image.size() * 4};
    ASSERT_TRUE(table->mConstantEntries.base.mItems.fSet(entries, view));
    table->mConstantEntries.base.mCount = 2;
    // The image stores only the ids of the names, so these two variables keep the strings alive
    // until the table is loaded.
    const tStringPtr shadow("gShadowMap");
    const tStringPtr light("gLights");
    entries[0].mConstant.mName.mWord = shadow.fId();
    entries[0].mConstant.mLocalId = 900;
    // Index 9 in the type table is fTexture2D and 17 is fLightParamsArray6, which the dump prints
    // as sampler2D and tLightParams.
    entries[0].mConstant.mType = 9;
    entries[0].mConstant.mCategory = 255;
    entries[0].mReqs = 2;
    entries[1].mConstant.mName.mWord = light.fId();
    entries[1].mConstant.mLocalId = 12;
    entries[1].mConstant.mType = 17;
    entries[1].mConstant.mCategory = 2;
    entries[1].mReqs = 1;

    tRequirements loaded;
    loaded.fLoadFrom(*table);
    ASSERT_EQ(loaded.fCount(), 2u);
    EXPECT_EQ(loaded.fEntry(1).mConstant.mName, light);
    // Loading keeps the stored order: id 900 stays at index 0, before id 12.
    EXPECT_EQ(loaded.fFind(loaded.fEntry(0).mConstant), 0);
    EXPECT_TRUE(loaded.fVertexUses(loaded.fEntry(1).mConstant));
    std::string dump;
    loaded.fDump("", dump);
    // Stage byte 2 is pixel alone and 1 is vertex alone; the dump puts the pixel column first.
    EXPECT_EQ(dump, "P..  sampler2D\tgShadowMap\n.V.  tLightParams\tgLights\n");
}
} // namespace
} // namespace Ekr::Gfx
