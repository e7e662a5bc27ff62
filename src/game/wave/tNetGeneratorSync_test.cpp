#include "game/wave/tNetGeneratorSync.hpp"

#include "game/level/net/tNetSyncBytes_test.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/trees/tNetSpawnedUnitSync.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/wave/tWaveSpawn.hpp"
#include "game/wave/tWaveTestLevel_test.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;
using NetSyncBytes::tBytes;

struct tHeld
{
    template <typename tLogic>
    explicit tHeld(tLogic* logic) : mLogic(logic)
    {
        mEntity->fAcquireLogic(logic);
    }
    Ekr::tLogic* mLogic;
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity{new Ekr::tEntity()};
};

// One machine's generator with its component, its player and the units it spawned.
struct tMachine
{
    explicit tMachine(bool authority)
    {
        mGenerator->fSetNetId(1000000);
        mSync = new tNetGeneratorSync(mPlayer.mEntity.fGetRawPtr(), mGeneratorLogic, authority, 77, 2);
        mSync->fBuildTree(*mGeneratorLogic);
    }
    tUnitLogic& fSpawn()
    {
        mUnits.emplace_back(new tUnitLogic());
        tNetObjectRegistry* before = tNetObjectRegistry::fSwapInstance(&mRegistry);
        mSync->fAddSpawnedUnit(static_cast<tUnitLogic&>(*mUnits.back().mLogic));
        tNetObjectRegistry::fSwapInstance(before);
        return static_cast<tUnitLogic&>(*mUnits.back().mLogic);
    }
    tGeneratorLogic* mGeneratorLogic = new tGeneratorLogic();
    tHeld mGeneratorHeld{mGeneratorLogic};
    tGeneratorLogic* mGenerator = mGeneratorLogic;
    tHeld mPlayer{new tUnitLogic()};
    tNetObjectRegistry mRegistry;
    Ekr::tRefCounterPtr<tNetGeneratorSync> mSync;
    std::vector<tHeld> mUnits;
};



TEST(NetGeneratorSync, ItsUnitsGetTreesAfterTheUseLockWithTheSameIdsOnEveryMachine)
{
    tMachine owner(true);
    tMachine copy(false);
    EXPECT_EQ(owner.mSync->fUseLock()->fSyncId(), 0u);
    EXPECT_EQ(owner.mGenerator->fUseLock(), owner.mSync->fUseLock());
    for (int i = 0; i < 3; ++i)
    {
        tUnitLogic& here = owner.fSpawn();
        tUnitLogic& there = copy.fSpawn();
        ASSERT_NE(here.fSpawnedUnitSync(), nullptr);
        EXPECT_EQ(here.fSpawnedUnitSync()->fSyncId(), static_cast<u32>(i + 1));
        EXPECT_EQ(there.fSpawnedUnitSync()->fSyncId(), here.fSpawnedUnitSync()->fSyncId());
        EXPECT_EQ(static_cast<tNetSpawnedUnitSync*>(there.fSpawnedUnitSync())->fSeed(),
                  static_cast<tNetSpawnedUnitSync*>(here.fSpawnedUnitSync())->fSeed());
        // Spawned units on the generator's id.
        EXPECT_EQ(here.fNetId(), 1000000 + 10000 + i);
    }
    // Without its player a generator's component makes no trees.
    owner.mPlayer.mEntity.fRelease();
    tUnitLogic& late = owner.fSpawn();
    EXPECT_EQ(late.fSpawnedUnitSync(), nullptr);
}

