#include "game/vehicle/air/tAirborneLogic.hpp"

#include "game/level/tTestUnitTables_test.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/scene/events/tLogicEvent.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;

constexpr f32 cFlightFrame = 1.0f / 30.0f;
constexpr f32 cFlightDegree = 0.017453292f;

// JET: bank 30 deg, bank spring and damping 10 and 5, pitch blend 1, pitch rate 90 deg, pitch
// return 1, turn rate 45 deg, bank return 1, cruise 20, top 40, minimum 10, speed response 0.2,
// band scales 1, steer factor 0, throttle bias 0.25 and throttle blend 0.5. SHORT gives only its
// bank: every other cell is empty.
const char* const cAirborneSource =
    "[table AIRBORNE]\n"
    "row | c0:n | c1:n | c2:n | c3:n | c4:n | c5:n | c6:n | c7:n | c8:n | c9:n | c10:n | c11:n | c12:n | c13:n | "
    "c14:n | c15:n | c16:n\n"
    "JET | 30 | 10 | 5 | 1 | 90 | 1 | 45 | 1 | 20 | 40 | 10 | 0.2 | 1 | 1 | 0 | 0.25 | 0.5\n"
    "SHORT | 60 | | | | | | | | | | | | | | | |\n";

class AirborneRoad : public tRoadTestLevel, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        ASSERT_TRUE(fLoad(cAirborneSource));
        mUnitHost.mUnitTables = [this] { return &mTables; };
    }
    void TearDown() override
    {
        mAircraft.clear();
        fUnload();
        tRoadTestLevel::TearDown();
    }

    // An aircraft of team 1 (unit id JET unless told) at the position, its nose along +z, with a
    // probe child 2 ahead of its centre.
    tAirborneLogic& fAircraft(const tVec3f& at, const char* unitId = "JET", tAirborneLogic* made = nullptr,
                              bool contrail = false)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(at);
        if (contrail)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> point(new Ekr::tEntity());
            point->fSetName(Ekr::tStringPtr("conTrail"));
            point->fMoveTo(at + tVec3f(1.0f, 0.0f, -3.0f));
            point->fReparent(entity.fGetRawPtr());
        }
        Ekr::tRefCounterPtr<Ekr::tEntity> probe(new Ekr::tEntity());
        probe->fSetName(Ekr::tStringPtr("collisionProbe"));
        probe->fMoveTo(at + tVec3f(0.0f, 0.0f, 2.0f));
        probe->fReparent(entity.fGetRawPtr());
        tAirborneLogic* aircraft = made != nullptr ? made : new tAirborneLogic();
        aircraft->fSetTeam(TEAM_1);
        aircraft->fSetUnitType(UNIT_TYPE_AIR);
        aircraft->fSetUnitID(Ekr::tStringPtr(unitId));
        entity->fAcquireLogic(aircraft);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mAircraft.push_back(entity);
        return *aircraft;
    }
    // A registered flight path start of the name and team, with one point after it.
    Ekr::tPathEntity* fFlightPath(const char* name, s32 team, const tVec3f& at)
    {
        Ekr::tPathEntity* start = fPoint(name, at);
        start->fSetEnumValue(tUnitPath::cEnumTeam, team);
        fWaypoint(start).fSetPathType(tWaypointLogic::PATH_TYPE_FLYING_PATH);
        start->fLinkNext(*fPoint(nullptr, at + tVec3f(0.0f, 0.0f, 50.0f)));
        mLevel->fRegisterPathStart(start, tLevelLogic::cFlightPathStart);
        return start;
    }
    static void fStartPath(tAirborneLogic& aircraft, Ekr::tPathEntity* start)
    {
        aircraft.fUnitPath()->fAppendSegment(fEntry(start));
        aircraft.fUnitPath()->fStartPathSequence();
    }
    static void fFrame(tAirborneLogic& aircraft)
    {
        aircraft.fPhysicsMT(cFlightFrame);
        aircraft.fMoveST(cFlightFrame);
        aircraft.fThinkST(cFlightFrame);
    }

    tFakeUnitServices mUnitHost;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mAircraft;
};
} // namespace

