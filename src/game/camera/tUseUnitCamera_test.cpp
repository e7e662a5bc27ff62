#include "game/camera/tUseUnitCamera.hpp"

#include "game/camera/tCameraServices.hpp"
#include "game/camera/tCameraUnitServices.hpp"
#include "game/camera/tRayBox_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

const tVec3f cRest(3.0f, 4.0f, 5.0f);

// A camera on a viewport of its own whose camera rests at (3, 4, 5) looking along +z, so
// that the camera's X axis is the world's x axis.
class UseUnitCamera : public ::testing::Test
{
protected:
    UseUnitCamera()
    {
        Ekr::Gfx::tCamera camera;
        camera.fCopy(mViewport->fCamera());
        camera.fSetTripod(
            Ekr::Gfx::tTripod{cRest, cRest + tVec3f(0.0f, 0.0f, 1.0f), tVec3f(0.0f, 1.0f, 0.0f)});
        mViewport->fSetCamera(camera);
    }
    const tVec3f& fEye() const { return mViewport->fCamera().fEye(); }

    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<tUseUnitCamera> mCamera{new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr)};
};

// A shake of amplitude (0.5, 0) for 0.09 s moves the camera along its X axis alone, each frame
// by less than 0.75 (the amplitude times a direction of length 1 at most times a factor below
// 1.5) about the rest (the last frame's offset is taken back first); once the shake has run out
// the camera is back at its rest. An inactive camera and a frame of no time leave the view alone.
TEST_F(UseUnitCamera, AShakeJittersTheActiveCameraAboutItsRestAndLeavesItThere)
{
    mCamera->fAddShake(Ekr::Math::tVec2f(0.5f, 0.0f), 0.09f);
    mCamera->fOnTick(1.0f / 60.0f);
    EXPECT_EQ(fEye().x, cRest.x) << "an inactive camera does not shake";
    mCamera->fSetActive(true);
    mCamera->fOnTick(0.0f);
    EXPECT_EQ(fEye().x, cRest.x) << "a paused frame does not shake";
    int frames = 0;
    bool moved = false;
    for (; mCamera->fShakeCount() != 0 && frames < 20; ++frames)
    {
        mCamera->fOnTick(1.0f / 60.0f);
        if (mCamera->fShakeCount() == 0)
        {
            break;
        }
        const float offset = std::fabs(fEye().x - cRest.x);
        moved = moved || offset > 0.0f;
        EXPECT_LT(offset, 0.75f + 1e-5f) << "frame " << frames;
        EXPECT_EQ(fEye().y, cRest.y);
        EXPECT_EQ(fEye().z, cRest.z);
    }
    // 0.09 s of 1/60 s frames: six frames shake, the seventh finds the shake run out.
    EXPECT_EQ(frames, 6);
    EXPECT_TRUE(moved);
    EXPECT_NEAR(fEye().x, cRest.x, 1e-5f);
    EXPECT_EQ(fEye().y, cRest.y);
    EXPECT_EQ(fEye().z, cRest.z);
    EXPECT_NEAR(mViewport->fCamera().fTripod().mLookAt.z, cRest.z + 1.0f, 1e-5f);
}

// A camera with a placement of its own: it heads for a fixed tripod, follows an entity when given
// one, and counts how often it was asked to keep its eye out of the world.
class tPlacedCamera : public tUseUnitCamera
{
public:
    tPlacedCamera(Ekr::Gfx::tViewport* viewport, const Ekr::Gfx::tTripod& target, Ekr::tEntity* unit = nullptr)
        : tUseUnitCamera(viewport, nullptr), mTarget(target), mUnit(unit)
    {
    }
    void fOnTick(Ekr::f32 dt) override { fTickPlacement(dt); }
    Ekr::Gfx::tTripod mTarget;
    Ekr::tEntity* mUnit;
    mutable int mCollisions = 0;

protected:
    Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32, const Ekr::Gfx::tTripod&) override { return mTarget; }
    Ekr::Gfx::tTripod fCollideEye(const Ekr::Gfx::tTripod& tripod) const override
    {
        ++mCollisions;
        return tripod;
    }
    Ekr::tEntity* fUnitEntity() const override { return mUnit; }
};

const Ekr::Gfx::tTripod cAside{tVec3f(13.0f, 4.0f, 5.0f), tVec3f(13.0f, 4.0f, 6.0f), tVec3f(0.0f, 1.0f, 0.0f)};