TEST(NetGeneratorSync, ACopyCountsAUnitGoneOnlyOnceTheOwnerReportedIt)
{
    tMachine owner(true);
    tMachine copy(false);
    for (int i = 0; i < 12; ++i)
    {
        owner.fSpawn();
        copy.fSpawn();
    }
    const auto unit = [](tMachine& machine, int i) -> tUnitLogic&
    { return static_cast<tUnitLogic&>(*machine.mUnits[static_cast<std::size_t>(i)].mLogic); };

    // The copy's unit 0 dies first: not counted until the owner's report arrives.
    EXPECT_FALSE(tNetGeneratorSync::fCountUnitGone(copy.mSync.fGetRawPtr(), unit(copy, 0), false));
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mSync).empty());
    // Ten of the owner's units go between two sends: one record of ten ids.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_TRUE(tNetGeneratorSync::fCountUnitGone(owner.mSync.fGetRawPtr(), unit(owner, i), false));
    }
    const tBytes ten = NetSyncBytes::fSent(*owner.mSync);
    ASSERT_EQ(ten.size(), 21u);
    EXPECT_EQ(ten[0], 10);
    EXPECT_EQ(ten[1], 1) << "unit 0's tree is child 1";
    EXPECT_TRUE(NetSyncBytes::fSent(*owner.mSync).empty());
    NetSyncBytes::fGive(*copy.mSync, ten);
    EXPECT_TRUE(copy.mSync->fIsUnitReported(unit(copy, 0)));
    EXPECT_TRUE(tNetGeneratorSync::fCountUnitGone(copy.mSync.fGetRawPtr(), unit(copy, 0), false));
    EXPECT_FALSE(copy.mSync->fIsUnitReported(unit(copy, 0))) << "the report is used up";
    // A forced removal counts at once; without a component the count always goes down.
    EXPECT_TRUE(tNetGeneratorSync::fCountUnitGone(copy.mSync.fGetRawPtr(), unit(copy, 11), true));
    EXPECT_TRUE(tNetGeneratorSync::fCountUnitGone(nullptr, unit(copy, 11), false));
    // A list that lies about its count is not taken.
    NetSyncBytes::fGive(*copy.mSync, tBytes{3, 11, 0});
    EXPECT_FALSE(copy.mSync->fIsUnitReported(unit(copy, 10)));
    // A copy cannot report the owner's units gone: the owner takes no record.
    NetSyncBytes::fGive(*owner.mSync, tBytes{1, 11, 0});
    EXPECT_TRUE(owner.mSync->fReportedIds().empty());
}

TEST(NetGeneratorSync, TheComponentLastsWhileItsSpawnedUnitsDo)
{
    tMachine copy(false);
    copy.fSpawn();
    tNetSyncEntry later;
    later.mId = 5;
    copy.mSync->fOnOrphanEntry(later);
    EXPECT_EQ(copy.mSync->fOrphanEntryCount(), 1u) << "an entry for a unit not spawned yet waits";
    copy.mGeneratorHeld.mEntity.fRelease();
    EXPECT_FALSE(copy.mSync->fIsFinished()) << "its unit lives";
    copy.mUnits.clear();
    copy.mSync->fTick();
    EXPECT_TRUE(copy.mSync->fIsFinished());
}

using NetGeneratorSpawn = tWaveTestLevel;

// A generator with replicated state gives each unit its wave spawns a tree, after its lock.
TEST_F(NetGeneratorSpawn, TheUnitsAWaveSpawnsGetTreesOfTheGenerator)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> generator(new Ekr::tEntity());
    auto* logic = new tGeneratorLogic();
    generator->fAcquireLogic(logic);
    generator->fSetEnumValue(1, 1);
    tHeld player(new tUnitLogic());
    Ekr::tRefCounterPtr<tNetGeneratorSync> sync(new tNetGeneratorSync(player.mLogic, logic, true, 3, 2));
    sync->fBuildTree(*logic);
    EXPECT_EQ(tNetGeneratorSync::fOf(*logic), sync.fGetRawPtr());
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    const tWaveSpawnPtr spawn(new tWaveSpawn(*wave, 2, generator.fGetRawPtr()));
    spawn->fSetGenerating(true);
    for (int i = 0; i < 4; ++i)
    {
        spawn->fTick(0.5f, Ekr::Math::tMat3f::cIdentity);
    }
    ASSERT_EQ(mProduced.size(), 2u);
    for (u32 i = 0; i < 2; ++i)
    {
        const tNetSyncComponent* tree = fUnit(i).fSpawnedUnitSync();
        ASSERT_NE(tree, nullptr) << i;
        EXPECT_EQ(tree->fSyncId(), i + 1) << i;
    }
    logic->fSetNetSync(nullptr);
}

