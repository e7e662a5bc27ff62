#include "game/weapon/bank/tWeaponBank.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "game/controls/tGameController.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tCannonWeapon.hpp"
#include "game/weapon/tDirectFireWeapon.hpp"
#include "game/weapon/tLaserBurnWeapon.hpp"
#include "game/weapon/tMortarWeapon.hpp"
#include "game/weapon/tFakeWeaponShotServices_test.hpp"
#include "game/weapon/desc/tFakeWeaponServices_test.hpp"
#include "game/weapon/tFakeWeaponTargetServices_test.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;

// Banks without a unit, over descriptors made in the test; the shot hook and the fire-record
// hook count what the bank fired and at what.
class WeaponBankTest : public ::testing::Test
{
protected:
    WeaponBankTest()
    {
        mShots.mFire = [this](tWeapon& weapon, tScreenTarget* target)
        {
            mShotTargets.push_back(target);
            weapon.fUseAmmo(1);
        };
        mWeapons.mFireRecord = [this](tWeaponBank&, const tWeaponFireRecord& record)
        { mRecords.push_back(record); };
    }

    tFakeWeaponShotServices mShots;
    tFakeWeaponServices mWeapons;

    tWeaponDesc& fDesc(s32 clip = 10, s32 pool = 100)
    {
        mDescs.push_back(tWeaponDesc::fCreate());
        tWeaponDesc& desc = *mDescs.back();
        desc.mClipSize = clip;
        desc.mAIClipSize = clip;
        desc.mPoolSize = pool;
        return desc;
    }
    // A weapon the AI fires at once: its fire override makes it ready while it has rounds.
    tWeapon& fAddReady(tWeaponBank& bank, tWeaponDesc& desc)
    {
        tWeapon* weapon = bank.fAddWeapon(desc, tStringPtr(), true);
        EXPECT_NE(weapon, nullptr);
        weapon->fSetAIFireOverride(true);
        return *weapon;
    }
    tScreenTargetPtr fTarget()
    {
        tScreenTargetPtr target(new tScreenTarget());
        mTargetEntities.emplace_back(new tEntity());
        target->mEntity.fReset(mTargetEntities.back().fGetRawPtr());
        return target;
    }

    std::vector<tWeaponDescPtr> mDescs;
    std::vector<tRefCounterPtr<tEntity>> mTargetEntities;
    std::vector<tScreenTarget*> mShotTargets;
    std::vector<tWeaponFireRecord> mRecords;
    tWeaponBankPtr mBank{new tWeaponBank(nullptr, nullptr, 2)};
    tPlayerPtr mPlayer{new tPlayer(tRefCounterPtr<tUser>(new tUser(false)))};
};

TEST_F(WeaponBankTest, TheFactoryMakesTheClassOfTheWeaponTypeAndNothingForOthers)
{
    const struct
    {
        u16 mType;
        int mClass; // 0 none, 1 direct fire, 2 cannon, 3 mortar, 4 laser burn
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 4}, {5, 1}, {6, 2}, {7, 0}, {1000, 0}};
    u32 expectedCount = 0;
    for (const auto& c : cases)
    {
        tWeaponDesc& desc = fDesc();
        desc.mWeaponType = c.mType;
        tWeapon* weapon = mBank->fAddWeapon(desc, tStringPtr(), true);
        expectedCount += c.mClass != 0 ? 1 : 0;
        EXPECT_EQ(mBank->fWeaponCount(), expectedCount) << c.mType;
        int made = 0;
        if (dynamic_cast<tLaserBurnWeapon*>(weapon) != nullptr)
        {
            made = 4;
        }
        else if (dynamic_cast<tMortarWeapon*>(weapon) != nullptr)
        {
            made = 3;
        }
        else if (dynamic_cast<tCannonWeapon*>(weapon) != nullptr)
        {
            made = 2;
        }
        else if (dynamic_cast<tDirectFireWeapon*>(weapon) != nullptr)
        {
            made = 1;
        }
        EXPECT_EQ(made, c.mClass) << c.mType;
        if (weapon != nullptr)
        {
            EXPECT_EQ(weapon->fInstanceParams().mBankId, 2u);
            // Every weapon after the first has the first as its parent.
            EXPECT_EQ(weapon->fInstanceParams().mParentWeapon.fGetRawPtr(),
                      expectedCount > 1 ? mBank->fWeaponPtr(0) : nullptr);
        }
    }
    // A type-6 cannon reports 1.5 s more flight time than a type-1 one.
    const tCannonWeapon* slow = dynamic_cast<tCannonWeapon*>(mBank->fWeaponPtr(5));
    const tCannonWeapon* plain = dynamic_cast<tCannonWeapon*>(mBank->fWeaponPtr(1));
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(slow->fExtraFlightTime() - plain->fExtraFlightTime(), 1.5f);
}

// A weapon added before its unit's scene had its muzzles (a script that arms the unit as it makes
// its logic) takes the muzzle below its attachment when the unit spawns, not the one elsewhere
// in the scene; and its owner's entity, had it none yet.
TEST_F(WeaponBankTest, AWeaponAddedBeforeItsMuzzleTakesItWhenItsUnitSpawns)
{
    for (const bool ownerFirst : {true, false})
    {
        SCOPED_TRACE(ownerFirst ? "added to a logic on its entity" : "added before the logic had one");
        tRefCounterPtr<tEntity> unit(new tEntity());
        tLogic* logic = new tLogic();
        if (ownerFirst)
        {
            unit->fAcquireLogic(logic);
        }
        tWeaponBankPtr bank(new tWeaponBank(logic, nullptr, 0));
        tWeapon* weapon = bank->fAddWeapon(fDesc(), tStringPtr("hand"), true);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->fMuzzleEntity(0), nullptr) << "no muzzle before the scene";
        if (!ownerFirst)
        {
            unit->fAcquireLogic(logic);
        }
        const auto fChild = [](tEntity& parent, const char* name)
        {
            tEntity* child = new tEntity();
            child->fSetName(tStringPtr(name));
            parent.fAddChild(child);
            return child;
        };
        fChild(*unit, "weapon");
        tEntity* muzzle = fChild(*fChild(*unit, "hand"), "weapon");
        bank->fSpawnWeapons();
        EXPECT_EQ(weapon->fMuzzleEntity(0), muzzle);
        EXPECT_EQ(weapon->fInstanceParams().mMuzzleCount, 1u);
        EXPECT_EQ(weapon->fInstanceParams().mOwnerEntity.fGetEntity(), unit.fGetRawPtr());
        bank->fDeleteWeapons();
    }
}

