#include "engine/fx/tFxFile.hpp"

#include "engine/fx/tAnimatedLightDef.hpp"
#include "engine/fx/tMeshSystemDef.hpp"
#include "engine/fx/tParticleAttractorDef.hpp"
#include "engine/fx/tParticleSystemDef.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Ekr
{
namespace
{
using namespace lip;

// Where a fixture's fields lie, for the corruptions.
struct tFxOffsets
{
    u32 mObjects = 0;
    u32 mParticles = 0;
    u32 mGraph = 0;
};

void fWriteBox(ImageWriter& writer, u32 def, Math::tVec3f min, Math::tVec3f max)
{
    writer.fWrite<Math::tVec3f>(def + offsetof(tEntityDef, mBounds), min);
    writer.fWrite<Math::tVec3f>(def + offsetof(tEntityDef, mBounds) + 12, max);
}

// An effect of 2.5 s whose stored box is (-1, -1, -1) .. (1, 1, 1), holding: a particle system
// (box (0, 0, 0) .. (3, 1, 1), named "Sparks", one emission graph), a mesh system with an
// empty box, an attractor far away, a null entry and a light (box (0, -5, 0) .. (0, 0, 0)).
std::vector<u8> fBuildEffect(tFxOffsets* offsets = nullptr)
{
    ImageWriter writer;
    const u32 root = writer.fRoot<tFxFile>();
    writer.fFileHeader(Rtti::FixedId::tFxFile, cFxFileVersion);
    writer.fWrite<f32>(root + offsetof(tFxFile, mLifetime), 2.5f);
    writer.fWrite<u32>(root + offsetof(tFxFile, mFlags), tFxFile::cFlagRandomStart);
    writer.fWrite<Math::tVec3f>(root + offsetof(tFxFile, mBounds), {-1.0f, -1.0f, -1.0f});
    writer.fWrite<Math::tVec3f>(root + offsetof(tFxFile, mBounds) + 12, {1.0f, 1.0f, 1.0f});
    const u32 objects = writer.fArray<Ptr<tEntityDef>>(root + offsetof(tFxFile, mObjects), 5);

    const u32 particles = writer.fRecords<tParticleSystemDef>();
    writer.fPoint(objects, particles);
    fWriteBox(writer, particles, {0.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 1.0f});
    writer.fPoint(particles + offsetof(tParticleSystemDef, mParticleSystemName),
                  writer.fStringEntry("Sparks"));
    const u32 emission =
        writer.fArray<Ptr<tBinaryGraph>>(particles + offsetof(tParticleSystemDef, mState) +
                                             offsetof(tBinaryParticleSystemState, mEmissionGraphs),
                                         1);
    const u32 graph = writer.fRecords<tBinaryF32Graph>();
    writer.fPoint(emission, graph);
    const u32 keys = writer.fArray<QuantizedVector<1>>(graph + 32, 2);
    writer.fWrite<u16>(keys + 2, 65535);
    writer.fWrite<f32>(graph + 44, 10.0f);
    writer.fWrite<u16>(graph + offsetof(lip::tBinaryGraph, mUseLerp), 1);

    const u32 mesh = writer.fRecords<tMeshSystemDef>();
    writer.fPoint(objects + 4, mesh);
    fWriteBox(writer, mesh, {1.0f, 1.0f, 1.0f}, {0.0f, 2.0f, 2.0f});
    const u32 attractor = writer.fRecords<tParticleAttractorDef>();
    writer.fPoint(objects + 8, attractor);
    fWriteBox(writer, attractor, {-10.0f, -10.0f, -10.0f}, {-9.0f, -9.0f, -9.0f});
    const u32 light = writer.fRecords<tAnimatedLightDef>();
    writer.fPoint(objects + 16, light);
    fWriteBox(writer, light, {0.0f, -5.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    if (offsets != nullptr)
    {
        *offsets = {objects, particles, graph};
    }
    return writer.fFinish();
}

// A loaded effect: relocated, its load hook run; unloaded at the end.
class tLoadedFx
{
public:
    explicit tLoadedFx(const std::vector<u8>& bytes) : mImage(bytes)
    {
        mResult = fLoadInPlaceFile(mImage.fData(), mImage.fSize(), cFxFileType, mPins);
        if (mResult == tLoadResult::cOk)
        {
            fFileOps(fBase())->mOnLoadAccepted(fBase(), nullptr);
        }
    }
    ~tLoadedFx()
    {
        if (mResult == tLoadResult::cOk)
        {
            fUnloadInPlaceFile(fBase(), mPins);
        }
    }
    tLoadResult fResult() const noexcept { return mResult; }
    tFxFile& operator*() const noexcept { return *reinterpret_cast<tFxFile*>(mImage.fData()); }
    tFxFile* operator->() const noexcept { return &**this; }
    tLoadInPlaceFileBase& fBase() const noexcept
    {
        return *reinterpret_cast<tLoadInPlaceFileBase*>(mImage.fData());
    }

private:
    OwnedImage mImage;
    tPinList mPins;
    tLoadResult mResult = tLoadResult::cOk;
};

TEST(FxFile, LoadsWithItsDefinitionsAndGraphs)
{
    const tLoadedFx fx(fBuildEffect());
    ASSERT_EQ(fx.fResult(), tLoadResult::cOk);
    EXPECT_EQ(fx->mLifetime, 2.5f);
    EXPECT_EQ(fx->mFlags, 4u);
    ASSERT_EQ(fx->mObjects.fCount(), 5u);
    EXPECT_EQ(fx->mObjects[3].get(), nullptr);
    const tParticleSystemDef* particles = cast<tParticleSystemDef>(fx->mObjects[0].get());
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(cast<tMeshSystemDef>(fx->mObjects[0].get()), nullptr);
    EXPECT_NE(cast<tMeshSystemDef>(fx->mObjects[1].get()), nullptr);
    EXPECT_NE(cast<tParticleAttractorDef>(fx->mObjects[2].get()), nullptr);
    EXPECT_NE(cast<tAnimatedLightDef>(fx->mObjects[4].get()), nullptr);
    EXPECT_EQ(particles->mParticleSystemName.get()->fStringId(), tStringPtr("Sparks").fId());
    ASSERT_EQ(particles->mState.mEmissionGraphs.fCount(), 1u);
    const tBinaryF32Graph* graph = cast<tBinaryF32Graph>(particles->mState.mEmissionGraphs[0].get());
    ASSERT_NE(graph, nullptr);
    tRandom random;
    EXPECT_EQ(graph->base.fSample(random, 0.5f).x, 5.0f);
}

TEST(FxFile, BoundsGrowByTheDefinitionsThatShowSomethingOnceAllLoaded)
{
    const struct
    {
        bool mAllLoaded;
        Math::tVec3f mMin;
        Math::tVec3f mMax;
    } cases[] = {
        // The particle system and the light; not the empty mesh box nor the attractor.
        {true, {-1.0f, -5.0f, -1.0f}, {3.0f, 1.0f, 1.0f}},
        {false, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        const tLoadedFx fx(fBuildEffect());
        ASSERT_EQ(fx.fResult(), tLoadResult::cOk);
        fFileOps(fx.fBase())->mOnSubResourcesDone(fx.fBase(), nullptr, c.mAllLoaded);
        EXPECT_EQ(fx->mBounds.mMin, c.mMin) << c.mAllLoaded;
        EXPECT_EQ(fx->mBounds.mMax, c.mMax) << c.mAllLoaded;
    }
}

TEST(FxFile, RefusesWhatItCannotRead)
{
    tFxOffsets at;
    const std::vector<u8> bytes = fBuildEffect(&at);
    const struct
    {
        const char* mWhat;
        u32 mField;
        u32 mValue;
        tLoadResult mExpected;
    } corruptions[] = {
        {"an older version", offsetof(tBinaryFileBase, mVersion), 6, tLoadResult::cBadHeader},
        {"another file type", offsetof(tBinaryFileBase, mFileType), Rtti::FixedId::tMotionMapFile,
         tLoadResult::cBadHeader},
        {"a graph where a definition belongs", at.mParticles, Rtti::FixedId::tBinaryF32Graph,
         tLoadResult::cBadClassId},
        {"a definition where a graph belongs", at.mGraph, Rtti::FixedId::tMeshSystemDef,
         tLoadResult::cBadClassId},
        {"a material the effect cannot read yet",
         at.mParticles + static_cast<u32>(offsetof(tParticleSystemDef, mMaterial)), 8,
         tLoadResult::cNonZeroSlot},
        {"a count past the end", offsetof(tFxFile, mObjects) + 4, 0x10000000, tLoadResult::cOutOfBounds},
    };
    for (const auto& c : corruptions)
    {
        std::vector<u8> corrupt = bytes;
        std::memcpy(corrupt.data() + c.mField, &c.mValue, 4);
        const tLoadedFx fx(corrupt);
        EXPECT_EQ(fx.fResult(), c.mExpected) << c.mWhat;
    }
}

TEST(FxFile, PathsSwapBetweenSourceAndCompiled)
{
    EXPECT_TRUE(fIsFxPath("effects\\spark.fxml"));
    EXPECT_TRUE(fIsFxPath("effects\\spark.fxb"));
    EXPECT_FALSE(fIsFxPath("effects\\spark.fx"));
    EXPECT_EQ(fFxCompiledPath("effects\\spark.fxml"), "effects\\spark.fxb");
    EXPECT_EQ(fFxSourcePath("effects\\spark.fxb"), "effects\\spark.fxml");
    EXPECT_EQ(fFxCompiledPath("effects\\spark.fxb"), "effects\\spark.fxb");
    EXPECT_EQ(fFxSourcePath("effects\\spark.momapb"), "effects\\spark.momapb");
}
} // namespace
} // namespace Ekr
