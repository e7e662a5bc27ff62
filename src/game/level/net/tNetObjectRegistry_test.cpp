#include "game/level/net/tNetObjectRegistry.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tEntity;
using Ekr::tRefCounterPtr;

struct NetObjectRegistry : ::testing::Test
{
    tEntity* fMake()
    {
        mEntities.emplace_back(new tEntity());
        return mEntities.back().fGetRawPtr();
    }
    tNetObjectRegistry mRegistry;
    std::vector<tRefCounterPtr<tEntity>> mEntities;
};

TEST_F(NetObjectRegistry, EachCategoryStartsAtItsOwnNumberAfterAReset)
{
    struct tCase
    {
        Ekr::u32 mCategory;
        Ekr::s32 mBase;
        Ekr::s32 mFirst;
        Ekr::s32 mSecond;
    };
    // Players and generators multiply their counter; the others add it to the base.
    const tCase cases[] = {
        {0, 0, 100000, 200000},      {1, 0, 1000000, 2000000}, {2, 100000, 110000, 110001},
        {3, 200000, 201000, 201001}, {4, 0, 2000, 2001},       {5, 300000, 303000, 303001},
    };
    for (const tCase& c : cases)
    {
        tEntity* first = fMake();
        tEntity* second = fMake();
        EXPECT_EQ(mRegistry.fRegister(c.mCategory, c.mBase, first), c.mFirst) << c.mCategory;
        EXPECT_EQ(mRegistry.fRegister(c.mCategory, c.mBase, second), c.mSecond) << c.mCategory;
        EXPECT_EQ(first->fNetId(), c.mFirst);
        EXPECT_EQ(mRegistry.fFind(c.mSecond), second);
    }
    mRegistry.fReset();
    EXPECT_EQ(mRegistry.fCount(), 0u);
    EXPECT_EQ(mRegistry.fRegister(5, 7, fMake()), 3007);
    EXPECT_EQ(mRegistry.fRegister(0, 0, fMake()), 100000);
}

// Only the id registered last in a category under its base gives its number back, and only in
// the categories that add their counter to a base: the base's next registration of the
// category then takes that number again; otherwise the counters go on.
TEST_F(NetObjectRegistry, TheLastNumberOfABaseCategoryIsGivenBack)
{
    struct tCase
    {
        Ekr::u32 mCategory;
        Ekr::s32 mBase;
        Ekr::s32 mId;
        bool mGiven;
        Ekr::s32 mNextId; // of the category's next registration under the base (0 under 0)
    };
    // Two turrets 303000 and 303001 below 300000, one below 100000, one player 100000, one
    // generator 1000000.
    const tCase cases[] = {
        {5, 300000, 303001, true, 303001},  // the last
        {5, 300000, 303000, false, 303002}, // not the last
        {5, 100000, 303001, false, 103001}, // another base's
        {5, 200000, 203000, false, 203000}, // a base that has taken none
        {5, -1, 2999, false, -1},           // no base
        {0, 0, 100000, false, 200000},      // players keep their numbers
        {1, 0, 1000000, false, 2000000},    // so do generators
        {6, 0, 0, false, -1},               // no such category
    };
    for (const tCase& c : cases)
    {
        mRegistry.fReset();
        mRegistry.fRegister(5, 300000, fMake());
        mRegistry.fRegister(5, 300000, fMake());
        mRegistry.fRegister(5, 100000, fMake());
        mRegistry.fRegister(0, 0, fMake());
        mRegistry.fRegister(1, 0, fMake());
        EXPECT_EQ(mRegistry.fGiveBackLast(c.mCategory, c.mBase, c.mId), c.mGiven) << c.mId;
        EXPECT_EQ(mRegistry.fRegister(c.mCategory, c.mBase, fMake()), c.mNextId) << c.mId;
    }
}

// Two players' turrets come about at once, one on each machine, each machine registering its
// own player's first: with a counter for each base both machines give each turret the same id
// (with one counter shared by the bases, each would number its own player's turret first).
TEST_F(NetObjectRegistry, EachBaseNumbersItsOwnObjectsWhateverTheOrderOfTheBases)
{
    tNetObjectRegistry other;
    tEntity* hostTurret = fMake();
    tEntity* clientTurret = fMake();
    EXPECT_EQ(mRegistry.fRegister(5, 100000, hostTurret), 103000);
    EXPECT_EQ(mRegistry.fRegister(5, 200000, clientTurret), 203000);
    EXPECT_EQ(other.fRegister(5, 200000, fMake()), 203000);
    EXPECT_EQ(other.fRegister(5, 100000, fMake()), 103000);
    EXPECT_EQ(mRegistry.fRegister(5, 100000, fMake()), 103001);
    EXPECT_EQ(other.fRegister(5, 100000, fMake()), 103001);
}