// A weapon of this machine's unit keeps a live target in its reach at each search; a copy of
// another machine's unit (its replicated state not the authority) drops it and takes none of
// its own, whatever its trigger says: its targets come from that machine alone.
TEST_F(WeaponBankTest, ACopyOfAnotherMachinesUnitSearchesNoTargetOfItsOwn)
{
    tWeaponDesc& desc = fDesc();
    desc.mMaxRange = 10.0f;
    const tRefCounterPtr<tEntity> enemy(new tEntity());
    enemy->fAcquireLogic(new tLogic());
    enemy->fMoveTo(Math::tVec3f(3.0f, 0.0f, 0.0f));
    tFakeWeaponTargetServices targets;
    targets.mLiveTarget = [](tEntity* entity, s32) { return entity != nullptr ? entity->fLogic() : nullptr; };
    for (const bool copy : {false, true})
    {
        SCOPED_TRACE(copy ? "a copy" : "this machine's");
        targets.mRemoteCopy = [copy](const tWeapon&) { return copy; };
        tWeaponBankPtr bank(new tWeaponBank(nullptr, nullptr, 2));
        tWeapon* weapon = bank->fAddWeapon(desc, tStringPtr(), true);
        ASSERT_NE(weapon, nullptr);
        weapon->fSetTriggerHeld(true);
        weapon->fSetCandidateTarget(enemy->fLogic());
        weapon->fUpdate(1.0f / 30.0f);
        ASSERT_EQ(weapon->fCurrentTarget(), enemy->fLogic());
        for (int frame = 0; frame < 3; ++frame)
        {
            bank->fUpdateTargeting(1.0f / 30.0f);
            weapon->fUpdate(1.0f / 30.0f);
        }
        EXPECT_EQ(weapon->fCurrentTarget(), copy ? nullptr : enemy->fLogic());
    }
}

TEST_F(WeaponBankTest, AlternatingFireTakesTheNextReadyWeaponAndMovesPastIt)
{
    mBank->fSetFireMode(tWeaponBank::cFireModeAlternate);
    tWeapon& first = fAddReady(*mBank, fDesc());
    tWeapon& second = fAddReady(*mBank, fDesc());
    tWeapon& third = fAddReady(*mBank, fDesc());
    first.fSetAmmoCount(0);
    third.fSetAmmoCount(0);
    EXPECT_TRUE(mBank->fFireWeapons(nullptr, false));
    EXPECT_FALSE(first.fFiring());
    EXPECT_TRUE(second.fFiring());
    EXPECT_FALSE(third.fFiring());
    EXPECT_EQ(mBank->fNextWeapon(), 2);
    ASSERT_EQ(mRecords.size(), 1u);
    EXPECT_EQ(mRecords[0].mWeaponIndex, 1u);
    EXPECT_EQ(mRecords[0].mAction, tWeaponFireRecord::cFire);
    EXPECT_EQ(mRecords[0].mAmmo, 10u);
    EXPECT_EQ(mRecords[0].mBankId, 2u);

    // The next decision starts at the third: ready now, it fires before the first.
    third.fSetAmmoCount(5);
    first.fSetAmmoCount(5);
    EXPECT_TRUE(mBank->fFireWeapons(nullptr, false));
    EXPECT_TRUE(third.fFiring());
    EXPECT_FALSE(first.fFiring());
    EXPECT_EQ(mBank->fNextWeapon(), 3);

    // All at once fires every ready weapon; an unknown mode fires nothing.
    mBank->fEndFire();
    mBank->fSetFireMode(tWeaponBank::cFireModeAll);
    EXPECT_TRUE(mBank->fFireWeapons(nullptr, false));
    EXPECT_TRUE(first.fFiring() && second.fFiring() && third.fFiring());
    mBank->fEndFire();
    mBank->fSetFireMode(2);
    EXPECT_FALSE(mBank->fFireWeapons(nullptr, false));
}

TEST_F(WeaponBankTest, TheReloadRuleWaitsForEveryClipUnlessCleared)
{
    tWeapon& empty = fAddReady(*mBank, fDesc());
    tWeapon& loaded = fAddReady(*mBank, fDesc());
    empty.fSetAmmoCount(0);
    ASSERT_TRUE(empty.fNeedsReload());
    EXPECT_TRUE(mBank->fOnlyReloadWhenAllWeaponsEmpty());
    EXPECT_FALSE(mBank->fNeedsReload());
    mBank->fReloadIfNeeded();
    EXPECT_FALSE(empty.fIsReloading());

    // Cleared, one empty clip reloads, and a firing weapon's fire ends first.
    mBank->fSetOnlyReloadWhenAllWeaponsEmpty(false);
    ASSERT_TRUE(mBank->fFireWeapons(nullptr, false));
    ASSERT_TRUE(loaded.fFiring());
    mRecords.clear();
    EXPECT_TRUE(mBank->fNeedsReload());
    mBank->fReloadIfNeeded();
    EXPECT_TRUE(empty.fIsReloading());
    EXPECT_FALSE(loaded.fFiring());
    ASSERT_EQ(mRecords.size(), 1u);
    EXPECT_EQ(mRecords[0].mAction, tWeaponFireRecord::cEnd);
    EXPECT_EQ(mRecords[0].mWeaponIndex, 1u);

    // An empty bank never needs a reload under the rule.
    tWeaponBankPtr bare(new tWeaponBank(nullptr, nullptr, 0));
    EXPECT_FALSE(bare->fNeedsReload());
}