TEST(AirborneAutopilot, CandidatesAreDrawnEvenlyAndReplicatedSegmentsSetTheThrottle)
{
    // floor(r (n - 0.02) + 0.01).
    struct
    {
        f32 mDraw;
        u32 mCount;
        u32 mIndex;
    } const draws[] = {{0.0f, 3, 0}, {0.33f, 3, 0}, {0.34f, 3, 1}, {0.999f, 3, 2}, {0.49f, 2, 0},
                       {0.5f, 2, 1},  {0.999f, 1, 0}};
    for (const auto& d : draws)
    {
        EXPECT_EQ(tAirborneLogic::fCandidateIndex(d.mDraw, d.mCount), d.mIndex) << d.mDraw << " of " << d.mCount;
    }
    // Throttle 1: far behind and facing along (dot >= 0.5) speeds up by 0.5; far behind facing
    // across keeps 1; within 17 slows by 0.5; ahead of the progress or facing back stops.
    struct
    {
        f32 mBehind;
        f32 mFacing;
        f32 mThrottle;
    } const cases[] = {{40.0f, 0.6f, 1.5f}, {40.0f, 0.5f, 1.5f}, {40.0f, 0.4f, 1.0f}, {20.0f, 1.0f, 1.0f},
                       {10.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f},  {-3.0f, 1.0f, 0.0f}, {40.0f, -0.1f, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(tAirborneLogic::fNetThrottle(1.0f, c.mBehind, c.mFacing), c.mThrottle)
            << c.mBehind << ", " << c.mFacing;
    }
}

TEST_F(AirborneRoad, TheFlightBodyTakesItsDescriptionFromTheUnitsAirborneRow)
{
    tAirborneLogic& jet = fAircraft(tVec3f(10.0f, 50.0f, 0.0f));
    const Ekr::Physics::tAirborneDescription& d = jet.fPhysics().fDescription();
    EXPECT_EQ(d.mProbeMask, 1u);
    EXPECT_NEAR(d.mMaxBank, 30.0f * cFlightDegree, 1e-6f);
    EXPECT_NEAR(d.mMaxPitch, 0.7853982f, 1e-6f);
    EXPECT_EQ(d.mBankSpring, 10.0f);
    EXPECT_EQ(d.mBankDamping, 5.0f);
    EXPECT_NEAR(d.mPitchRate, 90.0f * cFlightDegree, 1e-6f);
    EXPECT_NEAR(d.mTurnRate, 45.0f * cFlightDegree, 1e-6f);
    EXPECT_EQ(d.mCruiseSpeed, 20.0f);
    EXPECT_EQ(d.mMaxSpeed, 40.0f);
    EXPECT_EQ(d.mMinSpeed, 10.0f);
    EXPECT_FLOAT_EQ(d.mSpeedResponse, 0.2f);
    EXPECT_FLOAT_EQ(jet.fAIThrottleBias(), 0.25f);
    EXPECT_FLOAT_EQ(jet.fThrottleBlend(), 0.5f);
    EXPECT_EQ(jet.fPathThrottle(), 0.5f);
    // The probe 2 ahead, in aircraft space; the body stands at the entity.
    ASSERT_EQ(d.mProbePoints.fCount(), 1u);
    EXPECT_NEAR((d.mProbePoints[0] - tVec3f(0.0f, 0.0f, 2.0f)).fLength(), 0.0f, 1e-5f);
    EXPECT_NEAR((jet.fPhysics().fPosition() - tVec3f(10.0f, 50.0f, 0.0f)).fLength(), 0.0f, 1e-5f);

    // Empty cells read 0.
    const Ekr::Physics::tAirborneDescription& s = fAircraft(tVec3f(0.0f, 50.0f, 0.0f), "SHORT").fPhysics().fDescription();
    EXPECT_NEAR(s.mMaxBank, 60.0f * cFlightDegree, 1e-6f);
    EXPECT_EQ(s.mCruiseSpeed, 0.0f);
    EXPECT_EQ(s.mMaxSpeed, 0.0f);
    EXPECT_NEAR(s.mMaxPitch, 0.7853982f, 1e-6f);
}

TEST_F(AirborneRoad, TheAutopilotSteersAtItsPathAndFliesTheGoalRoadIntoTheGoalBox)
{
    // Throttle 2 x 1 - 1 + 0.25 (the unit's throttle starts at 1); without points the default
    // input (speed control off).
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 20.0f, 0.0f));
    EXPECT_EQ(jet.fAutopilotInput().mSpeedControl, 0u);
    EXPECT_EQ(jet.fAutopilotInput().mThrottle, 0.0f);
    Ekr::tPathEntity* a = fPoint("road", tVec3f(0.0f, 20.0f, 40.0f));
    fWaypoint(a).fSetPathType(tWaypointLogic::PATH_TYPE_GOAL);
    a->fLinkNext(*fPoint(nullptr, tVec3f(0.0f, 20.0f, 80.0f)));
    fGoalBox(tVec3f(-10.0f, 10.0f, 70.0f), tVec3f(10.0f, 30.0f, 90.0f));
    fStartPath(jet, a);
    const Ekr::Physics::tAirborneInput input = jet.fAutopilotInput();
    EXPECT_EQ(input.mSpeedControl, 1u);
    EXPECT_FLOAT_EQ(input.mThrottle, 1.25f);
    // The point lies dead ahead: no roll, no pitch.
    EXPECT_NEAR(input.mRoll, 0.0f, 1e-5f);
    EXPECT_NEAR(input.mPitch, 0.0f, 1e-5f);

    u32 frames = 0;
    while (frames < 600 && !jet.fReachedGoal())
    {
        fFrame(jet);
        ++frames;
    }
    EXPECT_TRUE(jet.fReachedGoal()) << "after " << frames << " frames at "
                                    << jet.fPhysics().fPosition().z;
    EXPECT_TRUE(jet.fHeadingForGoal());
    EXPECT_FALSE(jet.fCrashed());
    // The entity follows the body.
    EXPECT_NEAR((jet.fOwnerEntity()->fGetMatrix().fTranslation() - jet.fPhysics().fPosition()).fLength(), 0.0f,
                1e-4f);
}

