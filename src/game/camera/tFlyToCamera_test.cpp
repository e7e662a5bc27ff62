/*
 * Checks the fly-to camera through the tripod it leaves on a real viewport, and the tilt-shift
 * depth of field through its two writers, a script call and a developer variable. The flight tests
 * tick by hand with chosen times, so each expected pose follows from elapsed time over duration.
 * No ray service is set up except in the wall test, so elsewhere the look-at point is simply the
 * eye plus the blended axis.
 */
#include "game/camera/tFlyToCamera.hpp"
#include "game/camera/tFlyToCameraServices.hpp"
#include "game/camera/tTiltShiftCamera.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

// Compares each component by itself, so a failure names the axis that is off.
void fExpectNear(const tVec3f& got, const tVec3f& expected)
{
    EXPECT_NEAR(got.x, expected.x, 1e-4f);
    EXPECT_NEAR(got.y, expected.y, 1e-4f);
    EXPECT_NEAR(got.z, expected.z, 1e-4f);
}

// A user with a viewport of its own (no screen: the 1280 x 720 layout).
class FlyToCamera : public ::testing::Test
{
protected:
    FlyToCamera() { mUser->fSetViewport(nullptr, mViewport.fGetRawPtr()); }

    // Declared before the user and therefore destroyed after it, so the fixture holds the viewport
    // for as long as it holds the user.
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
};

// From (0, 0, 0) looking along +z to (10, 20, 0) looking along +x.
const Ekr::Math::tMat3f cFrom(tVec3f(-1.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f), tVec3f(0.0f, 0.0f, 1.0f),
                              tVec3f(0.0f, 0.0f, 0.0f));
const Ekr::Math::tMat3f cTo(tVec3f(0.0f, 0.0f, 1.0f), tVec3f(0.0f, 1.0f, 0.0f), tVec3f(1.0f, 0.0f, 0.0f),
                            tVec3f(10.0f, 20.0f, 0.0f));

TEST_F(FlyToCamera, HalfTheTimeIsHalfTheFlightAndTheViewLooksAlongTheBlendedAxis)
{
    const Ekr::tRefCounterPtr<tFlyToCamera> camera(new tFlyToCamera(*mUser, cFrom, cTo, 5.0f));
    EXPECT_TRUE(camera->fHasUser(mUser.fGetRawPtr()));
    camera->fOnTick(1.0f);
    // The ticks add up: 1.0 + 1.5 = 2.5 of 5 seconds, so t is 0.5.
    camera->fOnTick(1.5f);
    const Ekr::Gfx::tTripod& tripod = mViewport->fCamera().fTripod();
    fExpectNear(tripod.mEye, tVec3f(5.0f, 10.0f, 0.0f));
    // The axes blend component by component, unnormalised: (0.5, 0, 0.5).
    fExpectNear(tripod.mLookAt, tVec3f(5.5f, 10.0f, 0.5f));

    // Past the end the end pose holds; the controller never finishes by itself.
    camera->fOnTick(10.0f);
    // 12.5 of 5 seconds would be t = 2.5; the clamp to 1 keeps the eye from flying on past (10,
    // 20, 0).
    fExpectNear(mViewport->fCamera().fTripod().mEye, tVec3f(10.0f, 20.0f, 0.0f));
    fExpectNear(mViewport->fCamera().fTripod().mLookAt, tVec3f(11.0f, 20.0f, 0.0f));
    EXPECT_FALSE(camera->fIsOverlay());
}

TEST_F(FlyToCamera, ASurfaceAheadIsLookedAt)
{
    // A wall at x = 30: the ray from the eye along dir x 1e10 meets it.
    class tWall final : public tFlyToCameraServices
    {
    public:
        bool fRayQuery(const tVec3f& origin, const tVec3f& delta, Ekr::f32& hit) override
        {
            // A ray running parallel to the wall or away from it can't meet it, and the test also
            // keeps the division below from a zero delta.
            if (delta.x <= 0.0f)
            {
                return false;
            }
            // With the eye at x = 10 and a delta of 1e10 this is 20 / 1e10 = 2e-9, well inside the
            // accepted range of 0 to 1.
            hit = (30.0f - origin.x) / delta.x;
            return true;
        }
    } wall;
    // Declared after the wall, so the scope ends before the object it refers to is destroyed.
    tFlyToCameraServices::tScoped scope(wall);
    // Both ends are the same pose, so eye and direction don't depend on the time and only the ray
    // decides the look-at point.
    const Ekr::tRefCounterPtr<tFlyToCamera> camera(new tFlyToCamera(*mUser, cTo, cTo, 1.0f));
    camera->fOnTick(0.5f);
    fExpectNear(mViewport->fCamera().fTripod().mLookAt, tVec3f(30.0f, 20.0f, 0.0f));
}

TEST(TiltShiftCamera, TheLastWriterOfTheDepthOfFieldWins)
{
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    tTiltShiftCamera::fExportScriptInterface(vm);
    ASSERT_TRUE(vm.fCompileAndRun("TiltShiftCamera.SetDepthOfField(1, 2, 3, 4);", "dof.nut"));
    // Held by reference: the later checks read through it again and see what the variable wrote,
    // which shows that both writers reach the same values.
    const tTiltShiftDepthOfField& dof = tTiltShiftCamera::fDepthOfField();
    EXPECT_EQ(dof.mValues[0], 1.0f);
    EXPECT_EQ(dof.mValues[3], 4.0f);

    Ekr::tDevVarBase* const variable =
        Ekr::tDevMenu::fInstance().fFindVariable("Renderer_PostEffects_TiltShiftCam_DOF");
    // Has to stop the test here, since the pointer is dereferenced below.
    ASSERT_NE(variable, nullptr);
    const Ekr::f32 values[4] = {10.0f, 0.35f, 0.2f, 0.15f};
    variable->fSetFromNumbers(values);
    EXPECT_EQ(dof.mValues[0], 10.0f);
    EXPECT_EQ(dof.mValues[1], 0.35f);
    EXPECT_EQ(dof.mValues[3], 0.15f);
    // Items count from 0, so this changes the second value alone.
    variable->fSetItemFromText(1, "0.5");
    EXPECT_EQ(dof.mValues[1], 0.5f);
    // Puts back the 0.35 set above, because the values outlive this test.
    variable->fSetItemFromText(1, "0.35");
    vm.fReset();
}
} // namespace
} // namespace Gav