TEST_F(WeaponBankTest, TheShotDelayIsTheLastWeaponsAndMinusOneWhenEmpty)
{
    mBank->fRefreshFromWeapons();
    EXPECT_FLOAT_EQ(mBank->fShotDelay(), -1.0f);
    tWeaponDesc& slow = fDesc();
    slow.mFireDelay = 0.5f;
    slow.mHoldFire = 1;
    slow.mLockUnitTypes = {3, 4};
    tWeaponDesc& quick = fDesc();
    quick.mFireDelay = 0.25f;
    quick.mLockCount = 2;
    quick.mLockUnitTypes = {7};
    fAddReady(*mBank, slow);
    fAddReady(*mBank, quick);
    mBank->fRefreshFromWeapons();
    EXPECT_FLOAT_EQ(mBank->fShotDelay(), 0.25f);
    EXPECT_TRUE(mBank->fHoldsFire());
    EXPECT_EQ(mBank->fMaxLocks(), 2);
    ASSERT_EQ(mBank->fLockTypes().fCount(), 3u);
    EXPECT_EQ(mBank->fLockTypes()[2], 7u);

    // Trying to fire re-arms the timer, which the updates run down.
    EXPECT_TRUE(mBank->fTryFire());
    EXPECT_FLOAT_EQ(mBank->fShotDelayTimer(), 0.25f);
    EXPECT_FALSE(mBank->fAnyReadyToShoot());
    mBank->fUpdate(0.25f);
    EXPECT_TRUE(mBank->fAnyReadyToShoot());
    // A disabled bank tries nothing unless a weapon has the AI fire override.
    mBank->fSetEnabled(false);
    mBank->fSetAIFireOverride(false);
    EXPECT_FALSE(mBank->fTryFire());
}

// A bank whose shot delay is 0.5 s fires every 0.5 s of steps, at rates whose steps do not sum
// to the delay exactly in floats (15 thirtieths leave a little over), whether it fires on the
// step it becomes ready or on the next (as a turret's AI does: its fire event starts a goal
// that fires the step after). Only the first delay, after the bank stood ready, may take the
// hand-over's step more.
TEST_F(WeaponBankTest, ABankFiresAtItsShotDelaysRateWhateverTheStepAndTheHandOver)
{
    tWeaponDesc& rifle = fDesc(1000, 1000);
    rifle.mFireDelay = 0.5f;
    for (const int rate : {30, 60, 50, 24})
    {
        for (const int handOver : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << rate << " steps a second, fired " << handOver << " later");
            mBank = tWeaponBankPtr(new tWeaponBank(nullptr, nullptr, 2));
            fAddReady(*mBank, rifle);
            mBank->fRefreshFromWeapons();
            const f32 dt = 1.0f / static_cast<f32>(rate);
            std::vector<int> shots;
            int due = -1;
            for (int step = 0; step < rate * 5; ++step)
            {
                mBank->fUpdate(dt);
                if (due == step)
                {
                    mBank->fTryFire();
                    shots.push_back(step);
                    due = -1;
                }
                if (due < 0 && mBank->fAnyReadyToShoot())
                {
                    due = step + handOver;
                    if (handOver == 0)
                    {
                        mBank->fTryFire();
                        shots.push_back(step);
                        due = -1;
                    }
                }
            }
            ASSERT_GE(shots.size(), 9u);
            EXPECT_EQ(shots[1] - shots[0], rate / 2 + handOver);
            for (std::size_t i = 2; i < shots.size(); ++i)
            {
                EXPECT_EQ(shots[i] - shots[i - 1], rate / 2) << "shot " << i;
            }
        }
    }
}

TEST_F(WeaponBankTest, LockVolleysFireOneShotPerLockOnRelease)
{
    tWeaponDesc& plain = fDesc();
    tWeapon& weapon = fAddReady(*mBank, plain);
    mBank->fRefreshFromWeapons();
    weapon.fTakePlayer(mPlayer.fGetRawPtr());
    EXPECT_FALSE(mBank->fBeginLockVolley()) << "lock count 0 never volleys";

    plain.mLockCount = 3;
    mBank->fRefreshFromWeapons();
    mBank->fReleasePlayer();
    EXPECT_FALSE(mBank->fBeginLockVolley()) << "a volley needs a player";
    mBank->fTakePlayer(mPlayer.fGetRawPtr());
    ASSERT_TRUE(mBank->fBeginLockVolley());
    const tScreenTargetPtr a = fTarget();
    const tScreenTargetPtr b = fTarget();
    EXPECT_TRUE(mBank->fCanTakeMoreLocks());
    mBank->fAddLockTarget(a.fGetRawPtr());
    mBank->fAddLockTarget(b.fGetRawPtr());
    mBank->fEndFire();
    ASSERT_EQ(mShotTargets.size(), 2u);
    EXPECT_EQ(mShotTargets[0], a.fGetRawPtr());
    EXPECT_EQ(mShotTargets[1], b.fGetRawPtr());
    EXPECT_EQ(mBank->fLockCount(), 0u);
    EXPECT_FALSE(mBank->fLockVolley());
    ASSERT_EQ(mRecords.size(), 2u);
    EXPECT_EQ(mRecords[0].mAction, tWeaponFireRecord::cLockFire);
    EXPECT_EQ(mRecords[1].mTarget, b->mEntity.fGetEntity());
    EXPECT_FALSE(weapon.fFiring());

    // Locks are bounded by the lock count and the rounds in the clip.
    ASSERT_TRUE(mBank->fBeginLockVolley());
    weapon.fSetAmmoCount(1);
    mBank->fAddLockTarget(a.fGetRawPtr());
    EXPECT_FALSE(mBank->fCanTakeMoreLocks());
    mBank->fRemoveLockTarget(a.fGetRawPtr());
    EXPECT_TRUE(mBank->fCanTakeMoreLocks());
    mBank->fReleasePlayer();
    EXPECT_FALSE(mBank->fLockVolley());
}

// A player whose gamepad drives the bank's trigger action (35) in control profile 0.
class WeaponBankInputTest : public WeaponBankTest
{
protected:
    WeaponBankInputTest()
    {
        mGamepad->fSetConnected(true);
        EXPECT_TRUE(mUser->fBindGamepad(mGamepad.fGetRawPtr()));
        mDriver->fGameController().fSetGamepadBinding(0, tWeaponBank::cDefaultTriggerButton, 1);
    }
    ~WeaponBankInputTest() override { mUser->fBindGamepad(nullptr); }

    // The trigger's previous and current state; then the bank's answer.
    s32 fInput(bool before, bool now)
    {
        tGamepadState state;
        state.mButtons = before ? 1u : 0u;
        mGamepad->fPushState(state);
        state.mButtons = now ? 1u : 0u;
        mGamepad->fPushState(state);
        return mBank->fHandleInput(0, 0.1f);
    }