void fExpectNear(const tVec3f& a, const tVec3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// From the rest (3, 4, 5) towards a target 10 along x, in 1/30 s frames: the length is 10; the
// first frame shows the start (progress 0) and leaves 10 - 0.02 x 10 = 9.8; the second has
// progress 0.02 (eye x 3.2) and leaves 9.8 x (1 - (0.02 + 0.33 x 0.02)) = 9.53932; the third has
// progress 0.046068 (eye x 3.46068). Input stays off until the blend snaps (threshold 1); then
// the view is the target, input is on and every later frame places it steadily. Each frame asks
// for the collision once. Deactivation makes the camera idle and input off.
TEST_F(UseUnitCamera, ABlendGoesFromTheViewItFoundToThePlacementAndSnapsToIt)
{
    const Ekr::tRefCounterPtr<tPlacedCamera> camera(new tPlacedCamera(mViewport.fGetRawPtr(), cAside));
    EXPECT_EQ(camera->fBlendState(), tUseUnitCamera::cIdle);
    camera->fSetActive(true);
    EXPECT_EQ(camera->fBlendState(), tUseUnitCamera::cBlendingIn);
    const float dt = 1.0f / 30.0f;
    camera->fOnTick(dt);
    EXPECT_FLOAT_EQ(camera->fBlendTotal(), 10.0f);
    EXPECT_NEAR(camera->fBlendRemaining(), 9.8f, 1e-4f);
    fExpectNear(fEye(), cRest, "first frame");
    camera->fOnTick(dt);
    EXPECT_NEAR(fEye().x, 3.2f, 1e-4f);
    EXPECT_NEAR(camera->fBlendRemaining(), 9.53932f, 1e-4f);
    camera->fOnTick(dt);
    EXPECT_NEAR(fEye().x, 3.46068f, 1e-4f);
    EXPECT_EQ(fEye().y, cRest.y);
    fExpectNear(mViewport->fCamera().fTripod().mLookAt - fEye(), tVec3f(0.0f, 0.0f, 1.0f), "view direction");
    int frames = 3;
    for (; camera->fBlendState() == tUseUnitCamera::cBlendingIn && frames < 1000; ++frames)
    {
        EXPECT_FALSE(camera->fInputEnabled()) << frames;
        camera->fOnTick(dt);
    }
    EXPECT_EQ(camera->fBlendState(), tUseUnitCamera::cSteady);
    EXPECT_TRUE(camera->fInputEnabled());
    fExpectNear(fEye(), cAside.mEye, "snapped");
    EXPECT_EQ(camera->mCollisions, frames);
    camera->mTarget.mEye.y = 8.0f;
    camera->mTarget.mLookAt.y = 8.0f;
    camera->fOnTick(dt);
    EXPECT_EQ(fEye().y, 8.0f) << "steady";
    camera->fSetActive(false);
    EXPECT_EQ(camera->fBlendState(), tUseUnitCamera::cIdle);
    EXPECT_FALSE(camera->fInputEnabled());
}

// The blend's settings, each from the rest (3, 4, 5): a negative start rate is steady from the
// activation with input on and shows the target at once; a target within 0.05 of the eye gives
// length 7, not 0; a given blend distance replaces the measured 10; a threshold of 0.01 enables
// input at the second frame (progress 0.02); without collision none is asked for.
TEST_F(UseUnitCamera, TheBlendsSettings)
{
    struct tCase
    {
        const char* mName;
        float mStartRate;
        float mTargetDx;
        float mDistance;
        float mThreshold;
        bool mCollide;
        float mTotal;
        bool mInputAtSecond;
    };
    const tCase cases[] = {
        {"no blend", -1.0f, 10.0f, -1.0f, 1.0f, true, -1.0f, true},
        {"at the eye", 0.02f, 0.04f, -1.0f, 1.0f, true, 7.0f, false},
        {"given length", 0.02f, 10.0f, 20.0f, 1.0f, true, 20.0f, false},
        {"threshold", 0.02f, 10.0f, -1.0f, 0.01f, false, 10.0f, true},
    };
    for (const tCase& c : cases)
    {
        Ekr::Gfx::tTripod target = cAside;
        target.mEye = cRest + tVec3f(c.mTargetDx, 0.0f, 0.0f);
        target.mLookAt = target.mEye + tVec3f(0.0f, 0.0f, 1.0f);
        Ekr::Gfx::tCamera rest;
        rest.fCopy(mViewport->fCamera());
        rest.fSetTripod(Ekr::Gfx::tTripod{cRest, cRest + tVec3f(0.0f, 0.0f, 1.0f), tVec3f(0.0f, 1.0f, 0.0f)});
        mViewport->fSetCamera(rest);
        const Ekr::tRefCounterPtr<tPlacedCamera> camera(new tPlacedCamera(mViewport.fGetRawPtr(), target));
        camera->mBlendRateStart = c.mStartRate;
        camera->mBlendDistance = c.mDistance;
        camera->mInputThreshold = c.mThreshold;
        camera->mCollide = c.mCollide;
        camera->fSetActive(true);
        camera->fOnTick(1.0f / 30.0f);
        if (c.mStartRate < 0.0f)
        {
            EXPECT_EQ(camera->fBlendState(), tUseUnitCamera::cSteady) << c.mName;
            fExpectNear(fEye(), target.mEye, c.mName);
        }
        else
        {
            EXPECT_FLOAT_EQ(camera->fBlendTotal(), c.mTotal) << c.mName;
            fExpectNear(fEye(), cRest, c.mName);
        }
        camera->fOnTick(1.0f / 30.0f);
        EXPECT_EQ(camera->fInputEnabled(), c.mInputAtSecond) << c.mName;
        EXPECT_EQ(camera->mCollisions, c.mCollide ? 2 : 0) << c.mName;
    }
}

// Aligning the unit: facing the frame's forward (0, 0, 1) from (1, 0, 0), half a step gives
// (0.7071, 0, 0.7071); from (0, 0, -1) (dot -1) and from a dot of -0.95 it heads for the side
// axis (1, 0, 0) instead, (0.7071, 0, -0.7071) from straight behind; at a dot of -0.8 it heads
// for the forward again: (0.6, 0, -0.8) + ((0, 0, 1) - it) / 2 = (0.3, 0, 0.1), normalised.
TEST_F(UseUnitCamera, AligningTheUnitTurnsItToTheFramesHeadingOrAsideWhenFacingAway)
{
    const tMat3f& frame = tMat3f::cIdentity;
    fExpectNear(tUseUnitCamera::fAlignStep(tVec3f(1.0f, 0.0f, 0.0f), frame, 0.5f), tVec3f(0.70711f, 0.0f, 0.70711f),
                "aside");
    fExpectNear(tUseUnitCamera::fAlignStep(tVec3f(0.0f, 0.0f, -2.0f), frame, 0.5f),
                tVec3f(0.70711f, 0.0f, -0.70711f), "behind");
    const tVec3f nearly(0.31225f, 0.0f, -0.95f);
    const tVec3f towardsSide = (nearly + (tVec3f(1.0f, 0.0f, 0.0f) - nearly) * 0.5f);
    fExpectNear(tUseUnitCamera::fAlignStep(nearly, frame, 0.5f), towardsSide / towardsSide.fLength(), "nearly behind");
    fExpectNear(tUseUnitCamera::fAlignStep(tVec3f(0.6f, 0.0f, -0.8f), frame, 0.5f),
                tVec3f(0.3f, 0.0f, 0.1f) / std::sqrt(0.1f), "not quite behind");
}

// A camera that aligns its unit takes its frame from the view (along +z, at the unit's position
// (7, 0, 2)); the unit facing -z turns aside, towards +x, while the blend runs, and the snap ends
// the aligning. Without aligning the frame faces the unit's forward, flattened.
TEST_F(UseUnitCamera, TheBlendTurnsAnAlignedUnitAndTheFrameFollowsTheUnit)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    tMat3f away = tMat3f::cIdentity;
    away.fSetOrientation(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f));
    away.fSetTranslation(tVec3f(7.0f, 0.0f, 2.0f));
    unit->fMoveToXForm(away);
    const Ekr::tRefCounterPtr<tPlacedCamera> camera(
        new tPlacedCamera(mViewport.fGetRawPtr(), cAside, unit.fGetRawPtr()));
    camera->mAlignUnit = true;
    camera->fSetActive(true);
    fExpectNear(camera->mFrame.fZAxis(), tVec3f(0.0f, 0.0f, 1.0f), "frame from the view");
    fExpectNear(camera->mFrame.fTranslation(), tVec3f(7.0f, 0.0f, 2.0f), "at the unit");
    camera->fOnTick(1.0f / 30.0f);
    fExpectNear(unit->fGetMatrix().fZAxis(), tVec3f(0.0f, 0.0f, -1.0f), "progress 0 turns nothing");
    camera->fOnTick(1.0f / 30.0f);
    EXPECT_GT(unit->fGetMatrix().fZAxis().x, 0.0f) << "turns aside";
    for (int i = 0; camera->fBlendState() == tUseUnitCamera::cBlendingIn && i < 1000; ++i)
    {
        camera->fOnTick(1.0f / 30.0f);
    }
    EXPECT_FALSE(camera->mAlignUnit);
    fExpectNear(unit->fGetMatrix().fTranslation(), tVec3f(7.0f, 0.0f, 2.0f), "stays where it is");

    tMat3f tilted = tMat3f::cIdentity;
    tilted.fSetOrientation(tVec3f(0.6f, 0.8f, 0.0f), tVec3f(0.0f, 0.0f, 1.0f));
    unit->fMoveToXForm(tilted);
    camera->fSetActive(false);
    camera->fSetActive(true);
    fExpectNear(camera->mFrame.fZAxis(), tVec3f(1.0f, 0.0f, 0.0f), "the unit's forward, flattened");
}

