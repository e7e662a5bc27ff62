/*
 * Checks how an environment scene entity turns blocks of file data into lighting calls and shared
 * settings, and what it does with no scene loaded. The blocks are built in memory with numbers
 * derived from their byte offsets, so an expected value tells which field it came from. A
 * recording target logs its calls as characters, which lets a test compare their order as one
 * string. The settings live in one shared instance, so a test that changes them puts a default one
 * back.
 */
#include "engine/gfxscene/tEnvironmentSceneEntity.hpp"

#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// The log only grows: a second run appends to the first, so expectations must include what came
// before.
class tRecordedLighting final : public tSceneLightingTarget
{
public:
    void fSetAmbientOcclusion(const Math::tVec4f& parameters, f32 blurRadius, f32 blurSharpness) override
    {
        mAmbientOcclusion = parameters;
        mBlur = Math::tVec2f(blurRadius, blurSharpness);
        mCalls += "A";
    }
    void fSetFog(const Math::tVec4f (&fog)[4]) override
    {
        // Of the four fog vectors only the last is kept for comparison.
        mVerticalFogRange = fog[3];
        mCalls += "B";
    }
    void fSetDepthOfField(const Math::tVec4f& focus) override
    {
        mFocus = focus;
        mCalls += "C";
    }
    void fSetToneMapping(const Math::tVec4f& toneMap, const Math::tVec3f& exposure) override
    {
        mToneMap = toneMap;
        mExposure = exposure;
        mCalls += "D";
    }
    void fCommitLighting() override { mCalls += "!"; }
    void fCommitLightingAlt() override { mCalls += "?"; }

    std::string mCalls;
    Math::tVec4f mAmbientOcclusion, mVerticalFogRange, mFocus, mToneMap;
    Math::tVec2f mBlur;
    Math::tVec3f mExposure;
};

TEST(EnvironmentSceneEntity, TheAtmosphereReachesTheScreenAndTheColours)
{
    // The block as the file lays it out: 180 bytes of floats and two integers.
    lip::ImageWriter writer;
    const u32 at = writer.fRoot<lip::tSceneGraphDefaultAtmosphere>();
    for (u32 offset = 0; offset < 180; offset += 4)
    {
        writer.fWrite<f32>(at + offset, static_cast<f32>(offset));
    }
    // These two words are integers. The blur expected below is (3, 7), so they must be converted
    // by value; their bits read as floats would be almost 0.
    writer.fWrite<u32>(at + 12, 3);
    writer.fWrite<u32>(at + 16, 7);
    // The two scales, 0.5 and 0, give exact float products, so the colours can be compared without
    // a tolerance.
    writer.fWrite<f32>(at + 140, 0.5f);
    writer.fWrite<f32>(at + 160, 0.0f);
    const lip::OwnedImage image(writer.fFinish());
    // A view into the image's bytes, not a copy: the image must outlive it.
    const auto& atmosphere = *reinterpret_cast<const lip::tSceneGraphDefaultAtmosphere*>(image.fData());

    tRecordedLighting lighting;
    tEnvironmentSceneEntity::fApplyAtmosphere(atmosphere, lighting, false);
    // The commit must come last, after all four groups of values.
    EXPECT_EQ(lighting.mCalls, "ABCD!");
    EXPECT_EQ(lighting.mAmbientOcclusion, Math::tVec4f(0, 4, 8, 0));
    EXPECT_EQ(lighting.mBlur, Math::tVec2f(3, 7));
    EXPECT_EQ(lighting.mVerticalFogRange, Math::tVec4f(68, 72, 76, 80));
    EXPECT_EQ(lighting.mFocus, Math::tVec4f(84, 88, 92, 96));
    EXPECT_EQ(lighting.mToneMap, Math::tVec4f(104, 108, 112, 116));
    EXPECT_EQ(lighting.mExposure, Math::tVec3f(100, 120, 0));
    const tSceneLightingSettings& settings = tSceneLightingSettings::fInstance();
    // The floats at 128, 132 and 136 times 0.5.
    EXPECT_EQ(settings.mAnimatedLightColor, Math::tVec3f(64, 66, 68)) << "scaled by the value at 140";
    // 144, 148 and 152 are halved by the same scale, while the alpha at 156 passes through
    // unscaled.
    EXPECT_EQ(settings.mParticleColor, Math::tVec4f(72, 74, 76, 156));
    EXPECT_EQ(settings.mTrailTint, Math::tVec4f(0, 0, 0, 176)) << "a scale of 0 keeps the alpha";

    // The last argument changes only which commit ends the sequence.
    tEnvironmentSceneEntity::fApplyAtmosphere(atmosphere, lighting, true);
    EXPECT_EQ(lighting.mCalls, "ABCD!ABCD?");
    tSceneLightingSettings::fInstance() = tSceneLightingSettings();
}

