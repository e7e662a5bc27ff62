// The player's hero spawn, its quick switch between turrets and its overcharge state.

#include "game/player/tPlayer.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Gav
{
namespace
{
// A host that answers from plain fields and records what the player asks of it. The overrides are
// const, hence the mutable records.
class tSwitchHost final : public tPlayerHost
{
public:
    tScoped mInstalled{*this};

    tGameMode fGameMode() const override { return mMode; }
    bool fHeroSpawnPoint(Ekr::u32 index, Ekr::Math::tMat3f& at) const override
    {
        // Counted before the range check, so a refused index shows up as well. A test uses this to
        // prove that the player rejected an index without asking.
        ++mSpawnPointQueries;
        if (index >= mSpawnPoints.size())
        {
            return false;
        }
        at = mSpawnPoints[index];
        return true;
    }
    Ekr::tEntity* fSpawnHeroUnit(tPlayer&, const Ekr::Math::tMat3f& at) const override
    {
        // The reference held in mHero keeps the entity alive after its raw pointer is returned.
        // The next spawn replaces it.
        mHero = new Ekr::tEntity;
        mHero->fMoveToXForm(at);
        return mHero.fGetRawPtr();
    }
    void fHeroRoundModifiers(const tPlayer&, Ekr::f32& hitPoints, Ekr::f32& damage) const override
    {
        hitPoints = mModifiers[0];
        damage = mModifiers[1];
    }
    void fSetUnitMultipliers(Ekr::tEntity&, Ekr::f32 hitPoints, Ekr::f32 damage) const override
    {
        // Stays empty until the player sets multipliers, which lets a test tell no call from a
        // call with factors of 1.
        mMultipliers = {hitPoints, damage};
    }
    Ekr::u32 fCurrentRound() const override { return mRound; }
    void fAdoptUnit(tPlayer&, Ekr::tEntity& unit, tAdoption kind, bool built) const override
    {
        mAdopted.push_back({&unit, kind, built});
    }
    void fAddNetUnitState(tPlayer&, Ekr::tEntity& unit, tAdoption kind) const override
    {
        // This call carries no built mark, so the record's third value is a constant false.
        mNetStates.push_back({&unit, kind, false});
    }
    struct tAdopted
    {
        Ekr::tEntity* mUnit;
        tAdoption mKind;
        bool mBuilt;
    };
    // Adoptions and replicated states share one record type but have separate lists, in the order
    // of the calls.
    mutable std::vector<tAdopted> mAdopted;
    mutable std::vector<tAdopted> mNetStates;
    std::vector<Ekr::tEntity*> fControllableUnits() const override { return mUnits; }
    tUnitFacts fUnitFacts(const Ekr::tLogic& logic) const override
    {
        // The type comes from the real unit and the overcharge figures are fixed.
        // mQuickSwitchCamera keeps its default.
        tUnitFacts facts;
        if (const tLevelUnit* unit = tLevelUnit::fFromEntity(logic.fOwnerEntity()))
        {
            facts.mType = unit->fUnitType();
        }
        facts.mOvercharge = 1.0f;
        facts.mOverchargeKills = 5.0f;
        return facts;
    }
    void fFireTutorialEvent(const tTutorialEvent& event) const override
    {
        mTutorialEvents.push_back(event.mEventId);
    }

    tGameMode mMode;
    std::vector<Ekr::Math::tMat3f> mSpawnPoints;
    mutable Ekr::u32 mSpawnPointQueries = 0;
    mutable Ekr::tRefCounterPtr<Ekr::tEntity> mHero;
    Ekr::f32 mModifiers[2] = {0.0f, 0.0f};
    mutable std::vector<Ekr::f32> mMultipliers;
    Ekr::u32 mRound = 0;
    std::vector<Ekr::tEntity*> mUnits;
    mutable std::vector<Ekr::s32> mTutorialEvents;
};

// A transform without rotation on the ground plane, so in these tests the local +z and +x of a
// unit are also the world's.
Ekr::Math::tMat3f fAt(Ekr::f32 x, Ekr::f32 z)
{
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    at.fSetTranslation(Ekr::Math::tVec3f(x, 0.0f, z));
    return at;
}

// One player with a bound gamepad, the d-pad directions and one block button, and a camera on its
// stack. Tests add units through fUnit and drive the player by fPress or by direct calls.
class PlayerQuickSwitch : public ::testing::Test
{
protected:
    PlayerQuickSwitch()
    {
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        EXPECT_TRUE(mUser->fBindGamepad(mPad.fGetRawPtr()));
        mPad->fSetConnected(true);
        mPlayer = new tPlayer(mUser);
        mPlayer->fSetTeam(0);
        mPlayer->fSetPlayerId(0);
        tGameController& controller = mPlayer->fGameController();
        // With the existing bindings cleared, the five below are the only ones a button press can
        // trigger.
        controller.fClearGameControlsBindings();
        const std::pair<Ekr::u32, Ekr::u32> bindings[] = {
            {tPlayer::cQuickSwitchUp, Ekr::GAMEPAD_BUTTON_DPAD_UP},
            {tPlayer::cQuickSwitchDown, Ekr::GAMEPAD_BUTTON_DPAD_DOWN},
            {tPlayer::cQuickSwitchRight, Ekr::GAMEPAD_BUTTON_DPAD_RIGHT},
            {tPlayer::cQuickSwitchLeft, Ekr::GAMEPAD_BUTTON_DPAD_LEFT},
            {tPlayer::cQuickSwitchBlockA, Ekr::GAMEPAD_BUTTON_LSHOULDER}};
        for (const auto& [action, mask] : bindings)
        {
            controller.fSetGamepadBinding(tPlayer::cQuickSwitchProfile, action, static_cast<Ekr::s32>(mask));
        }
        // fFindQuickSwitchTarget finds nothing while the camera stack is empty, so without this
        // every target test would get null.
        mPlayer->fPushRTSCamera(nullptr);
    }
    ~PlayerQuickSwitch() override
    {
        mPlayer->fClearCameraStack();
        mUser->fBindGamepad(nullptr);
    }

    // A unit of the type, team and place, listed with the level's controllable units.
    tFakeUnit& fUnit(Ekr::f32 x, Ekr::f32 z, Ekr::s32 team = 0, Ekr::tEntity* parent = nullptr,
                     Ekr::s32 type = UNIT_TYPE_TURRET)
    {
        // mEntities owns the entity, while the host's list holds a raw pointer. Both live as long
        // as the fixture, so the returned reference stays valid for the whole test.
        const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity);
        tFakeUnit* const unit = new tFakeUnit(type, 10.0f, team);
        entity->fAcquireLogic(unit);
        if (parent != nullptr)
        {
            parent->fAddChild(entity.fGetRawPtr());
        }
        entity->fMoveToXForm(fAt(x, z));
        mEntities.push_back(entity);
        mHost.mUnits.push_back(entity.fGetRawPtr());
        return *unit;
    }
    // The d-pad buttons pressed in this frame, after a frame without them.
    void fPress(Ekr::u32 buttons)
    {
        // The empty state comes first so that the buttons count as newly pressed even when the
        // previous call pressed the same ones.
        Ekr::tGamepadState state;
        mPad->fPushState(state);
        state.mButtons = buttons;
        mPad->fPushState(state);
    }
    // Asks for a target directly, without buttons: z = 1 is what the up button gives and x = 1
    // what left gives.
    Ekr::tEntity* fTarget(Ekr::f32 x, Ekr::f32 z, Ekr::tEntity* vehicle = nullptr) const
    {
        return mPlayer->fFindQuickSwitchTarget(Ekr::Math::tVec3f(x, 0.0f, z), vehicle);
    }

    // Members are destroyed in reverse order, so the host, declared first, outlives the fixture's
    // reference to the player. mUser must likewise stand before mPad, whose initialiser reads it.
    tSwitchHost mHost;
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    Ekr::tRefCounterPtr<Ekr::tGamepad> mPad{new Ekr::tGamepad(mUser.fGetRawPtr(), 2)};
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mEntities;
    tPlayerPtr mPlayer;
};

TEST_F(PlayerQuickSwitch, TheHeroSpawnsAtThePlayersSpawnPointOrNotAtAll)
{
    // The second point would be taken if the index were wrong; its position differs from the first
    // in both coordinates.
    mHost.mSpawnPoints = {fAt(4.0f, -2.0f), fAt(9.0f, 9.0f)};
    Ekr::tEntity* const hero = mPlayer->fSpawnHeroUnit();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(mPlayer->fHeroUnit(), hero);
    EXPECT_EQ(hero->fGetPosition(), Ekr::Math::tVec3f(4.0f, 0.0f, -2.0f));
    EXPECT_TRUE(mHost.mMultipliers.empty()) << "outside versus round-based play the unit keeps its own";
    EXPECT_TRUE(hero->fHasAllGameTags(2u)) << "entity flag 2";
    EXPECT_TRUE(mHost.mNetStates.empty()) << "no action node, no replicated hero";

    // Index 1 has a point only online, where the network slot counts; index 8 has none at all.
    mPlayer->fSetPlayerId(1);
    // Player id 1 and slot 0 differ on purpose, so the two sources of the index can be told apart.
    mPlayer->fSetNetSlotIndex(0);
    mHost.mMode.fAdd(tGameMode::cNetworked);
    EXPECT_NE(mPlayer->fSpawnHeroUnit(), nullptr) << "slot 0's point";
    // The host now has a point at index 8 as well, so the null result below can come from the
    // player's own limit alone.
    mHost.mSpawnPoints.resize(9, fAt(0.0f, 0.0f));
    mPlayer->fSetNetSlotIndex(8);
    // Taken before the call, because the earlier spawns have already raised the counter.
    const Ekr::u32 queries = mHost.mSpawnPointQueries;
    EXPECT_EQ(mPlayer->fSpawnHeroUnit(), nullptr);
    EXPECT_EQ(mHost.mSpawnPointQueries, queries) << "the level keeps 8 points";
    EXPECT_EQ(mPlayer->fHeroUnit(), nullptr) << "the old hero is let go";
}

// Versus round-based play at round 2 with a hit-point modifier of 0.5: 0.5 x 2 + 1 = 2; the
// damage modifier 0.25 gives 1.5.
TEST_F(PlayerQuickSwitch, InVersusRoundsTheHerosMultipliersGrowWithTheRound)
{
    mHost.mSpawnPoints = {fAt(0.0f, 0.0f)};
    // Both mode flags are needed; with one of them missing the multipliers are not set.
    mHost.mMode.fAdd(tGameMode::cVersus | tGameMode::cRoundBased);
    mHost.mModifiers[0] = 0.5f;
    mHost.mModifiers[1] = 0.25f;
    mHost.mRound = 2;
    ASSERT_NE(mPlayer->fSpawnHeroUnit(), nullptr);
    // Hit points come first: 0.5 x 2 + 1 = 2 and 0.25 x 2 + 1 = 1.5.
    EXPECT_EQ(mHost.mMultipliers, (std::vector<Ekr::f32>{2.0f, 1.5f}));
}

// A spawned character becomes the hero (no player-built mark); a vehicle or another unit is
// owned, and unless its game flag 11 is 1 gets entity flag 2 and counts as built by the player.
TEST_F(PlayerQuickSwitch, AnAdoptedUnitBecomesTheHeroOrThePlayersOwn)
{
    struct tCase
    {
        Ekr::s32 mType;
        Ekr::s32 mFlag; // -1: unset
        tPlayerHost::tAdoption mKind;
        bool mBuilt;
    };
    const tCase cases[] = {
        {UNIT_TYPE_HERO, -1, tPlayerHost::tAdoption::cHero, false},
        {UNIT_TYPE_INFANTRY, 0, tPlayerHost::tAdoption::cHero, false},
        {UNIT_TYPE_VEHICLE, -1, tPlayerHost::tAdoption::cVehicle, true},
        {UNIT_TYPE_VEHICLE, 1, tPlayerHost::tAdoption::cVehicle, false},
        {UNIT_TYPE_TURRET, 0, tPlayerHost::tAdoption::cOther, true},
        {UNIT_TYPE_TURRET, 1, tPlayerHost::tAdoption::cOther, false},
    };
    for (const tCase& c : cases)
    {
        // Clearing the list makes the size check below count the adoptions of this case alone.
        mHost.mAdopted.clear();
        tFakeUnit& unit = fUnit(0.0f, 0.0f, 0, nullptr, c.mType);
        Ekr::tEntity* const entity = unit.fOwnerEntity();
        // For -1 the value is not set at all, so the unit takes the fallback of 2 in fAdoptUnit.
        // The cases with 0 show that a set value other than 1 counts as built too.
        if (c.mFlag >= 0)
        {
            entity->fSetEnumValue(tPlayer::cAdoptFlagEnum, c.mFlag);
        }
        mPlayer->fAdoptUnit(entity);
        ASSERT_EQ(mHost.mAdopted.size(), 1u) << c.mType;
        EXPECT_EQ(mHost.mAdopted[0].mKind, c.mKind) << c.mType;
        EXPECT_EQ(mHost.mAdopted[0].mBuilt, c.mBuilt) << c.mType << " " << c.mFlag;
        EXPECT_EQ(entity->fHasAllGameTags(2u), c.mBuilt) << c.mType << " " << c.mFlag;
        // The hero of an earlier case stays the hero while vehicles and turrets are adopted, so
        // the comparison fails for them as expected.
        EXPECT_EQ(mPlayer->fHeroUnit() == entity, c.mKind == tPlayerHost::tAdoption::cHero) << c.mType;
    }
    EXPECT_TRUE(mHost.mNetStates.empty());
    mPlayer->fAdoptUnit(nullptr);
    const Ekr::tRefCounterPtr<Ekr::tEntity> bare(new Ekr::tEntity);
    mPlayer->fAdoptUnit(bare.fGetRawPtr());
    // The one entry left is the last case's turret; neither null nor an entity without logic added
    // another.
    EXPECT_EQ(mHost.mAdopted.size(), 1u) << "no unit, nothing adopted";
}

// From a turret at the origin facing +z: only a turret of the team, used by nobody and on the
// same vehicle (here none) counts, within 45 degrees of the direction; the nearest wins.
TEST_F(PlayerQuickSwitch, OnlyAFreeTurretOfTheTeamOnTheSameVehicleIsATarget)
{
    const tFakeUnit& current = fUnit(0.0f, 0.0f);
    // Makes the turret at the origin the current unit, which gives the search its start and its
    // frame.
    mPlayer->fSetCurrentUnitLogic(const_cast<tFakeUnit&>(current).fOwnerEntity()->fLogic());
    // The units at 5 to 8 all stand straight ahead and nearer than the valid ones added later.
    // Each fails one condition, so a dropped condition would turn one of them into the target.
    fUnit(0.0f, 5.0f, 1);                       // the other team
    fUnit(0.0f, 6.0f).mUnderUserControl = true; // another user's
    // The tank is not in the host's list; it matters as the parent that fVehicleAbove finds.
    const Ekr::tRefCounterPtr<Ekr::tEntity> tank(new Ekr::tEntity);
    tank->fAcquireLogic(new tFakeUnit(UNIT_TYPE_VEHICLE, 10.0f));
    const tFakeUnit& riding = fUnit(0.0f, 7.0f, 0, tank.fGetRawPtr()); // on a vehicle
    fUnit(0.0f, 8.0f, 0, nullptr, UNIT_TYPE_VEHICLE);                  // no turret
    EXPECT_EQ(fTarget(0.0f, 1.0f), nullptr);
    fUnit(1.0f, 12.0f);                         // 4.8 degrees off, 12.04 away
    const tFakeUnit& near = fUnit(-3.0f, 9.0f); // 18.4 degrees off, 9.49 away
    const tFakeUnit& aside = fUnit(3.0f, 1.0f); // nearest, but 71.6 degrees off
    // Distance decides among the turrets inside the angle: 9.49 beats 12.04, although the farther
    // one lies closer to the axis.
    EXPECT_EQ(fTarget(0.0f, 1.0f), near.fOwnerEntity());
    // The turret that was outside the angle for +z is the only one inside it for +x; the one at
    // (1, 12) is 85.2 degrees off.
    EXPECT_EQ(fTarget(1.0f, 0.0f), aside.fOwnerEntity()) << "18.4 degrees off +x";
    // With the tank given as the vehicle, the free-standing turrets drop out and the one riding on
    // it qualifies.
    EXPECT_EQ(fTarget(0.0f, 1.0f, tank.fGetRawPtr()), riding.fOwnerEntity()) << "from a seat on the tank";
}

TEST_F(PlayerQuickSwitch, UpAndDownTogetherGiveNoDirection)
{
    tFakeUnit& current = fUnit(0.0f, 0.0f);
    // A turret on either side makes the test meaningful: if one button won over the other, a
    // target would be found.
    fUnit(0.0f, 5.0f);
    fUnit(0.0f, -5.0f);
    mPlayer->fSetCurrentUnitLogic(current.fOwnerEntity()->fLogic());
    fPress(Ekr::GAMEPAD_BUTTON_DPAD_UP | Ekr::GAMEPAD_BUTTON_DPAD_DOWN);
    mPlayer->fQuickSwitch();
    EXPECT_FALSE(mPlayer->fHasPendingLock());
    // A zero direction has no angle to speak of: the dot product is 0, which acos turns into 90
    // degrees, beyond the limit of 45.
    EXPECT_EQ(fTarget(0.0f, 0.0f), nullptr);
}

// Each switch during one overcharge counts; the count keeps its best and a new overcharge starts
// again from 0. A quick switch leaves the lock and the d-pad switch as they were.
TEST_F(PlayerQuickSwitch, HotSwapsCountWithinOneOvercharge)
{
    tFakeUnit& first = fUnit(0.0f, 0.0f);
    // An overcharge needs a unit under user control, so the flag is set by hand.
    first.mUnderUserControl = true;
    tFakeUnit& second = fUnit(0.0f, 5.0f);
    mPlayer->fSetCurrentUnit(first.fOwnerEntity()->fLogic());
    // In this test the combo meter is the switch for the overcharge: 1 makes the unit ready, 0
    // below ends it.
    mPlayer->fStats().fSetComboMeter(1.0f);
    mPlayer->fUpdateOverchargeState(0.5f);
    ASSERT_TRUE(mPlayer->fOverchargeActive());
    EXPECT_EQ(mHost.mTutorialEvents, (std::vector<Ekr::s32>{tPlayer::cOverchargeTutorialEvent}));
    EXPECT_EQ(mPlayer->fStats().fStat(SessionStatIds::fOvercharge()), 1.0f);
    // The frame that starts the overcharge already adds its dt of 0.5.
    EXPECT_EQ(mPlayer->fStats().fStat(SessionStatIds::fTimeSpentInTurbocharge()), 0.5f);

    mPlayer->fSetQuickSwitchDisabled(false);
    fPress(Ekr::GAMEPAD_BUTTON_DPAD_UP);
    // Up leads from the origin to the turret at z = 5; this is the first counted switch.
    mPlayer->fQuickSwitch();
    EXPECT_TRUE(mPlayer->fHasPendingLock());
    EXPECT_FALSE(mPlayer->fIsLockedIn()) << "the switch keeps the player unlocked";
    EXPECT_TRUE(mPlayer->fSwitchingByQuickSwitch());
    // A direct call raises the count to 2 without another button press.
    mPlayer->fSwitchToUnit(second.fOwnerEntity()->fLogic());
    const Ekr::tStringPtr& hotSwaps = SessionStatIds::fMostHotswapsInOneTurbocharge();
    EXPECT_EQ(mPlayer->fHotSwapCount(), 2);
    EXPECT_EQ(mPlayer->fStats().fStat(hotSwaps), 2.0f);

    // No longer ready: the overcharge ends; the next one counts from 0.
    mPlayer->fStats().fSetComboMeter(0.0f);
    mPlayer->fUpdateOverchargeState(0.5f);
    EXPECT_FALSE(mPlayer->fOverchargeActive());
    EXPECT_EQ(mPlayer->fHotSwapCount(), 0);
    mPlayer->fStats().fSetComboMeter(1.0f);
    mPlayer->fUpdateOverchargeState(0.5f);
    ASSERT_TRUE(mPlayer->fOverchargeActive());
    mPlayer->fSwitchToUnit(second.fOwnerEntity()->fLogic());
    EXPECT_EQ(mPlayer->fHotSwapCount(), 1);
    // The second overcharge reached 1, which does not replace the 2 of the first.
    EXPECT_EQ(mPlayer->fStats().fStat(hotSwaps), 2.0f) << "the statistic keeps its best";
}

// A held shoulder button of the group blocks the switch.
TEST_F(PlayerQuickSwitch, AHeldShoulderButtonBlocksTheSwitch)
{
    tFakeUnit& current = fUnit(0.0f, 0.0f);
    fUnit(0.0f, 5.0f);
    mPlayer->fSetCurrentUnitLogic(current.fOwnerEntity()->fLogic());
    // Up alone would find the turret ahead, so the missing lock is due to the shoulder button.
    fPress(Ekr::GAMEPAD_BUTTON_DPAD_UP | Ekr::GAMEPAD_BUTTON_LSHOULDER);
    mPlayer->fQuickSwitch();
    EXPECT_FALSE(mPlayer->fHasPendingLock());
    // fPress starts with an empty state, which releases the shoulder; the same direction now
    // switches.
    fPress(Ekr::GAMEPAD_BUTTON_DPAD_UP);
    mPlayer->fQuickSwitch();
    EXPECT_TRUE(mPlayer->fHasPendingLock());
}
} // namespace
} // namespace Gav