TEST_F(AirborneRoad, FlightPathsEndInOtherFlightPathsUntilTheFlyTimeSendsTheAircraftToTheGoal)
{
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 20.0f, 0.0f));
    Ekr::tPathEntity* f1 = fFlightPath("air", 1, tVec3f(0.0f, 20.0f, 10.0f));
    Ekr::tPathEntity* f2 = fFlightPath("air", 1, tVec3f(50.0f, 20.0f, 10.0f));
    fFlightPath("air", 0, tVec3f(100.0f, 20.0f, 10.0f));   // another team's
    fFlightPath("other", 1, tVec3f(150.0f, 20.0f, 10.0f)); // another name
    Ekr::tPathEntity* goal = fPoint("air", tVec3f(-300.0f, 20.0f, 0.0f));
    fWaypoint(goal).fSetPathType(tWaypointLogic::PATH_TYPE_GOAL);
    goal->fSetEnumValue(tUnitPath::cEnumTeam, 1);
    mLevel->fRegisterPathStart(goal, tLevelLogic::cPathStart);
    fStartPath(jet, f1);
    EXPECT_EQ(jet.fRandomFlyTime(), 20.0f);

    // The only other flight path of the name and team, then back; each sets the 1.5 s timeout.
    const Ekr::tLogicEvent end(tUnitPath::GAME_EVENT_REACHED_END_OF_PATH);
    EXPECT_TRUE(jet.fHandleLogicEvent(end));
    EXPECT_EQ(jet.fUnitPath()->fPathStart(), f2);
    EXPECT_EQ(jet.fNewPathTimeout(), 1.5f);
    EXPECT_TRUE(jet.fHandleLogicEvent(end));
    EXPECT_EQ(jet.fUnitPath()->fPathStart(), f1);

    // An evasion inside the timeout speeds up but keeps the path.
    jet.fEvade();
    EXPECT_EQ(jet.fSpeedUpTime(), 4.0f);
    EXPECT_EQ(jet.fUnitPath()->fPathStart(), f1);
    // Both timers count down with the physics step (a quarter second here), not the think step.
    const f32 timeout = jet.fNewPathTimeout();
    jet.fThinkST(0.25f);
    EXPECT_EQ(jet.fSpeedUpTime(), 4.0f);
    EXPECT_EQ(jet.fNewPathTimeout(), timeout);
    jet.fPhysicsMT(0.25f);
    EXPECT_FLOAT_EQ(jet.fSpeedUpTime(), 3.75f);
    EXPECT_FLOAT_EQ(jet.fNewPathTimeout(), timeout - 0.25f);

    // Fly time 0 heads for the nearest road start of the name and team, once.
    jet.fSetRandomFlyTime(0.0f);
    EXPECT_TRUE(jet.fHeadingForGoal());
    EXPECT_EQ(jet.fUnitPath()->fPathStart(), goal);
    EXPECT_TRUE(jet.fGoToGoal());
    EXPECT_EQ(jet.fUnitPath()->fPathStart(), goal);
    // The goal road's end is the vehicle's: no new path.
    jet.fHandleLogicEvent(end);
    EXPECT_EQ(jet.fUnitPath()->fPathStart(), goal);

    // More fly time turns it back onto a flight path.
    jet.fSetRandomFlyTime(5.0f);
    EXPECT_FALSE(jet.fHeadingForGoal());
    EXPECT_TRUE(jet.fUnitPath()->fPathStart() == f1 || jet.fUnitPath()->fPathStart() == f2);
}

