#include "game/player/tPlayer.hpp"

#include "LoadedTable.hpp"
#include "game/camera/tUseUnitCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/script/PlayerScript.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <map>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

Ekr::tRefCounterPtr<Ekr::tEntity> fUnitEntity(Ekr::f32 hitPoints)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAcquireLogic(new tFakeUnit(2, hitPoints));
    return entity;
}

class tWaveHost : public tPlayerHost
{
public:
    bool fLevelLoaded() const override { return true; }
    const Ekr::lip::tDataTable* fHeroWaveSheet(const tPlayer&) const override { return mSheet; }
    tWaveListPtr fMakeWaveList(tPlayer&, Ekr::s32 row) const override
    {
        if (row == 1)
        {
            return {};
        }
        tWaveListPtr list(new tWaveList(0));
        tWaveDesc wave;
        wave.mUnits.resize(2);
        wave.mUnits[0].mUnitType = 3;
        wave.mUnits[1].mUnitType = 2;
        list->fAddWave(wave);
        return list;
    }
    bool fWaveUnlocked(const tPlayer&, const tStringPtr& row) const override
    {
        return row == tStringPtr("Tanks");
    }
    Ekr::tEntity* fFindControllableUnit(const tStringPtr& name) const override
    {
        const auto found = mUnits.find(std::string(name.fView()));
        return found != mUnits.end() ? found->second : nullptr;
    }
    void fUseUnit(tPlayer&, Ekr::tEntity& unit) const override { mUsed.push_back(&unit); }
    void fOnUnitSelection(tPlayer& player, Ekr::tEntity& unit, bool selected) const override
    {
        mSelections.push_back({&player, &unit, selected});
    }
    tUnitFacts fUnitFacts(const Ekr::tLogic& unit) const override
    {
        const auto found = mFacts.find(&unit);
        return found != mFacts.end() ? found->second : tUnitFacts();
    }
    void fSetUnitControlled(Ekr::tLogic& unit, Ekr::f32 controlled) const override
    {
        mControlled.emplace_back(&unit, controlled);
    }
    void fOnPlayerEvent(tPlayer&, const tPlayerEvent& event) const override { mEvents.push_back(event); }
    std::map<const Ekr::tLogic*, tUnitFacts> mFacts;
    mutable std::vector<std::pair<const Ekr::tLogic*, Ekr::f32>> mControlled;
    mutable std::vector<tPlayerEvent> mEvents;
    struct tSelection
    {
        const tPlayer* mPlayer;
        const Ekr::tEntity* mUnit;
        bool mSelected;
        bool operator==(const tSelection&) const = default;
    };

    const Ekr::lip::tDataTable* mSheet = nullptr;
    std::map<std::string, Ekr::tEntity*> mUnits;
    mutable std::vector<Ekr::tEntity*> mUsed;
    mutable std::vector<tSelection> mSelections;
};

class PlayerWaves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mSheet.fOk()) << mSheet.fError();
        mHost.mSheet = mSheet.fFile().fTable(0);
        mHostScope.emplace(mHost);
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        mPlayer = new tPlayer(mUser);
    }
    void TearDown() override
    {
        mPlayer.fRelease();
        mHostScope.reset();
    }

    const Ekr::Testing::tLoadedTable mSheet{R"(
[table Waves]
row      | A:s | B:s | C:s | Icon:s   | D:s | E:s | F:s | Step:n | S0:n | S1:n | S2:n
Tanks    |     |     |     | tank.png |     |     |     | 2      | 0.5  | 1    | -1
Infantry |     |     |     | inf.png  |     |     |     | 1      | 0    | 0    | 0
)"};
    tWaveHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tPlayerPtr mPlayer;
};

