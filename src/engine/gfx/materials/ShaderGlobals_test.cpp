// The shader globals: the table's settled rows, binding glue to a shader's globals with the
// placement check, the stage marks, and what some automatic glue writes.

#include "engine/gfx/materials/ShaderGlobals.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/tMaterialGlue.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderInstance.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace Ekr::Gfx
{
namespace
{
const tShaderConstant& fGlobal(const char* name)
{
    // The name must be in the table, since the row found is dereferenced to get its constant; the
    // expectation puts the name in the test output.
    const tShaderGlobalRow* row = fFindShaderGlobal(name);
    EXPECT_NE(row, nullptr) << name;
    return fShaderGlobalConstant(*row);
}

u32 fNameId(const char* name)
{
    return fGlobal(name).mName.fId();
}

TEST(ShaderGlobals, TheTableHoldsTheSettledRows)
{
    const tShaderConstant& dims = fGlobal("gRenderTargetDims");
    EXPECT_EQ(dims.mCategory, 0u);
    EXPECT_EQ(dims.fType(), tShaderConstantType::fFloat4());
    EXPECT_EQ(dims.mLocalId, 0x4FC4A097u);
    EXPECT_EQ(fGlobal("Invalid").mLocalId, 0xFFFFFFFFu);
    EXPECT_EQ(fGlobal("Null").mLocalId, 0xFFFFFFFEu);
    EXPECT_EQ(fGlobal("Null").fType(), tShaderConstantType::fInvalid());
    EXPECT_EQ(fGlobal("Null").mCategory, 255u);
    EXPECT_EQ(fGlobal("gSampleOffsets").mType, 22u);
    EXPECT_EQ(fGlobal("gAlignmentColors").mType, 18u);
    EXPECT_EQ(fGlobal("gDefaultAlignment").mCategory, 255u);
    EXPECT_EQ(fGlobal("gMtlDamageMap").mLocalId, cMtlDamageMapId);
    // 59 automatic glues (13 view, 43 others shared, 3 per draw) and the model pair.
    u32 shared = 0, instance = 0, model = 0;
    std::set<u32> ids;
    for (u32 i = 0; i < cReservedGlobalCount + cShaderGlobalCount; ++i)
    {
        const tShaderGlobalRow& row = fShaderGlobalRows()[i];
        shared += row.mGlue == tGlobalGlue::cShared;
        instance += row.mGlue == tGlobalGlue::cInstance;
        model += row.mGlue == tGlobalGlue::cModel;
        ids.insert(row.mId);
        // A write function goes with automatic glue and with nothing else: the model pair has glue
        // but no writer here, because the model-transform glue serves both.
        EXPECT_EQ(row.mWrite != nullptr,
                  row.mGlue == tGlobalGlue::cShared || row.mGlue == tGlobalGlue::cInstance)
            << row.mName;
    }
    // 56 shared and 3 per draw make the 59 automatic ones; with the 2 model rows that is 61 rows
    // with glue, and the other 57 of the 118 have none.
    EXPECT_EQ(shared, 56u);
    EXPECT_EQ(instance, 3u);
    EXPECT_EQ(model, 2u);
    // The set drops repeats, so 2 reserved rows plus 116 globals reach 118 only when no two rows
    // share an id.
    EXPECT_EQ(ids.size(), 118u);
}

TEST(ShaderGlobals, BindingFillsEmptySlotsAndReportsMisplacedGlobals)
{
    // Both model globals: one normal-matrix glue, in the normal slot.
    tGlueSlots slots{{fNameId("gModelPosToWorld"), {}}, {fNameId("gModelNormalToWorld"), {}}};
    std::string errors;
    EXPECT_TRUE(fBindShaderGlobals(slots, nullptr, errors));
    // The position slot stays empty because the one glue in the normal slot serves both
    // transforms.
    EXPECT_FALSE(slots[fNameId("gModelPosToWorld")]);
    ASSERT_TRUE(slots[fNameId("gModelNormalToWorld")]);
    EXPECT_EQ(slots[fNameId("gModelNormalToWorld")]->fClassId(), tVsGlueModelNormalToWorld::cId);
    EXPECT_TRUE(errors.empty());

    // Two globals in the wrong buffers give two lines in the table's order; a texture and a
    // rightly placed global none; a filled slot keeps its glue.
    const tRefCounterPtr<tMaterialGlue> kept(new tPsGlueShadowMap);
    // gTime is listed before gRenderTargetDims here, yet the expected text has them the other way
    // round, so the lines must follow the table and not the caller's list.
    tGlueSlots placed{{fNameId("gTime"), {}},
                      {fNameId("gRenderTargetDims"), {}},
                      {fNameId("gDiffuseMap"), {}},
                      {fNameId("gInstanceTint"), {}},
                      {fNameId("gWorldEyePos"), kept}};
    // The misplaced pair is gTime in 1 and gRenderTargetDims in 2, both of which belong in 0.
    // gDiffuseMap may sit at 5 unreported, since a texture belongs to no constant buffer.
    const tDeclaredBuffers declared{{fNameId("gTime"), 1},
                                    {fNameId("gRenderTargetDims"), 2},
                                    {fNameId("gDiffuseMap"), 5},
                                    {fNameId("gInstanceTint"), 2},
                                    {fNameId("gWorldEyePos"), 0}};
    EXPECT_FALSE(fBindShaderGlobals(placed, &declared, errors));
    // The exact match also needs the string to be empty beforehand, because the call appends; the
    // first binding above left it so.
    EXPECT_EQ(errors, "Global gRenderTargetDims is defined in constant buffer 2 but should be in 0\n"
                      "Global gTime is defined in constant buffer 1 but should be in 0\n");
    EXPECT_EQ(placed[fNameId("gWorldEyePos")], kept);
    ASSERT_TRUE(placed[fNameId("gTime")]) << "a misplaced global still gets its glue";
    EXPECT_EQ(placed[fNameId("gTime")]->fClassId(), 0x226C77A3u);
    EXPECT_TRUE(placed[fNameId("gTime")]->fIsShared());
    EXPECT_FALSE(placed[fNameId("gInstanceTint")]->fIsShared());
    EXPECT_FALSE(placed[fNameId("gDiffuseMap")]) << "no automatic glue";
}

TEST(ShaderGlobals, MarksStagesOfNamedAndViewGlobals)
{
    tShaderConstantRequirements requirements;
    const tGlueSlots slots{{fNameId("gFogParams"), {}}, {fNameId("gScene"), {}}};
    fMarkShaderGlobalsUsed(1, slots, requirements);
    // Stage 3 lies past vertex, pixel and compute; the count must still be the two globals named
    // in the slots.
    fMarkShaderGlobalsUsed(3, slots, requirements);
    EXPECT_EQ(requirements.fCount(), 2u);
    EXPECT_TRUE(requirements.fPixelUses(fGlobal("gFogParams")));
    EXPECT_FALSE(requirements.fVertexUses(fGlobal("gScene")));
    fMarkViewGlobalsForAllStages(requirements);
    // The 13 view globals of buffer 0 join the 2 already marked. The sum is 15 because neither
    // gFogParams nor gScene is a buffer 0 global.
    EXPECT_EQ(requirements.fCount(), 15u);
    // Bits for vertex, pixel and compute together: 1 + 2 + 4 = 7.
    EXPECT_EQ(requirements.fEntry(requirements.fFind(fGlobal("gTime"))).mReqs, 7u);
}

// An instance with a fixed fade-out distance of 10 and a band the test can change, to reach both
// the clamped and the unclamped fade.
class tFadingInstance final : public tRenderInstance
{
public:
    f32 fFarFadeOutDistance() const override { return 10.0f; }
    f32 fFadeBandDistance() const override { return mBand; }
    f32 mBand = 25.0f;
};

using ShaderGlobalGlue = tRecordingDeviceTest;

TEST_F(ShaderGlobalGlue, WritesTheWholeLightArrayAndAClampedFade)
{
    const tShaderConstant& lights = fGlobal("gLightParams");
    const tShaderConstant& fade = fGlobal("gFadeDistSq");
    tShaderConstantRequirements requirements;
    requirements.fMarkPixel(lights);
    requirements.fMarkPixel(fade);
    tMaterialConstantBlock block;
    block.fBuild(*mDevice, requirements, 0);

    tPassContext context;
    // Each record gets its own non-zero value although only one light counts, so a copy that
    // stopped at mLightCount would fail the comparison.
    for (u32 i = 0; i < tPassContext::cMaxLights; ++i)
    {
        context.mLights[i].mColorFront = Math::tVec4f(static_cast<f32>(i + 1), 0.0f, 0.0f, 0.0f);
    }
    context.mLightCount = 1;
    tMaterial material;
    tFadingInstance instance;
    const tGlueApply apply{material, block, *mDevice, context, &instance};
    const tRefCounterPtr<tMaterialGlue> lightGlue(tAutoGlue::fCreate(lights.mLocalId, lights));
    const tRefCounterPtr<tMaterialGlue> fadeGlue(tAutoGlue::fCreate(fade.mLocalId, fade));
    lightGlue->fApplyShared(apply);
    fadeGlue->fApplyShared(apply);
    const auto* entry = block.fFindConstant(lights);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::memcmp(block.fBuffer(3).mShadow + entry->mOffset, context.mLights, 480), 0)
        << "six records whatever the light count";

    // D = 10, B = 25: x is max(D - B, 0)^2 = 0, y is D^2.
    const auto* fadeEntry = block.fFindConstant(fade);
    f32 written[4];
    std::memcpy(written, block.fBuffer(2).mShadow + fadeEntry->mOffset, 16);
    EXPECT_EQ(written[0], 0.0f) << "the shared apply of an instance glue writes nothing";
    // The fade depends on the instance, so only the per-draw apply writes it, taking both
    // distances from the instance in the apply.
    fadeGlue->fApplyInstance(apply);
    std::memcpy(written, block.fBuffer(2).mShadow + fadeEntry->mOffset, 16);
    EXPECT_EQ(written[0], 0.0f);
    EXPECT_EQ(written[1], 100.0f);
    EXPECT_EQ(written[3], 1.0f);
    // With a band of 4 the difference is 10 - 4 = 6, so x becomes 36 and the clamp plays no part.
    instance.mBand = 4.0f;
    fadeGlue->fApplyInstance(apply);
    std::memcpy(written, block.fBuffer(2).mShadow + fadeEntry->mOffset, 16);
    EXPECT_EQ(written[0], 36.0f);
}
} // namespace
} // namespace Ekr::Gfx