    tRefCounterPtr<tUser> mUser{new tUser(false)};
    tRefCounterPtr<tGamepad> mGamepad{new tGamepad(nullptr, 2)};
    tPlayerPtr mDriver{new tPlayer(mUser)};
};

TEST_F(WeaponBankInputTest, ThePlainBankFiresWhenTheTriggerGoesDown)
{
    tWeapon& weapon = fAddReady(*mBank, fDesc());
    mBank->fRefreshFromWeapons();
    EXPECT_EQ(fInput(false, true), tWeaponBank::cInputNothing) << "no player";
    mBank->fTakePlayer(mDriver.fGetRawPtr());
    const struct
    {
        bool mBefore, mNow;
        s32 mCode;
    } cases[] = {{false, true, tWeaponBank::cInputFire},
                 {true, true, tWeaponBank::cInputNothing},
                 {true, false, tWeaponBank::cInputNothing},
                 {false, false, tWeaponBank::cInputNothing}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(fInput(c.mBefore, c.mNow), c.mCode) << c.mBefore << c.mNow;
    }
    weapon.fSetAmmoCount(0);
    EXPECT_EQ(fInput(false, true), tWeaponBank::cInputNothing) << "fire needs a weapon ready to shoot";
}

TEST_F(WeaponBankInputTest, ALockBankGathersWhileHeldAndFiresOnRelease)
{
    tWeaponDesc& desc = fDesc();
    desc.mLockCount = 3;
    fAddReady(*mBank, desc);
    mBank->fRefreshFromWeapons();
    mBank->fTakePlayer(mDriver.fGetRawPtr());
    EXPECT_EQ(fInput(false, true), tWeaponBank::cInputGatherLocks);
    EXPECT_TRUE(mBank->fLockVolley()) << "the press begins the volley";
    EXPECT_EQ(fInput(true, true), tWeaponBank::cInputGatherLocks);
    EXPECT_EQ(fInput(true, false), tWeaponBank::cInputFire) << "the release fires the volley";
    mBank->fEndFire();
    EXPECT_FALSE(mBank->fLockVolley());
    EXPECT_EQ(fInput(false, false), tWeaponBank::cInputNothing);
}

// The station turns a bank's decision into fire: a plain bank fires on the press, a lock bank
// fires its gathered volley on the release; the bank's weapons follow the station's player.
// With a weapon HUD, the station's toggle-camera action (here the trigger's, 35) going down
// switches the normal screen effect to the special view and back; held, it stays.
TEST_F(WeaponBankInputTest, TheToggleCameraActionSwitchesTheSpecialView)
{
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    const tRefCounterPtr<Gfx::tViewport> viewport(new Gfx::tViewport(0, nullptr));
    mUser->fSetViewport(nullptr, viewport.fGetRawPtr());
    station->fSetPlayer(mDriver.fGetRawPtr());
    tWeaponUI* const hud = station->fWeaponUI();
    ASSERT_NE(hud, nullptr);
    station->mToggleCameraButton = tWeaponBank::cDefaultTriggerButton;
    const auto fPress = [&](bool before, bool now)
    {
        tGamepadState state;
        state.mButtons = before ? 1u : 0u;
        mGamepad->fPushState(state);
        state.mButtons = now ? 1u : 0u;
        mGamepad->fPushState(state);
        station->fHandleInput(0, 0.1f);
    };
    fPress(false, true);
    EXPECT_EQ(hud->fScreenEffect(), tWeaponUI::cScreenEffectSpecial);
    fPress(true, true);
    EXPECT_EQ(hud->fScreenEffect(), tWeaponUI::cScreenEffectSpecial);
    fPress(false, true);
    EXPECT_EQ(hud->fScreenEffect(), tWeaponUI::cScreenEffectNormal);
    station->fShowHideReticle(false);
    EXPECT_EQ(hud->fCalls().back(), (tWeaponUI::tCall{"ShowHideReticle", "0"}));
    station->fReleaseControl();
    EXPECT_EQ(hud->fCalls().back(), (tWeaponUI::tCall{"ClearTargets", ""}));
    mUser->fSetViewport(nullptr, nullptr);
}

TEST_F(WeaponBankInputTest, TheStationFiresOnTheBanksDecisionForItsPlayer)
{
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    tWeaponBank* plain = station->fEnsureBank(0);
    tWeaponBank* locks = station->fEnsureBank(1);
    ASSERT_TRUE(plain != nullptr && locks != nullptr);
    tWeapon& gun = fAddReady(*plain, fDesc());
    tWeaponDesc& lockDesc = fDesc();
    lockDesc.mLockCount = 2;
    tWeapon& launcher = fAddReady(*locks, lockDesc);
    plain->fRefreshFromWeapons();
    locks->fRefreshFromWeapons();
    const auto fPress = [&](bool before, bool now, u32 bank)
    {
        tGamepadState state;
        state.mButtons = before ? 1u : 0u;
        mGamepad->fPushState(state);
        state.mButtons = now ? 1u : 0u;
        mGamepad->fPushState(state);
        return station->fHandleBankInput(bank, 0, 0.1f);
    };
    EXPECT_EQ(fPress(false, true, 0), tWeaponBank::cInputNothing) << "no player yet";
    EXPECT_TRUE(mShotTargets.empty());
    station->fSetPlayer(mDriver.fGetRawPtr());
    EXPECT_EQ(gun.fPlayer(), mDriver.fGetRawPtr());
    EXPECT_EQ(launcher.fPlayer(), mDriver.fGetRawPtr());
    EXPECT_EQ(fPress(false, true, 0), tWeaponBank::cInputFire);
    EXPECT_TRUE(gun.fFiring()) << "the press began the plain bank's fire";
    station->fUpdate(0.01f);
    EXPECT_EQ(mShotTargets.size(), 1u) << "its shot leaves at the update";
    EXPECT_EQ(fPress(false, true, 1), tWeaponBank::cInputGatherLocks);
    locks->fAddLockTarget(fTarget().fGetRawPtr());
    EXPECT_EQ(mShotTargets.size(), 1u) << "gathering fires nothing";
    EXPECT_EQ(fPress(true, false, 1), tWeaponBank::cInputFire);
    EXPECT_EQ(mShotTargets.size(), 2u) << "the release fired the volley of one lock";
    EXPECT_FALSE(locks->fLockVolley());
    EXPECT_EQ(fPress(false, true, 7), tWeaponBank::cInputNothing) << "no such bank";

    station->fReleaseControl();
    EXPECT_EQ(station->fPlayer(), nullptr);
    EXPECT_EQ(gun.fPlayer(), nullptr);
    EXPECT_EQ(fPress(false, true, 0), tWeaponBank::cInputNothing);
    station->fSetPlayer(nullptr);
    EXPECT_EQ(station->fPlayer(), nullptr) << "a null player takes nothing";
}