// The spawn builds one entry per sheet row; received progress steps each entry with a list up
// to its count: 3 steps of (2; 0.5, 1, -1).
TEST_F(PlayerWaves, EntriesComeFromTheWaveSheetAndStepToTheReceivedProgress)
{
    mPlayer->fOnLevelSpawned();
    const std::vector<tPlayer::tWaveListEntry>& entries = mPlayer->fWaveLists();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mLaunchable, 1);
    EXPECT_EQ(entries[1].mLaunchable, 0);
    EXPECT_EQ(entries[0].mUnitTypeMask, (1u << 3) | (1u << 2));
    EXPECT_EQ(entries[0].mIcon, tStringPtr("tank.png"));
    EXPECT_EQ(entries[0].mUpgradeStep, 2);
    EXPECT_EQ(entries[0].mUnitUpgradeSteps[2], -1.0f);

    mPlayer->fApplyWaveListProgress({{0, 3}, {1, 4}});
    const tWaveDesc& wave = *entries[0].mList->fWave(0);
    EXPECT_EQ(entries[0].mProgress, 3);
    EXPECT_EQ(entries[0].mLaunchable, 0);
    EXPECT_EQ(wave.mUpgrade, 6);
    for (const tWaveUnitEntry& unit : wave.mUnits)
    {
        EXPECT_EQ(unit.mUpgrades[0], 1.5f);
        EXPECT_EQ(unit.mUpgrades[1], 3.0f);
        EXPECT_EQ(unit.mUpgrades[2], -3.0f);
    }
    EXPECT_EQ(entries[1].mProgress, 0) << "an entry without a list is left alone";
    EXPECT_EQ(entries[1].mLaunchable, 0);
    mPlayer->fApplyWaveListProgress({{1, 3}});
    EXPECT_EQ(wave.mUpgrade, 6) << "already there";

    mPlayer->fOnLevelEnd();
    EXPECT_TRUE(mPlayer->fWaveLists().empty());
}

