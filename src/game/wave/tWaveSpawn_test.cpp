#include "game/wave/tWaveSpawn.hpp"

#include "game/wave/tFakeWaveServices_test.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "game/wave/tWaveTestLevel_test.hpp"

#include "game/level/tLevelLogic.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tRandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::tStringPtr;
using Ekr::u32;

class WaveSpawn : public tWaveTestLevel
{
protected:
    void SetUp() override
    {
        tWaveTestLevel::SetUp();
        mGenerator = fMakeEntity("generator", {{1, 1}});
    }
    void TearDown() override
    {
        mSpawn.fRelease();
        mGenerator.fRelease();
        tWaveTestLevel::TearDown();
    }

    // A wave of the entries for team 1 with the unit interval, and a spawn of `count` of it.
    tWaveSpawn& fStart(std::vector<tWaveUnitEntry> entries, u32 count, f32 interval)
    {
        mList.fRelease();
        mWave = fWave(std::move(entries), count, interval);
        mSpawn = new tWaveSpawn(*mWave, count, mGenerator.fGetRawPtr());
        mSpawn->fSetGenerating(true);
        return *mSpawn;
    }
    void fRunFor(f32 seconds, f32 dt = 0.5f)
    {
        for (f32 t = 0.0f; t < seconds; t += dt)
        {
            mTime += dt;
            mSpawn->fTick(dt, Ekr::Math::tMat3f::cIdentity);
        }
    }

    Ekr::tRefCounterPtr<Ekr::tEntity> mGenerator;
    tWaveDescPtr mWave;
    tWaveSpawnPtr mSpawn;
};

std::string fIds(const std::vector<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids)
    {
        text += id;
    }
    return text;
}

TEST_F(WaveSpawn, EntriesComeAtTheirPaceAndCycle)
{
    // A (1 s) and B (2 s), five units, 3 s between rounds: A, B, A, B, A with pauses 1, 5, 1, 5.
    fStart({fEntry("A", 1.0f), fEntry("B", 2.0f)}, 5, 3.0f);
    fRunFor(20.0f);
    ASSERT_EQ(mProduced.size(), 5u);
    std::vector<std::string> ids;
    for (const tProduced& unit : mProduced)
    {
        ids.push_back(unit.mId);
    }
    EXPECT_EQ(fIds(ids), "ABABA");
    const f32 pauses[] = {1.0f, 5.0f, 1.0f, 5.0f};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(mProduced[i + 1].mTime - mProduced[i].mTime, pauses[i]) << i;
    }
    EXPECT_EQ(mSpawn->fSpawnedCount(), 5u);
    // Every unit is named after its list and belongs to the list's team.
    EXPECT_EQ(mUnits[0]->fGetNameStr(), tStringPtr("list"));
    EXPECT_EQ(fUnit(0).fTeam(), 1);
    EXPECT_EQ(fUnit(0).fCreationType(), 3);
}

TEST_F(WaveSpawn, OneEntryWithoutExtraTimeComesEveryInterval)
{
    fStart({fEntry("A", 0.0f)}, 4, 2.0f);
    fRunFor(10.0f);
    ASSERT_EQ(mProduced.size(), 4u);
    for (u32 i = 0; i + 1 < 4; ++i)
    {
        EXPECT_FLOAT_EQ(mProduced[i + 1].mTime - mProduced[i].mTime, 2.0f) << i;
    }
    // Not generating: nothing more, and a paused spawn makes nothing.
    mSpawn->fSetGenerating(false);
    fRunFor(10.0f);
    EXPECT_EQ(mProduced.size(), 4u);
}

// Ticked at a step that does not divide the pace, each unit comes at the first tick at or after
// its time, counted from when the one before was due: units 1.1 s apart from the first at the
// first tick (0.25 s) are due at 0.25 + 1.1 k, not 1.1 s and the rest of a step after the last.
TEST_F(WaveSpawn, UnitsKeepTheirPaceAtAStepThatDoesNotDivideIt)
{
    fStart({fEntry("A", 0.0f)}, 5, 1.1f);
    fRunFor(6.0f, 0.25f);
    ASSERT_EQ(mProduced.size(), 5u);
    for (u32 k = 0; k < 5; ++k)
    {
        const f32 due = 0.25f + 1.1f * static_cast<f32>(k);
        EXPECT_NEAR(mProduced[k].mTime, std::ceil(due / 0.25f) * 0.25f, 1e-4f) << k;
    }
}

