#include "game/wave/tNetGeneratorSync.hpp"

#include "game/level/net/tNetSyncBytes_test.hpp"
#include "game/level/net/tNetSyncHub_test.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tLevelLogic.hpp"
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
using Ekr::s32;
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
    copy.mSpawn->fOnUnitRemoved(fUnit(2), nullptr);
    copy.mSpawn->fOnUnitRemoved(fUnit(2), nullptr);
    EXPECT_EQ(copy.mSpawn->fAwaitingReportCount(), 1u) << "once, however often it is removed";
    copy.mSpawn->fSweep();
    EXPECT_EQ(copy.mSpawn->fAliveCount(), 2u);

    owner.mSpawn->fOnUnitRemoved(fUnit(0), nullptr);
    EXPECT_EQ(owner.mSpawn->fAliveCount(), 1u) << "the owner counts at once";
    EXPECT_EQ(owner.mSync->fOutbox(), std::vector<Ekr::u16>{1}) << "and reports the unit's tree id";
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    copy.mSpawn->fSweep();
    EXPECT_EQ(copy.mSpawn->fAliveCount(), 1u);
    EXPECT_EQ(copy.mSpawn->fAwaitingReportCount(), 0u);
    EXPECT_TRUE(copy.mSync->fReportedIds().empty()) << "the report is used up";
    EXPECT_TRUE(copy.mSync->fOutbox().empty()) << "a copy reports nothing back";

    // A report that comes first lets the removal count at once.
    owner.mSpawn->fOnUnitRemoved(fUnit(1), nullptr);
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    copy.mSpawn->fOnUnitRemoved(fUnit(3), nullptr);
    EXPECT_EQ(copy.mSpawn->fAliveCount(), 0u);
    EXPECT_EQ(owner.mSpawn->fAliveCount(), 0u);
    for (tSide& side : sides)
    {
        side.mLogic->fSetNetSync(nullptr);
    }
}
// Two machines of one networked level, each with its copy of the generator below the root of
// the session host's player (slot 0, played on machine 0), run a launched wave of three. The
// copy puts out the owner's units with the same tree ids, seeds and network ids. A launched unit
// that leaves is not made again. The copy counts a unit out only once the owner's report is in:
// at once as it arrives for a unit that left first, else as its own copy leaves. A copy behind
// its owner puts out its next unit as soon as a record of a unit it has not made arrives.
TEST_F(NetGeneratorSpawn, ACopysGeneratorPutsOutTheOwnersUnitsAndCountsOneOutOnlyWhenTold)
{
    tNetSyncHub hub;
    hub.fAddMachine();
    hub.fAddMachine();
    hub.fBuildPlayerRoots(11, {{0, 0}, {1, 1}});
    struct tSide
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mGenerator{new Ekr::tEntity()};
        tGeneratorLogic* mLogic = new tGeneratorLogic();
        tHeld mPlayer{new tUnitLogic()};
        tNetGeneratorSync* mSync = nullptr;
        tWaveSpawnPtr mSpawn;
    };
    tSide sides[2];
    const tWaveDescPtr wave = fWave({fEntry("A", 0.0f)}, 3, 1.0f);
    const auto tick = [&](s32 machine, int ticks)
    {
        hub.fOn(hub.fMachine(machine),
                [&]
                {
                    for (int i = 0; i < ticks; ++i)
                    {
                        sides[machine].mSpawn->fTick(0.5f, Ekr::Math::tMat3f::cIdentity);
                    }
                });
    };
    const auto removed = [&](s32 machine, u32 unit)
    { hub.fOn(hub.fMachine(machine), [&] { sides[machine].mSpawn->fOnUnitRemoved(fUnit(unit), nullptr); }); };
    for (s32 machine = 0; machine < 2; ++machine)
    {
        tSide& side = sides[machine];
        side.mGenerator->fAcquireLogic(side.mLogic);
        // Standing: a generator that is down starts no wave.
        side.mLogic->fSetHitPoints(100.0f);
        hub.fOn(hub.fMachine(machine),
                [&]
                {
                    tPlayerActionNode& root = *hub.fMachine(machine).fRoot(0);
                    root.fAddGenerator(*side.mGenerator);
                    side.mSync = tNetGeneratorSync::fAddGeneratorTree(root, *side.mGenerator, side.mPlayer.mLogic);
                    side.mLogic->fLaunchWave(*wave, 3);
                    side.mSpawn = side.mLogic->fWaveSpawn(0);
                });
        ASSERT_TRUE(side.mSpawn);
        side.mSpawn->fSetGenerating(true);
        ASSERT_NE(side.mSync, nullptr);
        // After the root's own unit (0) and build actions (1); the level's first generator.
        EXPECT_EQ(side.mSync->fSyncId(), 2u) << machine;
        EXPECT_EQ(side.mLogic->fNetId(), 1000000) << machine;
    }
    // The copy falls behind: one unit out (a second would come a second later) while the owner
    // puts out all three. A record of the owner's third unit hurries the copy's next.
    tick(0, 6);
    tick(1, 1);
    hub.fOn(hub.fMachine(0), [&] { fUnit(2).fDealDamage(1.0f, 0); });
    hub.fRound();
    EXPECT_LE(sides[1].mSpawn->fCountdown(), 0.0f) << "the copy catches up";
    tick(1, 1);
    EXPECT_EQ(sides[1].mSpawn->fSpawnedCount(), 2u);
    tick(1, 4);
    for (const tSide& side : sides)
    {
        ASSERT_EQ(side.mSpawn->fAliveCount(), 3u);
    }
    // The owner's units are 0 to 2, the copy's 3 to 5.
    ASSERT_EQ(mProduced.size(), 6u);
    for (u32 i = 0; i < 3; ++i)
    {
        const auto* here = static_cast<const tNetSpawnedUnitSync*>(fUnit(i).fSpawnedUnitSync());
        const auto* there = static_cast<const tNetSpawnedUnitSync*>(fUnit(i + 3).fSpawnedUnitSync());
        ASSERT_NE(here, nullptr) << i;
        ASSERT_NE(there, nullptr) << i;
        EXPECT_EQ(here->fSyncId(), i + 1) << i;
        EXPECT_EQ(there->fSyncId(), here->fSyncId()) << i;
        EXPECT_EQ(there->fSeed(), here->fSeed()) << i;
        EXPECT_EQ(fUnit(i).fNetId(), 1000000 + 10000 + static_cast<s32>(i)) << i;
        EXPECT_EQ(fUnit(i + 3).fNetId(), fUnit(i).fNetId()) << i;
    }

    // The copy's unit 0 leaves first: it stays counted until the owner's report.
    removed(1, 3);
    EXPECT_EQ(sides[1].mSpawn->fAliveCount(), 3u);
    removed(0, 0);
    EXPECT_EQ(sides[0].mSpawn->fAliveCount(), 2u);
    tick(0, 4);
    tick(1, 4);
    EXPECT_EQ(mProduced.size(), 6u) << "a launched unit that left is not made again";
    EXPECT_EQ(sides[0].mSpawn->fSpawnedCount(), 3u);
    EXPECT_EQ(sides[1].mSpawn->fAliveCount(), 3u) << "not before the report";
    hub.fRound();
    EXPECT_EQ(sides[1].mSpawn->fAliveCount(), 2u) << "counted out as the report arrives";
    EXPECT_EQ(sides[1].mSpawn->fAwaitingReportCount(), 0u);

    // The owner's unit 1 goes: the copy's still walks and stays counted until it leaves too.
    removed(0, 1);
    hub.fRound();
    EXPECT_EQ(sides[1].mSpawn->fAliveCount(), 2u);
    removed(1, 4);
    EXPECT_EQ(sides[1].mSpawn->fAliveCount(), 1u);
    EXPECT_EQ(sides[0].mSpawn->fAliveCount(), 1u);
    // The root holds each generator's entity and the generator its root: as a deleted generator
    // does, each lets go of the other.
    for (s32 machine = 0; machine < 2; ++machine)
    {
        hub.fMachine(machine).fRoot(0)->fReleaseGenerator(*sides[machine].mGenerator);
        sides[machine].mLogic->fSetActionNode(nullptr);
        sides[machine].mLogic->fSetNetSync(nullptr);
    }
}

