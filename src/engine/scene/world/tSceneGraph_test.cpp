/*
 * Drives a scene graph through ticks, run lists, deferred entity changes, clears, logic-count
 * reports and worker threads, and checks much of it as an ordered list of log lines. The fixture
 * builds the graph around a physics world that logs its updates; that world and the recording
 * logics write to one log, and taking the log empties it, so a comparison covers what happened
 * since the last take. Additions, deletions, pause masks and report switches are requests that a
 * tick applies, so the tick between a request and its check is part of the test. The force switch
 * and the world's log pointer are global, and the fixture's destructor puts both back.
 */
#include "engine/scene/world/tSceneGraph.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tRenderableGroup.hpp"
#include "engine/scene/world/tRunListEvents.hpp"
#include "engine/scene/world/tSceneTestLogics_test.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace Ekr
{
namespace
{
using SceneTest::tCallLog;
using SceneTest::tRecordingLogic;

// Where the physics world writes, or null to keep it silent. The maker that creates the world
// receives just the thread pool, so the log reaches the world through this global.
tCallLog* gWorldLog = nullptr;

// A physics world that logs its updates.
class tRecordingWorld : public tScenePhysicsWorld
{
public:
    // One line per update, so a tick in which the graph skips physics shows up as a missing
    // "physics" line.
    void fUpdate(f32) override
    {
        if (gWorldLog != nullptr)
        {
            gWorldLog->fAdd("physics");
        }
    }
    void fAppendStats(std::string&) const override {}
};

// ASSERT_NE needs a function returning void and leaves only this helper, so the calling test goes
// on after a failed lookup.
void fSetForceST(bool on)
{
    tDevVarBase* variable = tDevMenu::fInstance().fFindVariable("Debug_SceneGraph_ForceRunListsST");
    ASSERT_NE(variable, nullptr);
    variable->fSetItemFromText(0, on ? "true" : "false");
}

// The graph and its logics hold raw pointers to mLog, so the log must outlive both; the member
// order and the explicit release in the destructor keep it that way.
class SceneGraph : public ::testing::Test
{
protected:
    // Tests on the plain fixture get a pool of zero workers; the parameterised suite below passes
    // its own count.
    explicit SceneGraph(u32 workers = 0)
    {
        tSceneGraphSystemMakers makers;
        makers.mPhysicsWorld = [](tLogicThreadPool*) -> tScenePhysicsWorld* { return new tRecordingWorld(); };
        // The makers are global state read while the graph is constructed. They are installed just
        // before and reset to defaults just after, so a graph made elsewhere does not get the
        // recording world.
        fSetSceneGraphSystemMakers(makers);
        mSceneGraph = new tSceneGraph(new tLogicThreadPool(static_cast<s32>(workers)));
        fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    }
    ~SceneGraph() override
    {
        // Released by hand so that whatever the graph still holds goes while the log and the
        // global pointer are in place.
        mSceneGraph.fRelease();
        gWorldLog = nullptr;
        // The variable outlives the fixture; left on, it would force serial lists in the tests
        // that follow.
        fSetForceST(false);
    }

    // With canDelete false the logic refuses deletion, and an entity that owns it survives a
    // delete. The returned reference lets a test read the logic's counters after the graph has
    // dropped it.
    tRefCounterPtr<tRecordingLogic> fLogic(const char* name, bool canDelete = true)
    {
        return tRefCounterPtr<tRecordingLogic>(new tRecordingLogic(name, &mLog, canDelete));
    }
    // A detached entity with a recording logic.
    tRefCounterPtr<tEntity> fEntity(const char* name, bool canDelete = true)
    {
        // Entity and logic share the name, so a line such as "parent.spawn" identifies the entity
        // it came from.
        tRefCounterPtr<tEntity> entity(new tEntity());
        entity->fSetName(tStringPtr(name));
        entity->fAcquireLogic(fLogic(name, canDelete).fGetRawPtr());
        return entity;
    }
    tEntity& fRoot() { return mSceneGraph->fRootEntity(); }

    tCallLog mLog;
    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

using Lines = std::vector<std::string>;

// ---- The tick ----

TEST_F(SceneGraph, StepsAreClampedToOneSecond)
{
    // The step of 2.5 counts as 1.0 in both the frame time and the total. The next step of exactly
    // 1.0 passes unchanged, which brings game time to 1.0 + 1.0 = 2.0.
    mSceneGraph->fTick(2.5f);
    EXPECT_EQ(mSceneGraph->fFrameTime(), 1.0f);
    EXPECT_EQ(mSceneGraph->fTotalTime(), 1.0f);
    mSceneGraph->fTick(1.0f);
    EXPECT_EQ(mSceneGraph->fFrameTime(), 1.0f);
    EXPECT_EQ(mSceneGraph->fGameTime(), 2.0f);
}

// The numbers in the log are list indices. Physics runs between lists 2 and 3, and forcing the
// lists serial must not change the sequence.
TEST_F(SceneGraph, ListsRunInOrderAroundPhysicsWithOrWithoutWorkersForcedOff)
{
    gWorldLog = &mLog;
    for (const bool forced : {false, true})
    {
        fSetForceST(forced);
        tRefCounterPtr<tRecordingLogic> logic = fLogic("l");
        logic->fSpawn(*mSceneGraph);
        logic->fJoinAllLists();
        logic->mLogRuns = true;
        // Drops the spawn line, so the comparison starts with the tick.
        mLog.fTake();
        mSceneGraph->fTick(0.5f);
        // List 10 is the co-render list. The tick does not run it; without this start the log
        // would end at "l.run9".
        mSceneGraph->fStartCoRender();
        mSceneGraph->fJoinCoRender();
        EXPECT_EQ(mLog.fTake(), (Lines{"l.run0", "l.run1", "l.run2", "physics", "l.run3", "l.run4", "l.run5",
                                       "l.run6", "l.run7", "l.run8", "l.run9", "l.run10"}))
            << forced;
        EXPECT_EQ(logic->mLastStep, 0.5f);
        // The next pass spawns another logic named "l"; with this one still joined, its lines
        // would appear twice.
        logic->fDeleteFromSceneGraph();
    }
}

// Three of the four ticks carry the mask through a full cycle: unpaused, paused twice with the
// same mask, then unpaused. Physics stops along with game time, while the lists keep running.
TEST_F(SceneGraph, APauseMaskAppliesOncePerChangeAndStopsOnlyGameTime)
{
    gWorldLog = &mLog;
    tRefCounterPtr<tRecordingLogic> free = fLogic("free");
    free->fSpawn(*mSceneGraph);
    free->fJoinAllLists();
    tRefCounterPtr<tEntity> entity = fEntity("e");
    entity->fReparentDeferred(&fRoot());
    mSceneGraph->fTick(0.25f);
    // Discards the spawn lines and the "physics" line of the unpaused first tick.
    mLog.fTake();

    mSceneGraph->fSetPauseMask(1);
    EXPECT_EQ(mSceneGraph->fPauseMask(), 0); // requested, not yet applied
    mSceneGraph->fTick(0.25f);
    // Asks for the mask that already applies, so the second paused tick brings no further pause
    // calls.
    mSceneGraph->fSetPauseMask(1);
    mSceneGraph->fTick(0.25f);
    // The entity tree hears of the pause before the free logic does. There is no "physics" line,
    // as both ticks were paused.
    EXPECT_EQ(mLog.fTake(), (Lines{"e.pause1", "free.pause1"}));
    // Three ticks of 0.25 make a total of 0.75, but only the first was unpaused, so game time
    // stays at 0.25.
    EXPECT_EQ(mSceneGraph->fGameTime(), 0.25f);
    EXPECT_EQ(mSceneGraph->fTotalTime(), 0.75f);
    // Lists 0 to 9 ran in all three ticks, paused or not. List 10 is left out because nothing here
    // starts co-rendering.
    for (u32 list = 0; list < 10; ++list)
    {
        EXPECT_EQ(free->mRuns[list].load(), 3u) << list;
    }

    mSceneGraph->fSetPauseMask(0);
    mSceneGraph->fTick(0.25f);
    // The new mask applies at the start of the tick: physics already runs in this one, and game
    // time grows from 0.25 to 0.5.
    EXPECT_EQ(mLog.fTake(), (Lines{"e.pause0", "free.pause0", "physics"}));
    EXPECT_EQ(mSceneGraph->fGameTime(), 0.5f);
    free->fDeleteFromSceneGraph();
}

// A call queued from a list runs in the same tick, after the last list and before the
// co-render list; one queued from such a call waits for the next tick; a clear drops the rest.
TEST_F(SceneGraph, PostUpdateCallsRunAtTheEndOfTheTickThatQueuedThem)
{
    gWorldLog = &mLog;
    tRefCounterPtr<tRecordingLogic> logic = fLogic("l");
    logic->fSpawn(*mSceneGraph);
    logic->fRunListInsert(cRunListMoveST);
    logic->fRunListInsert(cRunListPreRenderST);
    logic->fRunListInsert(cRunListCoRenderMT);
    logic->mLogRuns = true;
    // Runs for each list the logic is in; the move list alone queues a call, the other two just
    // leave their log lines as markers of order.
    logic->mOnRun = [&](u32 list)
    {
        if (list == cRunListMoveST)
        {
            mSceneGraph->fQueuePostUpdate(
                [&]
                {
                    mLog.fAdd("post");
                    // Queued while the post-update calls are being run, so it has to wait for the
                    // next tick rather than extend the current round.
                    mSceneGraph->fQueuePostUpdate([&] { mLog.fAdd("post.next"); });
                });
            // Leaving the list after its first run keeps a later tick from queueing the pair of
            // calls again, and explains why "l.run4" appears once.
            logic->fRunListRemove(cRunListMoveST);
        }
    };
    mLog.fTake();
    mSceneGraph->fTick(0.25f);
    mSceneGraph->fStartCoRender();
    mSceneGraph->fJoinCoRender();
    EXPECT_EQ(mLog.fTake(), (Lines{"physics", "l.run4", "l.run8", "post", "l.run10"}));
    mSceneGraph->fTick(0.25f);
    // No co-render is started for this tick, so "l.run10" is absent and the waiting call comes
    // last.
    EXPECT_EQ(mLog.fTake(), (Lines{"physics", "l.run8", "post.next"}));
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(mLog.fTake(), (Lines{"physics", "l.run8"})) << "each call runs once";

    // Queued between ticks and then cleared before a tick could run it. The final log holds
    // physics alone, which shows that the call is gone and the logic has left its lists.
    mSceneGraph->fQueuePostUpdate([&] { mLog.fAdd("dropped"); });
    logic->mOnRun = nullptr;
    logic->fDeleteFromSceneGraph();
    mSceneGraph->fClearLevel();
    mLog.fTake();
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(mLog.fTake(), (Lines{"physics"}));
}

TEST_F(SceneGraph, SerialListsSeeChangesMadeDuringTheirRun)
{
    tRefCounterPtr<tRecordingLogic> leaver = fLogic("leaver"), last = fLogic("last"), late = fLogic("late");
    for (tRecordingLogic* logic : {leaver.fGetRawPtr(), last.fGetRawPtr(), late.fGetRawPtr()})
    {
        logic->fSpawn(*mSceneGraph);
    }
    // The order of insertion matters: the leaver must stand before the last logic for its removal
    // to pull that one into a position already passed.
    leaver->fRunListInsert(cRunListThinkST);
    last->fRunListInsert(cRunListThinkST);
    // The leaver hands its position to the last logic, which is not called in this run; the
    // logic it appends is.
    leaver->mOnRun = [&](u32)
    {
        leaver->fRunListRemove(cRunListThinkST);
        late->fRunListInsert(cRunListThinkST);
    };
    // Leaving out other entries, the list [leaver, last] becomes [last] on removal and [last,
    // late] after the insertion. The run goes on at the second position, so it calls late and
    // passes over last.
    mSceneGraph->fRunListST(cRunListThinkST, 0.1f);
    EXPECT_EQ(leaver->mRuns[cRunListThinkST].load(), 1u);
    EXPECT_EQ(last->mRuns[cRunListThinkST].load(), 0u);
    EXPECT_EQ(late->mRuns[cRunListThinkST].load(), 1u);
    // The leaver is still spawned when the test body ends, and its callback refers to locals of
    // that body.
    leaver->mOnRun = nullptr;
}

// ---- Deferred additions and deletions ----

TEST_F(SceneGraph, SpawningRunsChildrenThenTheLogicThenExtraLogics)
{
    tRefCounterPtr<tEntity> parent = fEntity("parent");
    tRefCounterPtr<tEntity> child = fEntity("child");
    parent->fAddExtraLogic(fLogic("extra").fGetRawPtr());
    // The parent is in no scene graph yet, so the child is attached at once and without a spawn.
    parent->fAddChild(child.fGetRawPtr());
    // The root is in a scene graph, so this addition waits for the tick; until then the parent has
    // no parent of its own and nothing has been spawned.
    parent->fReparentDeferred(&fRoot());
    EXPECT_TRUE(parent->fIsAddPending());
    EXPECT_EQ(parent->fParent(), nullptr);
    EXPECT_TRUE(mLog.fTake().empty());
    mSceneGraph->fTick(0.1f);
    // The child comes first, so a parent's logic can count on its children being spawned when its
    // own spawn runs.
    EXPECT_EQ(mLog.fTake(), (Lines{"child.spawn", "parent.spawn", "extra.spawn"}));
    EXPECT_EQ(parent->fParent(), &fRoot());
    EXPECT_FALSE(parent->fIsAddPending());
    EXPECT_EQ(child->fSceneGraph(), mSceneGraph.fGetRawPtr());
    EXPECT_EQ(parent->fExtraLogic(0)->fSceneGraph(), mSceneGraph.fGetRawPtr());
}

TEST_F(SceneGraph, AReparentFromASpawnWaitsForTheOutermostPass)
{
    tRefCounterPtr<tEntity> mover = fEntity("mover");
    // The mover is in the scene graph beforehand, so what is tested is a move during a spawn pass,
    // not another addition.
    fRoot().fAddChild(mover.fGetRawPtr());
    tRefCounterPtr<tEntity> parent = fEntity("parent");
    tRefCounterPtr<tEntity> child(new tEntity());
    tRefCounterPtr<tRecordingLogic> childLogic = fLogic("child");
    child->fAcquireLogic(childLogic.fGetRawPtr());
    parent->fAddChild(child.fGetRawPtr());
    // Runs while the parent's spawn pass is still under way, so the graph has to hold the move
    // back although it is not the deferred kind.
    childLogic->mOnSpawn = [&] { mover->fReparent(child.fGetRawPtr()); };
    bool waitedInParentSpawn = false;
    // The parent's logic spawns after the child's, so it looks at the mover between the request
    // and its execution: marked as waiting and still under the root.
    static_cast<tRecordingLogic*>(parent->fLogic())->mOnSpawn = [&]
    { waitedInParentSpawn = mover->fIsReparentWaiting() && mover->fParent() == &fRoot(); };
    parent->fReparentDeferred(&fRoot());
    mSceneGraph->fTick(0.1f);
    EXPECT_TRUE(waitedInParentSpawn);
    EXPECT_EQ(mover->fParent(), child.fGetRawPtr());
    EXPECT_FALSE(mover->fIsReparentWaiting());
    // The depth is static, shared by all entities; a value left above zero would carry over into
    // later spawns.
    EXPECT_EQ(tEntity::fSpawnDepth(), 0u);
}

TEST_F(SceneGraph, AnEntityDeletedWhileItsAdditionWaitsIsAddedSpawnedAndDeletedInOneTick)
{
    tRefCounterPtr<tEntity> entity = fEntity("e");
    // The local reference keeps the entity alive to the end, so the weak pointer becomes null
    // because of the deletion, not because the object was destroyed.
    const tEntityWeakPtr weak(entity.fGetRawPtr());
    entity->fReparentDeferred(&fRoot());
    entity->fDelete();
    // A repeated delete adds nothing: the log shows a single "e.delete".
    entity->fDelete();
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(mLog.fTake(), (Lines{"e.spawn", "e.delete"}));
    // The addition is carried out before the delete, so the logic gets a matching spawn and
    // delete, and the entity ends up detached from the root and the graph.
    EXPECT_TRUE(weak.fIsNull());
    EXPECT_EQ(entity->fParent(), nullptr);
    EXPECT_EQ(entity->fSceneGraph(), nullptr);
    EXPECT_EQ(fRoot().fChildCount(), 0u);
}

TEST_F(SceneGraph, DeletionIsDeferredOnceAndRefusingChildrenSurviveUnderTheRoot)
{
    tRefCounterPtr<tEntity> parent = fEntity("parent");
    // The logic of this one answers false to the question whether it can be deleted, which is what
    // counts as refusing.
    tRefCounterPtr<tEntity> keeper = fEntity("keeper", false);
    tRefCounterPtr<tEntity> plain = fEntity("plain");
    parent->fAddChild(keeper.fGetRawPtr());
    parent->fAddChild(plain.fGetRawPtr());
    fRoot().fAddChild(parent.fGetRawPtr());
    mLog.fTake();

    parent->fDelete();
    parent->fDelete();
    EXPECT_TRUE(parent->fIsDeletedOrQueued());
    // Two requests so far and no delete call yet; the entity is marked, but the work waits for the
    // tick.
    EXPECT_EQ(mLog.fTake(), Lines{});
    mSceneGraph->fTick(0.1f);
    // Logics first, then the children from last to first.
    EXPECT_EQ(mLog.fTake(), (Lines{"parent.delete", "plain.delete"}));
    // The keeper was visited too, yet refused: it gets no delete line and moves from the deleted
    // parent to the root, still in the scene graph.
    EXPECT_EQ(keeper->fParent(), &fRoot());
    EXPECT_EQ(keeper->fSceneGraph(), mSceneGraph.fGetRawPtr());
    EXPECT_EQ(parent->fSceneGraph(), nullptr);
    EXPECT_EQ(plain->fSceneGraph(), nullptr);

    // Refusing its own deletion parks it under the root, alive.
    tRefCounterPtr<tEntity> holder = fEntity("holder");
    fRoot().fAddChild(holder.fGetRawPtr());
    // Moves the keeper away from the root first, so that finding it there after the refused delete
    // proves that it was moved.
    holder->fAddChild(keeper.fGetRawPtr());
    keeper->fDelete();
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(keeper->fParent(), &fRoot());
    EXPECT_EQ(mLog.fTake(), Lines{});
}

TEST_F(SceneGraph, AReparentThenADeleteLandInOneTick)
{
    tRefCounterPtr<tEntity> target = fEntity("target");
    tRefCounterPtr<tEntity> entity = fEntity("e");
    fRoot().fAddChild(target.fGetRawPtr());
    fRoot().fAddChild(entity.fGetRawPtr());
    mLog.fTake();
    entity->fReparentDeferred(target.fGetRawPtr());
    EXPECT_TRUE(mSceneGraph->fIsReparentPending(entity.fGetRawPtr()));
    entity->fDelete();
    // While the reparent waits, the delete is not reported as pending by itself, although it still
    // takes effect in the same tick.
    EXPECT_FALSE(mSceneGraph->fIsDeletePending(entity.fGetRawPtr()));
    mSceneGraph->fTick(0.1f);
    // Already in the scene graph: moved without a spawn, then deleted.
    EXPECT_EQ(mLog.fTake(), (Lines{"e.delete"}));
    // The entity passed through the target on its way out, and the deletion must not leave it
    // among the target's children.
    EXPECT_EQ(target->fChildCount(), 0u);
    EXPECT_EQ(entity->fSceneGraph(), nullptr);

    // A new parent that left the scene graph leaves the entity where it was; a delete asked
    // for meanwhile still happens.
    tRefCounterPtr<tEntity> gone = fEntity("gone");
    tRefCounterPtr<tEntity> other = fEntity("other");
    fRoot().fAddChild(gone.fGetRawPtr());
    fRoot().fAddChild(other.fGetRawPtr());
    other->fReparentDeferred(gone.fGetRawPtr());
    // The immediate deletion takes the new parent out of the graph before the tick can carry out
    // the waiting move.
    gone->fDeleteImmediate();
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(other->fParent(), &fRoot());
    // The failed move must also be cleared from the waiting state, or the entity would look
    // pending for good.
    EXPECT_FALSE(other->fIsAddPending());
    other->fReparentDeferred(gone.fGetRawPtr()); // now immediate: the parent is in no scene graph
    EXPECT_EQ(other->fParent(), gone.fGetRawPtr());
}

TEST_F(SceneGraph, DeletingOutsideASceneGraphOnlyDetaches)
{
    tRefCounterPtr<tEntity> parent = fEntity("parent");
    tRefCounterPtr<tEntity> child = fEntity("child");
    parent->fAddChild(child.fGetRawPtr());
    // Without a scene graph there is no tick to wait for: the child is detached at once and its
    // logic gets no delete call, but it still counts as deleted.
    child->fDelete();
    EXPECT_EQ(child->fParent(), nullptr);
    EXPECT_EQ(parent->fChildCount(), 0u);
    EXPECT_EQ(mLog.fTake(), Lines{});
    EXPECT_TRUE(child->fIsDeletedOrQueued());
}

// ---- Clears ----

TEST_F(SceneGraph, ClearsKeepWhatTheyPromiseAndRespawnTheEventsLogic)
{
    tRefCounterPtr<tEntity> kept = fEntity("kept");
    tRefCounterPtr<tEntity> dropped = fEntity("dropped");
    fRoot().fAddChild(kept.fGetRawPtr());
    fRoot().fAddChild(dropped.fGetRawPtr());
    tRefCounterPtr<tRecordingLogic> free = fLogic("free");
    free->fSpawn(*mSceneGraph);
    // Protects the entity from a level clear only; the full clear further down deletes it as well.
    kept->fPreserveOnSceneClear();
    // The tick below applies this mask, so the clear has both a current and a requested mask to
    // reset.
    mSceneGraph->fSetPauseMask(2);
    mSceneGraph->fTick(0.5f);
    mLog.fTake();

    mSceneGraph->fClearLevel();
    // Free logics go before the entities under the root. The preserved entity is missing from the
    // log.
    EXPECT_EQ(mLog.fTake(), (Lines{"free.delete", "dropped.delete"}));
    EXPECT_EQ(mSceneGraph->fTotalTime(), 0.5f);
    EXPECT_EQ(kept->fParent(), &fRoot());
    EXPECT_EQ(fRoot().fChildCount(), 1u);
    EXPECT_EQ(mSceneGraph->fPauseMask(), 0);
    EXPECT_EQ(mSceneGraph->fPendingPauseMask(), 0);
    // Every list is back to one entry, the run-list events logic at position 0, so that logic is
    // put back after the clear and nothing else stays joined.
    for (u32 list = 0; list < cRunListCount; ++list)
    {
        EXPECT_EQ(mSceneGraph->fRunListArray(list).fCount(), 1u);
        EXPECT_EQ(mSceneGraph->fRunListArray(list)[0], &mSceneGraph->fRunListEvents());
    }

    // Unlike the level clear, which kept the total of 0.5, this one also sets the clocks back to
    // zero.
    mSceneGraph->fClear();
    EXPECT_EQ(mLog.fTake(), (Lines{"kept.delete"}));
    EXPECT_EQ(mSceneGraph->fTotalTime(), 0.0f);
    EXPECT_EQ(mSceneGraph->fGameTime(), 0.0f);
    EXPECT_EQ(fRoot().fChildCount(), 0u);
    for (u32 list = 0; list < cRunListCount; ++list)
    {
        EXPECT_EQ(mSceneGraph->fRunListArray(list).fCount(), 1u);
    }
}

// ---- Logic-count reports ----

// Sets a one-shot report switch; the tick turns it off again.
void fRequest(const char* name)
{
    tDevVarBase* variable = tDevMenu::fInstance().fFindVariable(name);
    ASSERT_NE(variable, nullptr) << name;
    variable->fSetItemFromText(0, "true");
}

// Reads the switch back as text, to see whether the tick turned it off. The name must belong to a
// registered variable.
bool fIsOn(const char* name)
{
    std::string text;
    tDevMenu::fInstance().fFindVariable(name)->fValueText(text, 0);
    return text == "true";
}

TEST_F(SceneGraph, LogicCountReportsListClassesAndChangesSinceAReference)
{
    const char* const dump = "Debug_SceneGraph_DumpLogicCountsByType";
    const char* const capture = "Debug_SceneGraph_CaptureLCBTDeltaReferenceFrame";
    // Two entities with logics, one below the other, a counting entity with an extra logic, a
    // free logic, and the run-list events logic every scene graph has.
    tRefCounterPtr<tEntity> a = fEntity("a");
    fRoot().fAddChild(a.fGetRawPtr());
    tRefCounterPtr<tEntity> b = fEntity("b");
    a->fAddChild(b.fGetRawPtr());
    tRefCounterPtr<SceneTest::tCountingEntity> c(new SceneTest::tCountingEntity());
    c->fAddExtraLogic(fLogic("extra").fGetRawPtr());
    fRoot().fAddChild(c.fGetRawPtr());
    tRefCounterPtr<tRecordingLogic> free = fLogic("free");
    free->fSpawn(*mSceneGraph);

    tLogCapture log;
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(log.fText(), "");
    fRequest(dump);
    mSceneGraph->fTick(0.1f);
    // Entities count as logics themselves. The recording logics are those of a and b, the extra
    // one and the free one, making 4; with entities a and b, the counting entity and the events
    // logic the sum is 4 + 2 + 1 + 1 = 8. The root is not counted. Rows go from the highest count
    // down.
    EXPECT_EQ(log.fText(), "Logic counts by type: 8 logics of 4 types\n"
                           "       4 Ekr::SceneTest::tRecordingLogic\n"
                           "       2 Ekr::tEntity\n"
                           "       1 Ekr::SceneTest::tCountingEntity\n"
                           "       1 Ekr::tRunListEvents\n");
    EXPECT_FALSE(fIsOn(dump));
    log.fClear();
    // The switch went off with the report, so a further tick prints nothing.
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(log.fText(), "");

    // A reference, then two plain entities more and the counting entity gone with its logic.
    fRequest(capture);
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(log.fText(), "Logic counts by type: reference taken (8 logics)\n");
    EXPECT_FALSE(fIsOn(capture));
    log.fClear();
    tRefCounterPtr<tEntity> d = fEntity("d");
    fRoot().fAddChild(d.fGetRawPtr());
    d->fAddChild(new tEntity());
    // Deferred, but the deletion is done by the time the same tick counts, so the report below no
    // longer includes this entity.
    c->fDelete();
    {
        const tScopedDevVar deltas("Debug_SceneGraph_DumpLogicCountsByTypeDeltasOnly", "true");
        fRequest(dump);
        mSceneGraph->fTick(0.1f);
        // Two entities came and the counting one went. The recording logics gained the one of d
        // and lost the extra one, a net change of 0, so they get no row. The total is 8 + 2 - 1 =
        // 9.
        EXPECT_EQ(log.fText(), "Logic counts by type, changes since the reference: 9 logics (+1)\n"
                               "      +2 Ekr::tEntity (4)\n"
                               "      -1 Ekr::SceneTest::tCountingEntity (0)\n");
        log.fClear();
        // Both switches are on here, and this one decides: the falling row disappears while the
        // heading keeps the net change of +1.
        const tScopedDevVar increases("Debug_SceneGraph_DumpPositiveLogicCountsByTypeDeltasOnly", "true");
        fRequest(dump);
        mSceneGraph->fTick(0.1f);
        EXPECT_EQ(log.fText(), "Logic counts by type, increases since the reference: 9 logics (+1)\n"
                               "      +2 Ekr::tEntity (4)\n");
    }
    log.fClear();
    // Capture and dump in one tick: the reference is taken first, so nothing has changed.
    fRequest(capture);
    fRequest(dump);
    const tScopedDevVar deltas("Debug_SceneGraph_DumpLogicCountsByTypeDeltasOnly", "true");
    mSceneGraph->fTick(0.1f);
    // The new reference replaces the one of 8 logics. With the 9 of this tick on both sides, the
    // heading shows +0 and no rows follow.
    EXPECT_EQ(log.fText(), "Logic counts by type: reference taken (9 logics)\n"
                           "Logic counts by type, changes since the reference: 9 logics (+0)\n");
}

// ---- Worker lists ----

class SceneGraphWorkers : public SceneGraph, public ::testing::WithParamInterface<u32>
{
protected:
    // GetParam is static, so it can be read here although the parameter interface, the second
    // base, is not constructed yet.
    SceneGraphWorkers() : SceneGraph(GetParam()) {}
};

TEST_P(SceneGraphWorkers, WorkerListsAreSplitByStrideFromTheHighestWorkerDown)
{
    const u32 workers = GetParam();
    tLogicThreadPool& pool = mSceneGraph->fWorkers();
    ASSERT_EQ(pool.fThreadCount(), workers);
    std::vector<tRefCounterPtr<tRecordingLogic>> logics;
    // Eleven logics do not divide evenly among four workers, and they share the lists with other
    // entries such as the events logic. The position is therefore read from each logic below, not
    // taken from this index.
    for (u32 i = 0; i < 11; ++i)
    {
        logics.push_back(fLogic("w"));
        logics.back()->fSpawn(*mSceneGraph);
        logics.back()->fJoinAllLists();
    }
    mSceneGraph->fTick(0.1f);
    for (const tRefCounterPtr<tRecordingLogic>& logic : logics)
    {
        // Worker P - 1 takes position 0, worker P - 2 position 1 and so on.
        const u32 position = logic->fRunListSlot(cRunListAnimateMT);
        // With 4 workers, position 5 gives 4 - 1 - 5 % 4 = 2, so worker 2. With one worker the
        // result is 0 for any position.
        const u32 worker = workers - 1 - position % workers;
        EXPECT_EQ(logic->mRunThread[cRunListAnimateMT].load(), pool.fThread(worker).fThread().fId());
        EXPECT_EQ(logic->mRunThread[cRunListThinkST].load(), fCurrentThreadId());
    }

    // The co-render list spares workers 0 and 1 while another remains, and overlaps the
    // main thread until it is joined.
    std::atomic<bool> rendering{false};
    std::atomic<u32> sawRendering{0};
    for (const tRefCounterPtr<tRecordingLogic>& logic : logics)
    {
        // Holds each co-render run until the main thread has set the flag, which it can do only if
        // starting the list returned while the list was still running. The deadline turns a list
        // that blocks the main thread into a failed count instead of a hang.
        logic->mOnRun = [&](u32 list)
        {
            if (list != cRunListCoRenderMT)
            {
                return;
            }
            const auto until = TestSupport::fTestDeadline();
            while (!rendering.load() && TestSupport::tTestClock::now() < until)
            {
                std::this_thread::yield();
            }
            sawRendering.fetch_add(rendering.load() ? 1 : 0);
        };
    }
    mSceneGraph->fStartCoRender();
    // Must come between start and join: set after the join, the flag would leave the workers
    // waiting for their deadline.
    rendering.store(true);
    mSceneGraph->fJoinCoRender();
    EXPECT_EQ(sawRendering.load(), logics.size());
    for (const tRefCounterPtr<tRecordingLogic>& logic : logics)
    {
        const u32 thread = logic->mRunThread[cRunListCoRenderMT].load();
        // With 4 workers this leaves 2 and 3 for co-rendering. A single worker has to take the
        // list itself, so there is nothing to compare.
        if (workers > 2)
        {
            EXPECT_NE(thread, pool.fThread(0).fThread().fId());
            EXPECT_NE(thread, pool.fThread(1).fThread().fId());
        }
        EXPECT_NE(thread, fCurrentThreadId());
        // The callback refers to locals of this test, so it is dropped before they go.
        logic->mOnRun = nullptr;
        logic->fDeleteFromSceneGraph();
    }
}

TEST_P(SceneGraphWorkers, ForcedSerialListsRunOnTheMainThread)
{
    fSetForceST(true);
    EXPECT_TRUE(mSceneGraph->fRunListsForcedST());
    tRefCounterPtr<tRecordingLogic> logic = fLogic("l");
    logic->fSpawn(*mSceneGraph);
    logic->fJoinAllLists();
    mSceneGraph->fTick(0.1f);
    mSceneGraph->fStartCoRender();
    // There is no join before this check: with the lists forced serial, the co-render list has
    // already run when the start returns.
    EXPECT_EQ(logic->mRuns[cRunListCoRenderMT].load(), 1u);
    for (u32 list = 0; list < cRunListCount; ++list)
    {
        EXPECT_EQ(logic->mRunThread[list].load(), fCurrentThreadId()) << list;
    }
    logic->fDeleteFromSceneGraph();
}

// One worker and four cover both sides of the co-render rule, which spares the first two workers
// only when there are more.
INSTANTIATE_TEST_SUITE_P(OneAndFour, SceneGraphWorkers, ::testing::Values(1u, 4u));
} // namespace
} // namespace Ekr

namespace Ekr
{
namespace
{
// A renderable group that keeps the eyes it was prepared for.
class tEyeGroup final : public tRenderableGroup
{
public:
    explicit tEyeGroup(bool active) : mActive(active) {}
    bool fIsActive() const override { return mActive; }
    // Adds one entry per call, so the size tells how often the group was prepared.
    void fPrepareForCamera(const Gfx::tCamera& camera) override { mEyes.push_back(camera.fEye()); }

    bool mActive;
    std::vector<Math::tVec3f> mEyes;
};

// The screen hands the scene the frame's camera: spawned, active groups get it (after the view
// entities), inactive ones and deleted ones do not.
TEST_F(SceneGraph, ActiveRenderableGroupsArePreparedForTheCamera)
{
    const tRefCounterPtr<tEyeGroup> active(new tEyeGroup(true));
    const tRefCounterPtr<tEyeGroup> inactive(new tEyeGroup(false));
    active->fReparentDeferred(&fRoot());
    inactive->fReparentDeferred(&fRoot());
    Gfx::tTripod tripod;
    tripod.mEye = Math::tVec3f(1.0f, 2.0f, 3.0f);
    // One unit from the eye along z, with the up vector at a right angle, which gives the camera a
    // well-defined orientation.
    tripod.mLookAt = Math::tVec3f(1.0f, 2.0f, 4.0f);
    tripod.mUp = Math::tVec3f(0.0f, 1.0f, 0.0f);
    const Gfx::tCamera camera(Gfx::tLens(), tripod);
    // Both groups are still waiting for their addition, so the camera reaches neither.
    mSceneGraph->fPrepareForCamera(camera);
    EXPECT_TRUE(active->mEyes.empty()) << "not spawned yet";
    mSceneGraph->fTick(0.1f);
    mSceneGraph->fPrepareForCamera(camera);
    EXPECT_EQ(active->mEyes, (std::vector<Math::tVec3f>{tripod.mEye}));
    EXPECT_TRUE(inactive->mEyes.empty());
    active->fDelete();
    inactive->fDelete();
    mSceneGraph->fTick(0.1f);
    mSceneGraph->fPrepareForCamera(camera);
    // Still the single entry from before the deletion; the last call did not reach the group.
    EXPECT_EQ(active->mEyes.size(), 1u);
}
} // namespace
} // namespace Ekr