TEST_F(NetObjectRegistry, RefusalsChangeNoCounterAndEachBaseHasItsOwnCounters)
{
    tEntity* entity = fMake();
    EXPECT_EQ(mRegistry.fRegister(6, 0, entity), -1);
    EXPECT_EQ(mRegistry.fRegister(2, -1, entity), -1);
    EXPECT_EQ(mRegistry.fRegister(2, 0, nullptr), -1);
    EXPECT_EQ(entity->fNetId(), -1);
    EXPECT_EQ(mRegistry.fCount(), 0u);
    // Category 0 ignores its base; category 2 counts under each base apart.
    EXPECT_EQ(mRegistry.fRegister(0, 0, fMake()), 100000);
    EXPECT_EQ(mRegistry.fRegister(0, 5, fMake()), 200000);
    EXPECT_EQ(mRegistry.fRegister(2, 100000, fMake()), 110000);
    EXPECT_EQ(mRegistry.fRegister(2, 200000, fMake()), 210000);
    EXPECT_EQ(mRegistry.fFind(-1), nullptr);
    EXPECT_EQ(mRegistry.fFind(123), nullptr);
    // A number passed over is taken from the base's counter; players, generators, unknown
    // categories and no base have none to pass over.
    EXPECT_TRUE(mRegistry.fPassOverNumber(2, 100000));
    EXPECT_FALSE(mRegistry.fPassOverNumber(0, 0));
    EXPECT_FALSE(mRegistry.fPassOverNumber(1, 0));
    EXPECT_FALSE(mRegistry.fPassOverNumber(6, 0));
    EXPECT_FALSE(mRegistry.fPassOverNumber(2, -1));
    EXPECT_EQ(mRegistry.fRegister(2, 100000, fMake()), 110002);
    EXPECT_EQ(mRegistry.fRegister(2, 200000, fMake()), 210001);
    EXPECT_EQ(mRegistry.fRegister(0, 0, fMake()), 300000);
    EXPECT_EQ(mRegistry.fRegister(1, 0, fMake()), 1000000);
}

// Seats take their players in a different order on each machine (a bot seat only once its
// level spawns): a player registered by its number gets the id the in-order list gives it.
TEST_F(NetObjectRegistry, APlayerRegisteredByItsNumberGetsItsIdWhateverTheOrder)
{
    tEntity* second = fMake();
    tEntity* first = fMake();
    EXPECT_EQ(mRegistry.fRegisterPlayer(1, second), 200000);
    EXPECT_EQ(mRegistry.fRegisterPlayer(0, first), 100000);
    EXPECT_EQ(first->fNetId(), 100000);
    EXPECT_EQ(mRegistry.fFind(200000), second);
    // The counter is past the highest number, not moved back by a lower one.
    EXPECT_EQ(mRegistry.fRegister(0, 0, fMake()), 300000);
    EXPECT_EQ(mRegistry.fRegisterPlayer(tNetObjectRegistry::cMaxPlayerNumber, fMake()), 2147400000);
    const Ekr::u32 count = mRegistry.fCount();
    tEntity* refused = fMake();
    for (const Ekr::s32 number : {-1, tNetObjectRegistry::cMaxPlayerNumber + 1})
    {
        EXPECT_EQ(mRegistry.fRegisterPlayer(number, refused), -1) << number;
    }
    EXPECT_EQ(mRegistry.fRegisterPlayer(0, nullptr), -1);
    EXPECT_EQ(refused->fNetId(), -1);
    EXPECT_EQ(mRegistry.fCount(), count);
}

TEST_F(NetObjectRegistry, ADeadEntryIsDroppedByTheLookUpThatMeetsIt)
{
    tRefCounterPtr<Ekr::tSceneGraph> scene(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)));
    tEntity* a = fMake();
    tEntity* b = fMake();
    tEntity* c = fMake();
    for (tEntity* entity : {a, b, c})
    {
        scene->fRootEntity().fAddChild(entity);
    }
    EXPECT_EQ(mRegistry.fRegister(5, 0, a), 3000);
    EXPECT_EQ(mRegistry.fRegister(5, 0, b), 3001);
    EXPECT_EQ(mRegistry.fRegister(5, 0, c), 3002);
    b->fDeleteImmediate();
    EXPECT_EQ(mRegistry.fFind(3001), nullptr);
    ASSERT_EQ(mRegistry.fCount(), 2u);
    // The last live entry took the dead one's place.
    EXPECT_EQ(mRegistry.fEntry(0), a);
    EXPECT_EQ(mRegistry.fEntry(1), c);
    // Of two live logics with one id the later registered is found.
    EXPECT_EQ(mRegistry.fFind(3002), c);
    a->fSetNetId(3002);
    EXPECT_EQ(mRegistry.fFind(3002), c);
}
TEST_F(NetObjectRegistry, AMeetingIdIsCountedAndTheNumberingKept)
{
    // A spawned unit of base 0 takes 10000; a vehicle of base 9000 takes 9000 + 1000.
    EXPECT_EQ(mRegistry.fRegister(2, 0, fMake()), 10000);
    EXPECT_EQ(mRegistry.fRegister(3, 9000, fMake()), 10000);
    EXPECT_EQ(mRegistry.fCollisions(), 1u);
    EXPECT_EQ(mRegistry.fRegister(3, 9000, fMake()), 10001);
    EXPECT_EQ(mRegistry.fCollisions(), 1u);
    mRegistry.fReset();
    EXPECT_EQ(mRegistry.fCollisions(), 0u);

    // A swapped-in registry is the process's until swapped back.
    tNetObjectRegistry& own = tNetObjectRegistry::fInstance();
    EXPECT_EQ(tNetObjectRegistry::fSwapInstance(&mRegistry), nullptr);
    EXPECT_EQ(&tNetObjectRegistry::fInstance(), &mRegistry);
    EXPECT_EQ(tNetObjectRegistry::fSwapInstance(nullptr), &mRegistry);
    EXPECT_EQ(&tNetObjectRegistry::fInstance(), &own);
}

} // namespace
} // namespace Gav
