#include "game/character/tUserCharacterGoal.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "game/controls/tGameController.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/weapon/desc/tFakeWeaponServices_test.hpp"
#include "game/weapon/tFakeWeaponShotServices_test.hpp"

#include "engine/scene/events/tEventContext.hpp"
#include "engine/script/tScriptVm.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"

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

    // The soldier under the control of its local owning player 0, whose gamepad holds the
    // trigger (bit 0) and the weapon switch (bit 1); the events its entity hears are recorded.
    void fControlByLocalPlayer()
    {
        fHandToLocalPlayer();
        mDriver->fSetPlayerId(0);
        mUnitHost.mPlayerAt = [this](s32 player) { return player == 0 ? mDriver.fGetRawPtr() : nullptr; };
        mDriver->fGameController().fSetGamepadBinding(
            tUserCharacterGoal::cInputSet, tUserControllableCharacterLogic::GAME_CONTROLS_SWITCH_WEAPON, 2);
        mSoldier->fSetControllingPlayer(0);
        mSoldier->fSetMasterGoal(AI::tGoalRef(mHeard));
    }
    void fPress(u32 before, u32 now)
    {
        tGamepadState state;
        state.mButtons = before;
        mGamepad->fPushState(state);
        state.mButtons = now;
        mGamepad->fPushState(state);
    }
    class tHeard : public AI::tGoal
    {
    public:
        bool fHandleLogicEvent(const tLogicEvent& event) override
        {
            mEvents.push_back(event.mId);
            mFull.push_back(event);
            return false;
        }
        u32 fCount(u32 id) const { return static_cast<u32>(std::count(mEvents.begin(), mEvents.end(), id)); }
        std::vector<u32> mEvents;
        std::vector<tLogicEvent> mFull;
    };

    tFakeUnitServices mUnitHost{tFakeUnitServices::cOverInstalled};
    tHeard* mHeard = new tHeard();
    // Holds the recorder in the tests that never make it the master goal.
    AI::tGoalRef mHeardHold{mHeard};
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
// A one-shot goal ended before the weapon was raised fires as it ends, and never twice.
TEST_F(UserCharacterGoals, TheOneShotGoalFiresOnItsEndWhenNotYetRaisedButNeverTwice)
{
    tWeapon& gun = fWeapon(false);
    gun.fSetAIFireOverride(true);
    tInfantryOneShotFireGoal& early = fActivated<tInfantryOneShotFireGoal>();
    mSoldier->mAimBlend = 0.9f;
    early.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_FALSE(early.fFired()) << "not past 0.9";
    early.fOnSuspend();
    EXPECT_TRUE(early.fFired());
    EXPECT_EQ(gun.fAmmoCount(), 9u);

    tInfantryOneShotFireGoal& raised = fActivated<tInfantryOneShotFireGoal>();
    mSoldier->mAimBlend = 0.95f;
    raised.fOnProcess(mGoals.back(), 0.1f);
    raised.fOnProcess(mGoals.back(), 0.1f);
    raised.fOnSuspend();
    EXPECT_EQ(gun.fAmmoCount(), 8u) << "one shot for the second goal";
}

// A continuous goal on a soldier without a current bank completes at once.
TEST_F(UserCharacterGoals, TheContinuousGoalWithoutABankCompletesAtOnce)
{
    tInfantryContinuousFireGoal& goal = fActivated<tInfantryContinuousFireGoal>();
    mSoldier->mAimBlend = 1.0f;
    goal.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_TRUE(goal.fIsCompleted());
}

// An empty bank clicks on each press of the trigger and never asks to fire; the switch button is
// read once even with one bank.
TEST_F(UserCharacterGoals, AnEmptyBankClicksOnEachPressAndTheSwitchIsConsumed)
{
    tWeapon& gun = fWeapon(false);
    gun.fSetAmmoCount(0);
    gun.fSetPool(0.0f);
    fControlByLocalPlayer();
    u32 clicks = 0;
    tFakeWeaponShotServices shots(tFakeWeaponShotServices::cOverInstalled);
    shots.mPostAudioEvent = [&clicks](tWeapon&, u32 id)
    { clicks += id == tInfantryUserIdleFireGoal::cDryFireEvent ? 1u : 0u; };
    tInfantryUserIdleFireGoal& goal = fActivated<tInfantryUserIdleFireGoal>();
    for (int press = 0; press < 2; ++press)
    {
        fPress(0u, 1u);
        goal.fOnProcess(mGoals.back(), 0.1f);
        fPress(1u, 1u);
        goal.fOnProcess(mGoals.back(), 0.1f);
    }
    EXPECT_EQ(clicks, 2u);
    EXPECT_EQ(mHeard->fCount(tUserControllableCharacterLogic::GAME_EVENT_USER_FIRE_BEGIN), 0u);

    fPress(0u, 2u);
    goal.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_EQ(mHeard->fCount(tUserControllableCharacterLogic::GAME_EVENT_SWITCH_WEAPONS), 0u) << "one bank";
    EXPECT_FALSE(mDriver->fGameController().fButtonDown(
        tUserCharacterGoal::cInputSet, tUserControllableCharacterLogic::GAME_CONTROLS_SWITCH_WEAPON));
    mSoldier->fWeaponStation(0)->fReleaseControl();
    mUser->fBindGamepad(nullptr);
}