TEST_F(AirborneRoad, AnAircraftWithNoPathLeftDestroysItself)
{
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 20.0f, 0.0f));
    Ekr::tPathEntity* f1 = fFlightPath("air", 1, tVec3f(0.0f, 20.0f, 10.0f));
    fStartPath(jet, f1);
    // No other flight path: the running one is taken again while fly time lasts.
    const Ekr::tLogicEvent end(tUnitPath::GAME_EVENT_REACHED_END_OF_PATH);
    EXPECT_TRUE(jet.fHandleLogicEvent(end));
    EXPECT_EQ(jet.fUnitPath()->fPathStart(), f1);
    EXPECT_FALSE(jet.fIsDestroyed());
    // Fly time spent and no road of the name to the goal: the turn for the goal fails, the
    // flight path keeps it off the goal's course, and its end destroys the aircraft.
    jet.fSetRandomFlyTime(-1.0f);
    EXPECT_TRUE(jet.fHeadingForGoal());
    EXPECT_EQ(jet.fUnitPath()->fPathStart(), f1);
    fFrame(jet);
    EXPECT_FALSE(jet.fHeadingForGoal());
    EXPECT_TRUE(jet.fHandleLogicEvent(end));
    EXPECT_TRUE(jet.fIsDestroyed());
}
} // namespace Gav

#include "engine/scene/world/tStateableEntity.hpp"

namespace Gav
{
// With states 0 to 7, alive: floor((1 - health) x 4); the first lethal hit picks the death state
// by its side (along +x: 7 - 2, else 7 - 1) and keeps it; out of bounds it is the last state. An
// aircraft is not destroyed for leaving the level's box until its lethal hit starts the crash.
TEST_F(AirborneRoad, TheLethalHitPicksTheDeathStateByItsSideAndStartsTheCrash)
{
    const auto fWithStates = [&](const tVec3f& at) -> tAirborneLogic&
    {
        tAirborneLogic& jet = fAircraft(at);
        for (const Ekr::u16 mask : {Ekr::u16(1u << 0), Ekr::u16(1u << 7)})
        {
            jet.fOwnerEntity()->fAddChild(new Ekr::tStateableEntity(mask));
        }
        jet.fSetUpDamageStates();
        jet.fSetHitPoints(10.0f);
        return jet;
    };
    tAirborneLogic& jet = fWithStates(tVec3f(0.0f, 50.0f, 0.0f));
    ASSERT_EQ(jet.fLastDamageState(), 7);
    const tHitRecord hit;
    tDamageResult result;
    const struct
    {
        float mHealth;
        Ekr::s32 mState;
    } alive[] = {{1.0f, 0}, {0.5f, 2}, {0.1f, 3}, {0.01f, 3}};
    for (const auto& c : alive)
    {
        result.mAfter = c.mHealth;
        EXPECT_EQ(jet.fDamageStateForHit(hit, result), c.mState) << c.mHealth;
    }
    result.mAfter = 0.0f;
    result.mDirection = tVec3f(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(jet.fDamageStateForHit(hit, result), 5);
    result.mDirection = tVec3f(-1.0f, 0.0f, 0.0f);
    EXPECT_EQ(jet.fDamageStateForHit(hit, result), 5) << "kept";
    tAirborneLogic& other = fWithStates(tVec3f(20.0f, 50.0f, 0.0f));
    EXPECT_EQ(other.fDamageStateForHit(hit, result), 6);
    other.fSetOutOfBounds(true);
    EXPECT_EQ(other.fDamageStateForHit(hit, result), 7);

    EXPECT_TRUE(jet.fDontInstaDestroyOFB());
    EXPECT_FALSE(jet.fCrashing());
    jet.fDealDamage(1.0e6f, TEAM_0);
    EXPECT_TRUE(jet.fCrashing());
    EXPECT_FALSE(jet.fDontInstaDestroyOFB());
}
} // namespace Gav

#include "engine/input/tGamepad.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
// A local pilot's pad: right stick (0.5, 0.25) turns 0.5 and pitches -0.25, left stick y -0.5
// gives throttle 0.5 with the speed held; a pilot without a pad cruises (1); while the engine's
// start-up flies the aircraft the input holds no speed and reads no stick.
TEST_F(AirborneRoad, APilotsSticksTurnPitchAndSetTheThrottle)
{
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 50.0f, 0.0f));
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
    pad->fSetConnected(true);
    ASSERT_TRUE(user->fBindGamepad(pad.fGetRawPtr()));
    const tPlayerPtr pilot(new tPlayer(user));
    Ekr::tGamepadState state;
    state.mRightStick = Ekr::Math::tVec2f(0.5f, 0.25f);
    state.mLeftStick = Ekr::Math::tVec2f(0.0f, -0.5f);
    pad->fPushState(state);
    Ekr::Physics::tAirborneInput input = jet.fPilotInput(*pilot, cFlightFrame);
    EXPECT_EQ(input.mRoll, 0.5f);
    EXPECT_EQ(input.mPitch, -0.25f);
    EXPECT_EQ(input.mThrottle, 0.5f);
    EXPECT_EQ(input.mSpeedControl, 1u);

    const tPlayerPtr padless(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    input = jet.fPilotInput(*padless, cFlightFrame);
    EXPECT_EQ(input.mThrottle, 1.0f);
    EXPECT_EQ(input.mRoll, 0.0f);

    jet.fStartup(true);
    input = jet.fPilotInput(*pilot, cFlightFrame);
    EXPECT_EQ(input.mSpeedControl, 0u);
    EXPECT_EQ(input.mThrottle, 0.0f);
    EXPECT_EQ(input.mRoll, 0.0f);
}
} // namespace Gav

