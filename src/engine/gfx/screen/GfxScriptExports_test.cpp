/*
 * Checks that script calls reach the lighting settings and the device, then tests the pass context
 * that consumes those settings directly. The script tests run snippets in a test machine and
 * compare what new or refreshed pass contexts report. Settings and device are process-wide, so
 * each test that changes them has to put them back. The remaining tests need no script machine and
 * cover the depth constants, the light slots and the cascade ranges.
 */
#include "engine/gfx/screen/GfxScriptExports.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
class GfxScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        // The snippets build their arguments with Math.Vec3 and Math.Vec4, so the maths interface
        // has to be bound as well.
        Math::fExportScriptInterface(fVm());
        fExportGfxFunctions(fVm());
    }
    void TearDown() override
    {
        // Puts the defaults back; otherwise the colours set by a script would leak into later
        // tests that expect default settings.
        Gfx::tSceneLightingSettings::fInstance() = Gfx::tSceneLightingSettings();
        tScriptTestVm::TearDown();
    }
};

TEST_F(GfxScript, LightingSettingsAndCallsThatDoNothing)
{
    // Built before the script runs, to show that a pass context takes the colour at construction
    // and does not follow later changes.
    const Gfx::tPassContext before;
    EXPECT_EQ(before.mFlatParticleColor, Math::tVec4f(1, 1, 1, 1));
    ASSERT_TRUE(fRun("Gfx.SetFlatParticleColor(Math.Vec4.Construct(0.5, 0.25, 1, 1));"));
    EXPECT_EQ(Gfx::tPassContext().mFlatParticleColor, Math::tVec4f(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(before.mFlatParticleColor, Math::tVec4f(1, 1, 1, 1)) << "made earlier, it keeps the old colour";

    // The defaults: from (0, -0.3, -1) the rim light comes along (0, 0.3, 1) normalised.
    Gfx::tPassContext pass;
    pass.fSetRimLightFromSettings();
    // The length is about 1.044, so the expected direction is roughly (0, 0.287, 0.958): the
    // stored vector negated and scaled to unit length.
    const f32 length = std::sqrt(0.09f + 1.0f);
    EXPECT_NEAR(pass.mRimLight.mDirection.y, 0.3f / length, 1e-6f);
    EXPECT_NEAR(pass.mRimLight.mDirection.z, 1.0f / length, 1e-6f);
    EXPECT_EQ(pass.mRimLight.mColor, Math::tVec4f(2.5f, 2.0f, 1.5f, 0.0f));
    // A zero vector cannot be normalised, which makes this the case for the fallback direction;
    // the colour must still be taken over.
    ASSERT_TRUE(fRun("Gfx.SetRimLight(Math.Vec3.Construct(1, 2, 3), Math.Vec3.Construct(0, 0, 0));"));
    pass.fSetRimLightFromSettings();
    EXPECT_EQ(pass.mRimLight.mDirection, Math::tVec4f(0, 0, 1, 0)) << "no direction falls back";
    EXPECT_EQ(pass.mRimLight.mColor, Math::tVec4f(1, 2, 3, 0));

    // Copied after the rim light was changed, so the comparison would also notice a call that
    // reset the settings to their defaults.
    const Gfx::tSceneLightingSettings saved = Gfx::tSceneLightingSettings::fInstance();
    ASSERT_TRUE(fRun("Gfx.SetFog({}, {}); Gfx.SetVerticalFog(null, 1); Gfx.SetShadows(1, 2, 3, 4, 5, 6);"));
    const Gfx::tSceneLightingSettings& now = Gfx::tSceneLightingSettings::fInstance();
    EXPECT_EQ(now.mFlatParticleColor, saved.mFlatParticleColor);
    EXPECT_EQ(now.mRimLightColor, saved.mRimLightColor);
    EXPECT_EQ(now.mRimLightDirection, saved.mRimLightDirection);
}

TEST_F(GfxScript, SetPerVertexLightingReachesTheApplicationsDevice)
{
    fExportDevicePlatformBase(fVm());
    // Without a device the call does nothing.
    ASSERT_FALSE(tDevice::fInstance());
    ASSERT_TRUE(fRun("tDevicePlatformBase.SetPerVertexLighting(1);"));
    // Installs a device in the global holder, so the same script line that did nothing before now
    // has a target.
    tDevice::fInstance() = new tDevice();
    EXPECT_EQ(tDevice::fInstance()->fPerVertexLighting(), 0u);
    ASSERT_TRUE(fRun("tDevicePlatformBase.SetPerVertexLighting(1);"));
    EXPECT_EQ(tDevice::fInstance()->fPerVertexLighting(), 1u);
    ASSERT_TRUE(fRun("tDevicePlatformBase.SetPerVertexLighting(0);"));
    EXPECT_EQ(tDevice::fInstance()->fPerVertexLighting(), 0u);
    // Empties the holder again, since the test begins by asserting that there is no device.
    tDevice::fInstance().fRelease();
}

TEST(PassContext, DepthConstants)
{
    // The last two components are 1/far - 1/near and 1/near. With them 1/z = d * (0.01 - 2) + 2,
    // so depth 0 gives z = 0.5 and depth 1 gives z = 100.
    EXPECT_EQ(Gfx::tPassContext::fDepthConstants(0.5f, 100.0f),
              Math::tVec4f(0.5f, 100.0f, 0.01f - 2.0f, 2.0f));
}

// A light that writes its index and the eye it was given.
class tEyeLight final : public Gfx::tSceneLight
{
public:
    explicit tEyeLight(f32 index) : mIndex(index) {}
    void fWriteLight(Gfx::tLightParams& slot, const Math::tVec3f& eye) const override
    {
        // Puts the eye in xyz and the index in w, so one comparison shows both which light filled
        // a slot and which eye it received.
        slot.mPosition = Math::tVec4f(eye.x, eye.y, eye.z, mIndex);
    }
    f32 mIndex;
};

TEST(PassContext, LightsAreWrittenRelativeToTheEyeAndReset)
{
    const tEyeLight lights[7] = {tEyeLight(0), tEyeLight(1), tEyeLight(2), tEyeLight(3),
                                 tEyeLight(4), tEyeLight(5), tEyeLight(6)};
    const Gfx::tSceneLight* list[7] = {&lights[0], &lights[1], &lights[2], &lights[3],
                                       &lights[4], &lights[5], &lights[6]};
    Gfx::tCameraMatrices camera;
    camera.mEye = Math::tVec3f(1, 2, 3);
    Gfx::tPassContext pass;
    pass.mCamera = &camera;
    pass.fSetLights(list, 2, true, true);
    EXPECT_EQ(pass.mLightCount, 2u);
    EXPECT_EQ(pass.mLights[1].mPosition, Math::tVec4f(1, 2, 3, 1));
    EXPECT_NE(pass.mRimLight.mColor, Math::tVec4f(0, 0, 0, 0)) << "the rim light comes with the lights";
    // Without the eye the origin; more than six lights fill the six slots.
    pass.fSetLights(list, 7, false, true);
    // The seventh light is dropped: slot 5, the last one, holds the light with index 5.
    EXPECT_EQ(pass.mLightCount, 6u);
    EXPECT_EQ(pass.mLights[5].mPosition, Math::tVec4f(0, 0, 0, 5));
    // A reset with no lights leaves none and no rim light.
    pass.fSetLights(list, 0, true, true);
    EXPECT_EQ(pass.mLightCount, 0u);
    EXPECT_EQ(pass.mRimLight.mColor, Math::tVec4f(0, 0, 0, 0));
    EXPECT_EQ(pass.mLights[0].mPosition, Math::tVec4f(0, 0, 0, 0));
}

TEST(PassContext, CascadeDepthRanges)
{
    Gfx::tPassContext pass;
    EXPECT_EQ(pass.fCascadeDepthRanges(), Math::tVec4f(0, 0, 0, 0)) << "no cascades";
    pass.mCascades[0] = {1.0f, 4.0f};
    pass.mCascades[1] = {4.0f, 10.0f};
    pass.mCascades[2] = {10.0f, 50.0f};
    // The third cascade is filled in but not counted, so its range of 40 must stay out. The other
    // two give 4 - 1 = 3 and 10 - 4 = 6.
    pass.mCascadeCount = 2;
    EXPECT_EQ(pass.fCascadeDepthRanges(), Math::tVec4f(3, 6, 0, 0));
}
} // namespace
} // namespace Ekr
