/*
 * Checks the blend scales, playing speeds, turn angles and events that the game's animation tracks
 * produce from the state of their game objects. A test sets up an object such as an aircraft,
 * turret or path, pushes a track on the fixture's skeleton, steps it by hand with a chosen time
 * step and compares the result with numbers worked out from the inputs. Tracks pushed earlier in a
 * test can still be on the skeleton, so the refusal and event checks compare counts taken before
 * and after.
 */
#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "game/anim/tAirborneAnimTrack.hpp"
#include "game/anim/tCharacterMoveTrackFPS.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/anim/tPitchBlendTrack.hpp"
#include "game/anim/tTankTreadAnimTrack.hpp"
#include "game/anim/tTurretOrientTrack.hpp"
#include "game/anim/tUnitPathTrack.hpp"
#include "game/anim/tVehiclePassengerTrack.hpp"
#include "engine/scene/vehicles/tSprungMass.hpp"
#include "engine/anim/tracks/tPose.hpp"
#include "engine/scene/shapes/tStandard.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/vehicle/air/tAirborneLogic.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/vehicle/tWheeledVehicleLogic.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using namespace Ekr;

// Gives each test its own skeleton of two bones and a pack of four animations, a to d. The four
// have the same length and move the same bone, so the tests tell children apart by their index and
// not by their motion.
class GameAnimTracks : public ::testing::Test, public AnimTest::tAnimDepot
{
protected:
    GameAnimTracks()
    {
        // The rig is written and loaded ahead of the pack, whose text names a skeleton.
        fWriteSource("units/rig.sklb", "skeleton\nbone root -\nbone arm root pos 0 1 0\n");
        fWriteSource("units/moves.anib", "pack\nskeleton units/rig.sklml\n"
                                         "anim a length 1\nbone 1\nanim b length 1\nbone 1\n"
                                         "anim c length 1\nbone 1\nanim d length 1\nbone 1\n");
        mRig = fLoad("units/rig.sklb");
        mMoves = fLoad("units/moves.anib");
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // load is recorded here and the test body still runs.
        EXPECT_TRUE(mRig->fIsLoaded() && mMoves->fIsLoaded());
        mSkeleton = new Anim::tAnimatedSkeleton(mRig, nullptr);
    }
    // Members are destroyed after this body, so the skeleton is shut down while the rig and the
    // animations are still held.
    ~GameAnimTracks() override { mSkeleton->fShutdown(); }

    const lip::tKeyFrameAnimation* fAnim(const char* name) const
    {
        return fLoadedAnimPackFile(mMoves.fGetRawPtr())->fFind(tStringPtr(name));
    }
    // Reads the scale that the track's latest fStep left on a child.
    static f32 fScale(Anim::tBlendTrack& track, u32 child) { return track.fChildren()[child]->fBlendScale(); }

    tResourcePtr mRig;
    tResourcePtr mMoves;
    tRefCounterPtr<Anim::tAnimatedSkeleton> mSkeleton;
};

