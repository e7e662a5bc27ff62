#include "game/weapon/bank/tWeaponBank.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;
using Math::tVec3f;

// A level with a shooter of team 0 at the origin facing +z, holding one direct-fire weapon of
// range 100 that targets unit types 3 (priority 0) and 7 (priority 1); enemies are placed
// around it.
class WeaponTargeting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLevel = tRefCounterPtr<tEntity>(new tEntity());
        mLevel->fAcquireLogic(new tLevelLogic());
        mLevel->fAttachAndSpawn(&mScene->fRootEntity());
        mDesc->mClipSize = 10;
        mDesc->mAIClipSize = 10;
        mDesc->mPoolSize = -1;
        mDesc->mMaxRange = 100.0f;
        mDesc->mMinPitch = -90.0f;
        mDesc->mMaxPitch = 90.0f;
        mDesc->mTargetUnitTypes = {3, 7};
        mShooter = fUnit(tVec3f(0.0f, 0.0f, 0.0f), 0, 3);
        mWeapon = mShooter->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*mDesc, tStringPtr(), false);
        ASSERT_NE(mWeapon, nullptr);
        mWeapon->fSetTriggerHeld(true);
    }
    void TearDown() override
    {
        mScene->fClear();
        mUnits.clear();
        mLevel.fRelease();
    }
    tUnitLogic* fUnit(const tVec3f& at, s32 team, s32 type, f32 hitPoints = 100.0f,
                      tUnitLogic* unit = nullptr)
    {
        tRefCounterPtr<tEntity> entity(new tEntity());
        unit = unit != nullptr ? unit : new tUnitLogic();
        unit->fSetTeam(team);
        unit->fSetUnitType(type);
        unit->fSetCreationType(tUnitLogic::cCreationFromGenerator);
        entity->fAcquireLogic(unit);
        entity->fMoveTo(at);
        entity->fAttachAndSpawn(&mScene->fRootEntity());
        unit->fSetHitPoints(hitPoints);
        mUnits.push_back(entity);
        return unit;
    }
    // The target the weapon holds after one search on this thread and one update.
    tLogic* fSearchAndTake()
    {
        mShooter->fWeaponStation(0)->fUpdateWeaponTargeting(1.0f / 30.0f);
        mShooter->fWeaponStation(0)->fUpdate(1.0f / 30.0f);
        return mWeapon->fCurrentTarget();
    }

    tRefCounterPtr<tSceneGraph> mScene{new tSceneGraph(new tLogicThreadPool(0))};
    tRefCounterPtr<tEntity> mLevel;
    tWeaponDescPtr mDesc = tWeaponDesc::fCreate();
    std::vector<tRefCounterPtr<tEntity>> mUnits;
    tUnitLogic* mShooter = nullptr;
    tWeapon* mWeapon = nullptr;
};

TEST_F(WeaponTargeting, PriorityComesFirstThenWholeRadiansOffTheHeadingThenDistance)
{
    // Priority 1 straight ahead and near loses to priority 0 behind and far.
    fUnit(tVec3f(0.0f, 0.0f, 5.0f), 1, 7);
    tUnitLogic* behind = fUnit(tVec3f(0.0f, 0.0f, -90.0f), 1, 3);
    EXPECT_EQ(fSearchAndTake(), behind);

    // Within priority 0: 0.6 rad off the heading at 80 beats 1.2 rad off at 10 (whole radians 0
    // against 1); between two of whole radian 0, the nearer wins.
    behind->fOwnerEntity()->fDelete();
    mWeapon->fClearCurrentTarget();
    tUnitLogic* far = fUnit(tVec3f(80.0f * std::sin(0.6f), 0.0f, 80.0f * std::cos(0.6f)), 2, 3);
    fUnit(tVec3f(10.0f * std::sin(1.2f), 0.0f, 10.0f * std::cos(1.2f)), 1, 3);
    EXPECT_EQ(fSearchAndTake(), far);
    mWeapon->fClearCurrentTarget();
    tUnitLogic* nearer = fUnit(tVec3f(-40.0f * std::sin(0.3f), 0.0f, 40.0f * std::cos(0.3f)), 1, 3);
    EXPECT_EQ(fSearchAndTake(), nearer);
}