TEST_F(WeaponBankInputTest, AContinuousBankStartsWhilePressedAndStopsOnRelease)
{
    tWeaponDesc& desc = fDesc();
    desc.mContinuousFire = 1;
    desc.mFireInterval = 0.125f;
    tWeapon& weapon = fAddReady(*mBank, desc);
    mBank->fRefreshFromWeapons();
    mBank->fTakePlayer(mDriver.fGetRawPtr());
    EXPECT_EQ(fInput(false, true), tWeaponBank::cInputFire);
    EXPECT_EQ(fInput(true, true), tWeaponBank::cInputFire) << "held counts while nothing fires";
    ASSERT_TRUE(weapon.fBeginFire(nullptr, false));
    EXPECT_EQ(fInput(true, true), tWeaponBank::cInputNothing) << "firing and held";
    EXPECT_EQ(fInput(true, false), tWeaponBank::cInputEndFire);
    weapon.fEndFire();
    EXPECT_EQ(fInput(false, false), tWeaponBank::cInputNothing);
}

TEST_F(WeaponBankInputTest, AChargeBankChargesWhileHeldAndFiresTheLockedCharge)
{
    // Charge 2 a second to a threshold of 0.5: frames of 0.1 s add 0.2 while held.
    for (const bool autoFire : {false, true})
    {
        mBank = new tWeaponBank(nullptr, nullptr, 1);
        tWeaponDesc& desc = fDesc();
        desc.mChargeRate = 2.0f;
        desc.mChargeThreshold = 0.5f;
        desc.mFireAtChargeThreshold = autoFire ? 1 : 0;
        tWeapon& weapon = fAddReady(*mBank, desc);
        mBank->fRefreshFromWeapons();
        mBank->fTakePlayer(mDriver.fGetRawPtr());
        EXPECT_EQ(fInput(false, true), tWeaponBank::cInputNothing) << "the press only starts the charge";
        EXPECT_EQ(weapon.fCharge(), 0.0f);
        EXPECT_EQ(fInput(true, true), tWeaponBank::cInputNothing);
        EXPECT_EQ(fInput(true, true), tWeaponBank::cInputNothing);
        EXPECT_NEAR(weapon.fCharge(), 0.4f, 1e-6f);
        if (autoFire)
        {
            EXPECT_EQ(fInput(true, true), tWeaponBank::cInputFire) << "the threshold fires at once";
        }
        else
        {
            EXPECT_EQ(fInput(true, true), tWeaponBank::cInputNothing) << "charged, waiting for the release";
            EXPECT_EQ(fInput(true, false), tWeaponBank::cInputFire);
        }
        const f32 locked = weapon.fCharge();
        EXPECT_NEAR(locked, 0.6f, 1e-6f);
        EXPECT_FALSE(weapon.fChargeUp(0.1f)) << "the charge is locked for the shot";
        EXPECT_EQ(weapon.fCharge(), locked);
    }
    // Released below the threshold nothing fires.
    mBank = new tWeaponBank(nullptr, nullptr, 1);
    tWeaponDesc& desc = fDesc();
    desc.mChargeRate = 2.0f;
    desc.mChargeThreshold = 0.5f;
    fAddReady(*mBank, desc);
    mBank->fRefreshFromWeapons();
    mBank->fTakePlayer(mDriver.fGetRawPtr());
    EXPECT_EQ(fInput(false, true), tWeaponBank::cInputNothing);
    EXPECT_EQ(fInput(true, true), tWeaponBank::cInputNothing);
    EXPECT_EQ(fInput(true, false), tWeaponBank::cInputNothing);
}