// A unit's entity that counts the logic events it hears, with the unit's logic riding on it.
class tHearingEntity : public Ekr::tEntity
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mEvents.push_back(event.mId);
        return true;
    }
    std::vector<Ekr::u32> mEvents;
};

class tUnitLogicStub : public Ekr::tLogic
{
};

// What the unit and the player answer, as each case sets them; counts the ends of use.
struct tFakeUnit : tCameraUnitServices
{
    bool mHasView = true;
    tVec3f mLook{0.0f, 0.0f, 2.0f};
    tVec3f mEyeOffset{0.0f, 1.0f, -4.0f};
    float mFov = -1.0f;
    bool mCannotLeave = false;
    bool mNoLeave = false;
    bool mEndUseWorks = true;
    int mEndUses = 0;
    tUseUnitCamera* mFollowedBy = nullptr;
    bool mHasScope = false;
    tCameraScopeView mScope;
    bool mHasWeaponOffset = false;
    tVec3f mWeaponOffset{0.0f, 0.0f, 0.0f};
    bool mSprinting = false;
    float mToldScopeBlend = -1.0f;

    bool fCameraView(const Ekr::tLogic&, tVec3f& direction, tVec3f& eye) override
    {
        direction = mLook;
        eye = mEyeOffset;
        return mHasView;
    }
    bool fFieldOfView(const Ekr::tLogic&, Ekr::f32& fov) override
    {
        fov = mFov;
        return mFov > 0.0f;
    }
    void fFollowedBy(Ekr::tLogic&, tUseUnitCamera* camera) override { mFollowedBy = camera; }
    bool fScope(const Ekr::tLogic&, tCameraScopeView& scope) override
    {
        scope = mScope;
        return mHasScope;
    }
    bool fWeaponScopeOffset(const Ekr::tLogic&, tVec3f& offset) override
    {
        offset = mWeaponOffset;
        return mHasWeaponOffset;
    }
    bool fSprinting(const Ekr::tLogic&) override { return mSprinting; }
    void fSetScopeBlend(Ekr::tLogic&, Ekr::f32 blend) override { mToldScopeBlend = blend; }
    bool fCannotLeaveNow(const Ekr::tLogic&) override { return mCannotLeave; }
    bool fNoLeave(const Ekr::tLogic&) override { return mNoLeave; }
    bool fEndUse(Ekr::tLogic&, tPlayer*) override
    {
        ++mEndUses;
        return mEndUseWorks;
    }
};

