#include "game/character/tUserCharacterGoal.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "game/controls/tGameController.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using namespace Ekr;

// A controllable soldier with one weapon in bank 0 of station 0 (clip 10), its fire goals made
// and activated on it as the goal stack would.
class UserCharacterGoals : public ::testing::Test
{
protected:
    UserCharacterGoals()
    {
        mEntity->fAcquireLogic(mSoldier);
        mDesc->mClipSize = 10;
        mDesc->mAIClipSize = 10;
        mDesc->mPoolSize = -1;
    }
    ~UserCharacterGoals() override { mEntity->fAcquireLogic(static_cast<tLogic*>(nullptr)); }
    tWeapon& fWeapon(bool continuous, u16 locks = 0)
    {
        mDesc->mContinuousFire = continuous ? 1 : 0;
        mDesc->mLockCount = locks;
        tWeaponBank* bank = mSoldier->fWeaponStation(0)->fEnsureBank(0);
        tWeapon* weapon = bank->fAddWeapon(*mDesc, tStringPtr(), false);
        EXPECT_NE(weapon, nullptr);
        bank->fRefreshFromWeapons();
        return *weapon;
    }
    template <class tGoalClass>
    tGoalClass& fActivated()
    {
        tGoalClass* goal = new tGoalClass();
        mGoals.emplace_back(goal);
        goal->fOnInsertion(mSoldier);
        goal->fOnActivate();
        return *goal;
    }
    // The soldier owned by player 0, a local user whose gamepad drives the trigger (35) in the
    // soldier's input set, holding station 0.
    void fHandToLocalPlayer()
    {
        mUnitHost.mIsLocalUser = [](s32 player) { return player == 0; };
        mSoldier->fSetOwningPlayer(0);
        mGamepad->fSetConnected(true);
        EXPECT_TRUE(mUser->fBindGamepad(mGamepad.fGetRawPtr()));
        mDriver->fGameController().fSetGamepadBinding(tUserCharacterGoal::cInputSet,
                                                      tWeaponBank::cDefaultTriggerButton, 1);
        mSoldier->fWeaponStation(0)->fSetPlayer(mDriver.fGetRawPtr());
    }
    void fTrigger(bool before, bool now)
    {
        tGamepadState state;
        state.mButtons = before ? 1u : 0u;
        mGamepad->fPushState(state);
        state.mButtons = now ? 1u : 0u;
        mGamepad->fPushState(state);
    }

    tFakeUnitServices mUnitHost{tFakeUnitServices::cOverInstalled};
    tRefCounterPtr<tEntity> mEntity{new tEntity()};
    tUserControllableCharacterLogic* mSoldier = new tUserControllableCharacterLogic();
    tWeaponDescPtr mDesc = tWeaponDesc::fCreate();
    std::vector<AI::tGoalRef> mGoals;
    tRefCounterPtr<tUser> mUser{new tUser(false)};
    tRefCounterPtr<tGamepad> mGamepad{new tGamepad(nullptr, 2)};
    tPlayerPtr mDriver{new tPlayer(mUser)};
};

// Under AI the continuous goal fires once the aim is raised past 0.75 and ends when the clip
// needs a reload; it marks the soldier firing while active and ends the fire as it goes.
TEST_F(UserCharacterGoals, TheContinuousGoalFiresOnceTheAimIsUpAndEndsForAReload)
{
    tWeapon& gun = fWeapon(true);
    gun.fSetAIFireOverride(true);
    tInfantryContinuousFireGoal& goal = fActivated<tInfantryContinuousFireGoal>();
    EXPECT_EQ(goal.fCharacter(), mSoldier);
    EXPECT_TRUE(mSoldier->mFiring);
    mSoldier->mAimBlend = 0.75f;
    goal.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_FALSE(gun.fFiring()) << "not past 0.75";
    mSoldier->mAimBlend = 0.8f;
    goal.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_TRUE(gun.fFiring());
    EXPECT_FALSE(goal.fIsCompleted());
    gun.fSetAmmoCount(0);
    goal.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_TRUE(goal.fIsCompleted());
    goal.fOnSuspend();
    EXPECT_FALSE(mSoldier->mFiring);
    EXPECT_FALSE(gun.fFiring());
}

// A local player's continuous goal fires while his aim is raised and ends when he lets go of
// the trigger (the bank's decision 2 once a weapon fires).
TEST_F(UserCharacterGoals, ALocalPlayersContinuousGoalEndsWhenTheTriggerIsLetGo)
{
    tWeapon& gun = fWeapon(true);
    fHandToLocalPlayer();
    tInfantryContinuousFireGoal& goal = fActivated<tInfantryContinuousFireGoal>();
    mSoldier->mAimBlend = 0.8f;
    fTrigger(false, true);
    goal.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_TRUE(gun.fFiring());
    EXPECT_FALSE(goal.fIsCompleted());
    fTrigger(true, false);
    goal.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_TRUE(goal.fIsCompleted());
    mSoldier->fWeaponStation(0)->fReleaseControl();
    mUser->fBindGamepad(nullptr);
}

// A local player's locking goal gathers while the trigger is held and ends when it is released;
// under AI it fires and ends once no weapon has a target.
TEST_F(UserCharacterGoals, TheLockingGoalEndsOnTheReleaseOrWithoutTargets)
{
    fWeapon(false, 2);
    fHandToLocalPlayer();
    tInfantryLockingFireGoal& held = fActivated<tInfantryLockingFireGoal>();
    fTrigger(false, true);
    held.fOnProcess(mGoals.back(), 0.1f);
    fTrigger(true, true);
    held.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_FALSE(held.fIsCompleted()) << "gathering";
    fTrigger(true, false);
    held.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_TRUE(held.fIsCompleted()) << "released";
    mSoldier->fWeaponStation(0)->fReleaseControl();
    mUser->fBindGamepad(nullptr);

    mSoldier->fSetOwningPlayer(-1);
    tInfantryLockingFireGoal& ai = fActivated<tInfantryLockingFireGoal>();
    ai.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_TRUE(ai.fIsCompleted()) << "no target";
}
} // namespace
} // namespace Gav