// The root of the session host's player takes the level's generators that name no player, in
// the level's order, each once: the generator's node, its tree and its generator id.
TEST_F(NetGeneratorSpawn, TheHostsRootTakesTheLevelsGeneratorsThatNameNoPlayerOnce)
{
    tNetObjectRegistry registry;
    tNetObjectRegistry* const before = tNetObjectRegistry::fSwapInstance(&registry);
    tHeld player(new tUnitLogic());
    const tPlayerActionNodePtr root(new tPlayerActionNode(0, true, 9));
    std::vector<tHeld> generators;
    for (int i = 0; i < 3; ++i)
    {
        generators.emplace_back(new tGeneratorLogic());
        generators.back().mEntity->fMoveTo(Ekr::Math::tVec3f(10.0f * static_cast<float>(i), 0.0f, 0.0f));
        // The first names its player: that player's root takes it.
        if (i == 0)
        {
            generators.back().mEntity->fSetEnumValue(tLevelLogic::cEnumPlayerId, 1);
        }
        mLevel->fRegisterGenerator(generators.back().mEntity.fGetRawPtr());
    }
    EXPECT_EQ(tNetGeneratorSync::fAddLevelGenerators(*root, *mLevel, player.mLogic), 2u);
    EXPECT_EQ(tNetGeneratorSync::fAddLevelGenerators(*root, *mLevel, player.mLogic), 0u) << "each once";
    const auto logic = [&](int i)
    { return static_cast<tGeneratorLogic*>(generators[static_cast<std::size_t>(i)].mLogic); };
    EXPECT_EQ(logic(0)->fNetSync(), nullptr);
    EXPECT_EQ(logic(0)->fActionNode(), nullptr);
    EXPECT_EQ(logic(0)->fNetId(), tNetObjectRegistry::cNoId);
    for (int i = 1; i < 3; ++i)
    {
        ASSERT_NE(tNetGeneratorSync::fOf(*logic(i)), nullptr) << i;
        EXPECT_EQ(tNetGeneratorSync::fOf(*logic(i))->fSyncId(), static_cast<u32>(i + 1)) << i;
        EXPECT_EQ(logic(i)->fActionNode(), root.fGetRawPtr()) << i;
        EXPECT_EQ(logic(i)->fNetId(), i * 1000000) << i;
    }
    EXPECT_EQ(root->fGeneratorCount(), 2u);
    for (int i = 0; i < 3; ++i)
    {
        mLevel->fUnregisterGenerator(generators[static_cast<std::size_t>(i)].mEntity.fGetRawPtr());
        root->fReleaseGenerator(*generators[static_cast<std::size_t>(i)].mEntity);
        logic(i)->fSetActionNode(nullptr);
        logic(i)->fSetNetSync(nullptr);
    }
    tNetObjectRegistry::fSwapInstance(before);
}