// A weapon of two locks keeps the last two entities its search took as the best: three straight
// ahead at 80, 40 and 20, met in that order, are each better than the one before, so the one at
// 20 becomes the target with the one at 40 before it as its locks. A search that keeps the
// target takes nobody new and leaves the locks; a weapon without locks holds none.
TEST_F(WeaponTargeting, TheLastTakenCandidatesBecomeTheNewTargetsLocks)
{
    mDesc->mLockCount = 2;
    tWeapon* locker = mShooter->fWeaponStation(0)->fEnsureBank(1)->fAddWeapon(*mDesc, tStringPtr(), false);
    ASSERT_NE(locker, nullptr);
    locker->fSetTriggerHeld(true);
    fUnit(tVec3f(0.0f, 0.0f, 80.0f), 1, 3);
    tUnitLogic* middle = fUnit(tVec3f(0.0f, 0.0f, 40.0f), 1, 3);
    tUnitLogic* nearest = fUnit(tVec3f(0.0f, 0.0f, 20.0f), 1, 3);
    fSearchAndTake();
    EXPECT_EQ(locker->fCurrentTarget(), nearest);
    ASSERT_EQ(locker->fLockRing().fCount(), 2u);
    EXPECT_EQ(locker->fLockRing().fItem(0), middle);
    EXPECT_EQ(locker->fLockRing().fItem(1), nearest);
    EXPECT_EQ(locker->fGatherRing().fCount(), 0u);
    fSearchAndTake();
    EXPECT_EQ(locker->fCurrentTarget(), nearest);
    EXPECT_EQ(locker->fLockRing().fCount(), 2u);
    EXPECT_EQ(mWeapon->fLockRing().fCapacity(), 0u);
    EXPECT_EQ(mWeapon->fLockRing().fCount(), 0u);
}

TEST_F(WeaponTargeting, AValidCurrentTargetIsKeptUntilABetterPriorityAppears)
{
    tUnitLogic* first = fUnit(tVec3f(0.0f, 0.0f, 60.0f), 1, 7);
    ASSERT_EQ(fSearchAndTake(), first);
    // A nearer unit of the same priority does not take over; one of priority 0 does.
    fUnit(tVec3f(0.0f, 0.0f, 5.0f), 1, 7);
    EXPECT_EQ(fSearchAndTake(), first);
    tUnitLogic* better = fUnit(tVec3f(0.0f, 0.0f, 90.0f), 1, 3);
    EXPECT_EQ(fSearchAndTake(), better);
    // Once it is out of range the search moves on.
    better->fOwnerEntity()->fMoveTo(tVec3f(0.0f, 0.0f, 150.0f));
    EXPECT_NE(fSearchAndTake(), better);
}

TEST_F(WeaponTargeting, OnlyLiveEnemiesOfListedTypesInTheRingAndPitchAreTaken)
{
    mDesc->mMinRange = 10.0f;
    mDesc->mMinPitch = -5.0f;
    mDesc->mMaxPitch = 20.0f;
    struct tCase
    {
        tVec3f mAt;
        s32 mTeam;
        s32 mType;
        f32 mHitPoints;
        s32 mCreation;
        bool mTaken;
        const char* mLabel;
    };
    const tCase cases[] = {
        {{0.0f, 0.0f, 50.0f}, 1, 3, 100.0f, tUnitLogic::cCreationFromGenerator, true, "an enemy in range"},
        {{0.0f, 0.0f, 50.0f},
         0,
         3,
         100.0f,
         tUnitLogic::cCreationFromGenerator,
         false,
         "a unit of the own team"},
        {{0.0f, 0.0f, 50.0f}, 1, 3, 0.0f, tUnitLogic::cCreationFromGenerator, false, "no hit points"},
        {{0.0f, 0.0f, 50.0f}, 1, 4, 100.0f, tUnitLogic::cCreationFromGenerator, false, "a type not listed"},
        {{0.0f, 0.0f, 50.0f}, 1, 3, 100.0f, tUnitLogic::cCreationFromLevel, false, "placed by the level"},
        {{0.0f, 0.0f, 9.0f},
         1,
         3,
         100.0f,
         tUnitLogic::cCreationFromGenerator,
         false,
         "inside the minimum range"},
        {{0.0f, 0.0f, 101.0f}, 1, 3, 100.0f, tUnitLogic::cCreationFromGenerator, false, "beyond the range"},
        // 30 up at 40 away is 36.9 degrees above, past the 20-degree limit.
        {{0.0f, 30.0f, 40.0f}, 1, 3, 100.0f, tUnitLogic::cCreationFromGenerator, false, "too steep"},
    };
    for (const tCase& c : cases)
    {
        tUnitLogic* unit = fUnit(c.mAt, c.mTeam, c.mType, c.mHitPoints);
        unit->fSetCreationType(c.mCreation);
        EXPECT_EQ(fSearchAndTake() == unit, c.mTaken) << c.mLabel;
        unit->fOwnerEntity()->fDelete();
        mWeapon->fClearCurrentTarget();
    }
}

