#include "game/level/net/tNetSyncHub_test.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/trees/tNetHeroSync.hpp"
#include "game/unit/trees/tFakeNetHero_test.hpp"
#include "game/unit/trees/tNetSpawnedUnitSync.hpp"

#include "engine/scene/events/tLogicEvent.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;
using Ekr::Math::tVec3f;

struct tPlaced
{
    tPlaced() { mEntity->fAcquireLogic(mUnit); }
    tFakeHero* mUnit = new tFakeHero();
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity{new Ekr::tEntity()};
};

// Two machines, the player of slot 0 on the first: its hero and a unit given to it get their
// trees on both, in the same order, and what the owner's copy does reaches the other.
TEST(NetTreesHub, AHeroAndASpawnedUnitBelowAPlayersRootReplicateThroughItsMessages)
{
    tNetSyncHub hub;
    hub.fAddMachine();
    hub.fAddMachine();
    hub.fBuildPlayerRoots(0x99u, {{0, 0}, {1, 1}});
    tPlaced heroes[2];
    tPlaced soldiers[2];
    tNetHeroSync* heroTrees[2] = {};
    tNetSpawnedUnitSync* soldierTrees[2] = {};
    for (int m = 0; m < 2; ++m)
    {
        tNetSyncHub::tMachine& machine = hub.fMachine(m);
        hub.fOn(machine, [&] {
            tPlayerActionNode& root = *machine.fRoot(0);
            heroTrees[m] = tNetHeroSync::fAddHeroTree(root, *heroes[m].mEntity, 100000, 0);
            soldierTrees[m] = tNetSpawnedUnitSync::fAddSpawnedUnit(root, *soldiers[m].mEntity, 100000);
        });
        ASSERT_NE(heroTrees[m], nullptr);
        ASSERT_NE(soldierTrees[m], nullptr);
        EXPECT_EQ(heroTrees[m]->fSyncId(), 2u);
        EXPECT_EQ(soldierTrees[m]->fSyncId(), 3u);
    }
    EXPECT_EQ(heroes[0].mUnit->fNetId(), heroes[1].mUnit->fNetId()) << "hero ids agree";
    EXPECT_EQ(soldierTrees[0]->fSeed(), soldierTrees[1]->fSeed());

    // The owner's hero moves and melees, its soldier hears an event: one message carries all.
    heroes[0].mEntity->fMoveTo(tVec3f(4.0f, 0.0f, 0.0f));
    heroTrees[0]->fQueueEvent({tNetHeroSync::cEventMelee, {}});
    soldierTrees[0]->fQueueEvent({59, {}});
    EXPECT_EQ(hub.fRound(), 1u);
    EXPECT_EQ(heroes[1].mUnit->mCalls, (std::vector<u32>{100, 16}));
    EXPECT_EQ(soldiers[1].mUnit->mCalls, std::vector<u32>{59});
    heroTrees[1]->fGlide().fUpdate(1.0f);
    EXPECT_FLOAT_EQ(heroTrees[1]->fGlide().fPosition().x, 4.0f);
    EXPECT_EQ(hub.fRound(), 0u) << "then nothing";

    // The soldier dies on both: its tree goes at the next send, the hero's stays.
    for (tPlaced& soldier : soldiers)
    {
        soldier.mEntity.fRelease();
    }
    hub.fRound();
    for (int m = 0; m < 2; ++m)
    {
        tPlayerActionNode& root = *hub.fMachine(m).fRoot(0);
        EXPECT_EQ(root.fFindChild(3), nullptr);
        EXPECT_EQ(root.fFindChild(2), heroTrees[m]);
    }
    for (tPlaced& hero : heroes)
    {
        hero.mUnit->mKept.fRelease();
    }
}
} // namespace
} // namespace Gav
