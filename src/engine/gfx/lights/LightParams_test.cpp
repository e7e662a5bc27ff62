/*
 * Checks fFillLightParams with hand-worked numbers: point lights first with neutral multipliers,
 * then a directional light and a point light with the multipliers raised. One light and one record
 * are reused within each test, so later expectations build on values set earlier. The second test
 * changes the shared project settings and puts them back before it ends.
 */
#include "engine/gfx/lights/LightParams.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using Gfx::tLight;

// Builds an axis-aligned placement: the scale gives the axis lengths, so the Z axis stays along +Z
// and only its length changes.
Math::tMat3f fPlacement(const Math::tVec3f& scale, const Math::tVec3f& position)
{
    Math::tMat3f m(scale);
    m.fSetTranslation(position);
    return m;
}

TEST(LightParams, PointLightAttenuationConeAndColours)
{
    tLight light;
    light.fSetTypePoint(Math::tVec2f(2.0f, 6.0f), Math::tVec2f(0.0f, 0.0f));
    light.mCone = Math::tVec2f(0.5f, 0.25f);
    light.fSetColor(tLight::cColorTypeAmbient, Math::tVec4f(0.3f, 0.3f, 0.3f, 1.0f));
    Gfx::tLightParams params;
    Gfx::fFillLightParams(params, light, fPlacement(Math::tVec3f(1, 1, 1), Math::tVec3f(10, 20, 30)),
                          Math::tVec3f(1, 2, 3));
    EXPECT_EQ(params.mPosition, Math::tVec4f(9, 18, 27, 1));
    EXPECT_EQ(params.mDirection, Math::tVec4f(-0.0f, -0.0f, -1.0f, 0.0f)) << "the Z axis, reversed, w 0";
    EXPECT_FLOAT_EQ(params.mAttenuation.x, 6.0f);
    // The falloff factor is 1 / (6 - 2), from the two radii at scale 1.
    EXPECT_FLOAT_EQ(params.mAttenuation.y, 0.25f);
    EXPECT_EQ(params.mAttenuation.z, 0.5f);
    EXPECT_EQ(params.mAttenuation.w, 0.25f);
    EXPECT_EQ(params.mColorAmbient, Math::tVec4f(0, 0, 0, 0)) << "point lights have no ambient colour";
    EXPECT_EQ(params.mColorFront, Math::tVec4f(1, 1, 1, 1));

    // A scale of (2, 3, 1) scales both radii by the longest axis; equal radii and equal cone
    // cosines are kept apart by the small constants.
    light.mRadii = Math::tVec2f(4.0f, 4.0f);
    light.mCone = Math::tVec2f(0.5f, 0.5f);
    Gfx::fFillLightParams(params, light, fPlacement(Math::tVec3f(2, 3, 1), Math::tVec3f(0, 0, 0)),
                          Math::tVec3f(0, 0, 0));
    EXPECT_FLOAT_EQ(params.mAttenuation.x, 12.0f);
    // Equal radii leave a gap of 0, which is raised to 0.0001, and 1 / 0.0001 is about 10000. The
    // tolerance is there because 0.0001 has no exact float value.
    EXPECT_NEAR(params.mAttenuation.y, 10000.0f, 0.01f);
    EXPECT_FLOAT_EQ(params.mAttenuation.w, 0.5f - 0.0001f);
}

TEST(LightParams, DirectionalAndTheProjectMultipliers)
{
    tLight light;
    light.fSetDirectional(Math::tVec3f(0.5f, 0.5f, 0.5f), Math::tVec3f(0.2f, 0.1f, 0.0f));
    // Shining along (0, -2, 0) (scaled): towards the light is +Y.
    const Math::tMat3f down(Math::tVec3f(1, 0, 0), Math::tVec3f(0, 0, 1), Math::tVec3f(0, -2, 0),
                            Math::tVec3f(5, 5, 5));
    Gfx::tLightProjectSettings& project = Gfx::tLightProjectSettings::fInstance();
    // Both multipliers differ from 1 so that a directional light wrongly picking them up would
    // fail the colour checks below.
    project.mPointLightIntensityMultiplier = 3.0f;
    project.mPointLightSizeMultiplier = 2.0f;
    Gfx::tLightParams params;
    Gfx::fFillLightParams(params, light, down, Math::tVec3f(5, 5, 5));
    EXPECT_EQ(params.mDirection, Math::tVec4f(-0.0f, 1.0f, -0.0f, 1.0f));
    // The placement's translation equals the reference, so the relative position is zero, and w is
    // 0 because the light is not a point light.
    EXPECT_EQ(params.mPosition, Math::tVec4f(0, 0, 0, 0));
    EXPECT_EQ(params.mColorAmbient, Math::tVec4f(0.2f, 0.1f, 0.0f, 1.0f)) << "no multiplier for directional";
    EXPECT_EQ(params.mColorFront, Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f));

    light.fSetTypePoint(Math::tVec2f(1.0f, 2.0f), Math::tVec2f(180.0f, 0.0f));
    Gfx::fFillLightParams(params, light, Math::tMat3f::cIdentity, Math::tVec3f(0, 0, 0));
    // Outer radius 2 times size multiplier 2 at scale 1.
    EXPECT_FLOAT_EQ(params.mAttenuation.x, 4.0f);
    // The front colour is still the 0.5 set for the directional light; times 3 it gives 1.5, and
    // the fourth component goes from 1 to 3.
    EXPECT_EQ(params.mColorFront, Math::tVec4f(1.5f, 1.5f, 1.5f, 3.0f));
    // The settings outlive this test, so leaving 3 and 2 in place would change the results of
    // later tests in the same process.
    project = Gfx::tLightProjectSettings();

    // A placement without a Z axis gives a zero direction, never a division by zero.
    const Math::tMat3f flat(Math::tVec3f(1, 0, 0), Math::tVec3f(0, 1, 0), Math::tVec3f(0, 0, 0),
                            Math::tVec3f(0, 0, 0));
    Gfx::fFillLightParams(params, light, flat, Math::tVec3f(0, 0, 0));
    EXPECT_EQ(params.mDirection.x, 0.0f);
    EXPECT_EQ(params.mDirection.y, 0.0f);
    EXPECT_EQ(params.mDirection.z, 0.0f);
}
} // namespace
} // namespace Ekr
