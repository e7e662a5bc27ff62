#include "game/vehicle/air/tHoverLogic.hpp"

#include "game/level/tTestUnitTables_test.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;

constexpr f32 cHoverFrame = 1.0f / 30.0f;

// GUNSHIP: tilt 20 deg, top speed 20, cruise fraction 0.5, throttle blend 0.3, acceleration 10,
// deceleration 8, turn rate 180 deg a second.
const char* const cHelicopterSource = "[table HELICOPTER]\n"
                                      "row | c0:n | c1:n | c2:n | c3:n | c4:n | c5:n | c6:n\n"
                                      "GUNSHIP | 20 | 20 | 0.5 | 0.3 | 10 | 8 | 180\n";

// Counts the landings its entity hears.
class tCountingHover : public tHoverLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mLandings += event.mId == GAME_EVENT_LAND ? 1 : 0;
        return tHoverLogic::fHandleLogicEvent(event);
    }
    u32 mLandings = 0;
};

class HoverRoad : public tRoadTestLevel, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        Ekr::tEntityQueryFilter::fSetRaySets(Ekr::tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
        ASSERT_TRUE(fLoad(cHelicopterSource));
        mUnitHost.mUnitTables = [this] { return &mTables; };
    }
    void TearDown() override
    {
        mHelicopters.clear();
        fUnload();
        Ekr::tEntityQueryFilter::fSetRaySets(-1, -1, -1);
        tRoadTestLevel::TearDown();
    }

    // A GUNSHIP of team 1 at the position facing +z, with a probe child 2 below its centre.
    tCountingHover& fHelicopter(const tVec3f& at)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(at);
        Ekr::tRefCounterPtr<Ekr::tEntity> probe(new Ekr::tEntity());
        probe->fSetName(Ekr::tStringPtr("collisionProbe"));
        probe->fMoveTo(at - tVec3f(0.0f, 2.0f, 0.0f));
        probe->fReparent(entity.fGetRawPtr());
        tCountingHover* helicopter = new tCountingHover();
        helicopter->fSetTeam(TEAM_1);
        helicopter->fSetUnitType(UNIT_TYPE_AIR);
        helicopter->fSetUnitID(Ekr::tStringPtr("GUNSHIP"));
        entity->fAcquireLogic(helicopter);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mHelicopters.push_back(entity);
        return *helicopter;
    }
    static void fFrame(tHoverLogic& helicopter)
    {
        helicopter.fPhysicsMT(cHoverFrame);
        helicopter.fMoveST(cHoverFrame);
        helicopter.fCoRenderMT(cHoverFrame);
        helicopter.fThinkST(cHoverFrame);
    }

    tFakeUnitServices mUnitHost;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mHelicopters;
};
} // namespace

TEST(HoverAutopilot, MoveCommandsAreCutToLengthOneAndReplicatedTargetsSetTheSpeed)
{
    struct
    {
        tVec3f mMove;
        tVec3f mLimited;
    } const moves[] = {{{3, 0, 4}, {0.6f, 0, 0.8f}},
                       {{0.3f, 0, 0.4f}, {0.3f, 0, 0.4f}},
                       {{0, 0, 1}, {0, 0, 1}},
                       {{1e-7f, 0, 0}, {0, 0, 0}}};
    for (const auto& m : moves)
    {
        EXPECT_NEAR((tHoverLogic::fLimitMove(m.mMove) - m.mLimited).fLength(), 0.0f, 1e-6f) << m.mMove.x;
    }
    // Within sqrt 0.5 of the target it stops, beyond 3 (squared 9) it flies at top speed.
    EXPECT_EQ(tHoverLogic::fNetSpeed(5.0f, 20.0f, 0.49f), 0.0f);
    EXPECT_EQ(tHoverLogic::fNetSpeed(5.0f, 20.0f, 0.5f), 5.0f);
    EXPECT_EQ(tHoverLogic::fNetSpeed(5.0f, 20.0f, 9.0f), 5.0f);
    EXPECT_EQ(tHoverLogic::fNetSpeed(5.0f, 20.0f, 9.01f), 20.0f);
}

