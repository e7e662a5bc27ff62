#include "engine/fx/tKeyframeGraph.hpp"
#include "engine/gfx/materials/MaterialFileRecords.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tMaterialGlue.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace Ekr::Rtti
{
namespace
{
struct tFactoryRow
{
    const char* mClass;
    tClassId mId;
    u32 mSize;
};

// The polymorphic classes a compiled file names by class id, with their stored sizes.
constexpr tFactoryRow cFactoryRows[] = {
    {"tVsGlueModelPosToWorld", 0x3602757A, 24},
    {"tAnimatedLightDef", 0xBB7ACD8E, 256},
    {"tBinaryF32Graph", 0x5B53F92A, 48},
    {"tBinaryV2Graph", 0x8DBD85F6, 56},
    {"tBinaryV3Graph", 0x3C4F4A0B, 64},
    {"tBinaryV4Graph", 0x06C5803A, 72},
    {"tMeshSystemDef", 0x02AE8074, 192},
    {"tParticleAttractorDef", 0x6D33C597, 228},
    {"tParticleSystemDef", 0x2D7450A8, 272},
    {"tSceneRefEntityDef", 0xE3AD6419, 188},
    {"tEffectRefEntityDef", 0x7CF40C88, 200},
    {"tLightEntityDef", 0x63DDF66F, 244},
    {"tVsGlueModelNormalToWorld", 0xF260FAA0, 36},
    {"tVsGlueSkinningPalette", 0x584DC626, 24},
    {"tVsGlueLightParamsSeperated", 0xC7CFCF8D, 88},
    {"tPsGlueBackFacePlusShadowMapParams", 0x62E7F29A, 36},
    {"tPsGlueWorldToLightSpaceArray", 0x42FC7C2E, 24},
    {"tPsGlueDynamicVec4", 0xC634109A, 28},
    {"tPsGlueShadowMap", 0x18A96062, 24},
    {"tPsGlueMaterialVector", 0x2C29AFA1, 28},
    {"tPsGlueMaterialSampler", 0x3E99972A, 28},
    {"tPsGlueMaterialAtlasSampler", 0xDD14F1D0, 40},
    {"tPsGlueTransitionDefaultId", 0x454037E3, 24},
    {"tPsGlueTransitionEdgeColors", 0xEDF34893, 24},
    {"tPsGlueTransitionObjects", 0x79D7857E, 24},
    {"tKeyframeGraphF32", 0x620461DF, 68},
    {"tKeyframeGraphV2", 0x84C4036F, 68},
    {"tKeyframeGraphV3", 0x3CEBB8DF, 68},
    {"tKeyframeGraphV4", 0x75ADADCD, 68},
};

u32 fFirstWord(const void* object)
{
    u32 word = 0;
    std::memcpy(&word, object, sizeof(word));
    return word;
}

struct tFreeObject
{
    void operator()(void* object) const noexcept { fDestroyLoadInPlaceObject(object); }
};
using tObject = std::unique_ptr<void, tFreeObject>;

class LoadInPlaceFactories : public ::testing::Test
{
protected:
    void SetUp() override { Gfx::fRegisterMaterialGlueClasses(); }
};

// Both constructors, on the heap and in a block the loader owns, make an object of the class's
// stored size that answers its class id; the ordinary one clears what the block held, the
// load-in-place one keeps it.
TEST_F(LoadInPlaceFactories, EveryClassIsMadeOnTheHeapAndInPlace)
{
    for (const tFactoryRow& row : cFactoryRows)
    {
        SCOPED_TRACE(row.mClass);
        const tLoadInPlaceConstructor factory = fFindLoadInPlaceFactory(row.mId);
        ASSERT_TRUE(factory);
        const tRecordClass* record = fFindRecordClass(row.mId);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mDescribe().mSize, row.mSize);
        for (u32 flag : {0u, 1u})
        {
            const tObject created(factory.fCreate(flag));
            ASSERT_NE(created, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(created.get()) % 16, 0u);
            EXPECT_EQ(fFirstWord(created.get()), row.mId);

            const tObject block(fAllocateLoadInPlaceObject(row.mSize));
            ASSERT_NE(block, nullptr);
            u8* bytes = static_cast<u8*>(block.get());
            std::memset(bytes, 0xA5, row.mSize);
            EXPECT_EQ(factory.fConstructAt(bytes, flag), bytes);
            EXPECT_EQ(fFirstWord(bytes), row.mId);
            EXPECT_EQ(bytes[4], flag == 0 ? 0x00 : 0xA5);
            EXPECT_EQ(bytes[row.mSize - 1], flag == 0 ? 0x00 : 0xA5);
            EXPECT_EQ(factory.fConstructAt(nullptr, flag), nullptr);
        }
    }
}

// An editable graph answers the class id of its kind, the id its stored form is made under.
TEST_F(LoadInPlaceFactories, AKeyframeGraphAnswersItsKindsClassId)
{
    using Effects::tGraphValueType;
    const std::pair<tGraphValueType, tClassId> cKinds[] = {{tGraphValueType::cF32, 0x620461DF},
                                                           {tGraphValueType::cVec2, 0x84C4036F},
                                                           {tGraphValueType::cVec3, 0x3CEBB8DF},
                                                           {tGraphValueType::cVec4, 0x75ADADCD}};
    for (const auto& [type, id] : cKinds)
    {
        EXPECT_EQ(Effects::tKeyframeGraph(type).fClassId(), id);
        EXPECT_TRUE(fFindLoadInPlaceFactory(id));
    }
    EXPECT_EQ(Effects::tKeyframeGraph::fClassIdOf(tGraphValueType::cU32), 0u);
}

// The glue of every listed shader global is made under the global's id.
TEST_F(LoadInPlaceFactories, EveryListedShaderGlobalHasItsGlueFactory)
{
    static constexpr const char* cGlobals[] = {
        "gRenderTargetDims", "gViewportTLBR", "gViewportPixel", "gNearFarPlanes", "gWorldToProjection",
        "gProjectionToWorld", "gViewToProjection", "gProjectionToView", "gViewToWorld",
        "gPixelToCameraFactors", "gWorldEyePos", "gWorldEyeDir", "gTime", "gRgbaTint0", "gRgbaTint1",
        "gRgbaTint2", "gRgbaTint3", "gRgbaBlend", "gTargetDepthValues", "gHDRParams", "gToneMapParams",
        "gSaturation", "gFilmGrainFlicker", "gFilmGrainOffsets0", "gFilmGrainOffsets1", "gContrast",
        "gTransformAdd", "gTransformMul", "gBackFace", "gFogParams", "gFogColor", "gVerticalFogParams",
        "gVerticalFogColor", "gFlatParticleColor", "gDiffuseUvXform", "gSpecColorUvXform",
        "gEmissiveUvXform", "gNormalUvXform", "gDiffuseColor", "gSpecColor", "gEmissiveColor",
        "gModelToView", "gInstanceTint", "gFadeDistSq", "gRimLightParams", "gLightParams",
        "gWorldToLightArray", "gWorldToLight", "gViewToLight", "gShadowMapEpsilon",
        "gShadowMapTexelSize_Amount_NumLights", "gShadowMapSplits", "gShadowMapDepthRanges",
        "gPS4ClearColor", "gPS4ClearDepth", "gShadowMap3D", "gShadowMap2DA", "gShadowMap", "gFontMap"};
    static_assert(std::size(cGlobals) == 59);
    for (const char* name : cGlobals)
    {
        SCOPED_TRACE(name);
        const Gfx::tShaderGlobalRow* row = Gfx::fFindShaderGlobal(name);
        ASSERT_NE(row, nullptr);
        const tLoadInPlaceConstructor factory = fFindLoadInPlaceFactory(row->mId);
        ASSERT_TRUE(factory);
        const tObject created(factory.fCreate(0));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(fFirstWord(created.get()), row->mId);
    }
}

// A compiled material's glue record naming gTime's id becomes the gTime glue, the record built
// where it lies in the image.
TEST_F(LoadInPlaceFactories, AMaterialGlueNamingGTimeIsBuiltInPlace)
{
    constexpr tClassId cTime = 0x226C77A3;
    lip::ImageWriter writer;
    const u32 glue = writer.fRun<lip::tAutoGlue>(1);
    writer.fSetClassId(glue, cTime);
    const lip::OwnedImage image(writer.fFinish());
    void* record = image.fData() + glue;
    ASSERT_EQ(fFindLoadInPlaceFactory(cTime).fConstructAt(record, 1), record);
    EXPECT_EQ(fFirstWord(record), cTime);
    const std::unique_ptr<Gfx::tMaterialGlue> native(
        Gfx::fMakeGlueFromRecord(*static_cast<const lip::tMaterialGlue*>(record)));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->fClassId(), cTime);
}