struct tFakePlayer : tCameraServices
{
    bool mPressed = false;
    bool mLocked = false;
    bool mDebug = false;
    Ekr::tUser* mUser = nullptr;

    Ekr::tUser* fLocalUser(tPlayer*) override { return mUser; }
    bool fLeavePressed(tPlayer*) override { return mPressed; }
    bool fLockedInUnit(tPlayer*) override { return mLocked; }
    bool fDebugMode(tPlayer*) override { return mDebug; }
};

class FollowingCamera : public UseUnitCamera
{
protected:
    FollowingCamera() { mLogic->fSetOwnerEntity(mEntity.fGetRawPtr()); }

    Ekr::tRefCounterPtr<tHearingEntity> mEntity{new tHearingEntity()};
    Ekr::tRefCounterPtr<tUnitLogicStub> mLogic{new tUnitLogicStub()};
    tFakeUnit mUnit;
    tFakePlayer mPlayer;
    tCameraUnitServices::tScoped mUnitScope{mUnit};
    tCameraServices::tScoped mPlayerScope{mPlayer};
};

// Leaving the unit: a unit that cannot be left now answers only the force and ends nothing; the
// leave request goes through unless the player is locked in or the unit is a no-leave one, and
// debug mode lets it through either way; a forced leave needs no request. The unit's entity
// hears event 5 only when the use ended. Without a unit the answer is the force.
TEST_F(FollowingCamera, LeavingTheUnitTakesTheRequestTheLocksAndTheForce)
{
    struct tCase
    {
        const char* mName;
        bool mForce, mCannotLeave, mPressed, mLocked, mNoLeave, mDebug, mEndUseWorks;
        bool mLeaves;
        int mEndUses;
        bool mHeard;
    };
    const tCase cases[] = {
        {"nothing asked", false, false, false, false, false, false, true, false, 0, false},
        {"request", false, false, true, false, false, false, true, true, 1, true},
        {"request, locked in", false, false, true, true, false, false, true, false, 0, false},
        {"request, no-leave unit", false, false, true, false, true, false, true, false, 0, false},
        {"request, locked in, debug", false, false, true, true, true, true, true, true, 1, true},
        {"forced while locked in", true, false, false, true, true, false, true, true, 1, true},
        {"request, the use holds", false, false, true, false, false, false, false, true, 1, false},
        {"cannot be left now", false, true, true, false, false, true, true, false, 0, false},
        {"cannot be left now, forced", true, true, false, false, false, false, true, true, 0, false},
    };
    for (const tCase& c : cases)
    {
        mEntity->mEvents.clear();
        mUnit.mEndUses = 0;
        mUnit.mCannotLeave = c.mCannotLeave;
        mUnit.mNoLeave = c.mNoLeave;
        mUnit.mEndUseWorks = c.mEndUseWorks;
        mPlayer.mPressed = c.mPressed;
        mPlayer.mLocked = c.mLocked;
        mPlayer.mDebug = c.mDebug;
        const Ekr::tRefCounterPtr<tUseUnitCamera> camera(
            new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
        EXPECT_EQ(camera->fCheckLeaveUnit(c.mForce), c.mLeaves) << c.mName;
        EXPECT_EQ(mUnit.mEndUses, c.mEndUses) << c.mName;
        EXPECT_EQ(mEntity->mEvents == std::vector<Ekr::u32>{5u}, c.mHeard) << c.mName;
        EXPECT_TRUE(c.mHeard || mEntity->mEvents.empty()) << c.mName;
    }
    const Ekr::tRefCounterPtr<tUseUnitCamera> alone(new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr));
    mPlayer.mPressed = true;
    EXPECT_FALSE(alone->fCheckLeaveUnit(false));
    EXPECT_TRUE(alone->fCheckLeaveUnit(true));
}