TEST_F(HoverRoad, TheAutopilotHoldsTheHeightFacesAheadAndFliesItsRoadToTheGoal)
{
    tCountingHover& gunship = fHelicopter(tVec3f(0.0f, 10.0f, 0.0f));
    const Ekr::Physics::tHoverDescription& d = gunship.fPhysics().fDescription();
    EXPECT_NEAR(d.mMaxTilt, 20.0f * 0.017453292f, 1e-6f);
    EXPECT_EQ(d.mMaxSpeed, 20.0f);
    EXPECT_EQ(d.mAICruiseFraction, 0.5f);
    EXPECT_EQ(d.mAcceleration, 10.0f);
    EXPECT_FLOAT_EQ(gunship.fThrottleBlend(), 0.3f);
    EXPECT_EQ(gunship.fUnitPath()->fDistanceTolerance(), 2.0f);
    EXPECT_EQ(gunship.fPathThrottle(), 0.5f);

    // Without points: only flag 2.
    Ekr::Physics::tHoverInput input = gunship.fAutopilotInput();
    EXPECT_EQ(input.mFlags[0], 0);
    EXPECT_EQ(input.mFlags[2], 1);
    EXPECT_EQ(input.mMoveX, 0.0f);

    // A road 6 above, off to the right (+x): the target is 4 along the first segment (0 speed
    // gives the 4 of the look-ahead minimum).
    Ekr::tPathEntity* a = fPoint("road", tVec3f(30.0f, 16.0f, 40.0f));
    a->fLinkNext(*fPoint(nullptr, tVec3f(30.0f, 16.0f, 80.0f)));
    fGoalBox(tVec3f(20.0f, 6.0f, 70.0f), tVec3f(40.0f, 26.0f, 90.0f));
    gunship.fUnitPath()->fAppendSegment(fEntry(a));
    gunship.fUnitPath()->fStartPathSequence();
    input = gunship.fAutopilotInput();
    EXPECT_EQ(input.mFlags[0], 1);
    EXPECT_EQ(input.mFlags[2], 0);
    // The path's first segment runs at its point's height from above the helicopter: (0, 16, 0)
    // to (30, 16, 40), length 50; the target 4 along it is (2.4, 16, 3.2): climb 2 x (16 - 10).
    EXPECT_NEAR(gunship.fUnitPath()->fSegmentLength(), 50.0f, 1e-4f);
    EXPECT_NEAR(input.mClimb, 12.0f, 1e-4f);
    // Heading atan2(30, 40); wanted speed 1 x 0.5 x 20 = 10, standing still: a command of 10
    // along the heading, cut to 1.
    EXPECT_NEAR(input.mHeading, std::atan2(30.0f, 40.0f), 1e-4f);
    EXPECT_NEAR(input.mMoveX, 0.6f, 1e-4f);
    EXPECT_NEAR(input.mMoveZ, 0.8f, 1e-4f);

    u32 frames = 0;
    while (frames < 900 && !gunship.fReachedGoal())
    {
        fFrame(gunship);
        ++frames;
    }
    EXPECT_TRUE(gunship.fReachedGoal())
        << "after " << frames << " frames at " << gunship.fPhysics().fPosition().x << ", "
        << gunship.fPhysics().fPosition().z;
    EXPECT_NEAR(gunship.fPhysics().fPosition().y, 16.0f, 1.0f);
    EXPECT_LE(gunship.fPhysics().fHorizontalSpeed(), 20.0f + 1e-3f);
    EXPECT_EQ(gunship.mLandings, 0u);
}

TEST_F(HoverRoad, AStoppedHelicopterBrakesAndItsProbeOnTheGroundLands)
{
    tCountingHover& gunship = fHelicopter(tVec3f(0.0f, 10.0f, 0.0f));
    Ekr::tPathEntity* a = fPoint("road", tVec3f(0.0f, 10.0f, 40.0f));
    gunship.fUnitPath()->fAppendSegment(fEntry(a));
    gunship.fUnitPath()->fStartPathSequence();
    gunship.fUnitPath()->fWait();
    ASSERT_EQ(gunship.fUnitPath()->fPathMode(), tUnitPath::PATH_MODE_STOP);
    // Moving at (3, 0, 4): the command is the opposite velocity cut to 1, the heading kept.
    gunship.fPhysics().mVelocity = tVec3f(3.0f, 0.0f, 4.0f);
    const Ekr::Physics::tHoverInput input = gunship.fAutopilotInput();
    EXPECT_NEAR(input.mMoveX, -0.6f, 1e-5f);
    EXPECT_NEAR(input.mMoveZ, -0.8f, 1e-5f);
    EXPECT_NEAR(input.mHeading, 0.0f, 1e-5f);

    // The probe 2 below the centre stands above ground topped at 0: no landing; with the ground
    // raised to 9 it is in the ground and the next think step lands, once a frame.
    fFrame(gunship);
    EXPECT_EQ(gunship.mLandings, 0u);
    fGround(tVec3f(-50.0f, 0.0f, -50.0f), tVec3f(50.0f, 9.0f, 50.0f));
    fFrame(gunship);
    EXPECT_EQ(gunship.mLandings, 1u);
    fFrame(gunship);
    EXPECT_EQ(gunship.mLandings, 2u);
}
} // namespace Gav