namespace Gav
{
// A pilot who leaves his aircraft leaves it to crash: it is destroyed, crashing, engine off.
TEST_F(AirborneRoad, APilotLeavingTheCockpitLeavesTheAircraftToCrash)
{
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 50.0f, 0.0f));
    jet.fSetHitPoints(10.0f);
    jet.fSetPowerLevel(1.0f);
    const tPlayerPtr pilot(new tPlayer());
    ASSERT_TRUE(jet.fTryToUse(pilot.fGetRawPtr()));
    jet.fStartup(true);
    EXPECT_FALSE(jet.fIsDestroyed());
    jet.fEndUse(*pilot);
    EXPECT_TRUE(jet.fIsDestroyed());
    EXPECT_TRUE(jet.fCrashing());
    EXPECT_FALSE(jet.fStarted());
}
} // namespace Gav

#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"

namespace Gav
{
namespace
{
// Keeps the special moves its entity is told to do.
class tMovingJet : public tAirborneLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        if (event.mId == GAME_EVENT_DO_SPECIAL_MOVE)
        {
            const Ekr::tIntEventContext* move = event.fContextAs<Ekr::tIntEventContext>();
            mMoves.push_back(move != nullptr ? move->mValue : -1);
        }
        return tAirborneLogic::fHandleLogicEvent(event);
    }
    std::vector<s32> mMoves;
};

// The flight box of team 1 the level keeps while the returned entity lives: (-10, 0, -10) ..
// (10, 40, 10).
Ekr::tRefCounterPtr<Ekr::tEntity> fFlightBox(tLevelLogic& level)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> box(new Ekr::tBoxEntity(
        Ekr::Math::tAabbf(tVec3f(-10.0f, 0.0f, -10.0f), tVec3f(10.0f, 40.0f, 10.0f)), false));
    EXPECT_TRUE(level.fRegisterAirSpace(box.fGetRawPtr()));
    return box;
}
} // namespace

// Both roll actions start the 180 turn at once; one of them held 0.04 s starts nothing, held past
// 0.05 s (0.06) its roll; letting go resets the hold time; while a move plays none is chosen.
// Starting the 180 marks the turn, stopping clears both.
TEST_F(AirborneRoad, TheRollActionsChooseTheSpecialMoves)
{
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 50.0f, 0.0f));
    EXPECT_EQ(jet.fChooseSpecialMove(true, true, cFlightFrame), tAirborneLogic::SPECIAL_ANIM_180);
    EXPECT_EQ(jet.fChooseSpecialMove(false, true, 0.02f), -1);
    EXPECT_EQ(jet.fChooseSpecialMove(false, true, 0.02f), -1);
    EXPECT_NEAR(jet.fRollButtonTime(), 0.04f, 1e-6f);
    EXPECT_EQ(jet.fChooseSpecialMove(false, false, 0.02f), -1);
    EXPECT_EQ(jet.fRollButtonTime(), 0.0f);
    EXPECT_EQ(jet.fChooseSpecialMove(true, false, 0.03f), -1);
    EXPECT_EQ(jet.fChooseSpecialMove(true, false, 0.03f), tAirborneLogic::SPECIAL_ANIM_ROLL_LEFT);
    jet.fStartSpecialMove(tAirborneLogic::SPECIAL_ANIM_180);
    EXPECT_TRUE(jet.fSpecialMove());
    EXPECT_TRUE(jet.fSpecialMoveTurn());
    EXPECT_EQ(jet.fChooseSpecialMove(true, true, cFlightFrame), -1);
    jet.fStopSpecialMove();
    EXPECT_FALSE(jet.fSpecialMove());
    EXPECT_FALSE(jet.fSpecialMoveTurn());
}

