#include "game/unit/trees/tNetHeroSync.hpp"

#include "game/level/net/tNetSyncBytes_test.hpp"
#include "game/unit/trees/tFakeNetHero_test.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using NetSyncBytes::tBytes;

struct tSide
{
    explicit tSide(bool authority) : mSync(new tNetHeroSync(authority, 4, 2))
    {
        mEntity->fAcquireLogic(mHero);
        mSync->fAttach(*mHero);
    }
    ~tSide() { mSync->fDetach(); }
    tFakeHero* mHero = new tFakeHero();
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity{new Ekr::tEntity()};
    Ekr::tRefCounterPtr<tNetHeroSync> mSync;
};

Ekr::Math::tMat3f fAt(f32 x)
{
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    at.mRow0.w = x;
    return at;
}

TEST(NetHeroSync, TheTransformGoesWhenAnElementMovedPastATenth)
{
    tSide owner(true);
    EXPECT_EQ(owner.mHero->mKept.fGetRawPtr(), owner.mSync.fGetRawPtr()) << "the character keeps its state";
    owner.mEntity->fMoveToXForm(fAt(3.0f));
    // Transform 28 bytes, no events (1), the control block 32 bytes.
    EXPECT_EQ(NetSyncBytes::fSent(*owner.mSync).size(), 61u) << "the first send carries the transform";
    EXPECT_TRUE(NetSyncBytes::fSent(*owner.mSync).empty()) << "standing still";
    owner.mEntity->fMoveToXForm(fAt(3.05f));
    EXPECT_TRUE(NetSyncBytes::fSent(*owner.mSync).empty()) << "0.05 is within the tolerance";
    owner.mEntity->fMoveToXForm(fAt(3.2f));
    const tBytes moved = NetSyncBytes::fSent(*owner.mSync);
    ASSERT_EQ(moved.size(), 61u);
    // A control value's change alone sends the record too, with the last transform sent.
    owner.mHero->mBlock.mFloats[1] = 0.5f;
    EXPECT_EQ(NetSyncBytes::fSent(*owner.mSync).size(), 61u);
    owner.mHero->mBlock.mFloats[1] = 0.500001f;
    EXPECT_TRUE(NetSyncBytes::fSent(*owner.mSync).empty()) << "floats within 1e-5";

    // The copy glides to the transform and takes the block.
    tSide copy(false);
    NetSyncBytes::fGive(*copy.mSync, moved);
    copy.mSync->fGlide().fUpdate(1.0f);
    EXPECT_FLOAT_EQ(copy.mSync->fGlide().fPosition().x, 3.2f);
    EXPECT_EQ(copy.mHero->mCalls, std::vector<u32>{100});
    EXPECT_TRUE(NetSyncBytes::fSent(*copy.mSync).empty()) << "a copy never sends";
}

TEST(NetHeroSync, OnlyTheSixEventsTravelAndTheCopyReplaysThem)
{
    tSide owner(true);
    tSide copy(false);
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    copy.mHero->mCalls.clear();

    // A grenade thrown standing still: one record, the unchanged transform and the event.
    owner.mSync->fQueueEvent({tNetHeroSync::cEventThrowGrenade, {}});
    owner.mSync->fQueueEvent({11, {}});
    const tBytes grenade = NetSyncBytes::fSent(*owner.mSync);
    ASSERT_EQ(grenade.size(), 61u + 8u);
    EXPECT_EQ(grenade[28], 1) << "one event";
    EXPECT_TRUE(owner.mSync->fQueuedEvents().empty());
    NetSyncBytes::fGive(*copy.mSync, grenade);
    EXPECT_EQ(copy.mHero->mCalls, (std::vector<u32>{100, 15}));

    copy.mHero->mCalls.clear();
    for (const u32 event : {4u, 5u, 16u, 44u, 12u, 43u})
    {
        owner.mSync->fQueueEvent({event, {}});
    }
    owner.mSync->fQueueSwitchWeapons();
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    // Control begin and end with the owning player (2), melee and exit cover to the entity, the
    // weapon switch only through its own entry.
    EXPECT_EQ(copy.mHero->mCalls, (std::vector<u32>{100, 1002, 2002, 5, 16, 44, 43}));

    // A copy queues nothing.
    copy.mSync->fQueueEvent({tNetHeroSync::cEventMelee, {}});
    EXPECT_TRUE(copy.mSync->fQueuedEvents().empty());
}