// On the host the root may hold a generator before it makes the level's trees (the host's player
// took it as the level registered it): the generator gets its tree all the same, with the id the
// other machines give it, so that its launched units leave the node's tracking as theirs do.
TEST_F(NetGeneratorSpawn, AGeneratorTheRootHeldBeforeItsTreeGetsOne)
{
    tNetObjectRegistry registry;
    tNetObjectRegistry* const before = tNetObjectRegistry::fSwapInstance(&registry);
    tHeld player(new tUnitLogic());
    const tPlayerActionNodePtr root(new tPlayerActionNode(0, true, 9));
    std::vector<tHeld> generators;
    for (int i = 0; i < 2; ++i)
    {
        generators.emplace_back(new tGeneratorLogic());
        generators.back().mEntity->fMoveTo(Ekr::Math::tVec3f(10.0f * static_cast<float>(i), 0.0f, 0.0f));
        mLevel->fRegisterGenerator(generators.back().mEntity.fGetRawPtr());
    }
    const auto logic = [&](int i)
    { return static_cast<tGeneratorLogic*>(generators[static_cast<std::size_t>(i)].mLogic); };
    root->fAddGenerator(*generators[1].mEntity);
    ASSERT_EQ(logic(1)->fNetSync(), nullptr);
    EXPECT_EQ(tNetGeneratorSync::fAddLevelGenerators(*root, *mLevel, player.mLogic), 2u);
    EXPECT_EQ(tNetGeneratorSync::fAddLevelGenerators(*root, *mLevel, player.mLogic), 0u) << "each once";
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(tNetGeneratorSync::fOf(*logic(i)), nullptr) << i;
        // The root's first child id for a tree is 2, as the test above has it: the level's order.
        EXPECT_EQ(tNetGeneratorSync::fOf(*logic(i))->fSyncId(), static_cast<u32>(i + 2)) << i;
        EXPECT_EQ(logic(i)->fActionNode(), root.fGetRawPtr()) << i;
    }
    EXPECT_EQ(root->fGeneratorCount(), 2u) << "held once";
    for (int i = 0; i < 2; ++i)
    {
        mLevel->fUnregisterGenerator(generators[static_cast<std::size_t>(i)].mEntity.fGetRawPtr());
        root->fReleaseGenerator(*generators[static_cast<std::size_t>(i)].mEntity);
        logic(i)->fSetActionNode(nullptr);
        logic(i)->fSetNetSync(nullptr);
    }
    tNetObjectRegistry::fSwapInstance(before);
}
} // namespace
} // namespace Gav