// The flight box (-10, 0, -10) .. (10, 40, 10): at rest at (0, 50, 0), over the top, the pitch
// is at least the steering towards 10 below the nose: clamp(15 x 0.995, -1, 1) = 1 (nose down),
// with no turn; at (0, 20, 30) facing +z, beside the box with the nose away from it, the 180 turn
// is asked; facing the box (-z) nothing is. A dying aircraft under way goes into the crash
// spiral: its input is no longer taken.
TEST_F(AirborneRoad, TheFlightBoxTurnsAndPitchesTheAircraftBackAndACrashSpirals)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> box = fFlightBox(*mLevel);
    tMovingJet* high = new tMovingJet();
    fAircraft(tVec3f(0.0f, 50.0f, 0.0f), "JET", high);
    Ekr::Physics::tAirborneInput input;
    high->fFlightBoxStep(input);
    EXPECT_FLOAT_EQ(input.mPitch, 1.0f);
    EXPECT_TRUE(high->mMoves.empty());

    tMovingJet* away = new tMovingJet();
    fAircraft(tVec3f(0.0f, 20.0f, 30.0f), "JET", away);
    input = Ekr::Physics::tAirborneInput();
    away->fFlightBoxStep(input);
    EXPECT_EQ(away->mMoves, (std::vector<s32>{tAirborneLogic::SPECIAL_ANIM_180}));
    EXPECT_FLOAT_EQ(input.mPitch, 0.0f);
    Ekr::Math::tMat3f back = Ekr::Math::tMat3f::cIdentity;
    back.fSetOrientation(tVec3f(0.0f, 0.0f, -1.0f), tVec3f(0.0f, 1.0f, 0.0f));
    back.fSetTranslation(tVec3f(0.0f, 20.0f, 30.0f));
    away->fPhysics().fTeleport(back);
    away->fFlightBoxStep(input);
    EXPECT_EQ(away->mMoves.size(), 1u) << "facing the box";

    Ekr::Physics::tAirborneInput cruise;
    cruise.mSpeedControl = 1;
    cruise.mThrottle = 1.0f;
    high->fPhysics().fSetInput(cruise);
    high->fStartCrash();
    EXPECT_NE(high->fPhysics().mManoeuvre, 0);
    Ekr::Physics::tAirborneInput pull;
    pull.mPitch = -1.0f;
    high->fPhysics().fSetInput(pull);
    EXPECT_EQ(high->fPhysics().fInput().mPitch, 0.0f) << "the spiral holds the controls";
}

// The flight box looks ahead by the damper's 1.95 model steps of 1/60 s whatever the frame's
// length: at 20 along +z the point looked at is 0.65 ahead, so a pilot's jet at z 9.4 (10.05, out
// of the box's north edge at 10) is turned round and one at z 9.3 (9.95) is not, at frames of
// 1/120, 1/60 and 1/15 s alike.
TEST_F(AirborneRoad, TheFlightBoxLooksAheadByGameTimeAtEveryFrameStep)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> box = fFlightBox(*mLevel);
    tMovingJet* jet = new tMovingJet();
    fAircraft(tVec3f(0.0f, 20.0f, 0.0f), "JET", jet);
    const tPlayerPtr pilot(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const struct
    {
        f32 mZ;
        bool mTurns;
    } cCases[] = {{9.4f, true}, {9.3f, false}};
    for (const u32 rate : {120u, 60u, 15u})
    {
        const f32 frame = 1.0f / static_cast<f32>(rate);
        for (const auto& c : cCases)
        {
            SCOPED_TRACE("1/" + std::to_string(rate) + " s at z " + std::to_string(c.mZ));
            jet->mMoves.clear();
            Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
            at.fSetTranslation(tVec3f(0.0f, 20.0f, c.mZ));
            jet->fPhysics().fTeleport(at);
            jet->fPhysics().mVelocity = tVec3f(0.0f, 0.0f, 20.0f);
            jet->fPilotInput(*pilot, frame);
            EXPECT_EQ(jet->mMoves,
                      c.mTurns ? std::vector<s32>{tAirborneLogic::SPECIAL_ANIM_180} : std::vector<s32>{});
        }
    }
}
} // namespace Gav

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"

namespace Gav
{
// The engine points are the "jet_engine" children, every direct child of an entity before
// those inside: the direct one first, then the one under "pylon". The engine-start key frame
// starts the engines once and plays "fighter_jet_takeoff_rumbles"; another key frame or the end
// of the start-up does not start them again.
TEST_F(AirborneRoad, TheEngineStartKeyFrameStartsTheJetEnginesOnce)
{
    std::vector<std::string> effects;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mSpawnEffect = [&](const Ekr::tStringPtr& name, Ekr::tEntity&, const tVec3f&, f32)
    {
        effects.push_back(name.fCStr());
        return nullptr;
    };
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 50.0f, 0.0f));
    Ekr::tEntity* owner = jet.fOwnerEntity();
    const auto fChild = [](Ekr::tEntity& parent, const char* name)
    {
        Ekr::tEntity* child = new Ekr::tEntity();
        child->fSetName(Ekr::tStringPtr(name));
        child->fReparent(&parent);
        return child;
    };
    Ekr::tEntity* pylon = fChild(*owner, "pylon");
    Ekr::tEntity* inner = fChild(*pylon, "jet_engine");
    Ekr::tEntity* outer = fChild(*owner, "jet_engine");
    jet.fInitializeJetEngineFx("", "");
    ASSERT_EQ(jet.fJetFx().mEngines.size(), 2u);
    EXPECT_EQ(jet.fJetFx().mEngines[0].fGetRawPtr(), outer);
    EXPECT_EQ(jet.fJetFx().mEngines[1].fGetRawPtr(), inner);

    Ekr::Anim::tKeyFrameEvent key;
    key.mType = 7;
    owner->fHandleLogicEvent(Ekr::tLogicEvent(1, new Ekr::tKeyFrameEventContext(key)));
    EXPECT_FALSE(jet.fEngineStarted());
    key.mType = tAirborneLogic::cKeyFrameEngineStart;
    owner->fHandleLogicEvent(Ekr::tLogicEvent(1, new Ekr::tKeyFrameEventContext(key)));
    owner->fHandleLogicEvent(Ekr::tLogicEvent(1, new Ekr::tKeyFrameEventContext(key)));
    jet.fStartup(false);
    EXPECT_TRUE(jet.fEngineStarted());
    EXPECT_EQ(std::count(effects.begin(), effects.end(), std::string("fighter_jet_takeoff_rumbles")), 1);
}
} // namespace Gav