TEST_F(GameAnimTracks, AirborneBlendsSpeedAndSmoothedRoll)
{
    tRefCounterPtr<tAirborneLogic> aircraft(new tAirborneLogic());
    Physics::tAirborneDescription flight;
    flight.mMinSpeed = 10.0f;
    flight.mMaxSpeed = 30.0f;
    aircraft->fPhysics().fSetDescription(flight);
    // Lies at (25 - 10) / (30 - 10) = 0.75 of the speed range.
    aircraft->fPhysics().mSpeed = 25.0f;

    tAirborneAnimTrackDesc desc;
    desc.mFastLeftAnim = fAnim("a");
    desc.mFastRightAnim = fAnim("b");
    desc.mSlowLeftAnim = fAnim("c");
    desc.mSlowRightAnim = fAnim("d");
    // The animations are already set, so the missing aircraft is the one reason left for a
    // refusal.
    EXPECT_EQ(tAirborneAnimTrack::fPush(desc, *mSkeleton), nullptr) << "no aircraft";
    desc.mAirborne = aircraft.fGetRawPtr();

    // A full right roll: the spring closes 0.2 of the gap per 1/30 s step; a 1/60 s step closes
    // 0.1 of it. Rolls beyond full count as full.
    struct tCase
    {
        f32 mRoll;
        f32 mDt;
        f32 mExpected[3];
    };
    // From 0 towards 1 the roll goes 0.2, then 0.2 + 0.8 x 0.2 = 0.36, then 0.36 + 0.64 x 0.2 =
    // 0.488. A roll of -3 counts as -1, whose goal is 0, where the spring already rests.
    for (const tCase& c :
         {tCase{1.0f, 1.0f / 30.0f, {0.2f, 0.36f, 0.488f}}, tCase{2.0f, 1.0f / 30.0f, {0.2f, 0.36f, 0.488f}},
          tCase{-3.0f, 1.0f / 30.0f, {0.0f, 0.0f, 0.0f}}, tCase{1.0f, 1.0f / 60.0f, {0.1f, 0.19f, 0.271f}}})
    {
        Physics::tAirborneInput input;
        input.mRoll = c.mRoll;
        aircraft->fPhysics().fSetInput(input);
        // A fresh track for each case starts its spring at 0 again; stepping the earlier one on
        // would carry its roll over.
        tAirborneAnimTrack* track = tAirborneAnimTrack::fPush(desc, *mSkeleton);
        ASSERT_NE(track, nullptr);
        for (const f32 expected : c.mExpected)
        {
            track->fStep(*mSkeleton, c.mDt, 0, 1.0f);
            EXPECT_NEAR(track->fRoll(), expected, 1e-5f) << c.mRoll;
        }
        // Speed 25 of 10..30 is fraction 0.75; the four weights add up to 1.
        const f32 v = track->fRoll();
        // For the first case, with a roll of 0.488, the weights are 0.384 and 0.366 for the fast
        // pair and 0.128 and 0.122 for the slow pair.
        EXPECT_NEAR(fScale(*track, 0), (1.0f - v) * 0.75f, 1e-5f);
        EXPECT_NEAR(fScale(*track, 1), v * 0.75f, 1e-5f);
        EXPECT_NEAR(fScale(*track, 3), v * 0.25f, 1e-5f);
        EXPECT_NEAR(fScale(*track, 0) + fScale(*track, 1) + fScale(*track, 2) + fScale(*track, 3), 1.0f,
                    1e-5f);
    }

    // Equal speed limits: fraction 0, the slow animations alone.
    flight.mMaxSpeed = flight.mMinSpeed;
    aircraft->fPhysics().fSetDescription(flight);
    tAirborneAnimTrack* level = tAirborneAnimTrack::fPush(desc, *mSkeleton);
    // The input of the last case, a full right roll, still stands, so this step divides the slow
    // pair 0.8 to 0.2; only their sum is checked.
    level->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    EXPECT_EQ(fScale(*level, 0), 0.0f);
    EXPECT_EQ(fScale(*level, 1), 0.0f);
    EXPECT_NEAR(fScale(*level, 2) + fScale(*level, 3), 1.0f, 1e-6f);

    // A null result alone would not show that the skeleton was left as it was, so the number of
    // tracks is compared too.
    const u32 before = mSkeleton->fRootTrack().fChildren().fCount();
    desc.mSlowRightAnim = nullptr;
    EXPECT_EQ(tAirborneAnimTrack::fPush(desc, *mSkeleton), nullptr) << "a missing animation";
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), before);
}

TEST_F(GameAnimTracks, PassengersLeanByTheirSpringsDeflection)
{
    Physics::tSprungMass spring;
    tVehiclePassengerTrackDesc desc;
    desc.mFrontLeftAnim = fAnim("a");
    desc.mFrontRightAnim = fAnim("b");
    desc.mBackLeftAnim = fAnim("c");
    desc.mBackRightAnim = fAnim("d");
    desc.mAcc = &spring;
    // left = clamp(x / 2 + 1/2), front = clamp(z / 2 + 1/2); front-left = front x left, and so on.
    struct tCase
    {
        f32 mX;
        f32 mZ;
        f32 mWeights[4];
    };
    // The weights are in the order front-left, front-right, back-left, back-right. For (0.5, 0.5)
    // left and front are both 0.75, which gives 0.5625, 0.1875, 0.1875 and 0.0625. For (3, -2)
    // they clamp to 1 and 0, so back-left takes everything.
    for (const tCase& c :
         {tCase{1.0f, 1.0f, {1.0f, 0.0f, 0.0f, 0.0f}}, tCase{-1.0f, -1.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
          tCase{3.0f, -2.0f, {0.0f, 0.0f, 1.0f, 0.0f}}, tCase{0.0f, 0.0f, {0.25f, 0.25f, 0.25f, 0.25f}},
          tCase{0.5f, 0.5f, {0.5625f, 0.1875f, 0.1875f, 0.0625f}},
          tCase{-0.5f, 1.0f, {0.25f, 0.75f, 0.0f, 0.0f}}})
    {
        // The vertical sway is set to 0.7 although no expected weight depends on it: a track that
        // mixed it in would fail.
        spring.mSway = Math::tVec3f(c.mX, 0.7f, c.mZ);
        tVehiclePassengerTrack* track = tVehiclePassengerTrack::fPush(desc, *mSkeleton);
        ASSERT_NE(track, nullptr);
        track->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
        for (u32 i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(fScale(*track, i), c.mWeights[i], 1e-6f) << c.mX << ", " << c.mZ << " corner " << i;
        }
    }

    // The override stands for the spring: at its defaults every corner weighs 0.25; no spring
    // is no lean.
    spring.mSway = Math::tVec3f(1.0f, 0.0f, 1.0f);
    {
        // The spring's sway of (1, 1) would put the whole weight on front-left, so equal weights
        // show that the override was read instead. The inner block ends the override before the
        // checks that follow.
        const tScopedDevVar on("Gameplay_Vehicle_CharacterLeanOverride", "true");
        tVehiclePassengerTrack* track = tVehiclePassengerTrack::fPush(desc, *mSkeleton);
        track->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
        for (u32 i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(fScale(*track, i), 0.25f);
        }
    }
    desc.mAcc = nullptr;
    // Covers the second way to push as well. Unlike a missing animation, a missing spring is no
    // reason to refuse: the track is built and stays level.
    tVehiclePassengerTrack* still =
        tVehiclePassengerTrack::fPushBeforeTag(desc, *mSkeleton, tStringPtr("none"));
    ASSERT_NE(still, nullptr);
    still->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    EXPECT_FLOAT_EQ(fScale(*still, 0), 0.25f);

    const u32 before = mSkeleton->fRootTrack().fChildren().fCount();
    desc.mBackLeftAnim = nullptr;
    EXPECT_EQ(tVehiclePassengerTrack::fPush(desc, *mSkeleton), nullptr) << "a missing animation";
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), before);
}