void* fCreateNothing(tClassId, u32) noexcept
{
    return nullptr;
}
void* fConstructNothing(tClassId, void*, u32) noexcept
{
    return nullptr;
}

// A second registration under one id replaces the two functions and keeps one entry; a look-up
// of an id with no entry adds none.
TEST_F(LoadInPlaceFactories, RegisteringAnIdTwiceKeepsOneEntry)
{
    // The table has no removal: each run of the test (a repeated run in one process) takes an
    // id of its own that no run has registered yet.
    static tClassId sNextId = 0x7E57FAC7;
    const tClassId cId = sNextId++;
    const u32 before = fLoadInPlaceFactoryCount();
    EXPECT_FALSE(fFindLoadInPlaceFactory(cId));
    EXPECT_EQ(fLoadInPlaceFactoryCount(), before);

    fRegisterLoadInPlaceConstructor(cId, fRecordFactory<lip::tAutoGlue>());
    EXPECT_EQ(fLoadInPlaceFactoryCount(), before + 1);
    const tObject first(fFindLoadInPlaceFactory(cId).fCreate(0));
    EXPECT_NE(first, nullptr);

    fRegisterLoadInPlaceConstructor(cId, {&fCreateNothing, &fConstructNothing});
    EXPECT_EQ(fLoadInPlaceFactoryCount(), before + 1);
    const tLoadInPlaceConstructor replaced = fFindLoadInPlaceFactory(cId);
    EXPECT_EQ(replaced.fCreate(0), nullptr);
    u32 word = 0;
    EXPECT_EQ(replaced.fConstructAt(&word, 0), nullptr);
}
} // namespace
} // namespace Ekr::Rtti