#include "game/projectile/tTracerEntity.hpp"

namespace Gav
{
// Contrail intensity over the speed band: 0 below a fifth, the share up to the top, then 1.
// A "conTrail" child gets a tracer of the row the tracer table gives the name ("jet_trail" is
// row 3 here), which the move step tells the intensity (0 at rest); a name the table lacks, or
// none, makes no tracer.
TEST_F(AirborneRoad, ContrailsFollowThePointsAtTheSpeedsShare)
{
    const f32 shares[] = {0.19f, 0.2f, 0.5f, 1.0f, 1.5f};
    const f32 intensities[] = {0.0f, 0.2f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(tAirborneLogic::fContrailIntensity(shares[i]), intensities[i]) << shares[i];
    }
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mTracerIndex = [](const Ekr::tStringPtr& name)
    { return name == Ekr::tStringPtr("jet_trail") ? 3 : -1; };
    tAirborneLogic* trailing = new tAirborneLogic();
    trailing->fSetConTrailTracerName(Ekr::tStringPtr("jet_trail"));
    fAircraft(tVec3f(0.0f, 50.0f, 0.0f), "JET", trailing, true);
    ASSERT_EQ(trailing->fContrailCount(), 1u);
    trailing->fPhysicsMT(cFlightFrame);
    trailing->fMoveST(cFlightFrame);
    EXPECT_EQ(trailing->fContrailIntensityNow(), 0.0f);
    tAirborneLogic* unknown = new tAirborneLogic();
    unknown->fSetConTrailTracerName(Ekr::tStringPtr("smoke"));
    fAircraft(tVec3f(20.0f, 50.0f, 0.0f), "JET", unknown, true);
    EXPECT_EQ(unknown->fContrailCount(), 0u);
    EXPECT_EQ(fAircraft(tVec3f(40.0f, 50.0f, 0.0f), "JET", nullptr, true).fContrailCount(), 0u);
}
} // namespace Gav

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeaponUI.hpp"

namespace Gav
{
// Bomb mode on hides controls 0 and shows controls 1 on each weapon HUD, off the other way
// round. With Gameplay_Vehicle_ShowStats on, the pilot's HUD gets "SetVehicleStats"(speed share,
// 0.5, half the strain) every think step: at rest the share of the 10 .. 40 band is -1/3.
TEST_F(AirborneRoad, BombModeSwitchesTheHudControlsAndThePilotSeesHisGauges)
{
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 50.0f, 0.0f));
    const Ekr::tRefCounterPtr<tWeaponUI> hud(new tWeaponUI());
    jet.fWeaponStation(0)->fSetWeaponUI(hud.fGetRawPtr());
    jet.fSetBombMode(true);
    jet.fSetBombMode(false);
    const std::vector<tWeaponUI::tCall> modes = {
        {"HideControls", "0"}, {"ShowControls", "1"}, {"HideControls", "1"}, {"ShowControls", "0"}};
    EXPECT_EQ(hud->fCalls(), modes);
    hud->fClearCalls();

    jet.fSetHitPoints(10.0f);
    jet.fSetPowerLevel(1.0f);
    const tPlayerPtr pilot(new tPlayer());
    ASSERT_TRUE(jet.fTryToUse(pilot.fGetRawPtr()));
    hud->fClearCalls();
    jet.fThinkST(cFlightFrame);
    EXPECT_TRUE(hud->fCalls().empty()) << "no gauges unless asked";
    const Ekr::tScopedDevVar stats("Gameplay_Vehicle_ShowStats", "true");
    jet.fThinkST(cFlightFrame);
    ASSERT_EQ(hud->fCalls().size(), 1u);
    EXPECT_EQ(hud->fCalls()[0].mName, "SetVehicleStats");
    EXPECT_NEAR(jet.fSpeedFraction(), -1.0f / 3.0f, 1e-5f);
    jet.fEndUse(*pilot);
}
} // namespace Gav