TEST_F(GameAnimTracks, PitchBlendsFollowTheWeaponsPitch)
{
    const tRefCounterPtr<tWeaponDesc> weaponDesc = tWeaponDesc::fCreate();
    // With these limits a pitch of 20 lies at (20 + 10) / (30 + 10) = 0.75 of the way up, which is
    // the weight expected of the high animation.
    weaponDesc->mMinPitch = -10.0f;
    weaponDesc->mMaxPitch = 30.0f;
    tRefCounterPtr<tTurretLogic> turret(new tTurretLogic());
    // The turret track is given no weapon of its own; it finds the pitch through the turret, so
    // the weapon has to be mounted first.
    tWeapon* weapon =
        turret->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*weaponDesc, tStringPtr(""), false);
    ASSERT_NE(weapon, nullptr);
    weapon->fSetPitchClamped(20.0f);
    tPitchBlendTrackDesc turretDesc;
    turretDesc.mLowAnim = fAnim("a");
    turretDesc.mHighAnim = fAnim("b");
    turretDesc.mTurret = turret.fGetRawPtr();
    tPitchBlendTrack* pitch = tPitchBlendTrack::fPush(turretDesc, *mSkeleton);
    ASSERT_NE(pitch, nullptr);
    pitch->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    EXPECT_FLOAT_EQ(fScale(*pitch, 0), 0.25f);
    EXPECT_FLOAT_EQ(fScale(*pitch, 1), 0.75f);

    // The muzzle track with the default range -90..90, and with both angles equal.
    tPitchBlendMuzzleTrackDesc muzzleDesc;
    muzzleDesc.mLowAnim = fAnim("a");
    muzzleDesc.mHighAnim = fAnim("b");
    muzzleDesc.mWeapon = weapon;
    muzzleDesc.mTimeScale = 3.0f;
    tPitchBlendMuzzleTrack* muzzle = tPitchBlendMuzzleTrack::fPush(muzzleDesc, *mSkeleton);
    ASSERT_NE(muzzle, nullptr);
    // The description above asks for a time scale of 3, yet the track and its child both play at
    // 1.
    EXPECT_EQ(muzzle->fTimeScale(), 1.0f);
    EXPECT_EQ(muzzle->fChildren()[0]->fTimeScale(), 1.0f);
    // A range of no width leaves no fraction to take, so this second track is expected to switch
    // at the angle: high from 0 upwards, low below it.
    muzzleDesc.mLowAngle = 0.0f;
    muzzleDesc.mHighAngle = 0.0f;
    tPitchBlendMuzzleTrack* flat = tPitchBlendMuzzleTrack::fPush(muzzleDesc, *mSkeleton);
    // Pitches beyond the muzzle track's range need limits that let the weapon reach them.
    weaponDesc->mMinPitch = -180.0f;
    weaponDesc->mMaxPitch = 180.0f;
    struct tCase
    {
        f32 mPitch, mHigh, mFlatHigh;
    };
    // Over -90..90 a pitch of 0 gives (0 + 90) / 180 = 0.5, while 120 and -120 lie outside and
    // clamp to 1 and 0.
    for (const tCase& c : {tCase{0.0f, 0.5f, 1.0f}, tCase{120.0f, 1.0f, 1.0f}, tCase{-120.0f, 0.0f, 0.0f}})
    {
        weapon->fSetPitchClamped(c.mPitch);
        // Both tracks follow the same weapon, so one pitch setting serves the two checks.
        muzzle->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
        flat->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
        EXPECT_FLOAT_EQ(fScale(*muzzle, 1), c.mHigh) << c.mPitch;
        EXPECT_FLOAT_EQ(fScale(*muzzle, 0), 1.0f - c.mHigh) << c.mPitch;
        EXPECT_FLOAT_EQ(fScale(*flat, 1), c.mFlatHigh) << c.mPitch;
    }
    muzzleDesc.mWeapon = nullptr;
    EXPECT_EQ(tPitchBlendMuzzleTrack::fPush(muzzleDesc, *mSkeleton), nullptr);
}
TEST_F(GameAnimTracks, TreadsPlayOneSecondPerWheelRevolution)
{
    tRefCounterPtr<tWheeledVehicleLogic> tank(new tWheeledVehicleLogic());
    Physics::tVehicleDescription body;
    // Wheel 0 drives the left tread and wheel 1 the right one.
    body.mWheels.fSetCount(2);
    ASSERT_TRUE(tank->fDrivePhysics().fSetDescription(body));
    tTankTreadAnimTrackDesc desc;
    desc.mLeftAnim = fAnim("a");
    desc.mRightAnim = fAnim("b");
    desc.mVehicle = tank.fGetRawPtr();
    tTankTreadAnimTrack* treads = tTankTreadAnimTrack::fPush(desc, *mSkeleton);
    ASSERT_NE(treads, nullptr);
    // Direct evaluation is set on the parent alone; the children are only partial.
    EXPECT_EQ(treads->fFlags(), static_cast<u32>(Anim::ANIM_TRACK_PARTIAL | Anim::ANIM_TRACK_DIRECT_EVAL));
    EXPECT_EQ(treads->fChildren()[0]->fFlags(), static_cast<u32>(Anim::ANIM_TRACK_PARTIAL));

    const f32 pi = 3.14159265f;
    struct tCase
    {
        f32 mSpin, mScale;
    };
    // Spin rates are in radians per second, so 2 pi is one revolution a second and plays at normal
    // speed, pi at half speed. A negative spin plays the tread backwards.
    for (const tCase& c :
         {tCase{2.0f * pi, 1.0f}, tCase{pi, 0.5f}, tCase{-2.0f * pi, -1.0f}, tCase{0.0f, 0.0f}})
    {
        tank->fDrivePhysics().fWheels()[0].mSpinRate = c.mSpin;
        // The second wheel turns twice as fast, so a track that swapped the wheels or read one of
        // them for both treads would fail.
        tank->fDrivePhysics().fWheels()[1].mSpinRate = 2.0f * c.mSpin;
        treads->fStep(*mSkeleton, 1.0f / 60.0f, 0, 1.0f);
        EXPECT_NEAR(treads->fChildren()[0]->fTimeScale(), c.mScale, 1e-5f);
        EXPECT_NEAR(treads->fChildren()[1]->fTimeScale(), 2.0f * c.mScale, 1e-5f);
        // The spin changes only the playing speed: the weight stays 1 even for a wheel at rest.
        EXPECT_EQ(treads->fChildren()[0]->fBlendScale(), 1.0f);
    }

    // A vehicle with one wheel: the right tread stands still.
    body.mWheels.fSetCount(1);
    // The track is already on the skeleton when the wheels change, so it has to look at the wheel
    // count in its step and not just at the push.
    ASSERT_TRUE(tank->fDrivePhysics().fSetDescription(body));
    tank->fDrivePhysics().fWheels()[0].mSpinRate = pi;
    treads->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    EXPECT_NEAR(treads->fChildren()[0]->fTimeScale(), 0.5f, 1e-5f);
    EXPECT_EQ(treads->fChildren()[1]->fTimeScale(), 0.0f);

    desc.mVehicle = nullptr;
    EXPECT_EQ(tTankTreadAnimTrack::fPush(desc, *mSkeleton), nullptr);

    // The turret's velocity fraction is 1: the high animation alone.
    tRefCounterPtr<tTurretLogic> turret(new tTurretLogic());
    tVelocityBlendTrackDesc velocity;
    velocity.mLowAnim = fAnim("c");
    velocity.mHighAnim = fAnim("d");
    velocity.mTurret = turret.fGetRawPtr();
    tVelocityBlendTrack* blend = tVelocityBlendTrack::fPush(velocity, *mSkeleton);
    ASSERT_NE(blend, nullptr);
    blend->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    EXPECT_EQ(fScale(*blend, 0), 0.0f);
    EXPECT_EQ(fScale(*blend, 1), 1.0f);
}
TEST_F(GameAnimTracks, TurretOrientTurnsSmoothlyAndReplacesItsPredecessor)
{
    // The turret looks at its idle target while it has nothing to shoot at.
    tRefCounterPtr<tEntity> mount(new tEntity());
    tRefCounterPtr<tEntity> idle(new tEntity());
    tRefCounterPtr<tTurretLogic> turret(new tTurretLogic());
    turret->fSetOwnerEntity(mount.fGetRawPtr());
    turret->fSetTableTurnRate(2.0f);
    // The turret's mount stays at the origin facing along z, so a target on the x axis is a
    // quarter turn to the right.
    idle->fMoveTo(Math::tVec3f(10.0f, 0.0f, 0.0f));
    turret->fSetIdleTarget(idle.fGetRawPtr());
    tTurretOrientTrackDesc desc;
    desc.mTurret = turret.fGetRawPtr();
    desc.mTag = tStringPtr("mine");
    tTurretOrientTrack* first = tTurretOrientTrack::fPush(desc, *mSkeleton);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fTag(), tTurretOrientTrack::fTag());

    // Speed 2: a thirtieth of a second turns 2/30 of the remaining quarter turn, to the right
    // (positive), and a step of dt what 30 dt such thirtieths turn one after another, so that
    // a turn lasts as long at every frame step: the angle left is (14/15)^(30 dt) of it.
    const f32 quarter = 1.5707964f;
    // The shares come to about 0.098, 0.067, 0.034 and 0.017 of the remaining angle.
    const struct
    {
        f32 mStep;
        f32 mShare;
    } cSteps[] = {{1.0f / 20.0f, 1.0f - std::pow(14.0f / 15.0f, 1.5f)},
                  {1.0f / 30.0f, 2.0f / 30.0f},
                  {1.0f / 60.0f, 1.0f - std::sqrt(14.0f / 15.0f)},
                  {1.0f / 120.0f, 1.0f - std::sqrt(std::sqrt(14.0f / 15.0f))}};
    for (const auto& c : cSteps)
    {
        // The angle is the turn of this one step and not a running total. The test never applies
        // it to the mount, so the whole quarter turn remains for the next case and one track can
        // serve all of them.
        first->fStep(*mSkeleton, c.mStep, 0, 1.0f);
        EXPECT_NEAR(first->fAngle(), quarter * c.mShare, 1e-6f) << "a step of " << c.mStep << " s";
    }
    // Within five degrees it still turns a share only, even though it is far below the snap
    // angle.
    idle->fMoveTo(Math::tVec3f(std::sin(0.05f), 0.0f, std::cos(0.05f)));
    first->fStep(*mSkeleton, 1.0f / 60.0f, 0, 1.0f);
    EXPECT_NEAR(first->fAngle(), 0.05f * (1.0f - std::sqrt(14.0f / 15.0f)), 1e-6f);
    // A rate of 30 or more turns the whole way within a thirtieth, and so within any step.
    turret->fSetTableTurnRate(60.0f);
    // The track takes its turn rate when it is built: it is made while the rate is 60 and still
    // turns the whole way after the turret is set back to 2. It is constructed directly because a
    // push would replace the first track.
    const tRefCounterPtr<tTurretOrientTrack> fast(new tTurretOrientTrack(desc));
    turret->fSetTableTurnRate(2.0f);
    for (const f32 step : {1.0f / 20.0f, 1.0f / 120.0f})
    {
        fast->fStep(*mSkeleton, step, 0, 1.0f);
        EXPECT_NEAR(fast->fAngle(), 0.05f, 1e-6f) << "a step of " << step << " s";
    }
    // Under a local player's control the last turn stays.
    const tPlayerPtr player(new tPlayer(tRefCounterPtr<tUser>(new tUser(false))));
    // Adding the player as a user is what puts the turret under local control; the assertion below
    // makes sure of it before the held angle is checked.
    turret->fAddUser(player.fGetRawPtr());
    ASSERT_TRUE(turret->fLocallyControlled());
    // The target moves to the other side, so a newly computed angle would be negative; the old
    // positive value shows that the step left it alone.
    idle->fMoveTo(Math::tVec3f(-1.0f, 0.0f, 0.0f));
    first->fStep(*mSkeleton, 1.0f / 60.0f, 0, 1.0f);
    EXPECT_NEAR(first->fAngle(), 0.05f * (1.0f - std::sqrt(14.0f / 15.0f)), 1e-6f);

    // A second push blends the first out over 0.125 s.
    EXPECT_EQ(first->fBlendOutRate(), 0.0f);
    tTurretOrientTrack* second = tTurretOrientTrack::fPush(desc, *mSkeleton);
    ASSERT_NE(second, nullptr);
    // Fading from 1 to 0 in 0.125 s is a rate of -1 / 0.125 = -8. The first track is still on the
    // skeleton while it fades, so its pointer can be read here.
    EXPECT_FLOAT_EQ(first->fBlendOutRate(), -8.0f);
    EXPECT_EQ(second->fBlendOutRate(), 0.0f);

    desc.mTurret = nullptr;
    EXPECT_EQ(tTurretOrientTrack::fPush(desc, *mSkeleton), nullptr);
}

