#include "game/unit/tUnitCameraServices.hpp"
#include "game/vehicle/tSmoothedUnitCamera.hpp"
#include "game/vehicle/tVehicleCamera.hpp"
#include "game/vehicle/tVehicleLagCamera.hpp"
#include "game/vehicle/tWheeledVehicleLogic.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

void fExpectNear(const tVec3f& a, const tVec3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// From rest towards -1 in steps of 0.1 s: the velocity goes to -1 and the value to -0.1, then
// -1 + (-9 + 5) x 0.1 = -1.4 and -0.1 - 0.14 = -0.24.
TEST(VehicleCamera, TheSpringsStepTowardsTheirTarget)
{
    tCameraSpring spring;
    spring.fStep(-1.0f, 0.1f);
    EXPECT_NEAR(spring.mVelocity, -1.0f, 1e-6f);
    EXPECT_NEAR(spring.mValue, -0.1f, 1e-6f);
    spring.fStep(-1.0f, 0.1f);
    EXPECT_NEAR(spring.mVelocity, -1.4f, 1e-6f);
    EXPECT_NEAR(spring.mValue, -0.24f, 1e-6f);
}

// Without a unit the placement is the frame's own point looking along its z: at (1, 2, 3) with
// offset -0.5 the eye is (1, 2, 2.5) and the look-at (1, 2, 4). A unit without camera anchors
// views along (0, -0.25, 1) / 1.030776 from (0, 10, -25): distance |look . eye| = 26.6789; in a
// frame facing +x at the origin the eye is (-25, 10, 0), the view (0.970143, -0.242536, 0), the
// look-at (0.8824, 3.5294, 0).
TEST(VehicleCamera, TheDefaultPlacementFollowsTheUnitsViewInTheFrame)
{
    tMat3f at = tMat3f::cIdentity;
    at.fSetTranslation(tVec3f(1.0f, 2.0f, 3.0f));
    const tTripod plain = tSmoothedUnitCamera::fDefaultTripod(nullptr, at, -0.5f);
    fExpectNear(plain.mEye, tVec3f(1.0f, 2.0f, 2.5f), "eye");
    fExpectNear(plain.mLookAt, tVec3f(1.0f, 2.0f, 4.0f), "look-at");

    fInstallUnitCameraServices();
    const Ekr::tRefCounterPtr<tWheeledVehicleLogic> truck(new tWheeledVehicleLogic());
    const tMat3f east(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f), tVec3f(1.0f, 0.0f, 0.0f),
                      tVec3f(0.0f, 0.0f, 0.0f));
    const tTripod view = tSmoothedUnitCamera::fDefaultTripod(truck.fGetRawPtr(), east, 0.0f);
    fExpectNear(view.mEye, tVec3f(-25.0f, 10.0f, 0.0f), "unit eye");
    fExpectNear(view.mLookAt, tVec3f(0.8824f, 3.5294f, 0.0f), "unit look-at");
    fExpectNear(view.mUp, tVec3f(0.0f, 1.0f, 0.0f), "up");
}

// The first frame takes the target; then at rate 0.2 a 1/30 s frame moves the eye a fifth of the
// way (0 -> 2 of 10), a 1/60 s frame a tenth; a rate of 0 follows at once.
TEST(VehicleCamera, SmoothingTakesTheFirstTargetAndThenLags)
{
    tTripod smoothed;
    bool first = true;
    const tTripod start{tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 1.0f), tVec3f(0.0f, 1.0f, 0.0f)};
    const tTripod target{tVec3f(10.0f, 0.0f, 0.0f), tVec3f(10.0f, 0.0f, 1.0f), tVec3f(0.0f, 1.0f, 0.0f)};
    tSmoothedUnitCamera::fSmooth(smoothed, first, start, 1.0f / 30.0f, 0.2f);
    EXPECT_FALSE(first);
    fExpectNear(smoothed.mEye, start.mEye, "first");
    tSmoothedUnitCamera::fSmooth(smoothed, first, target, 1.0f / 30.0f, 0.2f);
    fExpectNear(smoothed.mEye, tVec3f(2.0f, 0.0f, 0.0f), "a fifth");
    smoothed = start;
    tSmoothedUnitCamera::fSmooth(smoothed, first, target, 1.0f / 60.0f, 0.2f);
    fExpectNear(smoothed.mEye, tVec3f(1.0f, 0.0f, 0.0f), "a tenth");
    tSmoothedUnitCamera::fSmooth(smoothed, first, target, 1.0f / 60.0f, 0.0f);
    fExpectNear(smoothed.mEye, target.mEye, "no rate");
}

// The lag camera's turn factor with the defaults (subtract 1, scale 2): 1 up to an angular speed
// of 1, 0.5 at 2, 0 from 3 on; 0 while the vehicle moves backwards (flattened velocity against
// the nose below -0.25), not when it slides a little back (-0.196).
TEST(VehicleCamera, TheLagCamerasTurnFactor)
{
    const tVec3f nose(0.0f, 0.0f, 1.0f);
    const tVec3f ahead(0.0f, 0.0f, 5.0f);
    const f32 spins[] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    const f32 factors[] = {1.0f, 1.0f, 0.5f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(tVehicleLagCamera::fTurnFactor(tVec3f(0.0f, spins[i], 0.0f), ahead, nose), factors[i], 1e-6f)
            << spins[i];
    }
    EXPECT_EQ(tVehicleLagCamera::fTurnFactor(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 3.0f, -5.0f), nose), 0.0f);
    EXPECT_EQ(tVehicleLagCamera::fTurnFactor(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(1.0f, 0.0f, -0.2f), nose), 1.0f);
}
} // namespace
} // namespace Gav
