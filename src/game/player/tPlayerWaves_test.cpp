/*
 * Drives a player's wave lists, its queue of offensive waves and its lock onto a unit through a
 * fake host, without a loaded level. The fixture makes that host the global one, gives the user a
 * viewport and only then creates the player. The player gets the wave sheet, the lists, the unlock
 * state and the units from the host, while its level hooks and ticks do the work. Results are read
 * back from the player and its lists, and the use of a unit from the host's own record.
 */
#include "game/player/tPlayer.hpp"

#include "LoadedTable.hpp"
#include "game/camera/tUseUnitCamera.hpp"
#include "game/level/tLevelUnit.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// A unit with hit points and nothing else.
class tPlainUnit final : public tLevelUnit
{
public:
    explicit tPlainUnit(Ekr::f32 hitPoints) : mHitPoints(hitPoints) {}
    Ekr::s32 fTeam() const noexcept override { return 0; }
    Ekr::s32 fUnitType() const noexcept override { return 2; }
    Ekr::f32 fHitPoints() const noexcept override { return mHitPoints; }
    bool fIsDestroyed() const noexcept override { return mHitPoints <= 0.0f; }
    void fDealDamage(Ekr::f32, Ekr::s32) override {}
    void fDestroy() override {}
    bool fIsBossWithBar() const noexcept override { return false; }
    void fSetBossWithBar(bool) noexcept override {}
    Ekr::f32 mHitPoints;
};

// Callers must keep the returned pointer in a local: the host's unit map and its record of used
// units hold raw pointers and keep no entity alive.
Ekr::tRefCounterPtr<Ekr::tEntity> fUnitEntity(Ekr::f32 hitPoints)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAcquireLogic(new tPlainUnit(hitPoints));
    return entity;
}

class tWaveHost : public tPlayerHost
{
public:
    bool fLevelLoaded() const override { return true; }
    const Ekr::lip::tDataTable* fHeroWaveSheet(const tPlayer&) const override { return mSheet; }
    tWaveListPtr fMakeWaveList(tPlayer&, Ekr::s32 row) const override
    {
        // Row 1, Infantry, gets no list, so that the test also covers a wave entry whose list is
        // null.
        if (row == 1)
        {
            return {};
        }
        tWaveListPtr list(new tWaveList(0));
        tWaveDesc wave;
        wave.mUnits.resize(2);
        // Unit types 3 and 2 set bits 3 and 2 of the entry's type mask: 8 | 4 = 12.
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

    const Ekr::lip::tDataTable* mSheet = nullptr;
    std::map<std::string, Ekr::tEntity*> mUnits;
    // Mutable because the host's interface makes fUseUnit const, and this record is the only trace
    // the call leaves.
    mutable std::vector<Ekr::tEntity*> mUsed;
};

class PlayerWaves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp with mPlayer still null; gtest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(mSheet.fOk()) << mSheet.fError();
        // Points into the table that the fixture owns; mSheet is declared before mHost and so
        // outlives it.
        mHost.mSheet = mSheet.fFile().fTable(0);
        tPlayerHost::fSet(&mHost);
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        // Created last, so that the host and the user's viewport are in place from the player's
        // first call on.
        mPlayer = new tPlayer(mUser);
    }
    void TearDown() override
    {
        // The player is released while its host is still set; the other order would leave it
        // without one during its own teardown.
        mPlayer.fRelease();
        tPlayerHost::fSet(nullptr);
    }

    const Ekr::Testing::tLoadedTable mSheet{R"(
[table Waves]
row      | A:s | B:s | C:s | Icon:s   | D:s | E:s | F:s | Step:n | S0:n | S1:n | S2:n
Tanks    |     |     |     | tank.png |     |     |     | 2      | 0.5  | 1    | -1
Infantry |     |     |     | inf.png  |     |     |     | 1      | 0    | 0    | 0
)"};
    tWaveHost mHost;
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
    // From here the values are those of the Tanks row: Step is 2 and S2, the third unit step, is
    // -1.
    EXPECT_EQ(entries[0].mUpgradeStep, 2);
    EXPECT_EQ(entries[0].mUnitUpgradeSteps[2], -1.0f);

    // Each pair is an entry's index and its received progress. Entry 0 goes from 0 to 3, so its
    // wave's upgrade becomes 3 * 2 = 6 and its units' upgrades 3 * 0.5 = 1.5, 3 * 1 = 3 and 3 * -1
    // = -3.
    mPlayer->fApplyWaveListProgress({{0, 3}, {1, 4}});
    // A reference into the entry's list, so later checks see the live wave; neither it nor the
    // entries may be read after fOnLevelEnd, which empties the lists.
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