TEST_F(WeaponBankTest, TheSteppedVolleyCyclesItsLocksByShotsPerTrigger)
{
    tWeaponDesc& desc = fDesc(100);
    desc.mLockCount = 3;
    desc.mShotsPerTrigger = 2;
    fAddReady(*mBank, desc);
    mBank->fRefreshFromWeapons();
    mBank->fTakePlayer(mPlayer.fGetRawPtr());
    ASSERT_TRUE(mBank->fBeginLockVolley());
    const tScreenTargetPtr locks[] = {fTarget(), fTarget(), fTarget()};
    for (const tScreenTargetPtr& lock : locks)
    {
        mBank->fAddLockTarget(lock.fGetRawPtr());
    }
    mBank->fFireLockVolleyStep();
    mBank->fFireLockVolleyStep();
    // Two per step: locks 0, 1, then 2, 0.
    const tEntity* expected[] = {locks[0]->mEntity.fGetEntity(), locks[1]->mEntity.fGetEntity(),
                                 locks[2]->mEntity.fGetEntity(), locks[0]->mEntity.fGetEntity()};
    ASSERT_EQ(mRecords.size(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(mRecords[i].mTarget, expected[i]) << i;
        EXPECT_EQ(mRecords[i].mAction, tWeaponFireRecord::cFire) << i;
    }
}

// A player's station counts each bank's ammunition for the HUD: two guns of clip 5 holding 3
// and 2 rounds fill half their gauge with 5 rounds and their pools' 200; a reloading bank shows
// its reload's progress (a quarter); the first update after the hand-over says so, the next not;
// the infinite-ammunition cheat shows every bank's rounds as unlimited (-1).
TEST_F(WeaponBankTest, APlayersStationCountsEachBanksAmmunitionForTheHud)
{
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    tWeaponBank* guns = station->fEnsureBank(0);
    tWeaponBank* launcher = station->fEnsureBank(1);
    ASSERT_TRUE(guns != nullptr && launcher != nullptr);
    tWeapon* first = guns->fAddWeapon(fDesc(5, 100), tStringPtr(), false);
    tWeapon* second = guns->fAddWeapon(fDesc(5, 100), tStringPtr(), false);
    tWeaponDesc& slow = fDesc(4, 8);
    slow.mPlayerReloadTime = 2.0f;
    tWeapon* tube = launcher->fAddWeapon(slow, tStringPtr(), false);
    ASSERT_TRUE(first != nullptr && second != nullptr && tube != nullptr);
    station->fUpdate(0.0f);
    EXPECT_TRUE(station->fAmmoHud().empty()) << "no player, no counters";

    station->fSetPlayer(mPlayer.fGetRawPtr());
    first->fSetAmmoCount(3);
    second->fSetAmmoCount(2);
    tube->fSetAmmoCount(0);
    tube->fStartReload();
    tube->fSetReloadProgress(0.25f);
    station->fUpdate(0.0f);
    ASSERT_EQ(station->fAmmoHud().size(), 2u);
    const tWeaponStation::tAmmoHud& gunHud = station->fAmmoHud()[0];
    EXPECT_EQ(gunHud.mFill, 0.5f);
    EXPECT_EQ(gunHud.mAmmo, 5);
    EXPECT_EQ(gunHud.mPool, 200.0f);
    EXPECT_FALSE(gunHud.mReloading);
    EXPECT_TRUE(gunHud.mFirstFrame);
    const tWeaponStation::tAmmoHud& tubeHud = station->fAmmoHud()[1];
    EXPECT_TRUE(tubeHud.mReloading);
    EXPECT_FLOAT_EQ(tubeHud.mFill, 0.25f);
    EXPECT_EQ(tubeHud.mAmmo, 0);
    station->fUpdate(0.0f);
    EXPECT_FALSE(station->fAmmoHud()[0].mFirstFrame);

    const Ekr::tScopedDevVar cheat("AAACheats_InfiniteAmmo", "true");
    station->fUpdateAmmoHud();
    EXPECT_EQ(station->fAmmoHud()[0].mAmmo, -1);
    EXPECT_EQ(station->fAmmoHud()[1].mAmmo, -1);
    station->fReleaseControl();
}

// A local player with a viewport taking a station gets its weapon HUD: the viewport's index,
// the normal screen effect and the HUD in every weapon; each update hands the HUD every bank's
// counters (one gun of clip 4 holding 4 of a pool of 12: full, 4 rounds, 12 in reserve, the
// hand-over frame); the release lets the weapons' HUD go and leaves no effect in force.
TEST_F(WeaponBankTest, ALocalPlayersStationHandsItsWeaponHudTheCounters)
{
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    tWeapon* gun = station->fEnsureBank(0)->fAddWeapon(fDesc(4, 12), tStringPtr(), false);
    ASSERT_NE(gun, nullptr);
    station->fSetPlayer(mPlayer.fGetRawPtr());
    EXPECT_EQ(station->fWeaponUI(), nullptr) << "no viewport";
    station->fReleaseControl();

    const tRefCounterPtr<Gfx::tViewport> viewport(new Gfx::tViewport(2, nullptr));
    mPlayer->fUser()->fSetViewport(nullptr, viewport.fGetRawPtr());
    station->fSetPlayer(mPlayer.fGetRawPtr());
    tWeaponUI* const hud = station->fWeaponUI();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->fViewportIndex(), 2);
    EXPECT_EQ(hud->fScreenEffect(), tWeaponUI::cScreenEffectNormal);
    EXPECT_EQ(hud->fControllingPlayer(), mPlayer.fGetRawPtr());
    EXPECT_EQ(gun->fWeaponUI(), hud);
    hud->fClearCalls();
    station->fUpdate(0.0f);
    // The reticle's calls follow the counters.
    ASSERT_FALSE(hud->fCalls().empty());
    EXPECT_EQ(hud->fCalls().front(), (tWeaponUI::tCall{"SetAmmoValues", "0, 1, 4, 12, 0, 1"}));
    station->fReleaseControl();
    EXPECT_EQ(gun->fWeaponUI(), nullptr);
    EXPECT_EQ(hud->fScreenEffect(), tWeaponUI::cScreenEffectNone);
    EXPECT_EQ(hud->fControllingPlayer(), nullptr);
    mPlayer->fUser()->fSetViewport(nullptr, nullptr);
}

// The station's forwards over two banks, a gun (clip 4) and a continuous gun: the station is
// continuous; "Reload" fills the emptied clip again; "SpinUp" sounds each weapon's spin-up
// (0xfa83938d) and spin-down (0x5061b3c3), none under Perf_Audio_DisableBarrelSpin; each valid
// shot record is collected once; disabled, no bank is enabled; nobody has a target (-1).
TEST_F(WeaponBankTest, TheStationForwardsToEveryBank)
{
    std::vector<u32> sounds;
    tFakeWeaponShotServices hooks(tFakeWeaponShotServices::cOverInstalled);
    hooks.mPostAudioEvent = [&sounds](tWeapon&, u32 id) { sounds.push_back(id); };
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    tWeapon* gun = station->fEnsureBank(0)->fAddWeapon(fDesc(4, 100), tStringPtr(), false);
    tWeaponDesc& hose = fDesc(50, 100);
    hose.mContinuousFire = 1;
    tWeapon* stream = station->fEnsureBank(1)->fAddWeapon(hose, tStringPtr(), false);
    ASSERT_TRUE(gun != nullptr && stream != nullptr);
    EXPECT_TRUE(station->fIsContinuousFire());
    gun->fSetAmmoCount(0);
    EXPECT_TRUE(station->fNeedsReload());
    station->fReload();
    EXPECT_EQ(gun->fAmmoCount(), 4u);
    station->fSpinUp(true);
    station->fSpinUp(false);
    EXPECT_EQ(sounds, (std::vector<u32>{0xfa83938du, 0xfa83938du, 0x5061b3c3u, 0x5061b3c3u}));
    {
        const Ekr::tScopedDevVar quiet("Perf_Audio_DisableBarrelSpin", "true");
        station->fSpinUp(true);
        EXPECT_EQ(sounds.size(), 4u);
    }
    stream->fSetShotRecord(tVec3f(0.0f, 0.0f, 10.0f), tVec3f(1.0f, 0.0f, 0.0f), nullptr);
    std::vector<tWeaponShotRecord> shots;
    station->fCollectShotRecords(shots);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].mVelocity, tVec3f(0.0f, 0.0f, 10.0f));
    station->fCollectShotRecords(shots);
    EXPECT_EQ(shots.size(), 1u) << "collected once";
    EXPECT_TRUE(station->fAnyBankEnabled());
    station->fSetEnabled(false);
    EXPECT_FALSE(station->fAnyBankEnabled());
    EXPECT_EQ(station->fLastBankWithTarget(), -1);
    EXPECT_FALSE(station->fAnyBankHasTarget());
    EXPECT_EQ(station->fLockCooldown(), -1.0f);
    EXPECT_FALSE(station->fCanLockNow()) << "wants no locks";
}