TEST(EnvironmentSceneEntity, AnUnloadedSceneAppliesNothing)
{
    // An empty resource pointer gives the entity no scene to read an atmosphere from.
    tRefCounterPtr<tEnvironmentSceneEntity> entity(new tEnvironmentSceneEntity(tResourcePtr()));
    tRecordedLighting lighting;
    entity->fApplyEnvironment(lighting);
    entity->fApplyEnvironmentAlt(lighting);
    EXPECT_TRUE(lighting.mCalls.empty());
    EXPECT_EQ(entity->fQueryDerived(tEnvironmentSceneEntity::cClassToken), entity.fGetRawPtr());
}

TEST(EnvironmentSceneEntity, TheGlobalBlockIsTheScenesWind)
{
    lip::ImageWriter writer;
    const u32 at = writer.fRoot<lip::tSceneGraphDefaultWind>();
    for (u32 offset = 0; offset < 36; offset += 4)
    {
        // Adding 1 keeps the first field from being 0, so a field left unwritten at 0 can't pass
        // for a copied one.
        writer.fWrite<f32>(at + offset, static_cast<f32>(offset + 1));
    }
    const lip::OwnedImage image(writer.fFinish());
    tEnvironmentSceneEntity::fApplyGlobalBlock(
        *reinterpret_cast<const lip::tSceneGraphDefaultWind*>(image.fData()));
    const tSceneLightingSettings::tWind& wind = tSceneLightingSettings::fInstance().mWind;
    EXPECT_EQ(wind.mDirection, Math::tVec2f(1, 5));
    EXPECT_EQ(wind.mStrength, 9.0f);
    EXPECT_EQ(wind.mCounterWave, 13.0f);
    EXPECT_EQ(wind.mWavePeriods, Math::tVec3f(17, 21, 25));
    EXPECT_EQ(wind.mTurbulenceStrength, 29.0f);
    EXPECT_EQ(wind.mTurbulencePeriod, 33.0f);
    // Also needed by the check below: without this reset the strength would still be 9.
    tSceneLightingSettings::fInstance() = tSceneLightingSettings();

    // Without a loaded scene nothing changes.
    tRefCounterPtr<tEnvironmentSceneEntity> entity(new tEnvironmentSceneEntity(tResourcePtr()));
    entity->fApplyGlobalSettings();
    EXPECT_EQ(tSceneLightingSettings::fInstance().mWind.mStrength, 0.0f);
}

// A child that notes whether its parent was clearing its children when it went.
class tWatchingChild final : public tEntity
{
public:
    // Both references are used in the destructor, so the parent and the vector must still exist
    // when the child dies.
    tWatchingChild(const tEnvironmentSceneEntity& parent, std::vector<bool>& seen)
        : mParent(parent), mSeen(seen)
    {
    }
    ~tWatchingChild() override { mSeen.push_back(mParent.fIsClearingChildren()); }
    const tEnvironmentSceneEntity& mParent;
    std::vector<bool>& mSeen;
};

TEST(EnvironmentSceneEntity, ALoadClearsTheChildrenUnderItsFlag)
{
    tRefCounterPtr<tEnvironmentSceneEntity> entity(new tEnvironmentSceneEntity(tResourcePtr()));
    std::vector<bool> seen;
    // The test keeps no pointer to the child, so that its removal from the parent can destroy it
    // at once.
    entity->fAddChild(new tWatchingChild(*entity, seen));
    entity->fAddChild(new tWatchingChild(*entity, seen));
    entity->fOnSceneLoaded(true);
    // Two entries show that both children died before the call returned, and true shows that the
    // flag was up each time.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_EQ(entity->fChildCount(), 0u);
    EXPECT_FALSE(entity->fIsClearingChildren());
}
} // namespace
} // namespace Ekr::Gfx