// A unit a player's character stands for: taken over once or not, steered now or not.
class tPlayersUnit : public tUnitLogic
{
public:
    tPlayersUnit(bool began, bool steered) : mBegan(began), mSteered(steered) { fSetUserControllable(true); }
    bool fUserControlBegan() const noexcept override { return mBegan; }
    bool fUnderUserControl() const noexcept override { return mSteered; }

private:
    bool mBegan;
    bool mSteered;
};

TEST_F(WeaponTargeting, APlayersUnitIsATargetOnceTakenOverAndAPlacedOneOnlyWhileSteered)
{
    struct tCase
    {
        bool mBegan;
        bool mSteered;
        s32 mCreation;
        bool mTaken;
        const char* mLabel;
    };
    const tCase cases[] = {
        {false, false, tUnitLogic::cCreationFromGenerator, false, "never taken over"},
        {true, false, tUnitLogic::cCreationFromGenerator, true, "taken over once"},
        {true, false, tUnitLogic::cCreationFromLevel, false, "placed, left by its player"},
        {true, true, tUnitLogic::cCreationFromLevel, true, "placed and steered"},
        {false, true, tUnitLogic::cCreationFromLevel, false, "steered without the hand-over"},
    };
    for (const tCase& c : cases)
    {
        tUnitLogic* unit =
            fUnit(tVec3f(0.0f, 0.0f, 50.0f), 1, 3, 100.0f, new tPlayersUnit(c.mBegan, c.mSteered));
        unit->fSetCreationType(c.mCreation);
        EXPECT_EQ(fSearchAndTake() == unit, c.mTaken) << c.mLabel;
        unit->fOwnerEntity()->fDelete();
        mWeapon->fClearCurrentTarget();
    }
}

TEST_F(WeaponTargeting, TheAimFollowsTheTargetAndTheGateOpensWhenThePitchArrives)
{
    // 10 up at 10 away: 45 degrees up, aimed at from the turret's heading.
    tUnitLogic* unit = fUnit(tVec3f(0.0f, 10.0f, 10.0f), 1, 3);
    ASSERT_EQ(fSearchAndTake(), unit);
    EXPECT_TRUE(mWeapon->fWithinReach());
    EXPECT_NEAR(mWeapon->fTargetPitch(), 45.0f, 1e-3f);
    EXPECT_NEAR(mWeapon->fAimDistance(), std::sqrt(200.0f), 1e-4f);
    EXPECT_FALSE(mWeapon->fIsAimingNearTarget()) << "the barrel starts at -90 degrees";
    for (s32 i = 0; i < 300 && !mWeapon->fIsAimingNearTarget(); ++i)
    {
        fSearchAndTake();
    }
    EXPECT_TRUE(mWeapon->fIsAimingNearTarget());
    EXPECT_NEAR(mWeapon->fPitch(), 45.0f, 1.0f);
    // Off to the side by 10 degrees the heading gate closes.
    unit->fOwnerEntity()->fMoveTo(tVec3f(10.0f * std::sin(0.1745f), 10.0f, 10.0f * std::cos(0.1745f)));
    fSearchAndTake();
    EXPECT_FALSE(mWeapon->fIsAimingNearTarget());
}

// On a copy of another machine's unit the barrel keeps the pitch the network gave it: with the
// target the network gave it (its override) 45 degrees up the target pitch follows the barrel
// (-90), which does not move; as the authority again the barrel turns towards 45.
TEST_F(WeaponTargeting, ACopysBarrelKeepsThePitchTheNetworkGave)
{
    mShooter->fSetStateEvents(
        Ekr::tRefCounterPtr<tStateEventSyncComponent>(new tStateEventSyncComponent(false)));
    tUnitLogic* unit = fUnit(tVec3f(0.0f, 10.0f, 10.0f), 1, 3);
    mWeapon->fSetAITargetOverride(unit);
    ASSERT_EQ(fSearchAndTake(), unit);
    EXPECT_EQ(mWeapon->fTargetPitch(), -90.0f);
    EXPECT_EQ(mWeapon->fPitch(), -90.0f);
    mShooter->fStateEventQueue()->fSetAuthority(true);
    fSearchAndTake();
    EXPECT_GT(mWeapon->fPitch(), -90.0f);
    EXPECT_NEAR(mWeapon->fTargetPitch(), 45.0f, 1e-3f);
}