// The n-th of four units 0.61 s apart is due at the first tick's end plus 0.61 n (the first
// comes at the first tick), and comes at the first tick end from then on; the spawn says how
// long before that tick's end the last one was due, at steps of 1/20, 1/60 and 1/120 s and at
// uneven steps.
TEST_F(WaveSpawn, TheLastUnitSaysHowLongBeforeItsTicksEndItWasDue)
{
    const std::vector<std::vector<f32>> cSteps = {
        {1.0f / 20.0f},
        {1.0f / 60.0f},
        {1.0f / 120.0f},
        {1.0f / 60.0f, 1.0f / 15.0f, 1.0f / 120.0f, 1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 45.0f}};
    for (const std::vector<f32>& steps : cSteps)
    {
        SCOPED_TRACE(steps.size() == 1 ? std::to_string(1.0f / steps[0]) : std::string("uneven"));
        fStart({fEntry("A", 0.0f)}, 4, 0.61f);
        mProduced.clear();
        mTime = 0.0f;
        double end = 0.0;
        for (u32 tick = 0; tick < 400 && mProduced.size() < 4; ++tick)
        {
            const f32 dt = steps[tick % steps.size()];
            mTime += dt;
            end += dt;
            mSpawn->fTick(dt, Ekr::Math::tMat3f::cIdentity);
        }
        ASSERT_EQ(mProduced.size(), 4u);
        const double first = steps[0];
        const double lastDue = first + 3 * 0.61;
        for (u32 n = 0; n < 4; ++n)
        {
            const double due = first + 0.61 * n;
            EXPECT_GE(mProduced[n].mTime, due - 1e-4) << n;
            EXPECT_LT(mProduced[n].mTime - due, *std::max_element(steps.begin(), steps.end())) << n;
        }
        EXPECT_NEAR(end, mProduced[3].mTime, 1e-4);
        EXPECT_NEAR(mSpawn->fLastUnitLateness(), end - lastDue, 1e-3);
    }
}

// A launch made after the generator's tick of its frame, whose generator starts on the doors
// the launch opens: they open in the generator's next tick, its script starts it there, before
// the spawn's tick, and the first unit comes in that tick, a step late; the units after it keep
// their pace from the launch (units 1 s apart, due at 1 s and 2 s). A generator its script
// starts a tick later than that puts its first unit out as it comes, and the pace counts from
// then.
TEST_F(WaveSpawn, AFirstUnitLateByTheDoorsKeepsThePaceFromTheLaunch)
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    ASSERT_NE(level, nullptr);
    const f32 dt = 0.25f;
    const struct
    {
        u32 mStartsInTick;
        f32 mTimes[3];
    } cases[] = {{1, {0.25f, 1.0f, 2.0f}}, {2, {0.5f, 1.5f, 2.5f}}};
    for (const auto& run : cases)
    {
        SCOPED_TRACE(run.mStartsInTick);
        fStart({fEntry("A", 0.0f)}, 3, 1.0f);
        mSpawn->fSetGenerating(false);
        mProduced.clear();
        mTime = 0.0f;
        level->fSetLevelTime(mTime);
        mSpawn->fLaunch();
        for (u32 tick = 1; tick <= 16; ++tick)
        {
            mTime += dt;
            level->fSetLevelTime(mTime);
            if (tick == run.mStartsInTick)
            {
                mSpawn->fSetGenerating(true);
            }
            mSpawn->fTick(dt, Ekr::Math::tMat3f::cIdentity);
        }
        ASSERT_EQ(mProduced.size(), 3u);
        for (u32 k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(mProduced[k].mTime, run.mTimes[k], 1e-4f) << k;
        }
    }
}

TEST_F(WaveSpawn, TheDisplayUnitComesFirstInEntryZerosPlace)
{
    tWaveSpawn& spawn = fStart({fEntry("A", 0.0f), fEntry("B", 0.0f)}, 3, 0.0f);
    mWave->fSetDisplayUnit(fEntry("D", 0.0f));
    fRunFor(2.0f);
    ASSERT_EQ(mProduced.size(), 3u);
    EXPECT_EQ(mProduced[0].mId, "D");
    EXPECT_EQ(mProduced[1].mId, "B") << "the lead took entry 0's place";
    EXPECT_EQ(mProduced[2].mId, "A");
    EXPECT_EQ(spawn.fLeadUnit(), mUnits[0].fGetRawPtr());
}