#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "game/unit/state/tHitRecord.hpp"

namespace Gav
{
// Ground ahead of the probe counts only once the 3 s of grace have run; the crash then kills
// the aircraft in the name of its last attacker (team 0, player 3).
TEST_F(AirborneRoad, TheGroundAfterTheGraceTimeKillsInTheLastAttackersName)
{
    Ekr::tEntityQueryFilter::fSetRaySets(Ekr::tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 5.0f, 0.0f));
    jet.fSetHitPoints(10.0f);
    tHitRecord hit;
    tDamageSource source;
    source.mTeam = TEAM_0;
    source.mAttackerPlayer = 3;
    hit.fSetSource(source);
    hit.mAmount = 1.0f;
    jet.fReceiveHit(hit);
    ASSERT_GT(jet.fHitPoints(), 0.0f);
    // A wall the probes see (their rays take entities of game tag bit 0) across a straight road.
    Ekr::tRefCounterPtr<Ekr::tEntity> wall(
        new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-50.0f, 0.0f, 3.0f), tVec3f(50.0f, 20.0f, 200.0f)), false));
    wall->fAddGameTags(1u);
    wall->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    Ekr::tPathEntity* a = fPoint("road", tVec3f(0.0f, 5.0f, 40.0f));
    a->fLinkNext(*fPoint(nullptr, tVec3f(0.0f, 5.0f, 400.0f)));
    fStartPath(jet, a);
    u32 frames = 0;
    for (; frames < 300 && !jet.fCrashed(); ++frames)
    {
        fFrame(jet);
    }
    Ekr::tEntityQueryFilter::fSetRaySets(-1, -1, -1);
    ASSERT_TRUE(jet.fCrashed());
    EXPECT_GE(frames, 90u) << "not within the grace time";
    EXPECT_TRUE(jet.fIsDestroyed());
    EXPECT_EQ(jet.fKillerPlayer(), 3);
    wall->fDeleteImmediate();
}
} // namespace Gav

#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"

namespace Gav
{
// Stopped on its path, an aircraft (at (0, 20, 0), nose along +z, steer factor 0) keeps its
// nose: no roll. With AI flag 1 it steers at its weapon's target at its own height: a target
// ahead and to the right (+x) rolls it fully right (-6 x the side's 0.707, clamped to -1), one
// to the left fully left, one dead ahead not at all; below it, it does not pitch down.
TEST_F(AirborneRoad, StoppedWithAIFlagOneItSteersAtItsWeaponsTargetAtItsHeight)
{
    tAirborneLogic& jet = fAircraft(tVec3f(0.0f, 20.0f, 0.0f));
    Ekr::tPathEntity* a = fPoint("road", tVec3f(0.0f, 20.0f, 40.0f));
    a->fLinkNext(*fPoint(nullptr, tVec3f(0.0f, 20.0f, 80.0f)));
    fStartPath(jet, a);
    jet.fUnitPath()->fWait();
    ASSERT_EQ(jet.fUnitPath()->fPathMode(), tUnitPath::PATH_MODE_STOP);
    Ekr::tRefCounterPtr<Ekr::tEntity> target(new Ekr::tEntity());
    tUnitLogic* const enemy = new tUnitLogic();
    target->fAcquireLogic(enemy);
    target->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    tWeapon* const weapon = jet.fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, Ekr::tStringPtr(""), false);
    ASSERT_NE(weapon, nullptr);
    weapon->fSetCurrentTarget(enemy);
    const struct
    {
        tVec3f mAt;
        u32 mFlag;
        f32 mRoll;
    } cases[] = {{{10.0f, 0.0f, 10.0f}, 0, 0.0f},
                 {{10.0f, 0.0f, 10.0f}, 1, -1.0f},
                 {{-10.0f, 0.0f, 10.0f}, 1, 1.0f},
                 {{0.0f, 0.0f, 10.0f}, 1, 0.0f}};
    for (const auto& c : cases)
    {
        target->fMoveTo(c.mAt);
        jet.fAIData().fSetValue(1, c.mFlag, nullptr);
        const Ekr::Physics::tAirborneInput input = jet.fAutopilotInput();
        EXPECT_NEAR(input.mRoll, c.mRoll, 1e-5f) << c.mAt.x << " flag " << c.mFlag;
        EXPECT_NEAR(input.mPitch, 0.0f, 1e-5f) << c.mAt.x << " flag " << c.mFlag;
    }
    weapon->fSetCurrentTarget(nullptr);
    jet.fWeaponStation(0)->fClearBanks();
    target->fDeleteImmediate();
}
} // namespace Gav