TEST(NetHeroSync, CutLyingOrNonFiniteRecordsApplyNothing)
{
    tSide owner(true);
    owner.mSync->fQueueEvent({tNetHeroSync::cEventMelee, {}});
    const tBytes good = NetSyncBytes::fSent(*owner.mSync);
    tBytes lying = good;
    lying[28] = 200;
    tBytes infinite = good;
    // The position's x: +infinity.
    infinite[0] = 0x00;
    infinite[1] = 0x00;
    infinite[2] = 0x80;
    infinite[3] = 0x7f;
    for (const tBytes& bad : {tBytes(good.begin(), good.end() - 1), lying, infinite})
    {
        tSide copy(false);
        NetSyncBytes::fGive(*copy.mSync, bad);
        EXPECT_TRUE(copy.mHero->mCalls.empty());
    }
}

// The copy of a hero whose player is none of this machine's players (another machine's player,
// who has no index here) still follows its owner: it glides to the transform, takes the control
// block and replays the entity's events; only taking and leaving control, which name a player
// of this machine, are not replayed.
TEST(NetHeroSync, ACopyOfAnotherMachinesHeroFollowsItsTransform)
{
    tSide owner(true);
    owner.mEntity->fMoveToXForm(fAt(4.0f));
    owner.mSync->fQueueEvent({tNetHeroSync::cEventControlBegin, {}});
    owner.mSync->fQueueEvent({tNetHeroSync::cEventMelee, {}});
    const tBytes moved = NetSyncBytes::fSent(*owner.mSync);
    tSide other(false);
    Ekr::tRefCounterPtr<tNetHeroSync> unowned(new tNetHeroSync(false, 4));
    unowned->fAttach(*other.mHero);
    other.mHero->mCalls.clear();
    NetSyncBytes::fGive(*unowned, moved);
    unowned->fGlide().fUpdate(1.0f);
    EXPECT_FLOAT_EQ(unowned->fGlide().fPosition().x, 4.0f);
    EXPECT_EQ(other.mHero->mCalls, (std::vector<u32>{100, tNetHeroSync::cEventMelee}));
    unowned->fDetach();
}

// A copy glides to a transform a step from the one before (0.2 s: half way after 0.1 s) and takes
// one farther than 2 m (a hero put elsewhere at once) as it is, then glides on from there.
TEST(NetHeroSync, ACopyTakesAJumpAtOnceAndGlidesAStep)
{
    tSide owner(true);
    tSide copy(false);
    struct tCase
    {
        f32 mTo;
        f32 mAfterATenth;
    };
    // From 0: a step to 1, a jump to 9, a step to 10.5, a jump back to 2.
    for (const tCase& c : {tCase{1.0f, 0.5f}, tCase{9.0f, 9.0f}, tCase{10.5f, 9.75f}, tCase{2.0f, 2.0f}})
    {
        owner.mEntity->fMoveToXForm(fAt(c.mTo));
        NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
        copy.mSync->fGlide().fUpdate(0.1f);
        EXPECT_NEAR(copy.mSync->fGlide().fPosition().x, c.mAfterATenth, 1e-4f) << "to " << c.mTo;
        copy.mSync->fGlide().fUpdate(0.2f);
        EXPECT_NEAR(copy.mSync->fGlide().fPosition().x, c.mTo, 1e-4f) << "to " << c.mTo;
    }
}

// A copy counts the move steps since its last transform came: how long it has known its hero
// no better (a resend that holds the transforms back lets it grow while the hero walks on). A
// record that is not taken tells nothing new; the owner has no such age.
TEST(NetHeroSync, ACopyCountsTheMoveStepsSinceItsLastTransform)
{
    tSide owner(true);
    owner.mEntity->fMoveToXForm(fAt(2.0f));
    const tBytes first = NetSyncBytes::fSent(*owner.mSync);
    owner.mEntity->fMoveToXForm(fAt(3.0f));
    const tBytes second = NetSyncBytes::fSent(*owner.mSync);
    Ekr::Math::tQuatf rotation;
    Ekr::Math::tVec3f position;
    EXPECT_FALSE(owner.mSync->fAdvancePlacement(0.1f, rotation, position));
    EXPECT_LT(owner.mSync->fTransformAge(), 0.0f);

    tSide copy(false);
    copy.mSync->fAdvancePlacement(0.1f, rotation, position);
    EXPECT_LT(copy.mSync->fTransformAge(), 0.0f) << "before any transform";
    NetSyncBytes::fGive(*copy.mSync, first);
    EXPECT_EQ(copy.mSync->fTransformAge(), 0.0f);
    copy.mSync->fAdvancePlacement(0.1f, rotation, position);
    copy.mSync->fAdvancePlacement(0.25f, rotation, position);
    EXPECT_NEAR(copy.mSync->fTransformAge(), 0.35f, 1e-6f);
    NetSyncBytes::fGive(*copy.mSync, tBytes(second.begin(), second.end() - 1));
    EXPECT_NEAR(copy.mSync->fTransformAge(), 0.35f, 1e-6f) << "a cut record";
    NetSyncBytes::fGive(*copy.mSync, second);
    EXPECT_EQ(copy.mSync->fTransformAge(), 0.0f);
    copy.mSync->fAdvancePlacement(0.5f, rotation, position);
    EXPECT_NEAR(copy.mSync->fTransformAge(), 0.5f, 1e-6f);
    // Attached to a hero again, it has had no transform of it.
    copy.mSync->fAttach(*copy.mHero);
    EXPECT_LT(copy.mSync->fTransformAge(), 0.0f);
}