#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

namespace Gav
{
// Without path points a helicopter holds still; with AI flag 1 it also turns to its weapon's
// target, here at 45 degrees to the right of +z, and brakes against its (3, 0, 4) motion.
TEST_F(HoverRoad, WithoutPointsAndWithAIFlagOneItFacesItsWeaponsTargetAndBrakes)
{
    tCountingHover& gunship = fHelicopter(tVec3f(0.0f, 10.0f, 0.0f));
    gunship.fPhysics().mVelocity = tVec3f(3.0f, 0.0f, 4.0f);
    Ekr::tRefCounterPtr<Ekr::tEntity> target(new Ekr::tEntity());
    target->fMoveTo(tVec3f(10.0f, 0.0f, 10.0f));
    tUnitLogic* const enemy = new tUnitLogic();
    target->fAcquireLogic(enemy);
    target->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    tWeapon* const weapon = gunship.fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(""), false);
    ASSERT_NE(weapon, nullptr);
    weapon->fSetCurrentTarget(enemy);

    Ekr::Physics::tHoverInput input = gunship.fAutopilotInput();
    EXPECT_EQ(input.mFlags[2], 1u) << "flag 1 clear: the idle input";
    EXPECT_EQ(input.mMoveX, 0.0f);
    gunship.fAIData().fSetValue(1, 1, nullptr);
    input = gunship.fAutopilotInput();
    EXPECT_EQ(input.mFlags[2], 0u);
    EXPECT_EQ(input.mFlags[0], 0u) << "no points";
    EXPECT_NEAR(input.mHeading, 0.7853982f, 1e-5f);
    EXPECT_NEAR(input.mMoveX, -0.6f, 1e-5f);
    EXPECT_NEAR(input.mMoveZ, -0.8f, 1e-5f);
    weapon->fSetCurrentTarget(nullptr);
    gunship.fWeaponStation(0)->fClearBanks();
    target->fDeleteImmediate();
}

TEST_F(HoverRoad, AHitWithAPositionThrowsTheRidersOff)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    Ekr::tRefCounterPtr<Ekr::tEntity> rider(new Ekr::tEntity());
    rider->fAcquireLogic(new tVehiclePassengerLogic());
    rider->fReparent(entity.fGetRawPtr());
    tHoverLogic* helicopter = new tHoverLogic();
    helicopter->fSetUnitID(Ekr::tStringPtr("GUNSHIP"));
    entity->fAcquireLogic(helicopter);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mHelicopters.push_back(entity);
    ASSERT_EQ(helicopter->fRiders().size(), 1u);

    // No hit position: the rider stays on.
    tHitRecord hit;
    hit.mImpulse = tVec3f(0.0f, 10.0f, 0.0f);
    helicopter->fApplyDamage(hit, tDamageResult());
    ASSERT_EQ(helicopter->fRiders().size(), 1u);

    // Thrown off at the flight velocity plus the impulse, spread by up to 4 sideways and
    // lengthwise and 0 to 4 upwards.
    helicopter->fPhysics().mVelocity = tVec3f(2.0f, 0.0f, 1.0f);
    hit.mPosition = tVec3f(0.0f, 0.0f, 0.0f);
    helicopter->fApplyDamage(hit, tDamageResult());
    EXPECT_TRUE(helicopter->fRiders().empty());
    const tVehiclePassengerLogic* passenger = tVehiclePassengerLogic::fFromEntity(rider.fGetRawPtr());
    ASSERT_TRUE(passenger->fPhysicsMode());
    const tVec3f spread = passenger->fBody().mVelocity - tVec3f(2.0f, 10.0f, 1.0f);
    EXPECT_LE(std::fabs(spread.x), 4.0f);
    EXPECT_LE(std::fabs(spread.z), 4.0f);
    EXPECT_GE(spread.y, 0.0f);
    EXPECT_LE(spread.y, 4.0f);
}
} // namespace Gav