// A steady camera whose player leaves the unit stops its tick there: the view stays as it was
// instead of taking the placement.
TEST_F(FollowingCamera, LeavingStopsTheSteadyTick)
{
    struct tSteadyCamera : tUseUnitCamera
    {
        using tUseUnitCamera::tUseUnitCamera;
        void fOnTick(Ekr::f32 dt) override { fTickPlacement(dt); }
        Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32, const Ekr::Gfx::tTripod&) override { return cAside; }
    };
    const Ekr::tRefCounterPtr<tSteadyCamera> camera(
        new tSteadyCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
    camera->mBlendRateStart = -1.0f;
    camera->mCollide = false;
    camera->fSetActive(true);
    mPlayer.mPressed = true;
    camera->fOnTick(1.0f / 30.0f);
    fExpectNear(fEye(), cRest, "left");
    EXPECT_EQ(mUnit.mEndUses, 1);
    mPlayer.mPressed = false;
    camera->fOnTick(1.0f / 30.0f);
    fExpectNear(fEye(), cAside.mEye, "placed");
}

// The unit fires from its first frame in use, while the view still blends in: a leave pressed
// then ends the use too, and stops the tick there, as in the steady state, but the press of the
// frame the blend began in (the one that took the unit over) does not, nor does a press while
// the player is locked in.
TEST_F(FollowingCamera, ALeavePressedWhileTheViewBlendsInEndsTheUseButNotThePressThatBeganIt)
{
    struct tBlendingCamera : tUseUnitCamera
    {
        using tUseUnitCamera::tUseUnitCamera;
        void fOnTick(Ekr::f32 dt) override { fTickPlacement(dt); }
        Ekr::Gfx::tTripod fUpdateTripod(Ekr::f32, const Ekr::Gfx::tTripod&) override { return cAside; }
    };
    const Ekr::tRefCounterPtr<tBlendingCamera> camera(
        new tBlendingCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
    camera->mCollide = false;
    mPlayer.mPressed = true;
    camera->fSetActive(true);
    struct tStep
    {
        const char* mName;
        bool mPressed, mLocked;
        int mEndUses;
    };
    const tStep steps[] = {
        {"the take-over's press, its frame", true, false, 0},
        {"no press", false, false, 0},
        {"a press, locked in", true, true, 0},
        {"a press", true, false, 1},
    };
    for (const tStep& step : steps)
    {
        mPlayer.mPressed = step.mPressed;
        mPlayer.mLocked = step.mLocked;
        // Before the first tick the blend has no length yet.
        const bool measured = camera->fBlendTotal() > 0.0f;
        const float before = camera->fBlendRemaining();
        camera->fOnTick(1.0f / 30.0f);
        EXPECT_EQ(mUnit.mEndUses, step.mEndUses) << step.mName;
        EXPECT_EQ(mEntity->mEvents.size(), static_cast<std::size_t>(step.mEndUses)) << step.mName;
        if (step.mEndUses == 0)
        {
            EXPECT_GT(camera->fBlendRemaining(), 0.025f) << step.mName << ": still blending";
            EXPECT_TRUE(!measured || camera->fBlendRemaining() < before) << step.mName;
        }
        else
        {
            EXPECT_EQ(camera->fBlendRemaining(), before) << step.mName << ": the tick stopped";
        }
    }
}

// The constructor registers the player's user of this machine and takes the unit's field of view
// (pi/2 when the unit gives none); a reset tells the unit that the camera follows it.
TEST_F(FollowingCamera, TheConstructorRegistersTheUserAndTakesTheUnitsFieldOfView)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    mPlayer.mUser = user.fGetRawPtr();
    mUnit.mFov = 0.8f;
    const Ekr::tRefCounterPtr<tUseUnitCamera> camera(
        new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr(), true));
    EXPECT_TRUE(camera->fHasUser(user.fGetRawPtr()));
    EXPECT_FLOAT_EQ(camera->mFov, 0.8f);
    EXPECT_TRUE(camera->mAlignUnit);
    EXPECT_EQ(camera->fTargetUnit(), mLogic.fGetRawPtr());
    EXPECT_EQ(camera->fUnitEntity(), mEntity.fGetRawPtr());
    EXPECT_EQ(mUnit.mFollowedBy, nullptr);
    camera->fSetActive(true);
    EXPECT_EQ(mUnit.mFollowedBy, camera.fGetRawPtr());

    mPlayer.mUser = nullptr;
    mUnit.mFov = -1.0f;
    const Ekr::tRefCounterPtr<tUseUnitCamera> remote(
        new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
    EXPECT_TRUE(remote->fUsers().fCount() == 0);
    EXPECT_FLOAT_EQ(remote->mFov, 1.5707964f);
}