// The range profile: a start of 0 becomes 2 pi; span 2 over inner (1, 3, 5) and outer
// (10, 20, 40), so steps of 1 radian. At 1.5 past the start: step 1, f 0.5, inner 4, outer 30,
// blend 0.25 gives 10.5; at 0.5: inner 2, outer 15, blend 1 gives 15; at 3 the step is the last
// (g clamped to 1) and f = 2 runs on: inner 7 at blend 0; a whole turn back gives the start's
// 1 and 10, 5.5 at blend 0.5. The caller gets the old (empty) curves; without a profile, 0.
TEST(WeaponStationTest, TheRangeProfileIsSampledBetweenItsCurves)
{
    constexpr f32 cTwoPi = 6.2831853f;
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    EXPECT_EQ(station->fSampleRangeProfile(1.0f, 0.5f), 0.0f);
    std::vector<f32> inner{1.0f, 3.0f, 5.0f};
    std::vector<f32> outer{10.0f, 20.0f, 40.0f};
    station->fSetRangeProfile(0.0f, 2.0f, inner, outer);
    EXPECT_TRUE(inner.empty() && outer.empty());
    EXPECT_NEAR(station->fSampleRangeProfile(cTwoPi + 1.5f, 0.25f), 10.5f, 1e-4f);
    EXPECT_NEAR(station->fSampleRangeProfile(cTwoPi + 0.5f, 1.0f), 15.0f, 1e-4f);
    EXPECT_NEAR(station->fSampleRangeProfile(cTwoPi + 3.0f, 0.0f), 7.0f, 1e-4f);
    EXPECT_NEAR(station->fSampleRangeProfile(0.0f, 0.5f), 5.5f, 1e-4f);
    // -1 is raised once to 2 pi - 1, -2 pi twice to 2 pi.
    std::vector<f32> in2{1.0f, 3.0f, 5.0f};
    std::vector<f32> out2{10.0f, 20.0f, 40.0f};
    station->fSetRangeProfile(-1.0f, 2.0f, in2, out2);
    EXPECT_NEAR(station->fSampleRangeProfile(cTwoPi - 1.0f, 0.0f), 1.0f, 1e-4f);
    EXPECT_EQ(in2, (std::vector<f32>{1.0f, 3.0f, 5.0f})) << "the caller got the profile before";
    station->fSetRangeProfile(-cTwoPi, 2.0f, in2, out2);
    EXPECT_NEAR(station->fSampleRangeProfile(cTwoPi + 1.0f, 0.0f), 3.0f, 1e-4f);
}

// The summary gathers the weapons' target unit types, each once: (3, 7) and (7, 2) give 3, 7, 2.
TEST_F(WeaponBankTest, TheSummaryListsEveryTargetUnitTypeOnce)
{
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    tWeaponDesc& first = fDesc();
    first.mTargetUnitTypes = {3, 7};
    tWeaponDesc& second = fDesc();
    second.mTargetUnitTypes = {7, 2};
    ASSERT_NE(station->fEnsureBank(0)->fAddWeapon(first, tStringPtr(), false), nullptr);
    ASSERT_NE(station->fEnsureBank(1)->fAddWeapon(second, tStringPtr(), false), nullptr);
    station->fRecomputeSummary();
    EXPECT_EQ(station->fTargetUnitTypes(), (std::vector<u32>{3, 7, 2}));
}

TEST(WeaponStationTest, BanksAreMadeUpToTheIndexBelowSixtyFour)
{
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    ASSERT_NE(station->fEnsureBank(0), nullptr);
    tWeaponBank* third = station->fEnsureBank(3);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(station->fBankCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(station->fBankPtr(i)->fBankID(), i);
        EXPECT_EQ(station->fBankPtr(i)->fStation(), station.fGetRawPtr());
    }
    tWeaponBank* last = station->fEnsureBank(63);
    EXPECT_EQ(last, station->fBankPtr(63));
    EXPECT_EQ(station->fEnsureBank(64), nullptr);
    EXPECT_EQ(station->fEnsureBank(1000000000), nullptr);
    EXPECT_EQ(station->fBankCount(), 64u);
}

TEST(WeaponStationTest, TheRangesAreTheLargestMaximumAndTheSmallestMinimum)
{
    tWeaponStationPtr station(new tWeaponStation(nullptr));
    station->fRecomputeSummary();
    EXPECT_FLOAT_EQ(station->fOuterRange(), 0.0f);
    EXPECT_FLOAT_EQ(station->fInnerRange(), 1e10f);
    const struct
    {
        u32 mBank;
        f32 mMin, mMax;
    } weapons[] = {{0, 5.0f, 30.0f}, {0, 8.0f, 50.0f}, {1, 2.0f, 20.0f}};
    std::vector<tWeaponDescPtr> descs;
    for (const auto& w : weapons)
    {
        descs.push_back(tWeaponDesc::fCreate());
        descs.back()->mMinRange = w.mMin;
        descs.back()->mMaxRange = w.mMax;
        ASSERT_NE(station->fEnsureBank(w.mBank)->fAddWeapon(*descs.back(), tStringPtr(), true), nullptr);
    }
    station->fRefresh(false);
    EXPECT_FLOAT_EQ(station->fOuterRange(), 50.0f);
    EXPECT_FLOAT_EQ(station->fInnerRange(), 2.0f);
}
// The script classes: banks by index below 64 on a script-made station and on a unit's.
class WeaponStationScript : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        tUnitLogic::fExportScriptInterface(fVm());
        tWeaponStation::fExportScriptInterface(fVm());
    }
    void TearDown() override
    {
        fRun("station <- null; bank <- null; unit <- null;");
        tLevelLogicTestVm::TearDown();
    }
};