namespace Gav
{
// Out of the flight box the motion is pushed back by 0.589 times the gap and made of length 1:
// forward (0, 0, 1) with the box 2 towards -x gives (-1.178, 0, 1) / 1.54521.
TEST(HoverPilot, AMotionOutOfTheFlightBoxIsPushedBack)
{
    const tVec3f m = tHoverLogic::fBoxedMotion(tVec3f(0.0f, 0.0f, 1.0f), tVec3f(-2.0f, 3.0f, 0.0f),
                                               tVec3f(0.0f, 5.0f, 0.0f));
    EXPECT_NEAR(m.x, -0.76237f, 1e-4f);
    EXPECT_NEAR(m.y, 0.0f, 1e-6f);
    EXPECT_NEAR(m.z, 0.64717f, 1e-4f);
}

// A local pilot in the flight box (-5, 0, -5) .. (5, 20, 5): the movement stick's y moves along
// the camera's view (+z at first), the heading follows the camera; the climb actions: up 1, both
// 0. At (0, 25, 8), past the box's side and over its top, the same stick is pushed back by
// 0.589 x 3 towards -z (made (0, 0, -1)) and no climb is let through.
TEST_F(HoverRoad, APilotFliesByHisViewWithinTheFlightBox)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> box(
        new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-5.0f, 0.0f, -5.0f), tVec3f(5.0f, 20.0f, 5.0f)), false));
    ASSERT_TRUE(mLevel->fRegisterAirSpace(box.fGetRawPtr()));
    // Out of "ExtraMode" (an earlier test may have left it on) every vehicle has its two seats.
    Ekr::tRefCounterPtr<tHoverLogic>(new tHoverLogic())->fSetExtraMode(0);
    const auto fPilot = [](tHoverLogic& helicopter)
    {
        const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
        const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
        pad->fSetConnected(true);
        EXPECT_TRUE(user->fBindGamepad(pad.fGetRawPtr()));
        const tPlayerPtr pilot(new tPlayer(user));
        pilot->fGameController().fSetGamepadBinding(tHoverLogic::cFlightInputSet, GAME_CONTROLS_INCREASE_ALTITUDE, 4);
        pilot->fGameController().fSetGamepadBinding(tHoverLogic::cFlightInputSet, GAME_CONTROLS_DECREASE_ALTITUDE, 8);
        helicopter.fSetHitPoints(10.0f);
        EXPECT_TRUE(helicopter.fTryToUse(pilot.fGetRawPtr()));
        return pilot;
    };
    const auto fInput = [](const tPlayer& pilot, tHoverLogic& helicopter, u32 buttons)
    {
        Ekr::tGamepadState state;
        state.mButtons = buttons;
        state.mLeftStick = Ekr::Math::tVec2f(0.0f, 1.0f);
        pilot.fUserPtr()->fGamepad()->fPushState(state);
        return helicopter.fPilotInput(pilot, cHoverFrame);
    };
    tHoverLogic& inside = fHelicopter(tVec3f(0.0f, 10.0f, 0.0f));
    const tPlayerPtr first = fPilot(inside);
    Ekr::Physics::tHoverInput input = fInput(*first, inside, 4);
    EXPECT_NEAR(input.mMoveX, 0.0f, 1e-5f);
    EXPECT_NEAR(input.mMoveZ, 1.0f, 1e-5f);
    EXPECT_NEAR(input.mHeading, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(input.mClimb, 1.0f);
    EXPECT_FLOAT_EQ(fInput(*first, inside, 4 | 8).mClimb, 0.0f);

    tHoverLogic& outside = fHelicopter(tVec3f(0.0f, 25.0f, 8.0f));
    const tPlayerPtr second = fPilot(outside);
    input = fInput(*second, outside, 4);
    EXPECT_NEAR(input.mMoveX, 0.0f, 1e-5f);
    EXPECT_NEAR(input.mMoveZ, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(input.mClimb, 0.0f);
}
} // namespace Gav