// The lead of a wave of another team than the primary player's carries a barrage roll; a list's
// "AssignPickup" goes to every unit it sends, the lead's roll included.
TEST_F(WaveSpawn, AnEnemyLeadCarriesABarrageRollAndTheListsPickupGoesToAll)
{
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    const struct
    {
        Ekr::s32 mPrimaryTeam;
        Ekr::s32 mListPickup;
        Ekr::s32 mLead;
        Ekr::s32 mOther;
    } cases[] = {{0, -1, PICKUPS_BARRAGE_ROLL, -1},
                 {1, -1, -1, -1},
                 {0, PICKUPS_AMMO_1, PICKUPS_AMMO_1, PICKUPS_AMMO_1}};
    for (const auto& test : cases)
    {
        host.mMainPlayerTeam = [&test] { return test.mPrimaryTeam; };
        mUnits.clear();
        fStart({fEntry("A", 0.0f)}, 2, 0.0f);
        mList->mAssignPickup = test.mListPickup;
        mWave->fSetDisplayUnit(fEntry("D", 0.0f));
        fRunFor(2.0f);
        ASSERT_EQ(mUnits.size(), 2u);
        EXPECT_EQ(fUnit(0).fPickup(), test.mLead) << test.mPrimaryTeam << " " << test.mListPickup;
        EXPECT_EQ(fUnit(1).fPickup(), test.mOther) << test.mPrimaryTeam << " " << test.mListPickup;
    }
}

