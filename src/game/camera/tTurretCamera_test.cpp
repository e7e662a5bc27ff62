#include "game/camera/tTurretCamera.hpp"

#include "game/camera/tCameraServices.hpp"
#include "game/camera/tCameraUnitServices.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

// A turret aiming along +x with a view of (0, 0, 1) from (0, 0, -4) in its frame.
struct tFakeTurret : tCameraUnitServices
{
    bool mQuickSwitch = false;
    f32 mAutoAim = 0.0f;
    f32 mAimAmount = 0.0f;
    f32 mValue = -1.0f;
    f32 mPitch = 0.0f;
    f32 mPitchDt = 0.0f;

    bool fCameraView(const Ekr::tLogic&, tVec3f& direction, tVec3f& eye) override
    {
        direction = tVec3f(0.0f, 0.0f, 1.0f);
        eye = tVec3f(0.0f, 0.0f, -4.0f);
        return true;
    }
    bool fAimDirection(const Ekr::tLogic&, tVec3f& direction) override
    {
        direction = tVec3f(1.0f, 0.0f, 0.0f);
        return true;
    }
    bool fQuickSwitchCamera(const Ekr::tLogic&) override { return mQuickSwitch; }
    f32 fAutoAimValue(const Ekr::tLogic&) override { return mAutoAim; }
    f32 fAimAmount(const Ekr::tLogic&) override { return mAimAmount; }
    void fSetCameraValue(Ekr::tLogic&, f32 value) override { mValue = value; }
    void fPitchInput(Ekr::tLogic&, f32 pitch, f32 dt) override
    {
        mPitch = pitch;
        mPitchDt = dt;
    }
};

struct tFakeGunner : tCameraServices
{
    bool mQuickSwitching = false;
    Ekr::tUser* mLocal = nullptr;
    Ekr::Math::tVec2f fTurretAimStick(tPlayer*) override { return Ekr::Math::tVec2f(0.0f, 0.5f); }
    Ekr::tUser* fLocalUser(tPlayer*) override { return mLocal; }
    bool fQuickSwitching(tPlayer*) override { return mQuickSwitching; }
    void fClearQuickSwitching(tPlayer*) override { mQuickSwitching = false; }
};

class TurretCamera : public ::testing::Test
{
protected:
    TurretCamera()
    {
        mTurret->fSetOwnerEntity(mEntity.fGetRawPtr());
        Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
        at.fSetTranslation(tVec3f(0.0f, 0.0f, 5.0f));
        mEntity->fMoveToXForm(at);
    }
    Ekr::tRefCounterPtr<tTurretCamera> fCamera()
    {
        return Ekr::tRefCounterPtr<tTurretCamera>(
            new tTurretCamera(mViewport.fGetRawPtr(), nullptr, mTurret.fGetRawPtr()));
    }

    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity{new Ekr::tEntity()};
    Ekr::tRefCounterPtr<Ekr::tLogic> mTurret{new Ekr::tLogic()};
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    tFakeTurret mUnit;
    tFakeGunner mPlayer;
    tCameraUnitServices::tScoped mUnitScope{mUnit};
    tCameraServices::tScoped mPlayerScope{mPlayer};
};

// A quick-switch turret taken by a quick-switching player is steady from its first frame and
// ends the quick switch; otherwise the camera blends in.
TEST_F(TurretCamera, AnInstantSwitchIsSteadyAtOnce)
{
    const auto blending = fCamera();
    blending->fSetActive(true);
    EXPECT_EQ(blending->fBlendState(), tUseUnitCamera::cBlendingIn);
    mUnit.mQuickSwitch = true;
    mPlayer.mQuickSwitching = true;
    const auto instant = fCamera();
    EXPECT_FALSE(mPlayer.mQuickSwitching);
    instant->fSetActive(true);
    EXPECT_EQ(instant->fBlendState(), tUseUnitCamera::cSteady);
}

// A gunner of this machine turns the turret with the blend; one of another machine does not,
// nor does a turret that aims by itself.
TEST_F(TurretCamera, OnlyALocalGunnerAlignsAHandAimedTurret)
{
    Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(true));
    struct tCase
    {
        bool mLocal;
        f32 mAutoAim;
        bool mAlign;
    };
    for (const tCase& c : {tCase{true, 0.0f, true}, tCase{false, 0.0f, false}, tCase{true, 1.0f, false}})
    {
        mPlayer.mLocal = c.mLocal ? user.fGetRawPtr() : nullptr;
        mUnit.mAutoAim = c.mAutoAim;
        EXPECT_EQ(fCamera()->mAlignUnit, c.mAlign) << c.mLocal << " " << c.mAutoAim;
    }
}

// Steady, the view stands at the default placement in the aim frame (+x at (0, 0, 5)): eye 4
// behind along -x. The turret stick's pitch (0.5) drives the aim; a turret that aims by itself
// takes 1 less its aim progress as its camera value instead.
TEST_F(TurretCamera, TheAimStepDrivesThePitchOrFollowsTheAutomaticAim)
{
    mUnit.mQuickSwitch = true;
    mPlayer.mQuickSwitching = true;
    const auto camera = fCamera();
    camera->mCollide = false;
    camera->fSetActive(true);
    camera->fOnTick(0.1f);
    EXPECT_NEAR((mViewport->fCamera().fEye() - tVec3f(-4.0f, 0.0f, 5.0f)).fLength(), 0.0f, 1e-4f);
    EXPECT_EQ(mUnit.mPitch, 0.5f);
    EXPECT_EQ(mUnit.mPitchDt, 0.1f);
    mUnit.mAutoAim = 1.0f;
    mUnit.mAimAmount = 0.25f;
    mUnit.mPitch = 0.0f;
    camera->fOnTick(0.1f);
    EXPECT_EQ(mUnit.mValue, 0.75f);
    EXPECT_EQ(mUnit.mPitch, 0.0f);
}
} // namespace
} // namespace Gav