// The standard physics of a unit, falling or not.
class tUnitBody : public tLogic
{
public:
    // Gives the unit a body whose falling flag a test can set and clear directly. The physics is a
    // member, so the pointer is good only as long as this logic lives.
    tPhysical* fPhysical() override { return &mStandard; }
    Physics::tStandard mStandard;
};

TEST_F(GameAnimTracks, UnitPathTracksTurnTowardsTheGoalAndReportAlignment)
{
    tRefCounterPtr<tEntity> unit(new tEntity());
    tRefCounterPtr<tUnitBody> body(new tUnitBody());
    // The unit needs a body before the first step, since the track asks it whether the unit is
    // falling.
    unit->fAcquireLogic(body.fGetRawPtr());
    tUnitPath path;
    path.fSetOwnerEntity(unit.fGetRawPtr());
    tUnitPathTrackDesc desc;
    desc.mUnitPath = &path;
    desc.mFireEventWhenAligned = true;

    // Goal 10 away: speed 1 at 1/60 s turns 1/60 of the angle, aligned below 1.2 rad.
    struct tCase
    {
        f32 mAngle;
        bool mAligned;
    };
    // The first two angles lie just on either side of the 1.2 rad limit. The negative one shows
    // that the size of the angle counts and not its sign.
    for (const tCase& c : {tCase{1.19f, true}, tCase{1.21f, false}, tCase{-1.0f, true}})
    {
        // Places the goal 10 away at the wanted angle from the z axis, which the unit faces; a
        // positive angle lies towards positive x.
        path.fSetSegment(Math::tVec3f(10.0f * std::sin(c.mAngle), 0.0f, 10.0f * std::cos(c.mAngle)),
                         Math::tVec3f(0.0f, 0.0f, 1.0f), 0.0f);
        tUnitPathTrack* track = tUnitPathTrack::fPush(desc, *mSkeleton);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 1u) << "the earlier one went";
        // Events gather on the skeleton from case to case, so each case counts only what its own
        // step adds.
        const u32 before = mSkeleton->fEvents().fCount();
        track->fStep(*mSkeleton, 1.0f / 60.0f, 0, 1.0f);
        EXPECT_NEAR(track->fAngle(), c.mAngle / 60.0f, 1e-5f);
        ASSERT_EQ(mSkeleton->fEvents().fCount(), before + (c.mAligned ? 1u : 0u)) << c.mAngle;
        if (c.mAligned)
        {
            EXPECT_EQ(mSkeleton->fEvents()[before].mEventId, GAME_EVENT_UNIT_ALIGNED);
            EXPECT_EQ(mSkeleton->fEvents()[before].mType, 0xFFFFFFFFu);
        }
    }

    // Falling: no turn, no event; the last angle stays.
    tUnitPathTrack* track = tUnitPathTrack::fPush(desc, *mSkeleton);
    track->fStep(*mSkeleton, 1.0f / 60.0f, 0, 1.0f);
    // The last case left the goal at -1 rad, so the angle kept here is about -1/60.
    const f32 angle = track->fAngle();
    body->mStandard.fSetFlag(Physics::tStandard::STANDARD_PHYSICS_FALLING);
    // A goal a quarter turn to the other side would change both the size and the sign of the angle
    // if the falling unit still turned.
    path.fSetSegment(Math::tVec3f(10.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 1.0f), 0.0f);
    const u32 before = mSkeleton->fEvents().fCount();
    track->fStep(*mSkeleton, 1.0f / 60.0f, 0, 1.0f);
    EXPECT_EQ(track->fAngle(), angle);
    EXPECT_EQ(mSkeleton->fEvents().fCount(), before);
    // The flag has to go before the next part, which expects a turn and an event from the same
    // unit.
    body->mStandard.fClearFlag(Physics::tStandard::STANDARD_PHYSICS_FALLING);

    // The context align track faces the path's facing vector and reports by default; its push
    // removes the unit path track.
    tUnitContextAlignTrackDesc align;
    align.mUnitPath = &path;
    // The facing has a length of 5, so only its direction may count. It agrees with the unit's own
    // facing, which makes the angle 0 and the unit aligned at once.
    path.fSetFacing(Math::tVec3f(0.0f, 0.0f, 5.0f));
    tUnitContextAlignTrack* context = tUnitContextAlignTrack::fPush(align, *mSkeleton);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(mSkeleton->fRootTrack().fChildren().fCount(), 1u);
    context->fStep(*mSkeleton, 1.0f / 60.0f, 0, 1.0f);
    EXPECT_EQ(context->fAngle(), 0.0f);
    EXPECT_EQ(mSkeleton->fEvents().fCount(), before + 1);
    // Takes the body off the unit while both are still alive, before the locals go out of scope.
    unit->fAcquireLogic(nullptr);
}