// The default placement: the unit looks along (0, 0, 2) from (0, 1, -4) in its space, so the
// distance is |(0, 0, 2) . (0, 1, -4)| = 8; in a frame at (1, 0, 0) facing +z with offset 0.5
// the eye is (1, 1, -4) + (0, 0, 0.5) and the look-at (1, 1, 4). A view across its eye offset
// (dot 0) keeps the distance 0.1; a unit without values places the frame's point looking along
// its z at distance 1.
TEST_F(FollowingCamera, TheDefaultPlacementStandsAtTheUnitsEyeOffsetInTheFrame)
{
    const Ekr::tRefCounterPtr<tUseUnitCamera> camera(
        new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
    camera->mDistanceOffset = 0.5f;
    tMat3f frame = tMat3f::cIdentity;
    frame.fSetTranslation(tVec3f(1.0f, 0.0f, 0.0f));
    Ekr::Gfx::tTripod tripod = camera->fDefaultTripod(frame);
    fExpectNear(tripod.mEye, tVec3f(1.0f, 1.0f, -3.5f), "eye");
    fExpectNear(tripod.mLookAt, tVec3f(1.0f, 1.0f, 4.0f), "look-at");
    fExpectNear(tripod.mUp, tVec3f(0.0f, 1.0f, 0.0f), "up");

    mUnit.mLook = tVec3f(1.0f, 0.0f, 0.0f);
    tripod = camera->fDefaultTripod(frame);
    fExpectNear(tripod.mLookAt, tVec3f(1.1f, 1.0f, -4.0f), "at least 0.1");

    mUnit.mHasView = false;
    tripod = camera->fDefaultTripod(frame);
    fExpectNear(tripod.mEye, tVec3f(1.0f, 0.0f, 0.5f), "no values: eye");
    fExpectNear(tripod.mLookAt, tVec3f(1.0f, 0.0f, 1.0f), "no values: look-at");
}

// The scope blend, per 1/30 s frame towards 1 while aiming with a scope and towards 0 otherwise,
// at the rate lerp(start, end, min(elapsed / ramp time, 1)): at rate 0.5 it goes 0 -> 0.5 and the
// field of view halfway from pi/2 to the scope's 0.5 (1.035398), the eye halfway to the scope's;
// without aiming it goes back to 0.25. With start 0, end 1 and a ramp of 0.1 s the first frame
// moves nothing (ramp 0) and the second a third of the way (ramp 1/3). The unit's weapon hears
// each blend.
TEST_F(FollowingCamera, TheScopeBlendsTheViewIntoTheScopeAndBack)
{
    const Ekr::Gfx::tTripod level{tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 4.0f), tVec3f(0.0f, 1.0f, 0.0f)};
    mUnit.mHasScope = true;
    mUnit.mScope.mFov = 0.5f;
    mUnit.mScope.mFrame.fSetTranslation(tVec3f(0.0f, 10.0f, 0.0f));
    const float dt = 1.0f / 30.0f;
    {
        const Ekr::tRefCounterPtr<tUseUnitCamera> camera(
            new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
        camera->mScopeRateStart = camera->mScopeRateEnd = 0.5f;
        Ekr::Gfx::tTripod tripod = level;
        camera->fApplyScope(tMat3f::cIdentity, tripod, dt, true);
        EXPECT_NEAR(camera->mScopeBlend, 0.5f, 1e-6f);
        EXPECT_NEAR(camera->mFov, 1.0353982f, 1e-5f);
        fExpectNear(tripod.mEye, tVec3f(0.0f, 5.0f, 0.0f), "halfway eye");
        EXPECT_NEAR(mUnit.mToldScopeBlend, 0.5f, 1e-6f);
        tripod = level;
        camera->fApplyScope(tMat3f::cIdentity, tripod, dt, false);
        EXPECT_NEAR(camera->mScopeBlend, 0.25f, 1e-6f);
        EXPECT_NEAR(mUnit.mToldScopeBlend, 0.25f, 1e-6f);
    }
    const Ekr::tRefCounterPtr<tUseUnitCamera> ramped(
        new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
    ramped->mScopeRateStart = 0.0f;
    ramped->mScopeRateEnd = 1.0f;
    ramped->mScopeRampTime = 0.1f;
    Ekr::Gfx::tTripod tripod = level;
    ramped->fApplyScope(tMat3f::cIdentity, tripod, dt, true);
    EXPECT_NEAR(ramped->mScopeBlend, 0.0f, 1e-6f);
    fExpectNear(tripod.mEye, level.mEye, "no blend yet");
    ramped->fApplyScope(tMat3f::cIdentity, tripod, dt, true);
    EXPECT_NEAR(ramped->mScopeBlend, 1.0f / 3.0f, 1e-5f);
}

// A sprinting character's view backs off: with the back-off speed 1 over 0.5 s the sprint blend
// is 0.5, so eye and look-at move 0.5 x -2.5 = -1.25 along the view; stopping eases it back
// (0.5 -> 0.25) and without a scope nothing blends (the field of view stays pi/2).
TEST_F(FollowingCamera, SprintingBacksTheViewOff)
{
    const Ekr::tScopedDevVar speed{"Gameplay_Sprint_CameraBackOffSpeed", "1"};
    const Ekr::tRefCounterPtr<tUseUnitCamera> camera(
        new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
    mUnit.mSprinting = true;
    Ekr::Gfx::tTripod tripod{tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 4.0f), tVec3f(0.0f, 1.0f, 0.0f)};
    camera->fApplyScope(tMat3f::cIdentity, tripod, 0.5f, true);
    fExpectNear(tripod.mEye, tVec3f(0.0f, 0.0f, -1.25f), "eye");
    fExpectNear(tripod.mLookAt, tVec3f(0.0f, 0.0f, 2.75f), "look-at");
    EXPECT_FLOAT_EQ(camera->mFov, 1.5707964f);
    mUnit.mSprinting = false;
    camera->fApplyScope(tMat3f::cIdentity, tripod, 0.5f, false);
    EXPECT_NEAR(camera->mSprintBlend, 0.25f, 1e-6f);
}

// A character's scope frame at the origin: moved by the scope adjustment (-1, 0, -2) and the
// weapon's offset (0, 1, 0) to (-1, 1, -2); pitch 0 looks straight on, pitch 1 up by pi/8
// ((0, 0.382683, 0.923880)), pitch -1 down by as much. The reset copies the weapon's offset into
// the adjust values and switches itself off; using the adjust values then replaces the offset.
TEST_F(FollowingCamera, ACharactersScopeFrameFollowsTheAdjustmentsAndThePitch)
{
    tCameraScopeView scope;
    scope.mCharacter = true;
    scope.mHasWeaponOffset = true;
    scope.mWeaponOffset = tVec3f(0.0f, 1.0f, 0.0f);
    struct tCase
    {
        float mPitch;
        tVec3f mForward;
    };
    const tCase cases[] = {{0.0f, tVec3f(0.0f, 0.0f, 1.0f)},
                           {1.0f, tVec3f(0.0f, 0.382683f, 0.923880f)},
                           {-1.0f, tVec3f(0.0f, -0.382683f, 0.923880f)}};
    for (const tCase& c : cases)
    {
        scope.mAimPitch = c.mPitch;
        const tMat3f frame = tUseUnitCamera::fCharacterScopeFrame(scope);
        fExpectNear(frame.fTranslation(), tVec3f(-1.0f, 1.0f, -2.0f), "at");
        fExpectNear(frame.fZAxis(), c.mForward, "forward");
    }

    const Ekr::tScopedDevVar reset{"Gameplay_WeaponScope_Reset", "true"};
    const Ekr::tScopedDevVar useAdjust{"Gameplay_WeaponScope_UseAdjustValues", "true"};
    const Ekr::tScopedDevVar x{"Gameplay_WeaponScope_AdjustX", "0"};
    const Ekr::tScopedDevVar y{"Gameplay_WeaponScope_AdjustY", "0"};
    const Ekr::tScopedDevVar z{"Gameplay_WeaponScope_AdjustZ", "0"};
    mUnit.mHasWeaponOffset = true;
    mUnit.mWeaponOffset = tVec3f(0.0f, 0.0f, 3.0f);
    const Ekr::tRefCounterPtr<tUseUnitCamera> camera(
        new tUseUnitCamera(mViewport.fGetRawPtr(), nullptr, mLogic.fGetRawPtr()));
    Ekr::Gfx::tTripod tripod{tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 4.0f), tVec3f(0.0f, 1.0f, 0.0f)};
    camera->fApplyScope(tMat3f::cIdentity, tripod, 1.0f / 30.0f, false);
    scope.mAimPitch = 0.0f;
    fExpectNear(tUseUnitCamera::fCharacterScopeFrame(scope).fTranslation(), tVec3f(-1.0f, 0.0f, 1.0f),
                "the adjust values in place of the offset");
    camera->fApplyScope(tMat3f::cIdentity, tripod, 1.0f / 30.0f, false);
    mUnit.mWeaponOffset = tVec3f(0.0f, 0.0f, 9.0f);
    camera->fApplyScope(tMat3f::cIdentity, tripod, 1.0f / 30.0f, false);
    fExpectNear(tUseUnitCamera::fCharacterScopeFrame(scope).fTranslation(), tVec3f(-1.0f, 0.0f, 1.0f),
                "the reset ran once");
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{

// The eye collision against a scene: the view eye (0, 0, -10) to look-at (0, 0, 2) of a unit at
// the origin is cast from the origin (as far ahead of the eye as the unit is) back to the eye.
// A wall whose near face is at z = -2 stops it there; the eye stands 1.25 towards the look-at
// from the hit, at (0, 0, -0.75), the look-at 12 further. A wall behind the eye, and a wall that
// is a child of the unit's own entity, leave the view alone.
TEST(UseUnitCameraCollision, TheEyeStopsShortOfTheSceneButNotOfTheUnitItself)
{
    const Ekr::tRefCounterPtr<Ekr::tSceneGraph> scene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
    const Ekr::tRefCounterPtr<Ekr::tEntity> unitEntity(new Ekr::tEntity());
    unitEntity->fAttachAndSpawn(&scene->fRootEntity());
    const Ekr::tRefCounterPtr<Ekr::tLogic> unit(new Ekr::tLogic());
    unit->fSetOwnerEntity(unitEntity.fGetRawPtr());
    const Ekr::Gfx::tTripod view{tVec3f(0.0f, 0.0f, -10.0f), tVec3f(0.0f, 0.0f, 2.0f), tVec3f(0.0f, 1.0f, 0.0f)};
    struct tCase
    {
        Ekr::Math::tAabbf mWall;
        bool mUnitsOwn;
        tVec3f mEye;
        const char* mLabel;
    };
    const Ekr::Math::tAabbf between(tVec3f(-5.0f, -5.0f, -3.0f), tVec3f(5.0f, 5.0f, -2.0f));
    const tCase cases[] = {
        {between, false, tVec3f(0.0f, 0.0f, -0.75f), "a wall between the unit and the eye"},
        {Ekr::Math::tAabbf(tVec3f(-5.0f, -5.0f, -14.0f), tVec3f(5.0f, 5.0f, -12.0f)), false, view.mEye,
         "a wall behind the eye"},
        {between, true, view.mEye, "the unit's own child"},
    };
    for (const tCase& c : cases)
    {
        const Ekr::tRefCounterPtr<tWall> wall(new tWall(c.mWall));
        wall->fAttachAndSpawn(c.mUnitsOwn ? unitEntity.fGetRawPtr() : &scene->fRootEntity());
        wall->fAddToSpatialSets();
        const Ekr::Gfx::tTripod moved = tUseUnitCamera::fCollide(view, *unit);
        EXPECT_NEAR((moved.mEye - c.mEye).fLength(), 0.0f, 1e-4f) << c.mLabel;
        EXPECT_NEAR((moved.mLookAt - moved.mEye - (view.mLookAt - view.mEye)).fLength(), 0.0f, 1e-4f) << c.mLabel;
        wall->fDeleteImmediate();
    }
    unitEntity->fDeleteImmediate();
}
} // namespace
} // namespace Gav