// A launched wave of two on each machine: the owner counts its units out as they go and
// reports them; a copy counts out only the units the owner reported, when the report is in.
TEST_F(NetGeneratorSpawn, ACopysWaveCountsAUnitOutOnlyOnceTheOwnerReportedIt)
{
    struct tSide
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mGenerator{new Ekr::tEntity()};
        tGeneratorLogic* mLogic = new tGeneratorLogic();
        tHeld mPlayer{new tUnitLogic()};
        Ekr::tRefCounterPtr<tNetGeneratorSync> mSync;
        tWaveSpawnPtr mSpawn;
    };
    tSide sides[2];
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 2, 1.0f);
    for (u32 s = 0; s < 2; ++s)
    {
        tSide& side = sides[s];
        side.mGenerator->fAcquireLogic(side.mLogic);
        side.mGenerator->fSetEnumValue(1, 1);
        side.mSync = new tNetGeneratorSync(side.mPlayer.mLogic, side.mLogic, s == 0, 3, 2);
        side.mSync->fBuildTree(*side.mLogic);
        side.mSpawn = new tWaveSpawn(*wave, 2, side.mGenerator.fGetRawPtr());
        side.mSpawn->fSetGenerating(true);
        side.mSpawn->fLaunch();
        for (int i = 0; i < 4; ++i)
        {
            side.mSpawn->fTick(0.5f, Ekr::Math::tMat3f::cIdentity);
        }
        ASSERT_EQ(side.mSpawn->fAliveCount(), 2u) << s;
    }
    tSide& owner = sides[0];
    tSide& copy = sides[1];
    // The first two units made are the owner's, the next two the copy's.
    ASSERT_EQ(mProduced.size(), 4u);

    // The copy's first unit dies before the owner's: it stays counted, also through sweeps.
    copy.mSpawn->fOnUnitRemoved(fUnit(2), -1);
    copy.mSpawn->fOnUnitRemoved(fUnit(2), -1);
    EXPECT_EQ(copy.mSpawn->fAwaitingReportCount(), 1u) << "once, however often it is removed";
    copy.mSpawn->fSweep();
    EXPECT_EQ(copy.mSpawn->fAliveCount(), 2u);

    owner.mSpawn->fOnUnitRemoved(fUnit(0), -1);
    EXPECT_EQ(owner.mSpawn->fAliveCount(), 1u) << "the owner counts at once";
    EXPECT_EQ(owner.mSync->fOutbox(), std::vector<Ekr::u16>{1}) << "and reports the unit's tree id";
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    copy.mSpawn->fSweep();
    EXPECT_EQ(copy.mSpawn->fAliveCount(), 1u);
    EXPECT_EQ(copy.mSpawn->fAwaitingReportCount(), 0u);
    EXPECT_TRUE(copy.mSync->fReportedIds().empty()) << "the report is used up";
    EXPECT_TRUE(copy.mSync->fOutbox().empty()) << "a copy reports nothing back";

    // A report that comes first lets the removal count at once.
    owner.mSpawn->fOnUnitRemoved(fUnit(1), -1);
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    copy.mSpawn->fOnUnitRemoved(fUnit(3), -1);
    EXPECT_EQ(copy.mSpawn->fAliveCount(), 0u);
    EXPECT_EQ(owner.mSpawn->fAliveCount(), 0u);
    for (tSide& side : sides)
    {
        side.mLogic->fSetNetSync(nullptr);
    }
}
} // namespace
} // namespace Gav