TEST_F(WeaponStationScript, BankMakesTheMissingBanksAndRefusesSixtyFour)
{
    ASSERT_TRUE(fRun("station <- WeaponStation(); station.Bank(0); bank <- station.Bank(3);"));
    EXPECT_EQ(fEval<s32>("station.BankCount()"), 4);
    EXPECT_EQ(fEval<s32>("bank.BankID()"), 3);
    EXPECT_EQ(fEval<s32>("station.Bank(1).BankID()"), 1);
    EXPECT_FALSE(fRun("station.Bank(64);"));
    EXPECT_FALSE(fRun("station.Bank(1000000000);"));
    EXPECT_FALSE(fRun("station.Bank(-1);"));
    EXPECT_EQ(fEval<s32>("station.BankCount()"), 4);
    // The bank's members; an unknown weapon id adds nothing.
    ASSERT_TRUE(fRun("bank.FireMode = 1; bank.OnlyReloadWhenAllWeaponsEmpty = false;"
                     "bank.TriggerButton = 12; bank.Enabled = false;"));
    EXPECT_EQ(fEval<s32>("bank.FireMode"), 1);
    EXPECT_FALSE(fEval<bool>("bank.OnlyReloadWhenAllWeaponsEmpty || bank.Enabled"));
    EXPECT_EQ(fEval<s32>("bank.TriggerButton"), 12);
    EXPECT_TRUE(fEval<bool>("bank.AddWeapon(\"noSuchGun\", \"\") == null && bank.WeaponCount() == 0"));
    EXPECT_TRUE(fEval<bool>("bank.MoStateFunctionName == \"FireOnce\" && !bank.WantsLocks()"));
    // The script's count keeps the bank after the station lets it go.
    ASSERT_TRUE(fRun("station = null;"));
    EXPECT_EQ(fEval<s32>("bank.BankID()"), 3);
}

// The station's own script members: the toggle-camera action (-1 by default), the lock timer
// (0), its HUD's script object (null without a HUD), the continuous flag and the forwards.
TEST_F(WeaponStationScript, TheStationsMembersReachItsBanksAndHud)
{
    ASSERT_TRUE(fRun("station <- WeaponStation(); station.Bank(1);"));
    EXPECT_EQ(fEval<s32>("station.ToggleCameraButton"), -1);
    EXPECT_EQ(fEval<f32>("station.LockTimer"), 0.0f);
    ASSERT_TRUE(fRun("station.ToggleCameraButton = 7; station.LockTimer = 1.5;"
                     "station.Reload(); station.SpinUp(true); station.ShowHideReticle(false);"));
    EXPECT_EQ(fEval<s32>("station.ToggleCameraButton"), 7);
    EXPECT_EQ(fEval<f32>("station.LockTimer"), 1.5f);
    EXPECT_TRUE(fEval<bool>("station.WeaponUI() == null && !station.IsContinuousFire()"));
}

TEST_F(WeaponStationScript, AUnitMakesItsStationsUpToTheIndexBelowSixtyFour)
{
    tRefCounterPtr<tEntity> entity(new tEntity());
    tUnitLogic* unit = new tUnitLogic();
    entity->fAcquireLogic(unit);
    fVm().fRootTable().fSetInstance("unit", unit);
    ASSERT_TRUE(fRun("unit.WeaponStation(3).Bank(0);"));
    EXPECT_EQ(unit->fWeaponStationCount(), 4u);
    EXPECT_EQ(unit->fWeaponStationPtr(3)->fBankCount(), 1u);
    EXPECT_FALSE(fRun("unit.WeaponStation(64);"));
    EXPECT_EQ(unit->fWeaponStationCount(), 4u);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// Muzzle entities take the place their muzzle index names, the rest join the end, and empty
// places close from the back: A(-1), B(2), C(0), D(-1) give C, D, B (C takes A's place 0);
// an index past the limit places nothing. Casing nodes come after the closing.
TEST(WeaponMuzzles, IndexedEntitiesTakeTheirPlacesAndGapsCloseFromTheBack)
{
    std::vector<tRefCounterPtr<tEntity>> kept;
    tGrowableArray<tEntity*> entities;
    for (const s32 index : {-1, 2, 0, -1, 100000})
    {
        kept.emplace_back(new tEntity());
        if (index != -1)
        {
            kept.back()->fSetEnumValue(tWeaponBank::cEnumMuzzleIndex, index);
        }
        entities.fPushBack(kept.back().fGetRawPtr());
    }
    // Casing nodes: one without an index goes to the first muzzle without one, one naming
    // muzzle 1 to it, and a direction node naming muzzle 4 grows the list to five.
    tGrowableArray<tEntity*> casings;
    tGrowableArray<tEntity*> dirs;
    for (const s32 index : {1, -1, 4})
    {
        kept.emplace_back(new tEntity());
        if (index != -1)
        {
            kept.back()->fSetEnumValue(tWeaponBank::cEnumMuzzleIndex, index);
        }
        (index == 4 ? dirs : casings).fPushBack(kept.back().fGetRawPtr());
    }
    std::vector<tWeaponCreateParams::tMuzzle> muzzles;
    tWeaponBank::fPlaceMuzzles(entities, tGrowableArray<tEntity*>(), tGrowableArray<tEntity*>(), muzzles);
    ASSERT_EQ(muzzles.size(), 3u);
    EXPECT_EQ(muzzles[0].mEntity.fGetEntity(), kept[2].fGetRawPtr());
    EXPECT_EQ(muzzles[1].mEntity.fGetEntity(), kept[3].fGetRawPtr());
    EXPECT_EQ(muzzles[2].mEntity.fGetEntity(), kept[1].fGetRawPtr());
    tWeaponBank::fPlaceMuzzles(entities, casings, dirs, muzzles);
    ASSERT_EQ(muzzles.size(), 5u);
    EXPECT_EQ(muzzles[1].mShellCasing.fGetEntity(), kept[5].fGetRawPtr());
    EXPECT_EQ(muzzles[0].mShellCasing.fGetEntity(), kept[6].fGetRawPtr());
    EXPECT_EQ(muzzles[4].mShellCasingDir.fGetEntity(), kept[7].fGetRawPtr());
    EXPECT_TRUE(muzzles[4].mEntity.fIsNull()) << "a node's place need not have a muzzle";
}
} // namespace
} // namespace Gav
