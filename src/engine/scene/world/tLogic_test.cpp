/*
 * Checks that a logic's run-list slots stay in step with the scene graph's run-list arrays, a slot
 * being the logic's index in one list. The fixture gives each test a new scene graph; tests put
 * recording logics into its lists, take them out or destroy them, and compare the slot with the
 * array from both sides. Removal fills the hole with the last member, so a list does not keep
 * insertion order. The rest covers id assignment, the limit on members of one list and class-token
 * casts.
 */
#include "engine/scene/world/tLogic.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSceneTestLogics_test.hpp"
#include "platform/user/MessageBox.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace Ekr
{
namespace
{
using SceneTest::tRecordingLogic;

class Logic : public ::testing::Test
{
protected:
    Logic() : mSceneGraph(new tSceneGraph(new tLogicThreadPool(0))) {}

    // Spawned free logic, owned by the test.
    tRefCounterPtr<tRecordingLogic> fSpawned(const char* name)
    {
        tRefCounterPtr<tRecordingLogic> logic(new tRecordingLogic(name, nullptr));
        logic->fSpawn(*mSceneGraph);
        return logic;
    }

    // Relies on the events logic being the first member of list 0, so it has to sit at index 0.
    tLogic* fEvents() { return mSceneGraph->fRunListArray(0)[0]; }

    // Every member's slot names its position, and every logic with a slot is there.
    void fExpectInvariant(const std::vector<tRecordingLogic*>& logics)
    {
        for (u32 list = 0; list < cRunListCount; ++list)
        {
            const tGrowableArray<tLogic*>& items = mSceneGraph->fRunListArray(list);
            for (u32 i = 0; i < items.fCount(); ++i)
            {
                // A fatal assertion returns only from this helper, not from the test that called
                // it, so a caller that loops has to ask HasFatalFailure itself.
                ASSERT_EQ(items[i]->fRunListSlot(list), i) << "list " << list;
            }
            for (tRecordingLogic* logic : logics)
            {
                const u16 slot = logic->fRunListSlot(list);
                if (slot != tLogic::cNotInList)
                {
                    // The bound is asserted first because a stale slot would otherwise index past
                    // the end on the next line.
                    ASSERT_LT(slot, items.fCount());
                    ASSERT_EQ(items[slot], logic);
                }
            }
        }
    }

    // Logics held in a test's local variables are released before the fixture, so they can still
    // leave their lists while this graph exists.
    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

TEST_F(Logic, RemovingMovesTheLastMemberIntoTheFreedSlot)
{
    tRefCounterPtr<tRecordingLogic> a = fSpawned("a"), b = fSpawned("b"), c = fSpawned("c");
    tGrowableArray<tLogic*>& list = mSceneGraph->fRunListArray(cRunListThinkST);
    const u32 base = list.fCount(); // the run-list events logic
    ASSERT_EQ(base, 1u);
    for (tLogic* logic : {a.fGetRawPtr(), b.fGetRawPtr(), c.fGetRawPtr()})
    {
        logic->fRunListInsert(cRunListThinkST);
        logic->fRunListInsert(cRunListThinkST); // a second insert changes nothing
    }
    // The events logic holds slot 0, so the three logics get 1, 2 and 3. Had the second insert
    // counted, b would not be at 2.
    EXPECT_EQ(a->fRunListSlot(cRunListThinkST), 1);
    EXPECT_EQ(b->fRunListSlot(cRunListThinkST), 2);
    EXPECT_EQ(c->fRunListSlot(cRunListThinkST), 3);

    // The list goes from [events, a, b, c] to [events, c, b]: c moves from slot 3 to slot 1 and b
    // stays at 2.
    a->fRunListRemove(cRunListThinkST);
    EXPECT_EQ(list[1], c.fGetRawPtr());
    EXPECT_EQ(c->fRunListSlot(cRunListThinkST), 1);
    EXPECT_EQ(a->fRunListSlot(cRunListThinkST), tLogic::cNotInList);

    // Now b is the last member, so it moves from slot 2 into c's slot 1 and the count falls from 3
    // to 2.
    c->fRunListRemove(cRunListThinkST);
    EXPECT_EQ(list.fCount(), 2u);
    EXPECT_EQ(list[1], b.fGetRawPtr());
    EXPECT_EQ(b->fRunListSlot(cRunListThinkST), 1);

    // The last member leaving only clears its own slot.
    b->fRunListRemove(cRunListThinkST);
    // The second removal finds b in no list and must leave the count at 1, with the events logic
    // untouched.
    b->fRunListRemove(cRunListThinkST);
    EXPECT_EQ(list.fCount(), 1u);
    EXPECT_EQ(list[0]->fRunListSlot(cRunListThinkST), 0);

    // The flag means remove: false inserts and true takes the logic out.
    b->fRunListInsertOrRemove(cRunListMoveST, false);
    EXPECT_NE(b->fRunListSlot(cRunListMoveST), tLogic::cNotInList);
    b->fRunListInsertOrRemove(cRunListMoveST, true);
    EXPECT_EQ(b->fRunListSlot(cRunListMoveST), tLogic::cNotInList);
}

TEST_F(Logic, ALogicOutsideASceneGraphJoinsNoList)
{
    // Never spawned, so it has no scene graph whose arrays it could join; the insert must leave
    // its slots and its id of -1 as they were.
    tRefCounterPtr<tRecordingLogic> loose(new tRecordingLogic("loose", nullptr));
    const u32 lists[] = {0, 4, 10};
    loose->fRunListsInsert(lists, 3);
    for (u32 list = 0; list < cRunListCount; ++list)
    {
        EXPECT_EQ(loose->fRunListSlot(list), tLogic::cNotInList);
    }
    EXPECT_EQ(loose->fLogicId(), -1);
}

TEST_F(Logic, IdsCountFromOneInAFreshSceneGraphAndAreFreshOnEachSpawn)
{
    // The root and hold entities are the first two logics to join.
    EXPECT_EQ(mSceneGraph->fRootEntity().fLogicId(), 1);
    EXPECT_EQ(mSceneGraph->fHoldEntity().fLogicId(), 2);
    EXPECT_EQ(fEvents()->fLogicId(), 3);

    tRefCounterPtr<tRecordingLogic> logic = fSpawned("l");
    EXPECT_EQ(logic->fLogicId(), 4);
    EXPECT_TRUE(mSceneGraph->fIsLiveLogic(logic.fGetRawPtr()));
    // Put in a list first, so that deletion has a slot to clear.
    logic->fRunListInsert(cRunListActST);
    logic->fDeleteFromSceneGraph();
    EXPECT_EQ(logic->fLogicId(), -1);
    EXPECT_EQ(logic->fSceneGraph(), nullptr);
    EXPECT_EQ(logic->fRunListSlot(cRunListActST), tLogic::cNotInList);
    EXPECT_FALSE(mSceneGraph->fIsLiveLogic(logic.fGetRawPtr()));
    logic->fSpawn(*mSceneGraph);
    // Ids are not reused: the same object had 4 before and gets the next number, 5, when it is
    // spawned again.
    EXPECT_EQ(logic->fLogicId(), 5);
}

TEST_F(Logic, RandomInsertsRemovalsAndDestructionsKeepEverySlotRight)
{
    // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(20261217u);
    std::vector<tRefCounterPtr<tRecordingLogic>> owned;
    std::vector<tRecordingLogic*> live;
    for (u32 i = 0; i < 24; ++i)
    {
        owned.push_back(fSpawned("r"));
        live.push_back(owned.back().fGetRawPtr());
    }
    for (u32 step = 0; step < 3000; ++step)
    {
        const u32 which = random() % owned.size();
        const u32 list = random() % cRunListCount;
        // Out of eight outcomes, one destroys, three remove and four insert, so lists tend to fill
        // up while members still leave from varied positions. Many calls hit a list the logic is
        // already in, or is not in, which must change nothing.
        switch (random() % 8)
        {
            case 0:
                // Destroyed while in lists: it must leave every one of them.
                owned[which] = new tRecordingLogic("r", nullptr);
                // Without the spawn the replacement would have no scene graph, and its later
                // inserts would do nothing.
                owned[which]->fSpawn(*mSceneGraph);
                // The raw pointer has to follow the replacement, or the invariant check would read
                // the destroyed logic.
                live[which] = owned[which].fGetRawPtr();
                break;
            case 1:
            case 2:
            case 3:
                owned[which]->fRunListRemove(list);
                break;
            default:
                owned[which]->fRunListInsert(list);
                break;
        }
        fExpectInvariant(live);
        if (HasFatalFailure())
        {
            return;
        }
    }
}

TEST_F(Logic, The65536thMemberOfAListIsAFatalError)
{
    tLogCapture capture;
    fSetAssertShowCppCallStack(false);
    // Static because the hook below is a lambda without captures, which cannot reach an ordinary
    // local. It is set to zero separately since a static keeps its value if the test runs again in
    // the same process.
    static u32 boxes = 0;
    boxes = 0;
    // The hook counts the message box and answers it at once, so the fatal error neither waits for
    // a user nor goes unnoticed. The previous hook is put back at the end.
    const auto previous = Platform::fSetMessageBoxHook(
        [](const Platform::tMessageBoxRequest&)
        {
            ++boxes;
            return Platform::eMessageBoxAnswer::cNo;
        });
    std::vector<tRefCounterPtr<tRecordingLogic>> logics;
    tGrowableArray<tLogic*>& list = mSceneGraph->fRunListArray(cRunListCameraST);
    // Slots are u16. The loop stops at 65535 members, whose slots run from 0 to 0xFFFE; the next
    // insert is the one that must be refused.
    while (list.fCount() < 0xFFFF)
    {
        logics.emplace_back(new tRecordingLogic("m", nullptr));
        // Setting the scene graph is enough to let a logic join a list, so these logics are not
        // spawned.
        logics.back()->fSetSceneGraph(mSceneGraph.fGetRawPtr());
        logics.back()->fRunListInsert(cRunListCameraST);
    }
    EXPECT_EQ(logics.back()->fRunListSlot(cRunListCameraST), 0xFFFE);
    tRefCounterPtr<tRecordingLogic> extra(new tRecordingLogic("x", nullptr));
    extra->fSetSceneGraph(mSceneGraph.fGetRawPtr());
    extra->fRunListInsert(cRunListCameraST);
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(extra->fRunListSlot(cRunListCameraST), tLogic::cNotInList);
    EXPECT_EQ(list.fCount(), 0xFFFFu);
    Platform::fSetMessageBoxHook(previous);
    fSetAssertShowCppCallStack(true);
    // Destroying the logics empties the list down to the one member it had at the start; the
    // refused extra logic was never in it.
    logics.clear();
    EXPECT_EQ(list.fCount(), 1u);
}

TEST_F(Logic, ClassTokensAnswerForTheClassAndItsBases)
{
    tRefCounterPtr<tEntity> entity(new tEntity());
    tRefCounterPtr<tRecordingLogic> logic(new tRecordingLogic("l", nullptr));
    EXPECT_EQ(fLogicCast<tEntity>(entity.fGetRawPtr()), entity.fGetRawPtr());
    // A class passes a token it does not know to its base, so an entity also answers to the token
    // of tLogic.
    EXPECT_EQ(entity->fQueryDerived(tLogic::cClassToken), entity.fGetRawPtr());
    // A recording logic is no entity, so the cast gives null instead of a wrongly typed pointer.
    EXPECT_EQ(fLogicCast<tEntity>(logic.fGetRawPtr()), nullptr);
    EXPECT_STREQ(tLogic::fRunListName(0), "cRunListActST");
    EXPECT_STREQ(tLogic::fRunListName(10), "cRunListCoRenderMT");
    EXPECT_EQ(tLogic::fRunListName(11), nullptr);
}
} // namespace
} // namespace Ekr
