/*
 * Drives the ordering, merging and shadow choice with fake lights whose info is set by hand and
 * which record the calls made on them. Lists are compared as strings of names, so one expectation
 * covers both order and content. The fade tests depend on the default fade speed of 8.1 and pass
 * their own time steps, which makes the number of updates exact.
 */
#include "engine/gfx/lights/SceneLights.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr::Gfx
{
namespace
{
// Stands in for a scene light: tests edit mInfo directly, then read mPrepared and mShadowFade to
// see what was done to it.
class tFakeLight final : public tSceneLight
{
public:
    tFakeLight(const char* name, u32 kind, f32 radiiSum = 0.0f) : mName(name)
    {
        mInfo.mKind = kind;
        mInfo.mColor = Math::tVec3f(1.0f, 1.0f, 1.0f);
        mInfo.mRadiiSum = radiiSum;
    }
    void fWriteLight(tLightParams&, const Math::tVec3f&) const override {}
    tSceneLightInfo fSceneInfo() const override { return mInfo; }
    void fPrepareForScreen(const tLightShadowSetup&) override { ++mPrepared; }
    void fSetShadowFade(f32 fade) override { mShadowFade = fade; }

    std::string mName;
    tSceneLightInfo mInfo;
    u32 mPrepared = 0;
    // Starts outside the 0 to 1 range of fades, so a light whose fade was never set can be told
    // apart.
    f32 mShadowFade = -1.0f;
};

std::string fNames(const tGrowableArray<tSceneLight*>& lights)
{
    std::string text;
    for (const tSceneLight* light : lights)
    {
        // The cast holds because these tests put only tFakeLight objects in the lists.
        text += static_cast<const tFakeLight*>(light)->mName + " ";
    }
    return text;
}

constexpr u32 cDir = tSceneLightInfo::cDirectional;
constexpr u32 cPoint = tSceneLightInfo::cPoint;

TEST(SceneLights, ViewportOrderAndDrops)
{
    tFakeLight small("small", cPoint, 2.0f), large("large", cPoint, 9.0f), caster("caster", cPoint, 1.0f);
    caster.mInfo.mCastsShadows = true;
    tFakeLight black("black", cPoint, 50.0f), off("off", cPoint, 50.0f);
    // The brightest channel is exactly 0.001, the limit itself, which still counts as black; the
    // radii sum of 50 would otherwise put this light ahead of the other point lights without
    // shadows.
    black.mInfo.mColor = Math::tVec3f(0.001f, 0.0005f, 0.0f);
    off.mInfo.mActive = false;
    tFakeLight sun("sun", cDir), fallback("default", cDir);
    fallback.mInfo.mIsDefaultLight = true;

    // The default light alone stays.
    tGrowableArray<tSceneLight*> lights;
    for (tSceneLight* light : {static_cast<tSceneLight*>(&small), static_cast<tSceneLight*>(&fallback)})
    {
        lights.fPushBack(light);
    }
    fOrderViewportLights(lights);
    EXPECT_EQ(fNames(lights), "default small ");

    // A level's own directional light drops it; directional first, then casters, then size.
    lights.fSetCount(0);
    for (tFakeLight* light : {&small, &fallback, &black, &large, &off, &caster, &sun})
    {
        lights.fPushBack(light);
    }
    fOrderViewportLights(lights);
    // The caster has the smallest radii sum, 1, yet comes before large with 9, because casting
    // shadows is compared before size.
    EXPECT_EQ(fNames(lights), "sun caster large small ");

    // Each light once in the frame.
    tGrowableArray<tSceneLight*> frame;
    fMergeFrameLights(lights, frame);
    tGrowableArray<tSceneLight*> other;
    other.fPushBack(&large);
    other.fPushBack(&fallback);
    fMergeFrameLights(other, frame);
    // The second viewport repeats large, which is skipped, and adds the default light, which the
    // first viewport had dropped.
    EXPECT_EQ(fNames(frame), "sun caster large small default ");
}

TEST(SceneLights, ShadowCastersOneDirectionalThenTheBestPointLight)
{
    tFakeLight sunA("sunA", cDir), sunB("sunB", cDir), near("near", cPoint), far("far", cPoint),
        twin("twin", cPoint), quiet("quiet", cPoint);
    for (tFakeLight* light : {&sunA, &sunB, &near, &far, &twin})
    {
        light->mInfo.mCastsShadows = true;
    }
    // Score = reach - distance to the look-at point at the origin.
    near.mInfo.mReach = 10.0f;
    near.mInfo.mPosition = Math::tVec3f(3, 0, 0);
    far.mInfo.mReach = 10.0f;
    far.mInfo.mPosition = Math::tVec3f(0, 0, 8);
    twin.mInfo.mReach = 10.0f;
    twin.mInfo.mPosition = Math::tVec3f(0, -3, 0);
    quiet.mInfo.mReach = 100.0f; // casts no shadow
    tGrowableArray<tSceneLight*> frame;
    for (tFakeLight* light : {&far, &quiet, &sunA, &near, &sunB, &twin})
    {
        frame.fPushBack(light);
    }
    tPointLightShadowSelector selector;
    tGrowableArray<tSceneLight*> casters;
    // A time step of 0 leaves the fade where the selector first sets it.
    fChooseShadowCasters(frame, tLightShadowSetup(), Math::tVec3f(0, 0, 0), 1, 0.0f, selector, casters);
    EXPECT_EQ(fNames(casters), "sunA near ") << "equal scores: the earlier light keeps it";
    EXPECT_EQ(near.mShadowFade, 1.0f) << "the first point shadow is full at once";
    EXPECT_EQ(quiet.mPrepared, 1u) << "every frame light is prepared";

    // No shadows without the mask; a dark light casts none.
    fChooseShadowCasters(frame, tLightShadowSetup(), Math::tVec3f(0, 0, 0), 0, 0.01f, selector, casters);
    EXPECT_EQ(fNames(casters), "near ") << "the current point shadow fades out";
    EXPECT_LT(near.mShadowFade, 1.0f);
    sunA.mInfo.mColor = Math::tVec3f(0.0005f, 0.0f, 0.0f);
    fChooseShadowCasters(frame, tLightShadowSetup(), Math::tVec3f(0, 0, 0), 1, 0.0f, selector, casters);
    // sunA's colour length of 0.0005 is under the 0.001 limit, so the next directional light takes
    // its place. near is wanted again before its fade ended and simply stays current.
    EXPECT_EQ(fNames(casters), "sunB near ");
}

TEST(SceneLights, PointShadowFadesOutBeforeTheNextFadesIn)
{
    tFakeLight a("a", cPoint), b("b", cPoint);
    tPointLightShadowSelector selector;
    selector.fSetCandidate(&a);
    EXPECT_EQ(a.mShadowFade, 1.0f);
    // At 8.1 a second, steps of 0.01 s take the fade down by 0.081: 12 steps leave 0.028, the
    // 13th reaches 0 and the 14th, moving nothing, hands the shadow over.
    u32 steps = 0;
    // The limit of 100 ends the loop if the handover never happens, so a failure shows in the
    // count below and not as a hang.
    while (selector.fCurrent() == &a && steps < 100)
    {
        selector.fSetCandidate(&b);
        // The candidate is passed again before each update, as in a real frame, and is held at 0
        // each time.
        EXPECT_EQ(b.mShadowFade, 0.0f);
        selector.fUpdate(0.01f);
        ++steps;
        if (steps == 12)
        {
            EXPECT_NEAR(a.mShadowFade, 1.0f - 12 * 0.081f, 1e-4f);
        }
    }
    EXPECT_EQ(steps, 14u);
    EXPECT_EQ(a.mShadowFade, 0.0f);
    // b starts at 0 after the handover: 12 updates bring it to 0.972 and the 13th is clamped at 1.
    for (u32 i = 0; i < 13; ++i)
    {
        selector.fSetCandidate(&b);
        selector.fUpdate(0.01f);
    }
    EXPECT_NEAR(b.mShadowFade, 1.0f, 1e-6f);

    // A light that leaves the frame is forgotten, never touched again.
    tGrowableArray<tSceneLight*> frame;
    // The empty frame makes both the current and the wanted light count as missing.
    selector.fForgetMissing(frame);
    EXPECT_EQ(selector.fCurrent(), nullptr);
}
} // namespace
} // namespace Ekr::Gfx
