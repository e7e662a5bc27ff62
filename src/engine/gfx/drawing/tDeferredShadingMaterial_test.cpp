#include "engine/gfx/drawing/tDeferredShadingMaterial.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
// The eye counts as inside a light up to one unit past its reach, the boundary included.
TEST(DeferredShadingMaterial, EyeInsideLightReachesOneUnitPastTheRadius)
{
    tSceneLightInfo light;
    light.mKind = tSceneLightInfo::cPoint;
    light.mPosition = Math::tVec3f(1.0f, 2.0f, 3.0f);
    light.mReach = 4.0f;
    const struct
    {
        Math::tVec3f mPoint;
        bool mInside;
    } cases[] = {
        {Math::tVec3f(1.0f, 2.0f, 3.0f), true},
        {Math::tVec3f(6.0f, 2.0f, 3.0f), true},   // 5 away: reach + 1 exactly
        {Math::tVec3f(4.0f, 6.0f, 3.0f), true},   // 3-4-5: 5 away off the axes
        {Math::tVec3f(6.25f, 2.0f, 3.0f), false}, // a quarter unit further
        {Math::tVec3f(1.0f, 2.0f, -3.0f), false}, // 6 away behind
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tDeferredShadingMaterial::fEyeInsideLight(light, c.mPoint), c.mInside)
            << c.mPoint.x << " " << c.mPoint.y << " " << c.mPoint.z;
    }
    light.mReach = 0.0f;
    EXPECT_TRUE(tDeferredShadingMaterial::fEyeInsideLight(light, Math::tVec3f(1.0f, 2.0f, 4.0f)))
        << "a light without reach still counts its one unit";
}
} // namespace
} // namespace Ekr::Gfx