// A round-based level counts targets only while a turn runs (its round in state 6): the weapon
// keeps its current target but aims at nothing, (0, 0, 1) at 1e10, until the state is 6; it
// aims then at the unit 20 ahead.
TEST_F(WeaponTargeting, ARoundBasedLevelHoldsTargetsUntilATurnRuns)
{
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mGameMode = []
    {
        tGameMode mode;
        mode.mState = tGameMode::cStateNormal;
        mode.fAdd(tGameMode::cVersus | tGameMode::cRoundBased);
        return mode;
    };
    tRefCounterPtr<tEntity> rounds(new tEntity());
    tLevelLogic* const level = new tLevelLogic();
    rounds->fAcquireLogic(level);
    rounds->fAttachAndSpawn(&mScene->fRootEntity());
    host.fEnd();
    ASSERT_EQ(tLevelLogic::fCurrent(), level);

    tUnitLogic* unit = fUnit(tVec3f(0.0f, 0.0f, 20.0f), 1, 3);
    for (const s32 state : {0, 1, 5, 7})
    {
        level->fPresentation().mRound.mPhase = state;
        EXPECT_EQ(fSearchAndTake(), unit) << state;
        EXPECT_FALSE(mWeapon->fHasTarget()) << state;
        EXPECT_EQ(mWeapon->fAimDirection(), tVec3f(0.0f, 0.0f, 1.0f)) << state;
        EXPECT_EQ(mWeapon->fAimDistance(), 1e10f) << state;
    }
    level->fPresentation().mRound.mPhase = 6;
    fSearchAndTake();
    EXPECT_TRUE(mWeapon->fHasTarget());
    EXPECT_NEAR(mWeapon->fAimDistance(), 20.0f, 1e-4f);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// An aim cone of half-angle 0.5 rad about +x: a unit 0.4 rad off the axis is taken, one
// straight behind or 0.6 rad off never is, and searches measure angles from the axis.
TEST_F(WeaponTargeting, AnAimConeBoundsTheTargetsAndGivesTheSearchItsAxis)
{
    mWeapon->fSetAimCone(tVec3f(2.0f, 0.5f, 0.0f), 0.5f);
    EXPECT_TRUE(mWeapon->fAimConeSet());
    EXPECT_EQ(mWeapon->fAimConeAxis(), tVec3f(1.0f, 0.0f, 0.0f)) << "made horizontal";
    tUnitLogic* behind = fUnit(tVec3f(-50.0f, 0.0f, 0.0f), 1, 3);
    tUnitLogic* wide = fUnit(tVec3f(50.0f * std::cos(0.6f), 0.0f, 50.0f * std::sin(0.6f)), 1, 3);
    EXPECT_EQ(fSearchAndTake(), nullptr);
    tUnitLogic* inside = fUnit(tVec3f(60.0f * std::cos(0.4f), 0.0f, -60.0f * std::sin(0.4f)), 1, 3);
    EXPECT_EQ(fSearchAndTake(), inside);
    EXPECT_FALSE(mWeapon->fInReachRing(behind->fOwnerEntity()->fGetPosition()));
    EXPECT_FALSE(mWeapon->fInReachRing(wide->fOwnerEntity()->fGetPosition()));
    EXPECT_FALSE(mWeapon->fInReachRing(tVec3f(0.001f, 0.0f, 0.0f))) << "no direction from the muzzle";
    // The axis alone turns with a carrier; a degenerate axis keeps the last.
    mWeapon->fSetAimConeAxis(tVec3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(mWeapon->fAimConeAxis(), tVec3f(1.0f, 0.0f, 0.0f));
    mWeapon->fSetAimConeAxis(tVec3f(-1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mWeapon->fInReachRing(behind->fOwnerEntity()->fGetPosition()));
}

// A weapon that casts for a clear line of fire searches again when its delay (0.5 s here) has
// run from when the last search was due, in the first frame at or after it: at frames of
// 0.375 s the searches come in the frames ending at 0.375, 1.125 (due 0.875), 1.5 (due 1.375)
// and 1.875 s, and between them the weapon keeps what it holds.
TEST_F(WeaponTargeting, SearchesThatWaitADelayKeepItsGameTimeAtEveryFrameStep)
{
    const tScopedDevVar shortest("Gameplay_Weapon_Targeting_MinDelay", "0.5");
    const tScopedDevVar longest("Gameplay_Weapon_Targeting_MaxDelay", "0.5");
    mDesc->mLineOfFire = 1;
    const auto frame = [this]
    {
        mShooter->fWeaponStation(0)->fUpdateWeaponTargeting(0.375f);
        mShooter->fWeaponStation(0)->fUpdate(0.375f);
        return mWeapon->fCurrentTarget();
    };
    tUnitLogic* first = fUnit(tVec3f(0.0f, 0.0f, 60.0f), 1, 7);
    EXPECT_EQ(frame(), first);
    tUnitLogic* better = fUnit(tVec3f(0.0f, 0.0f, 90.0f), 1, 3);
    EXPECT_EQ(frame(), first) << "no search while the delay runs";
    EXPECT_EQ(frame(), better);
    better->fOwnerEntity()->fMoveTo(tVec3f(0.0f, 0.0f, 150.0f));
    EXPECT_EQ(frame(), first) << "the search due at 1.375 s comes in the frame ending at 1.5 s";
}

// Each weapon that newly takes a unit waits out the unit's target cooldown before its AI fires,
// and raises it by a second up to Gameplay_Weapon_TargetCoolDownMax (4): 0, 1, 2, 3, 4, 4.
TEST_F(WeaponTargeting, EachFurtherHunterOfAUnitWaitsASecondLonger)
{
    tUnitLogic* target = fUnit(tVec3f(0.0f, 0.0f, 50.0f), 1, 3);
    const f32 expected[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 4.0f};
    for (const f32 delay : expected)
    {
        mWeapon->fClearCurrentTarget();
        mWeapon->fSetCurrentTarget(target);
        EXPECT_FLOAT_EQ(mWeapon->fAimDelay(), delay);
    }
    EXPECT_FLOAT_EQ(target->fTargetCooldown(), 4.0f);
    mWeapon->fSetCurrentTarget(target);
    EXPECT_FLOAT_EQ(target->fTargetCooldown(), 4.0f) << "keeping the target takes nothing";
    mWeapon->fSetCurrentTarget(mLevel->fLogic());
    EXPECT_FLOAT_EQ(mWeapon->fAimDelay(), 0.0f) << "no unit, no cooldown";
}

// A weapon draws its goal-box engage distance at spawn, a + u (b - a) with u the objective
// generator's next draw (10 + 10 u here); the goal box is engaged within it, every other target
// within the descriptor's engage range (30; negative: at any distance). The unit reports the
// smallest distance of its weapons, the largest float without any.
TEST_F(WeaponTargeting, GoalBoxesAreEngagedWithinTheDistanceDrawnAtSpawn)
{
    mDesc->mEngageDistanceMin = 10.0f;
    mDesc->mEngageDistanceMax = 20.0f;
    mDesc->mEngageRange = 30.0f;
    tRandom::fSeedObjectiveRand(77u);
    tRandom reference;
    reference.fSetState(77u);
    const f32 drawn = 10.0f + reference.fFloatZeroToOne() * 10.0f;
    mWeapon->fOnSpawn();
    EXPECT_FLOAT_EQ(mWeapon->fEngageDistance(), drawn);
    EXPECT_FLOAT_EQ(mShooter->fGoalBoxEngageDistance(), drawn);
    EXPECT_EQ(fUnit(tVec3f(50.0f, 0.0f, 0.0f), 0, 3)->fGoalBoxEngageDistance(), 3.4028235e38f);

    EXPECT_FALSE(mWeapon->fInEngageRange()) << "no target";
    tUnitLogic* enemy = fUnit(tVec3f(0.0f, 0.0f, 25.0f), 1, 3);
    ASSERT_EQ(fSearchAndTake(), enemy);
    EXPECT_TRUE(mWeapon->fInEngageRange()) << "25 within the engage range 30";
    EXPECT_TRUE(mShooter->fWeaponStation(0)->fAnyInEngageRange());
    enemy->fOwnerEntity()->fMoveTo(tVec3f(0.0f, 0.0f, 35.0f));
    fSearchAndTake();
    EXPECT_FALSE(mWeapon->fInEngageRange()) << "35 beyond it";
    mDesc->mEngageRange = -1.0f;
    EXPECT_TRUE(mWeapon->fInEngageRange()) << "a negative range engages at any distance";

    // As a goal box the same unit is engaged only within the drawn distance.
    tLevelLogic* level = tLevelLogic::fCurrent();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->fRegisterGoalBox(enemy->fOwnerEntity()));
    EXPECT_FALSE(mWeapon->fInEngageRange()) << "35 beyond the drawn distance";
    enemy->fOwnerEntity()->fMoveTo(tVec3f(0.0f, 0.0f, drawn - 0.5f));
    fSearchAndTake();
    EXPECT_TRUE(mWeapon->fInEngageRange());
    EXPECT_TRUE(mShooter->fWeaponStation(0)->fBankPtr(0)->fAnyInEngageRange());
}
} // namespace
} // namespace Gav