// The player is its action node's wave lists: the owner's node sends the entries' flags and
// progress; a copy's node steps its player's entries; a reset starts the lists over and raises
// the counter of the player's side, and a copy following the owner's reset raises nothing.
TEST_F(PlayerWaves, TheActionNodeSendsAndAppliesThePlayersWaveLists)
{
    const tPlayerActionNodePtr owner(new tPlayerActionNode(0, true));
    mPlayer->fSetActionNode(owner);
    mPlayer->fOnLevelSpawned();
    mPlayer->fApplyWaveListProgress({{1, 2}});
    Ekr::tBinaryStream sent;
    ASSERT_TRUE(owner->fSerialize(sent));
    // Counter 0, two entries (launchable 1, progress 2; launchable 0, progress 0), no actions.
    const std::vector<Ekr::u8> expected = {0, 0, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(sent.fBuffer().fCount(), expected.size());
    EXPECT_EQ(std::vector<Ekr::u8>(sent.fBuffer().fBegin(), sent.fBuffer().fBegin() + sent.fBuffer().fCount()),
              expected);

    const tPlayerPtr other(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerActionNodePtr copy(new tPlayerActionNode(0, false));
    other->fSetActionNode(copy);
    other->fOnLevelSpawned();
    // The owner reset its lists once: the copy takes the progress, then starts over with it.
    std::vector<Ekr::u8> bytes = expected;
    bytes[0] = 1;
    Ekr::tBinaryStream in(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
    copy->fDeserialize(in);
    EXPECT_EQ(copy->fAuthorityResetCounter(), 1u);
    EXPECT_EQ(copy->fReplicaResetCounter(), 0u);
    EXPECT_EQ(other->fWaveLists()[0].mProgress, 0) << "the reset comes after the progress";

    mPlayer->fResetWaveLists();
    EXPECT_EQ(owner->fAuthorityResetCounter(), 1u);
    EXPECT_EQ(mPlayer->fWaveLists()[0].mProgress, 0);
    other->fResetWaveLists();
    EXPECT_EQ(copy->fReplicaResetCounter(), 1u);

    // A node the player no longer holds, or that outlives it, no longer reaches it.
    mPlayer->fSetActionNode({});
    EXPECT_EQ(owner->fPlayerLink(), nullptr);
    EXPECT_NE(copy->fPlayerLink(), nullptr);
}

// With ten active waves and the limit at 10, a queued list waits until one finishes.
TEST_F(PlayerWaves, AQueuedListWaitsForRoomAmongTheActiveWaves)
{
    std::vector<tWaveSpawnRecordPtr> records;
    for (int i = 0; i < 10; ++i)
    {
        records.emplace_back(new tWaveSpawnRecord);
        mPlayer->fAddOffensiveWave(records.back().fGetRawPtr());
    }
    const tWaveListPtr list(new tWaveList(0));
    mPlayer->fQueueOffensiveWave(list.fGetRawPtr());
    mPlayer->fOnEnterGameplay();
    mPlayer->fTick(0.1f);
    EXPECT_EQ(list->fLaunchCount(), 0u);
    EXPECT_EQ(mPlayer->fPendingOffensiveWaveCount(), 1u);
    records[3]->fSetFinished();
    mPlayer->fTick(0.1f);
    EXPECT_EQ(list->fLaunchCount(), 1u);
    EXPECT_EQ(mPlayer->fPendingOffensiveWaveCount(), 0u);
    EXPECT_EQ(mPlayer->fActiveOffensiveWaveCount(), 9u);
}

TEST_F(PlayerWaves, APendingLockUsesTheUnitOnlyWhileItHasHitPoints)
{
    const auto tank = fUnitEntity(50.0f);
    const auto wreck = fUnitEntity(0.0f);
    mHost.mUnits = {{"tank", tank.fGetRawPtr()}, {"wreck", wreck.fGetRawPtr()}};

    // A unit camera (not RTS or shell) under the RTS camera exits when the lock pops cameras.
    const Ekr::tRefCounterPtr<tUseUnitCamera> ride(
        new tUseUnitCamera(mViewport.fGetRawPtr(), mPlayer.fGetRawPtr()));
    mPlayer->fPushCamera(ride.fGetRawPtr());
    mPlayer->fPushRTSCamera(nullptr);
    EXPECT_EQ(mPlayer->fLockInUnit(tStringPtr("nothing")), nullptr);
    EXPECT_FALSE(mPlayer->fIsLockedIn());

    EXPECT_EQ(mPlayer->fLockInUnit(tStringPtr("tank")), tank->fLogic());
    EXPECT_TRUE(mPlayer->fIsLockedIn());
    EXPECT_TRUE(mPlayer->fHasPendingLock());
    EXPECT_EQ(ride->mExits, 1u);
    EXPECT_EQ(ride->mExitReason, 1u);

    // Not applied while the player still has a unit.
    mPlayer->fSetCurrentUnitLogic(wreck->fLogic());
    mPlayer->fTick(0.1f);
    EXPECT_TRUE(mHost.mUsed.empty());
    mPlayer->fSetCurrentUnitLogic(nullptr);
    mPlayer->fTick(0.1f);
    EXPECT_EQ(mHost.mUsed, (std::vector<Ekr::tEntity*>{tank.fGetRawPtr()}));
    EXPECT_FALSE(mPlayer->fHasPendingLock());

    mPlayer->fLockInUnitDirect(wreck.fGetRawPtr());
    mPlayer->fTick(0.1f);
    EXPECT_EQ(mHost.mUsed.size(), 1u) << "no hit points: dropped without use";
    EXPECT_FALSE(mPlayer->fHasPendingLock());

    mPlayer->fAllowDPadSwitch();
    mPlayer->fUnlockFromUnit(false);
    EXPECT_FALSE(mPlayer->fIsLockedIn());
    EXPECT_FALSE(mPlayer->fDPadSwitchAllowed());
    EXPECT_EQ(ride->mExits, 2u) << "the wreck's lock popped again";
}

// A change of selection tells the old unit first, then (for a local player) the new one, then
// the script's callback; the same unit again tells nobody. A deleted unit reads as no selection.
TEST_F(PlayerWaves, SelectingAUnitTellsTheOldAndTheNewUnitAndTheScript)
{
    Ekr::tLogCapture log;
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    {
        Ekr::fExportLogic(vm);
        Ekr::fExportEntity(vm);
        PlayerScript::tPlayerClass players(vm.fVm());
        PlayerScript::fAddMembers(players);
        vm.fRootTable().fBind("Player", players);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
seen <- [];
function Listen(p) { p.SelectedUnitChangedCallback = function(unit) { ::seen.append(unit == null ? "none" : unit.GetNameStr()); } }
function Listening(p) { return p.SelectedUnitChangedCallback != null; }
)",
                                      "select.nut"));
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Listen").fCall(mPlayer.fGetRawPtr()));
        const auto tank = fUnitEntity(50.0f);
        tank->fSetName(tStringPtr("tank"));
        auto jeep = fUnitEntity(20.0f);
        jeep->fSetName(tStringPtr("jeep"));
        const tPlayer* const me = mPlayer.fGetRawPtr();
        using tSel = tWaveHost::tSelection;

        mPlayer->fSelectUnit(tank.fGetRawPtr());
        mPlayer->fSelectUnit(tank.fGetRawPtr());
        EXPECT_EQ(mPlayer->fSelectedUnit(), tank.fGetRawPtr());
        mPlayer->fSelectUnit(jeep.fGetRawPtr());
        EXPECT_EQ(mHost.mSelections, (std::vector<tSel>{{me, tank.fGetRawPtr(), true},
                                                        {me, tank.fGetRawPtr(), false},
                                                        {me, jeep.fGetRawPtr(), true}}));

        // The jeep goes: nothing is selected and nobody hears of the jeep again.
        jeep.fRelease();
        EXPECT_EQ(mPlayer->fSelectedUnit(), nullptr);
        mPlayer->fSelectUnit(nullptr);
        EXPECT_EQ(mHost.mSelections.size(), 3u);

        // A player without a user of this machine selects without the unit being told.
        const tPlayerPtr remote(new tPlayer);
        remote->fSelectUnit(tank.fGetRawPtr());
        EXPECT_EQ(remote->fSelectedUnit(), tank.fGetRawPtr());
        EXPECT_EQ(mHost.mSelections.size(), 3u);
        remote->fSelectUnit(nullptr);
        EXPECT_EQ(mHost.mSelections.back(), (tSel{remote.fGetRawPtr(), tank.fGetRawPtr(), false}));

        // The script heard the tank and the jeep; the selection that the jeep's going emptied
        // changed nothing to tell.
        ASSERT_TRUE(vm.fCompileAndRun(
            "function Seen() { local t = \"\"; foreach (s in ::seen) t += s + \",\"; return t; }",
            "seen.nut"));
        std::string text;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Seen").fEvaluate(text));
        EXPECT_EQ(text, "tank,jeep,");

        // Unlocking with cameras popped clears the selection; the level's end drops the callback.
        mPlayer->fSelectUnit(tank.fGetRawPtr());
        const Ekr::tRefCounterPtr<tUseUnitCamera> ride(
            new tUseUnitCamera(mViewport.fGetRawPtr(), mPlayer.fGetRawPtr()));
        mPlayer->fPushCamera(ride.fGetRawPtr());
        mPlayer->fUnlockFromUnit(true);
        EXPECT_EQ(mPlayer->fSelectedUnit(), nullptr);
        EXPECT_EQ(mHost.mSelections.back(), (tSel{me, tank.fGetRawPtr(), false}));
        mPlayer->fOnLevelEnd();
        bool listening = true;
        ASSERT_TRUE(
            Ekr::tScriptFunction(vm.fRootTable(), "Listening").fEvaluate(listening, mPlayer.fGetRawPtr()));
        EXPECT_FALSE(listening);
    }
    mPlayer.fRelease();
    vm.fReset();
}