TEST_F(GameAnimTracks, InterpolationSpendsTheRootMotionAlongThePath)
{
    // A path along +Z from the origin, 10 long; the unit stands 1 to its side, facing +Z.
    tRefCounterPtr<tEntity> unit(new tEntity());
    // The nearest point of the path is (0, 0, 2), which leaves a side offset of 1 along x.
    unit->fMoveTo(Math::tVec3f(1.0f, 0.0f, 2.0f));
    tUnitPath path;
    path.fSetOwnerEntity(unit.fGetRawPtr());
    path.fSetSegment(Math::tVec3f(0.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 1.0f), 10.0f);
    tUnitInterpolatePathTrackDesc desc;
    desc.mUnitPath = &path;
    // Without a blend-in the track has its full weight from the first evaluation.
    desc.mBlendIn = 0.0f;
    tUnitInterpolatePathTrack* track = tUnitInterpolatePathTrack::fPush(desc, *mSkeleton);
    ASSERT_NE(track, nullptr);
    // An evaluation does not advance time, so the track is advanced once beforehand.
    track->fAdvance(*mSkeleton, 1.0f / 30.0f, 1.0f);

    // The animation moves 0.5 (sideways, even): the unit goes 0.5 along the path and keeps its
    // side offset the first time, then loses a quarter of it each evaluation.
    const Math::tVec3f expected[] = {Math::tVec3f(0.0f, 0.0f, 0.5f), Math::tVec3f(-0.25f, 0.0f, 0.5f),
                                     Math::tVec3f(-0.4375f, 0.0f, 0.5f)};
    // The offsets go 1, 0.75 and 0.5625. The unit itself is never moved between evaluations, so
    // the expected x is the new offset less the old 1: 0, -0.25 and -0.4375.
    f32 offset = 1.0f;
    for (const Math::tVec3f& e : expected)
    {
        // A fresh pose each time, because the evaluation writes its result over the root motion it
        // was given.
        Anim::tPose pose;
        pose.mRoot.mPosition = Math::tVec3f(0.5f, 0.0f, 0.0f);
        f32 accumulated = 0.0f;
        track->fEvaluate(pose, *mSkeleton, 1.0f, accumulated);
        EXPECT_NEAR(pose.mRoot.mPosition.x, e.x, 1e-5f);
        EXPECT_NEAR(pose.mRoot.mPosition.z, e.z, 1e-5f);
        EXPECT_NEAR(track->fOffset().x, offset, 1e-5f);
        offset *= 0.75f;
    }
    EXPECT_FLOAT_EQ(path.fDistanceTolerance(), 0.05f);
}
TEST_F(GameAnimTracks, FirstPersonMovePlaysTheInput)
{
    tRefCounterPtr<tUserControllableCharacterLogic> soldier(new tUserControllableCharacterLogic());
    tCharacterMoveTrackFPSDesc desc;
    // One animation fills all twelve places, which is enough here: the checks look at scales and
    // times by child index. The character is still unset, so the push below can fail for that
    // reason alone.
    for (const lip::tKeyFrameAnimation** anim :
         {&desc.mRunForwardAnim, &desc.mRunBackwardAnim, &desc.mRunLeftAnim, &desc.mRunRightAnim,
          &desc.mRunLeftBackAnim, &desc.mRunRightBackAnim, &desc.mIdleAimUpAnim, &desc.mIdleAimDownAnim,
          &desc.mRunAimUpAnim, &desc.mRunAimDownAnim, &desc.mIdleAnim, &desc.mSprintAnim})
        *anim = fAnim("a");
    EXPECT_EQ(tCharacterMoveTrackFPS::fPush(desc, *mSkeleton), nullptr) << "no character";
    desc.mCharacter = soldier.fGetRawPtr();
    using T = tCharacterMoveTrackFPS;
    T* track = T::fPush(desc, *mSkeleton);
    ASSERT_NE(track, nullptr);

    // Half input straight ahead: the straight runs play at half speed.
    soldier->mMoveInputMagnitude = 0.5f;
    soldier->mLocalMoveDirection = Math::tVec3f(0.0f, 0.0f, 1.0f);
    track->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    EXPECT_FLOAT_EQ(track->fChildren()[T::cRunForward]->fTimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(track->fChildren()[T::cRunLeft]->fTimeScale(), 0.5f);
    // The input sets the speed of the straight runs alone, so the idle animation keeps its own.
    EXPECT_EQ(track->fChildren()[T::cIdle]->fTimeScale(), 1.0f);
    // The move spring closed 0.2 of the way: run 0.2, idle 0.8.
    EXPECT_NEAR(track->fScale(T::cRunForward), 0.2f, 1e-6f);
    EXPECT_NEAR(track->fScale(T::cIdle), 0.8f, 1e-6f);

    // Forward-left at 45 degrees: 0.707 of the run each.
    soldier->mLocalMoveDirection = Math::tVec3f(1.0f, 0.0f, 1.0f);
    track->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    // The move spring's second step: 0.2 + 0.8 x 0.2 = 0.36, so forward and left are each about
    // 0.255.
    const f32 run = 0.36f;
    EXPECT_NEAR(track->fScale(T::cRunForward), 0.70710678f * run, 1e-5f);
    EXPECT_NEAR(track->fScale(T::cRunLeft), 0.70710678f * run, 1e-5f);
    EXPECT_EQ(track->fScale(T::cRunRight), 0.0f);

    // Straight back: the back blend goes 0.2, 0.36, 0.488 whatever the step.
    soldier->mLocalMoveDirection = Math::tVec3f(-1.0f, 0.0f, -1.0f);
    for (const f32 expected : {0.2f, 0.36f, 0.488f})
    {
        track->fStep(*mSkeleton, 1.0f / 60.0f, 0, 1.0f);
        EXPECT_NEAR(track->fBackBlend(), expected, 1e-5f);
    }
    // Backward and right are equal and both carry the run weight, so the ratio leaves just the
    // back blend.
    EXPECT_NEAR(track->fScale(T::cRunRightBack) / track->fScale(T::cRunBackward), 0.488f, 1e-4f);

    // A re-push continues the stride and the springs.
    const f32 stride = track->fChildren()[T::cRunForward]->fTime();
    // At a stride of 0 the comparisons below would hold even for a track that started afresh.
    EXPECT_GT(stride, 0.0f);
    T* again = T::fPush(desc, *mSkeleton);
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->fChildren()[T::cRunForward]->fTime(), stride);
    // Aiming while running shares the phase of the run, whereas a sprint starts from 0.
    EXPECT_FLOAT_EQ(again->fChildren()[T::cRunAimUp]->fTime(), stride);
    EXPECT_EQ(again->fChildren()[T::cSprint]->fTime(), 0.0f);
    EXPECT_EQ(again->fBackBlend(), track->fBackBlend());

    // The aim track: aim pitch -1 is all high, and one per skeleton.
    tCharacterAimTrackDesc aim;
    aim.mHighAnim = fAnim("b");
    aim.mLowAnim = fAnim("c");
    aim.mCharacter = soldier.fGetRawPtr();
    tCharacterAimTrack* aiming = tCharacterAimTrack::fPush(aim, *mSkeleton);
    ASSERT_NE(aiming, nullptr);
    EXPECT_EQ(tCharacterAimTrack::fPush(aim, *mSkeleton), nullptr);
    // A pitch of -1 maps to 0, which gives the low pose nothing and the high pose 1. The aiming
    // weight of 0.5 appears on the track itself and leaves the children's scales alone.
    soldier->mAimPitch = -1.0f;
    soldier->mAimBlend = 0.5f;
    aiming->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    EXPECT_EQ(fScale(*aiming, 0), 1.0f);
    EXPECT_EQ(fScale(*aiming, 1), 0.0f);
    EXPECT_EQ(aiming->fBlendScale(), 0.5f);

    // The soldier's leg targets come on first use and are planted while it stands.
    IK::tCharacterLegTargets& legs = soldier->fIKLegs();
    // A second call has to give the same object, so the reference taken above stays valid for the
    // checks that follow.
    EXPECT_EQ(&soldier->fIKLegs(), &legs);
    soldier->fUpdateLegs(0.01f);
    EXPECT_TRUE(legs.fEnabled());
    // The legs are still enabled shortly after the first update and are switched off once the
    // soldier has stood for about a second.
    soldier->fUpdateLegs(1.0f);
    EXPECT_FALSE(legs.fEnabled());
}
} // namespace
} // namespace Gav
