// The named glue kinds: merging two shaders' lists into a pass, the fallbacks of the kinds that
// read the material's values, the atlas vector, an empty light list, and clones.

#include "engine/gfx/materials/tMaterialGlue.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/device/tShaderPass.hpp"
#include "engine/gfx/materials/MaterialFileRecords.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/resource/depot/tResourceProvider.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Ekr::Gfx
{
namespace
{
using tType = tShaderConstantType;
using Math::tVec4f;

// Glue under test writes to these constants, and the fixture below marks all four for the pixel
// stage. Values are read back only from the float4 ones, since the texture constant has no vector
// to compare.
const tShaderConstant cVector(1, tType::fFloat4(), "gGlueVector", 0x7E571001u);
const tShaderConstant cAtlasVector(1, tType::fFloat4(), "gGlueAtlasVector", 0x7E571002u);
const tShaderConstant cAtlas(-1, tType::fTexture2D(), "gGlueAtlas", 0x7E571003u);
const tShaderConstant cLightArray(1, tType::fFloat4Array4(), "gGlueLights", 0x7E571004u);

TEST(MaterialGlueLists, MergingKeepsTheFirstListAndAddsWhatItLacks)
{
    // Three objects of one kind with equal members, so the expected lists can only tell them apart
    // by address.
    tPsGlueShadowMap a, b, c;
    using tList = tShaderPass::tGlueList;
    // The second list is checked against what is already merged: b is in both lists and appears
    // once.
    EXPECT_EQ(tShaderPass::fMergeGlue({&a, &b}, {&b, &c}), (tList{&a, &b, &c}));
    // Repeats inside the first list survive, while the next case shows a repeat inside the second
    // list collapsing to one entry.
    EXPECT_EQ(tShaderPass::fMergeGlue({&a, &a}, {}), (tList{&a, &a}));
    EXPECT_EQ(tShaderPass::fMergeGlue({}, {&c, &c}), (tList{&c}));
    EXPECT_TRUE(tShaderPass::fMergeGlue({}, {}).empty());
}

TEST(MaterialGlueValues, SamplersFallBackByTheirSource)
{
    tPassContext context;
    tShadeMaterialGlueValues values;
    values.mSamplers.resize(3);
    values.mSamplers[0].mTexSrc = 0;
    values.mSamplers[1].mTexSrc = 1;
    values.mSamplers[2].mTexSrc = 2;
    // Comparing addresses shows which texture object was chosen, even when all of them are empty.
    // Source 0 gives the sampler's own texture, 1 the default and 2 the second scene texture;
    // index 3 is past the three samplers and also gives the default.
    EXPECT_EQ(&values.fSampler(0, context), &values.mSamplers[0].mTexRef);
    EXPECT_EQ(&values.fSampler(1, context), &context.mDefaultTexture);
    EXPECT_EQ(&values.fSampler(2, context), &context.mSecondSceneTexture);
    EXPECT_EQ(&values.fSampler(3, context), &context.mDefaultTexture);
    // Starts at zero so that the 1 read below must have been written by the call.
    tVec4f info(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(&values.fAtlasSampler(3, context, info), &context.mDefaultTexture);
    EXPECT_EQ(info.x, 1.0f);
    // With no vectors stored the result is null, so a caller has to supply its own fallback.
    EXPECT_EQ(values.fVector(0), nullptr);
    EXPECT_STREQ(values.fString(5).fCStr(), "");
}

tTextureFile gAtlasFile;
// The resolver is a plain function without captured state, so the test passes its texture
// description through a global. Whatever resource is asked for, the answer is the same file.
const tTextureFile* fResolveAtlas(const tResource&)
{
    return &gAtlasFile;
}

class MaterialGlueKinds : public tRecordingDeviceTest
{
protected:
    // The base set-up comes first because building the block needs mDevice. Constants must be
    // marked before fBuild, which lays out the block from the requirements.
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        tShaderConstantRequirements requirements;
        for (const tShaderConstant* constant : {&cVector, &cAtlasVector, &cAtlas, &cLightArray})
        {
            requirements.fMarkPixel(*constant);
        }
        mBlock.fBuild(*mDevice, requirements, 0);
    }
    void TearDown() override
    {
        // Released before the base tears down, in the reverse order of SetUp.
        mBlock.fRelease();
        tRecordingDeviceTest::TearDown();
    }

    // Reads one 16-byte vector from the block's shadow memory, so no draw is needed; element 2 of
    // an array starts 32 bytes after the constant's offset. The constant must be one marked in
    // SetUp, as the entry found is used directly.
    tVec4f fRead(const tShaderConstant& constant, u32 element = 0) const
    {
        const auto* entry = mBlock.fFindConstant(constant);
        tVec4f value(-7.0f, -7.0f, -7.0f, -7.0f);
        std::memcpy(&value, mBlock.fBuffer(1).mShadow + entry->mOffset + element * 16, 16);
        return value;
    }

    tMaterialConstantBlock mBlock;
    tPassContext mContext;
    tTestShadingMaterial mMaterial;
};

TEST_F(MaterialGlueKinds, MaterialVectorsPastTheCountAreOnes)
{
    mMaterial.mValues.mVectors = {tVec4f(0.25f, 0.5f, 0.75f, 1.0f)};
    tPsGlueMaterialVector glue;
    glue.mConstants[0] = cVector;
    // One vector is stored, so index 1 is the first one out of range. The x component tells the
    // fallback (1) from vector 0 (0.25); w would be 1 either way.
    glue.mValue = 1;
    glue.fApplyShared({mMaterial, mBlock, *mDevice, mContext});
    EXPECT_EQ(fRead(cVector).x, 1.0f);
    EXPECT_EQ(fRead(cVector).w, 1.0f);
    glue.mValue = 0;
    glue.fApplyShared({mMaterial, mBlock, *mDevice, mContext});
    EXPECT_EQ(fRead(cVector).y, 0.5f);
}

TEST_F(MaterialGlueKinds, AnAtlasSetsItsSubTextureCountsAndSizes)
{
    tResourceId id;
    id.mClassId = 7;
    id.mPath = tFilePathPtr("art/atlas.tga");
    const tResourcePtr resource(new tResource(id, tResourceProviderPtr()));
    // The global is reset first so that no fields from an earlier use remain.
    gAtlasFile = tTextureFile();
    gAtlasFile.mSubTexCountX = 4;
    gAtlasFile.mSubTexCountY = 2;
    gAtlasFile.mSubTexWidth = 128;
    gAtlasFile.mSubTexHeight = 64;
    // Installed statically rather than on the material, so it has to be in place before the glue
    // is applied and removed again afterwards.
    tTextureReference::fSetTextureFileResolver(&fResolveAtlas);
    mMaterial.mValues.mSamplers.resize(1);
    mMaterial.mValues.mSamplers[0].mTexRef.fSetResource(resource.fGetRawPtr());
    // Nines stand in the sampler's stored vector to prove that the glue takes (4, 2, 128, 64) from
    // the texture file instead.
    mMaterial.mValues.mSamplers[0].mInfo = tVec4f(9.0f, 9.0f, 9.0f, 9.0f);
    tPsGlueMaterialAtlasSampler glue;
    glue.mConstants[0] = cAtlas;
    glue.mConstants[1] = cAtlasVector;
    glue.fApplyShared({mMaterial, mBlock, *mDevice, mContext});
    const tVec4f atlas = fRead(cAtlasVector);
    EXPECT_EQ(atlas.x, 4.0f);
    EXPECT_EQ(atlas.y, 2.0f);
    EXPECT_EQ(atlas.z, 128.0f);
    EXPECT_EQ(atlas.w, 64.0f);
    tTextureReference::fSetTextureFileResolver(nullptr);

    // Out of range: the default texture (none here) and ones.
    glue.mValue = 5;
    glue.fApplyShared({mMaterial, mBlock, *mDevice, mContext});
    EXPECT_EQ(fRead(cAtlasVector).x, 1.0f);
    // The material is a fixture member and outlives the local resource pointer, so the sampler
    // referring to that resource is dropped here.
    mMaterial.mValues.mSamplers.clear();
}

TEST_F(MaterialGlueKinds, NoLightsWriteNothing)
{
    // Captured rather than assumed, so the zero-light case checks for an unchanged value.
    const tVec4f before = fRead(cLightArray);
    // A nonzero direction makes the order of writes visible: if the direction were the last array
    // written, x would read 5 instead of 0.
    mContext.mLights[0].mDirection = tVec4f(5.0f, 5.0f, 5.0f, 5.0f);
    tVsGlueLightParamsSeperated glue;
    // All six slots share one constant, so a write through any of them lands where fRead looks and
    // the last one wins.
    for (tShaderConstant& constant : glue.mConstants)
    {
        constant = cLightArray;
    }
    glue.mValue = 0;
    glue.fApplyShared({mMaterial, mBlock, *mDevice, mContext});
    EXPECT_EQ(fRead(cLightArray).x, before.x);
    glue.mValue = 1;
    glue.fApplyShared({mMaterial, mBlock, *mDevice, mContext});
    EXPECT_EQ(fRead(cLightArray).x, 0.0f) << "the front colour, the last array written, of light 0";
}

TEST(MaterialGlueClones, ACloneHasTheKindAndMembersOfItsSource)
{
    fRegisterMaterialGlueClasses();
    // The order matters: the checks after the loop pick sources by index and cast them to the kind
    // at that position.
    std::vector<std::unique_ptr<tMaterialGlue>> sources;
    sources.emplace_back(new tVsGlueModelPosToWorld(cVector));
    sources.emplace_back(new tVsGlueModelNormalToWorld(cVector, cAtlasVector));
    auto lights = std::make_unique<tVsGlueLightParamsSeperated>();
    lights->mValue = 4;
    // Slot 3 holds the angles, which the glue never writes; a clone must still carry it.
    lights->mConstants[3] = cAtlasVector;
    sources.push_back(std::move(lights));
    auto atlas = std::make_unique<tPsGlueMaterialAtlasSampler>();
    atlas->mConstants[0] = cAtlas;
    atlas->mValue = 3;
    sources.push_back(std::move(atlas));
    // fCreate returns null for an id without automatic glue, and the loop below uses every source
    // unchecked.
    sources.emplace_back(tAutoGlue::fCreate(0x226C77A3u, fShaderGlobalConstant(*fFindShaderGlobal("gTime"))));
    for (const auto& source : sources)
    {
        // fClone hands over a new object, owned here by the unique pointer. The loop compares only
        // what the base class exposes; members need the casts further down.
        std::unique_ptr<tMaterialGlue> clone(source->fClone());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->fClassId(), source->fClassId());
        EXPECT_EQ(clone->fSizeOf(), source->fSizeOf());
        EXPECT_EQ(clone->fIsShared(), source->fIsShared());
        EXPECT_EQ(clone->fIsAutomatic(), source->fIsAutomatic());
    }
    const std::unique_ptr<tMaterialGlue> clonedLights(sources[2]->fClone());
    const auto& typed = static_cast<const tVsGlueLightParamsSeperated&>(*clonedLights);
    EXPECT_EQ(typed.mValue, 4u);
    EXPECT_EQ(typed.mConstants[3].mLocalId, cAtlasVector.mLocalId);
    EXPECT_EQ(typed.mConstants[3].mName, cAtlasVector.mName);
    std::unique_ptr<tMaterialGlue> autoClone(sources[4]->fClone());
    EXPECT_EQ(static_cast<const tAutoGlue&>(*autoClone).fConstant().mLocalId, 0x226C77A3u);
    // These are stored record sizes, not C++ object sizes. They fit 12 bytes plus 12 per constant,
    // plus 4 for a value word: two constants give 36, six and a value give 88.
    EXPECT_EQ(sources[1]->fSizeOf(), 36u);
    EXPECT_EQ(sources[2]->fSizeOf(), 88u);
    EXPECT_FALSE(sources[3]->fIsAutomatic());
}
} // namespace
} // namespace Ekr::Gfx