// While a copy glides to a transform that came after a gap, it stands between that transform
// and where the one before put it: its place is as old as that one was when the new one came,
// until the glide is done (0.2 s). A jump puts it at the transform at once. By hand: a transform
// at 2, 0.5 s without one, a step to 3: 0.5 old, 0.6 after 0.1 s, and once the glide is done
// (0.25 s after the step) the step's 0.25; a jump to 9 after 0.3 s more: 0.
TEST(NetHeroSync, ACopyGlidingAfterAGapStandsAsOldAsTheTransformBefore)
{
    ASSERT_NEAR(tNetTransformInterpolator::fGlideTime(), 0.2f, 1e-6f);
    tSide owner(true);
    tSide copy(false);
    Ekr::Math::tQuatf rotation;
    Ekr::Math::tVec3f position;
    owner.mEntity->fMoveToXForm(fAt(2.0f));
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    copy.mSync->fAdvancePlacement(0.5f, rotation, position);
    EXPECT_NEAR(copy.mSync->fPositionAge(), 0.5f, 1e-6f);
    owner.mEntity->fMoveToXForm(fAt(3.0f));
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    EXPECT_EQ(copy.mSync->fTransformAge(), 0.0f);
    EXPECT_NEAR(copy.mSync->fPositionAge(), 0.5f, 1e-6f) << "gliding from the one before";
    copy.mSync->fAdvancePlacement(0.1f, rotation, position);
    EXPECT_NEAR(copy.mSync->fPositionAge(), 0.6f, 1e-6f);
    copy.mSync->fAdvancePlacement(0.15f, rotation, position);
    EXPECT_NEAR(copy.mSync->fPositionAge(), 0.25f, 1e-6f) << "the glide done";
    copy.mSync->fAdvancePlacement(0.3f, rotation, position);
    owner.mEntity->fMoveToXForm(fAt(9.0f));
    NetSyncBytes::fGive(*copy.mSync, NetSyncBytes::fSent(*owner.mSync));
    EXPECT_EQ(copy.mSync->fPositionAge(), 0.0f) << "a jump";
}

using NetHeroSpawn = tLevelLogicTestVm;

TEST_F(NetHeroSpawn, EntriesWaitWhileTheHerosEntityIsBeingAdded)
{
    tSide owner(true);
    tSide copy(false);
    owner.mSync->fQueueEvent({tNetHeroSync::cEventMelee, {}});
    tNetSyncEntry rootEntry;
    rootEntry.mId = 0;
    rootEntry.mChildren.emplace_back();
    rootEntry.mChildren[0].mId = 4;
    rootEntry.mChildren[0].mData = NetSyncBytes::fSent(*owner.mSync);
    Ekr::tRefCounterPtr<tNetSyncComponent> root(new tNetSyncComponent(false, 0));
    root->fAddChild(copy.mSync.fGetRawPtr());

    copy.mEntity->fReparentDeferred(&mSceneGraph->fRootEntity());
    ASSERT_TRUE(copy.mEntity->fIsAddPending());
    root->fQueuePendingEntry(rootEntry);
    root->fApplyPending();
    EXPECT_TRUE(copy.mHero->mCalls.empty());
    EXPECT_EQ(copy.mSync->fPendingEntryCount(), 1u);

    mSceneGraph->fTick(0.0f);
    ASSERT_FALSE(copy.mEntity->fIsAddPending());
    root->fApplyPending();
    EXPECT_EQ(copy.mHero->mCalls, (std::vector<u32>{100, 16}));
    EXPECT_EQ(copy.mSync->fPendingEntryCount(), 0u);
}
} // namespace
} // namespace Gav