// A player's shot names its bank to script in the fire start's table; a charge bank's press and
// release go to the replicated state as a charge beginning and stopping of that bank.
TEST_F(UserCharacterGoals, AFireStartNamesItsBankAndAChargeIsReplicated)
{
    tScriptVm::fInstance().fReset();
    tWeaponStation::fExportScriptInterface(tScriptVm::fInstance());
    fWeapon(false).fSetAIFireOverride(true);
    fControlByLocalPlayer();
    mUnitHost.mHasUser = [](s32 player) { return player == 0; };
    tInfantryUserIdleFireGoal& goal = fActivated<tInfantryUserIdleFireGoal>();
    fPress(0u, 1u);
    goal.fOnProcess(mGoals.back(), 0.1f);
    ASSERT_EQ(mHeard->fCount(tUserControllableCharacterLogic::GAME_EVENT_USER_FIRE_BEGIN), 1u);
    const auto start = std::find_if(mHeard->mFull.begin(), mHeard->mFull.end(), [](const tLogicEvent& e)
                                    { return e.mId == tUserControllableCharacterLogic::GAME_EVENT_USER_FIRE_BEGIN; });
    const auto* table = start->fContextAs<tObjectEventContext>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->mValue.fGetSlot("Bank").fGetInstance(), mSoldier->fWeaponStation(0)->fBankPtr(0));

    std::vector<u8> charges;
    tFakeWeaponServices weapons(tFakeWeaponServices::cOverInstalled);
    weapons.mFireRecord = [&charges](tWeaponBank&, const tWeaponFireRecord& record)
    {
        EXPECT_EQ(record.mBankId, 0u);
        charges.push_back(record.mAction);
    };
    mDesc->mChargeRate = 1.0f;
    mDesc->mChargeThreshold = 0.5f;
    mSoldier->fWeaponStation(0)->fBankPtr(0)->fRefreshFromWeapons();
    fPress(0u, 1u);
    goal.fOnProcess(mGoals.back(), 0.1f);
    fPress(1u, 0u);
    goal.fOnProcess(mGoals.back(), 0.1f);
    EXPECT_EQ(charges, (std::vector<u8>{tWeaponFireRecord::cChargeBegin, tWeaponFireRecord::cChargeEnd}));
    EXPECT_EQ(mHeard->fCount(tUserControllableCharacterLogic::GAME_EVENT_BEGIN_CHARGING), 1u);
    EXPECT_EQ(mHeard->fCount(tUserControllableCharacterLogic::GAME_EVENT_STOP_CHARGING), 1u);
    mSoldier->fWeaponStation(0)->fReleaseControl();
    mUser->fBindGamepad(nullptr);
    mHeard->mFull.clear();
    tScriptVm::fInstance().fReset();
}

// Each throw frame (key-frame event 14) of the animation throws from bank 2; other frames not.
TEST_F(UserCharacterGoals, AGrenadeLeavesOnEachThrowFrame)
{
    tWeaponBank* grenades = mSoldier->fWeaponStation(0)->fEnsureBank(2);
    tWeapon* grenade = grenades->fAddWeapon(*mDesc, tStringPtr(), false);
    ASSERT_NE(grenade, nullptr);
    grenades->fRefreshFromWeapons();
    grenade->fSetAIFireOverride(true);
    tInfantryThrowGrenadeGoal& goal = fActivated<tInfantryThrowGrenadeGoal>();
    const auto frame = [](u32 type)
    {
        Anim::tKeyFrameEvent keyFrame;
        keyFrame.mType = type;
        return tLogicEvent(tCharacterLogic::GAME_EVENT_ANIMATION, new tKeyFrameEventContext(keyFrame));
    };
    EXPECT_FALSE(goal.fHandleLogicEvent(frame(7)));
    EXPECT_EQ(grenade->fAmmoCount(), 10u);
    EXPECT_TRUE(goal.fHandleLogicEvent(frame(14)));
    EXPECT_TRUE(goal.fHandleLogicEvent(frame(14)));
    EXPECT_EQ(grenade->fAmmoCount(), 8u);
}
} // namespace
} // namespace Gav