TEST_F(WaveSpawn, ReadyingUnitsTakeDistinctSlotsAndLaunchTogether)
{
    tWaveSpawn& spawn = fStart({fEntry("A", 0.0f)}, 10, 0.5f);
    fRunFor(10.0f);
    ASSERT_EQ(spawn.fSpawnedCount(), 10u);
    const tWaveSpawn::tWaveSpawnUnitGroup* group = spawn.fGroup(tStringPtr("A"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->mHeld.size(), 10u);
    EXPECT_TRUE(group->mFreeSlots.empty());
    std::vector<u32> slots;
    for (const tWaveSpawn::tHeldUnit& held : group->mHeld)
    {
        slots.push_back(held.mSlot);
    }
    std::sort(slots.begin(), slots.end());
    for (u32 i = 0; i < 10; ++i)
    {
        EXPECT_EQ(slots[i], i);
    }
    EXPECT_FLOAT_EQ(spawn.fSlotFraction(3), 0.3f);
    EXPECT_EQ(spawn.fAliveCount(), 0u) << "held units are not alive yet";
    spawn.fLaunch();
    EXPECT_TRUE(group->mHeld.empty());
    EXPECT_EQ(group->mAliveUnits.size(), 10u);
    EXPECT_EQ(spawn.fAliveCount(), 10u);
    EXPECT_EQ(spawn.fAliveCountOfIcon(fEntry("A", 0.0f)), 10u);
    EXPECT_EQ(spawn.fAliveCountOfIcon(fEntry("B", 0.0f)), 0u);
}

TEST_F(WaveSpawn, AHeldUnitLostBeforeLaunchIsMadeAgain)
{
    tWaveSpawn& spawn = fStart({fEntry("A", 0.0f)}, 2, 1.0f);
    fRunFor(2.0f);
    ASSERT_EQ(mProduced.size(), 2u);
    const u32 slot = spawn.fGroup(tStringPtr("A"))->mHeld[0].mSlot;
    spawn.fOnUnitRemoved(fUnit(0), nullptr);
    EXPECT_EQ(spawn.fSpawnedCount(), 1u);
    ASSERT_EQ(spawn.fGroup(tStringPtr("A"))->mFreeSlots.size(), 1u);
    EXPECT_EQ(spawn.fGroup(tStringPtr("A"))->mFreeSlots[0], slot);
    fRunFor(1.0f);
    EXPECT_EQ(mProduced.size(), 3u) << "a replacement";
    EXPECT_EQ(spawn.fSpawnedCount(), 2u);
}

TEST_F(WaveSpawn, AWaveWipedOutByOnePlayerPaysHimTheBonus)
{
    tWaveSpawn& spawn = fStart({fEntry("A", 0.0f)}, 2, 1.0f);
    spawn.fLaunch();
    fRunFor(2.0f);
    ASSERT_EQ(spawn.fAliveCount(), 2u);
    // Player 1 is of the generator's team: his kill counts for nobody.
    spawn.fOnUnitRemoved(fUnit(0), mSeats[1].fGetRawPtr());
    EXPECT_FALSE(spawn.fFinished());
    spawn.fOnUnitRemoved(fUnit(1), mSeats[0].fGetRawPtr());
    EXPECT_TRUE(spawn.fFinished());
    EXPECT_TRUE(mBonuses.empty()) << "player 0 killed one of two";
    EXPECT_TRUE(mChainResets.empty()) << "the only other player is of the generator's team";
    EXPECT_TRUE(spawn.fIsDone());

    mBonuses.clear();
    mUnits.clear();
    tWaveSpawn& second = fStart({fEntry("A", 0.0f)}, 2, 1.0f);
    second.fLaunch();
    fRunFor(2.0f);
    second.fOnUnitRemoved(fUnit(0), mSeats[0].fGetRawPtr());
    second.fOnUnitRemoved(fUnit(1), mSeats[0].fGetRawPtr());
    ASSERT_EQ(mBonuses.size(), 1u);
    EXPECT_EQ(mBonuses[0].first, mSeats[0].fGetRawPtr());
}

// In co-op the other machine's player is a seat of the session without an index here (a copy of
// team 0 beside this machine's player 0): the wave he wipes out alone pays him, not the player
// of an index, and this machine's player of his team loses his chain; both machines, which
// count by the same seats, pay the same seat.
TEST_F(WaveSpawn, AWaveWipedOutByTheOtherMachinesPlayerPaysHisSeat)
{
    const tPlayerPtr other(new tPlayer);
    other->fSetTeam(0);
    mSeats.push_back(other);
    tWaveSpawn& spawn = fStart({fEntry("A", 0.0f)}, 2, 1.0f);
    spawn.fLaunch();
    fRunFor(2.0f);
    ASSERT_EQ(spawn.fAliveCount(), 2u);
    spawn.fOnUnitRemoved(fUnit(0), other.fGetRawPtr());
    spawn.fOnUnitRemoved(fUnit(1), other.fGetRawPtr());
    ASSERT_TRUE(spawn.fFinished());
    ASSERT_EQ(mBonuses.size(), 1u);
    EXPECT_EQ(mBonuses[0].first, other.fGetRawPtr());
    EXPECT_EQ(mChainResets, std::vector<const tPlayer*>{mSeats[0].fGetRawPtr()})
        << "player 1 is of the generator's team";

    // One kill each of player 0 and the other seat: nobody wiped it out alone.
    mBonuses.clear();
    mChainResets.clear();
    mUnits.clear();
    tWaveSpawn& shared = fStart({fEntry("A", 0.0f)}, 2, 1.0f);
    shared.fLaunch();
    fRunFor(2.0f);
    shared.fOnUnitRemoved(fUnit(0), mSeats[0].fGetRawPtr());
    shared.fOnUnitRemoved(fUnit(1), other.fGetRawPtr());
    EXPECT_TRUE(mBonuses.empty());
    EXPECT_EQ(mChainResets, std::vector<const tPlayer*>{mSeats[0].fGetRawPtr()});
}

// A wave kept out of the live count counts none of its units alive, and their removals leave
// the count at 0 rather than wrapping it.
TEST_F(WaveSpawn, AWaveOutOfTheLiveCountNeverCountsBelowZero)
{
    tWaveSpawn& spawn = fStart({fEntry("A", 0.0f)}, 2, 1.0f);
    mWave->mExcludeFromLiveUnitCount = 1;
    spawn.fLaunch();
    fRunFor(2.0f);
    ASSERT_EQ(mProduced.size(), 2u);
    EXPECT_EQ(spawn.fAliveCount(), 0u);
    spawn.fOnUnitRemoved(fUnit(0), mSeats[0].fGetRawPtr());
    spawn.fOnUnitRemoved(fUnit(1), mSeats[0].fGetRawPtr());
    EXPECT_EQ(spawn.fAliveCount(), 0u);
    EXPECT_EQ(spawn.fSpawnedCount(), 2u);
}

TEST_F(WaveSpawn, CountOverrideAndUnspawnableEntries)
{
    {
        Ekr::tScopedDevVar limit("Gameplay_Waves_SpawnCountOverride", "2");
        fStart({fEntry("A", 0.0f)}, 9, 1.0f);
    }
    EXPECT_EQ(mSpawn->fTotal(), 2u);
    fRunFor(10.0f);
    EXPECT_EQ(mProduced.size(), 2u);

    // An entry whose scene gives no unit, or that has no scene, counts as made.
    mProduced.clear();
    tWaveSpawn& spawn = fStart({fEntry("GHOST", 0.0f), fEntry("NOWHERE", 0.0f), fEntry("A", 0.0f)}, 3, 0.0f);
    fRunFor(2.0f);
    EXPECT_EQ(spawn.fSpawnedCount(), 3u);
    ASSERT_NE(spawn.fGroup(tStringPtr("A")), nullptr);
    EXPECT_EQ(spawn.fGroup(tStringPtr("A"))->mHeld.size(), 1u);
    EXPECT_EQ(spawn.fGroup(tStringPtr("GHOST")), nullptr);
}

TEST_F(WaveSpawn, AGoneGeneratorStopsProductionAndRemovalsStillCount)
{
    tWaveSpawn& spawn = fStart({fEntry("A", 0.0f)}, 4, 1.0f);
    spawn.fLaunch();
    fRunFor(2.0f);
    ASSERT_EQ(spawn.fAliveCount(), 2u);
    mGenerator->fDeleteImmediate();
    mGenerator.fRelease();
    EXPECT_EQ(spawn.fGenerator(), nullptr);
    fRunFor(5.0f);
    EXPECT_EQ(spawn.fSpawnedCount(), 2u);
    spawn.fOnUnitRemoved(fUnit(0), nullptr);
    EXPECT_EQ(spawn.fAliveCount(), 1u);
    // Ending all units leaves nothing counted as held or alive.
    spawn.fRemoveAll();
    EXPECT_TRUE(spawn.fGroup(tStringPtr("A"))->mAliveUnits.empty());
    EXPECT_TRUE(spawn.fFinished());
}

// Units A and B of a table whose column 43 names A's focus item and leaves B's empty.
std::string fFocusUnits()
{
    std::string header = "row | Entity:f";
    std::string blanks;
    for (int column = 1; column < tWaveSpawn::cFocusColumn; ++column)
    {
        header += " | c" + std::to_string(column) + ":n";
        blanks += " | ";
    }
    return "[table USA]\n" + header + " | Focus:s\n" + "A | units/a.ekrb" + blanks + " | FOCUS_TANK\n" +
           "B | units/b.ekrb" + blanks + " | \n";
}

// The camera focus is asked for once per spawn, for the focus item of the unit's column 43; a
// unit whose column is empty asks for nothing and still uses the spawn's turn.
TEST_F(WaveSpawn, TheCameraFocusIsAskedForOncePerSpawn)
{
    std::vector<std::string> focused;
    tFakeWaveServices host(tFakeWaveServices::cOverInstalled);
    host.mFocusTarget = [&](Ekr::tEntity& unit, const tStringPtr& item) {
        focused.push_back(std::string(tUnitLogic::fFromEntity(&unit)->fUnitId().fCStr()) + ":" +
                          item.fCStr());
    };
    const Ekr::tResourcePtr file = fLoadTableFile("focus.tab", fFocusUnits().c_str());
    ASSERT_TRUE(file);
    mTables.fSetFile(file);
    tWaveSpawn& spawn = fStart({fEntry("A", 0.0f), fEntry("B", 0.0f)}, 2, 1.0f);
    spawn.fLaunch();
    fRunFor(4.0f);
    ASSERT_EQ(mUnits.size(), 2u);
    EXPECT_FALSE(spawn.fFocusUsed());
    spawn.fFocusOnce(fUnit(0));
    spawn.fFocusOnce(fUnit(0));
    spawn.fFocusOnce(fUnit(1));
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0], "A:FOCUS_TANK");

    tWaveSpawn& other = fStart({fEntry("B", 0.0f)}, 1, 1.0f);
    other.fFocusOnce(fUnit(1));
    other.fFocusOnce(fUnit(0));
    EXPECT_EQ(focused.size(), 1u) << "B's empty column used the turn";
    EXPECT_TRUE(other.fFocusUsed());
}
} // namespace
} // namespace Gav