// Taking and leaving units: the units' sources hear it, a turret sets the d-pad switch and the
// combo meter from its overcharge, leaving resets the meter unless a quick switch is under way,
// and every change is player event 3 with the new unit's (else the old unit's) name and type.
TEST_F(PlayerWaves, TakingAndLeavingUnitsTellsTheUnitsTheMeterAndTheHud)
{
    const auto turret = fUnitEntity(50.0f);
    const auto plain = fUnitEntity(50.0f);
    const auto tank = fUnitEntity(50.0f);
    Ekr::tLogic* const mg = turret->fLogic();
    Ekr::tLogic* const wall = plain->fLogic();
    Ekr::tLogic* const jeep = tank->fLogic();
    mHost.mFacts[mg] = {tStringPtr("mg"), UNIT_TYPE_TURRET, true, 2.0f, 12.0f, tStringPtr()};
    mHost.mFacts[wall] = {tStringPtr("wall"), UNIT_TYPE_TURRET, false, 0.0f, 30.0f, tStringPtr()};
    mHost.mFacts[jeep] = {tStringPtr("jeep"), UNIT_TYPE_VEHICLE, true, 5.0f, 40.0f, tStringPtr()};
    tGameSessionStats& stats = mPlayer->fStats();
    stats.fSetComboUpdatesSuspended(true);

    mPlayer->fSetCurrentUnit(mg);
    EXPECT_EQ(mPlayer->fCurrentUnitLogic(), mg);
    EXPECT_TRUE(mPlayer->fQuickSwitchDisabled());
    EXPECT_TRUE(mPlayer->fDPadSwitchAllowed());
    EXPECT_FALSE(stats.fComboUpdatesSuspended());
    EXPECT_EQ(stats.fKillsPerMeterLevel(), 12.0f);
    EXPECT_EQ(mPlayer->mOverchargeMeterShown, 1u);

    // A vehicle leaves the turret's meter alone.
    mPlayer->fSetCurrentUnit(jeep);
    EXPECT_EQ(stats.fKillsPerMeterLevel(), 12.0f);
    // A turret without overcharge turns the meter off and gives no d-pad switch of its own.
    mPlayer->fAllowDPadSwitch();
    mPlayer->fUnlockFromUnit(false);
    mPlayer->fSetCurrentUnit(wall);
    EXPECT_FALSE(mPlayer->fDPadSwitchAllowed());
    EXPECT_EQ(stats.fKillsPerMeterLevel(), 0.0f);
    EXPECT_EQ(mPlayer->mOverchargeMeterShown, 0u);

    // Leaving during a quick switch keeps the meter; leaving otherwise resets it.
    stats.fSetComboMeter(0.5f);
    mPlayer->fLockInCurrentUnit();
    mPlayer->fSetSwitchingByQuickSwitch(true);
    mPlayer->fSetCurrentUnit(nullptr);
    EXPECT_EQ(stats.fComboMeter(), 0.5f);
    EXPECT_FALSE(mPlayer->fSwitchingByQuickSwitch());
    EXPECT_FALSE(mPlayer->fIsLockedIn());
    mPlayer->fSetCurrentUnit(nullptr);
    EXPECT_EQ(stats.fComboMeter(), 0.0f);

    using tControl = std::pair<const Ekr::tLogic*, Ekr::f32>;
    EXPECT_EQ(mHost.mControlled,
              (std::vector<tControl>{
                  {mg, 1.0f}, {mg, 0.0f}, {jeep, 1.0f}, {jeep, 0.0f}, {wall, 1.0f}, {wall, 0.0f}}));
    ASSERT_EQ(mHost.mEvents.size(), 5u);
    const struct
    {
        Ekr::s32 mUsing;
        const char* mName;
        Ekr::s32 mType;
    } expected[] = {{1, "mg", UNIT_TYPE_TURRET},
                    {1, "jeep", UNIT_TYPE_VEHICLE},
                    {1, "wall", UNIT_TYPE_TURRET},
                    {0, "wall", UNIT_TYPE_TURRET},
                    {0, nullptr, tPlayer::cNoUnitType}};
    for (size_t i = 0; i < mHost.mEvents.size(); ++i)
    {
        EXPECT_EQ(mHost.mEvents[i].mId, tPlayer::cCurrentUnitEvent) << i;
        EXPECT_EQ(mHost.mEvents[i].mValue, expected[i].mUsing) << i;
        EXPECT_EQ(mHost.mEvents[i].mName, expected[i].mName ? tStringPtr(expected[i].mName) : tStringPtr())
            << i;
        EXPECT_EQ(mHost.mEvents[i].mUnitType, expected[i].mType) << i;
    }
}
} // namespace
} // namespace Gav