// With ten active waves and the limit at 10, a queued list waits until one finishes.
TEST_F(PlayerWaves, AQueuedListWaitsForRoomAmongTheActiveWaves)
{
    std::vector<tWaveSpawnRecordPtr> records;
    for (int i = 0; i < 10; ++i)
    {
        // The vector keeps a reference to each record, so that the test can finish one of them
        // later.
        records.emplace_back(new tWaveSpawnRecord);
        mPlayer->fAddOffensiveWave(records.back().fGetRawPtr());
    }
    // The list holds no waves: launching it raises its launch count but adds nothing to the active
    // waves.
    const tWaveListPtr list(new tWaveList(0));
    mPlayer->fQueueOffensiveWave(list.fGetRawPtr());
    mPlayer->fOnEnterGameplay();
    mPlayer->fTick(0.1f);
    EXPECT_EQ(list->fLaunchCount(), 0u);
    EXPECT_EQ(mPlayer->fPendingOffensiveWaveCount(), 1u);
    // Finishing one record changes nothing until the next tick, which then finds 9 active waves,
    // below the limit of 10, and launches the list.
    records[3]->fSetFinished();
    mPlayer->fTick(0.1f);
    EXPECT_EQ(list->fLaunchCount(), 1u);
    EXPECT_EQ(mPlayer->fPendingOffensiveWaveCount(), 0u);
    // Ten less the finished one; the empty list added none.
    EXPECT_EQ(mPlayer->fActiveOffensiveWaveCount(), 9u);
}

// A lock is only noted when it is asked for, by name through the host or directly by entity. A
// later tick settles it once the player has no current unit: the host uses a unit with hit points,
// and one with 0 is dropped. Either way nothing stays pending.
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
    // The host finds no unit of this name, so the call returns null and no lock begins.
    EXPECT_EQ(mPlayer->fLockInUnit(tStringPtr("nothing")), nullptr);
    EXPECT_FALSE(mPlayer->fIsLockedIn());

    // The unit's logic is returned at once, though the host is not asked to use the unit before a
    // tick.
    EXPECT_EQ(mPlayer->fLockInUnit(tStringPtr("tank")), tank->fLogic());
    EXPECT_TRUE(mPlayer->fIsLockedIn());
    EXPECT_TRUE(mPlayer->fHasPendingLock());
    EXPECT_EQ(ride->mExits, 1u);
    EXPECT_EQ(ride->mExitReason, 1u);

    // Not applied while the player still has a unit.
    mPlayer->fSetCurrentUnitLogic(wreck->fLogic());
    // The lock is held back here, not lost: the same lock goes through on the tick after the
    // current unit is cleared.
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

    // Switched on first, so that the check below shows the unlock switching it off again.
    mPlayer->fAllowDPadSwitch();
    mPlayer->fUnlockFromUnit(false);
    EXPECT_FALSE(mPlayer->fIsLockedIn());
    EXPECT_FALSE(mPlayer->fDPadSwitchAllowed());
    EXPECT_EQ(ride->mExits, 2u) << "the wreck's lock popped again";
}
} // namespace
} // namespace Gav
