/*
 * Drives a scene's logics and entities through each frame and keeps the spatial sets from which
 * renderables and lights are gathered. Additions, moves and deletions of entities are queued, and
 * fTick applies them near its start, before it runs the per-phase lists in a fixed order on the
 * main thread or on the worker pool. The co-render list is started apart from fTick and may still
 * be running when it returns, so whatever deletes or moves things joins it first. Spatial objects
 * that move are only marked; a flush files them again before the sets are pruned. The rendered and
 * light set indices and the application's graph are process-wide, while the rest belongs to one
 * graph.
 */
#include "engine/scene/world/tSceneGraph.hpp"

#include "engine/scene/world/tRenderableGroup.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tRunListEvents.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/math/tSphere.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
// Read anew for each list given to fRunList, so a change takes effect from the next list on, even
// within a tick.
tDevVarBool gForceRunListsST("Debug_SceneGraph_ForceRunListsST", false);
tDevVarBool gDumpLogicCountsByType("Debug_SceneGraph_DumpLogicCountsByType", false);
tDevVarBool gCaptureDeltaReferenceFrame("Debug_SceneGraph_CaptureLCBTDeltaReferenceFrame", false);
// Chooses the form of a dump but starts none: nothing is logged until gDumpLogicCountsByType is
// set as well.
tDevVarBool gDumpDeltasOnly("Debug_SceneGraph_DumpLogicCountsByTypeDeltasOnly", false);
// Implies deltas by itself, and wins when gDumpDeltasOnly is set too, since this value alone is
// passed on as increasesOnly.
tDevVarBool gDumpPositiveDeltasOnly("Debug_SceneGraph_DumpPositiveLogicCountsByTypeDeltasOnly", false);
tDevVarBool gDumpLogicsMissingResource("Debug_SceneGraph_DumpLogicsMissingResource", false);

std::atomic<tSceneGraph*> gApplicationSceneGraph{nullptr};

// The workers call each logic's operation for the list through the logic's table.
void fCallRunListOperation(tLogic* logic, s32 kind, f32 frameTime)
{
    logic->fRunListCall(static_cast<u32>(kind), frameTime);
}

// Lists not named here run on the calling thread even when they go through fRunList. A new list
// for the workers must be added here, or it silently stays on one thread.
bool fIsWorkerList(u32 index) noexcept
{
    return index == cRunListAnimateMT || index == cRunListCollideMT || index == cRunListPhysicsMT ||
           index == cRunListEffectsMT || index == cRunListPreRenderMT || index == cRunListCoRenderMT;
}
} // namespace

tSceneGraph* tSceneGraph::fApplicationSceneGraph() noexcept
{
    // Acquire pairs with the release store in the setter: a thread that sees the pointer also sees
    // what the storing thread wrote to the graph before publishing it.
    return gApplicationSceneGraph.load(std::memory_order_acquire);
}

void tSceneGraph::fSetApplicationSceneGraph(tSceneGraph* sceneGraph) noexcept
{
    gApplicationSceneGraph.store(sceneGraph, std::memory_order_release);
}

tSceneGraph::tSceneGraph(tLogicThreadPool* workers)
{
    // The pool reaches a logic's operation through this function, so it is installed before a list
    // can be given to the workers.
    fSetRunListCall(&fCallRunListOperation);
    // A null pool makes the graph create its own. This comes before fInit, which passes the pool
    // to the physics world maker.
    mWorkers = workers != nullptr ? workers : new tLogicThreadPool();
    fInit();
}

tSceneGraph::~tSceneGraph()
{
    fClear();
    // fClear ends by spawning the run list events again, so they can be taken out only after it.
    // The two embedded entities leave next, while the graph they name still exists.
    mRunListEvents->fDeleteFromSceneGraph();
    fLeaveEntity(&mRootEntity);
    fLeaveEntity(&mHoldEntity);
    fDropQueues();
    mKeepAcrossClear.fDeleteArray();
    tSceneGraph* self = this;
    // Clears the application pointer only if it still names this graph. If another graph has been
    // published meanwhile, the exchange fails and that one stays in place.
    gApplicationSceneGraph.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void tSceneGraph::fInit()
{
    mTotalTime = 0.0f;
    mGameTime = 0.0f;
    mFrameTime = 0.0f;
    mPauseMask = 0;
    mPendingPauseMask = 0;
    mNextLogicId = 0;
    fEnterEntity(&mRootEntity);
    fEnterEntity(&mHoldEntity);
    // Set 0 exists from here on. fAddSpatial copies its bounds and depth to the sets it creates
    // later, so it must be present before an object is filed.
    mSpatialSets.fPushBack(tRefCounterPtr<tSpatialSet>(new tSpatialSet()));
    // Embedded: these references keep counting from ever freeing them.
    mRootEntity.fAddRef();
    mHoldEntity.fAddRef();
    // Each subsystem is optional: without a maker its pointer stays as it was, and the code that
    // uses the sphere list, visibility sets or physics world tests the pointer first.
    const tSceneGraphSystemMakers& makers = fSceneGraphSystemMakers();
    if (makers.mSphereList != nullptr)
    {
        mSphereList = makers.mSphereList();
    }
    if (makers.mVisibilitySets != nullptr)
    {
        mVisibilitySets = makers.mVisibilitySets();
    }
    if (makers.mPhysicsWorld != nullptr)
    {
        mPhysicsWorld = makers.mPhysicsWorld(mWorkers.fGetRawPtr());
    }
    mRunListEvents = new tRunListEvents();
    fSpawnRunListEvents();
    mScreen = nullptr;
}

void tSceneGraph::fSpawnRunListEvents()
{
    mRunListEvents->fSpawn(*this);
}

// ---- Clearing ----

void tSceneGraph::fDeleteContents()
{
    // Takes the first logic until none is left rather than walking by index, because deleting one
    // logic may remove others or register new ones; those are caught as well.
    while (mLiveLogics.fCount() != 0)
    {
        tLogic* logic = mLiveLogics[0];
        logic->fDeleteFromSceneGraph();
        // A logic that left without unregistering must not stop the clear.
        fUnregisterLogic(logic);
    }
    mRootEntity.fClearChildren();
}

void tSceneGraph::fDropQueues()
{
    // Entities still alive elsewhere must not wait for an addition that will never come.
    for (tReparent& pair : mPendingReparents)
    {
        // A pair emptied by fCancelReparent has no entity left to reset.
        if (pair.mEntity)
        {
            pair.mEntity->mReparentWaiting = false;
            pair.mEntity->fClearPendingFlags();
        }
    }
    mPendingReparents.fDeleteArray();
    mPendingDeletes.fDeleteArray();
    mPostUpdateCalls.fDeleteArray();
}

void tSceneGraph::fClear()
{
    // Nothing may be deleted while the co-render list still runs over it.
    fJoinCoRender();
    fDeleteContents();
    fDropQueues();
    mTotalTime = 0.0f;
    mGameTime = 0.0f;
    mFrameTime = 0.0f;
    // The queues are dropped before this wait and the sets are refreshed after it, so no worker is
    // running while the trees are flushed and pruned.
    mWorkers->fWaitAll();
    fRefreshSpatialSets();
    mPauseMask = 0;
    mPendingPauseMask = 0;
    fSpawnRunListEvents();
}

// Unlike fClear, this leaves the total, game and frame times as they are, and it also empties the
// visibility sets.
void tSceneGraph::fClearLevel()
{
    fJoinCoRender();
    for (u32 i = 0; i < mKeepAcrossClear.fCount(); ++i)
    {
        // fDeleteContents clears the children of the root, so entities to be kept are parked under
        // the hold entity until it is done and then moved back in one go.
        mHoldEntity.fAddChild(mKeepAcrossClear[i].fGetRawPtr());
    }
    // The list serves a single clear: an entity that should outlive the next one too must be named
    // again through fKeepAcrossClear.
    mKeepAcrossClear.fDeleteArray();
    fDeleteContents();
    fDropQueues();
    mHoldEntity.fMoveChildrenTo(&mRootEntity);
    mWorkers->fWaitAll();
    fRefreshSpatialSets();
    if (mVisibilitySets)
    {
        mVisibilitySets->fClear();
    }
    mPauseMask = 0;
    mPendingPauseMask = 0;
    fSpawnRunListEvents();
}

// ---- Per frame ----

void tSceneGraph::fBeginFrame()
{
    // The debug drawing of the frame is emptied here once the renderer provides it; while a
    // pause is requested or in force the last frame's drawing stays.
}

void tSceneGraph::fApplyPauseMask()
{
    // Requests collect in the pending mask and are compared once per tick, so the mask stays the
    // same for the whole of a tick's lists. A pause asked for and withdrawn between two ticks is
    // never announced.
    if (mPendingPauseMask == mPauseMask)
    {
        return;
    }
    mPauseMask = mPendingPauseMask;
    mRootEntity.fOnPause(mPauseMask);
    for (u32 i = 0; i < mLiveLogics.fCount(); ++i)
    {
        mLiveLogics[i]->fOnPause(mPauseMask);
    }
}

void tSceneGraph::fDoReparents()
{
    // The count is read again on each round, so a pair queued while an entity is being attached or
    // spawned is handled in this same pass.
    for (u32 i = 0; i < mPendingReparents.fCount(); ++i)
    {
        // A copy, not a reference: it holds both entities alive and stays valid if the queue grows
        // and moves its storage, or if the pair is cancelled, during the calls below.
        const tReparent pair = mPendingReparents[i];
        tEntity* entity = pair.mEntity.fGetRawPtr();
        tEntity* newParent = pair.mNewParent.fGetRawPtr();
        if (entity == nullptr)
        {
            // Cancelled by the entity's deletion.
            continue;
        }
        // The waiting marks are cleared before the entity is attached, and also when the new
        // parent has left this graph. In that case the addition is dropped and the entity stays
        // where it was.
        entity->mAddPending = false;
        entity->mAddPendingIn = nullptr;
        if (newParent->fSceneGraph() == this)
        {
            // An entity already in this graph only changes parent. One from outside has to be
            // attached and spawned.
            if (entity->fSceneGraph() == this)
            {
                newParent->fAddChild(entity);
            }
            else
            {
                entity->fAttachAndSpawn(newParent);
            }
        }
        // A deletion asked for while the entity waited for its addition is carried out only now.
        // fDoDeletes runs later in the same tick, so a deletion queued here does not wait another
        // frame.
        if (entity->mDeleteRequested)
        {
            entity->mDeleteRequested = false;
            entity->fDelete();
        }
    }
    mPendingReparents.fSetCount(0);
}

void tSceneGraph::fDoDeletes()
{
    for (u32 i = 0; i < mPendingDeletes.fCount(); ++i)
    {
        // This reference keeps the entity alive through its own deletion, even if the queue's
        // storage moves because further deletions are added meanwhile.
        const tRefCounterPtr<tEntity> entity = mPendingDeletes[i];
        if (entity->fCanDelete())
        {
            entity->fDeleteImmediate();
        }
        else
        {
            // An entity that may not be deleted yet is put under the root, so it leaves its old
            // parent but stays in the graph. It is not queued again here.
            mRootEntity.fAddChild(entity.fGetRawPtr());
        }
    }
    // The queue keeps its storage from tick to tick.
    mPendingDeletes.fSetCount(0);
}

void tSceneGraph::fTick(f32 step)
{
    // The co-render list of the last frame must be over before anything is deleted or moved.
    fJoinCoRender();
    // A long stall is cut to cMaxStep, so the clocks advance by less than the real time that
    // passed and no list sees a larger step.
    if (step > cMaxStep)
    {
        step = cMaxStep;
    }
    // What was drawn for debugging last frame goes, unless a pause is asked for: then it stays
    // and keeps accumulating.
    if (mPendingPauseMask == 0)
    {
        if (tDebugDraw* debug = tDebugDraw::fInstance())
        {
            debug->fClear();
        }
    }
    // Settled before the times advance, so the game time and the physics world follow the same
    // mask throughout the tick.
    fApplyPauseMask();
    mFrameTime = step;
    mTotalTime += step;
    // The game time stands still under any pause bit, while the total time goes on. The run lists
    // are still called during a pause, with the full step; each logic has been told the mask
    // through fOnPause.
    if (mPauseMask == 0)
    {
        mGameTime += step;
    }
    // Additions come first, then the sets are flushed, then the view entities are updated, then
    // deletions are served. Entities added since the last tick are thus attached and filed before
    // the first list runs, and deleted ones are gone by then.
    fDoReparents();
    fRefreshSpatialSets();
    for (u32 i = 0; i < mViewEntities.fCount(); ++i)
    {
        mViewEntities[i]->fUpdateForViews(step);
    }
    fDoDeletes();

    fRunListST(cRunListActST, step);
    fRunList(cRunListAnimateMT, step);
    fRunList(cRunListCollideMT, step);
    // The physics world steps between the collide and physics lists: the former runs before the
    // step, the latter sees its results. The lists themselves run even when the world is paused or
    // absent.
    if (mPauseMask == 0 && mPhysicsWorld)
    {
        mPhysicsWorld->fUpdate(step);
    }
    fRunList(cRunListPhysicsMT, step);
    fRunListST(cRunListMoveST, step);
    fRunList(cRunListEffectsMT, step);
    fRunListST(cRunListThinkST, step);
    Pathfinding::tNavMeshManager::fInstance().fUpdate(step, mPauseMask);
    fRunListST(cRunListCameraST, step);
    fRunListST(cRunListPreRenderST, step);
    fRunList(cRunListPreRenderMT, step);
    // Queued calls run once all of this tick's lists are over, so they may change the scene
    // without disturbing a list in progress.
    fRunPostUpdateCalls();

    fReportLogicCounts();
}

void tSceneGraph::fQueuePostUpdate(std::function<void()> call)
{
    mPostUpdateCalls.fPushBack(std::move(call));
}

void tSceneGraph::fRunPostUpdateCalls()
{
    // Taken first: a call may queue another, or clear the graph.
    tGrowableArray<std::function<void()>> calls;
    // With the queue swapped out, a call queued by another call waits for the next tick, so calls
    // that queue themselves cannot loop here. If a call clears the graph, the ones remaining in
    // the local array still run.
    std::swap(calls, mPostUpdateCalls);
    for (const std::function<void()>& call : calls)
    {
        call();
    }
}

void tSceneGraph::fStartCoRender()
{
    // Uses the step stored by the last fTick, after clamping. When run lists are forced to a
    // single thread, or the costs favour it, the list is finished before this returns.
    fRunList(cRunListCoRenderMT, mFrameTime);
}

void tSceneGraph::fJoinCoRender()
{
    fJoinWorkers();
}

void tSceneGraph::fJoinWorkers()
{
    // Does more than wait: when the list under way was timed, its cost is completed and recorded
    // here. Waiting on the pool directly ends the work but loses that measurement.
    if (!mWorkers->fHasPendingList())
    {
        // Ended by another wait, which did not time it.
        mTimedList = -1;
        return;
    }
    if (mTimedList < 0)
    {
        mWorkers->fWaitAll();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    mWorkers->fWaitAll();
    const f64 waited =
        std::chrono::duration<f64, std::nano>(std::chrono::steady_clock::now() - start).count();
    // Adds the time it took to hand the list over to the time spent waiting here, leaving out what
    // the main thread did in between. With 2000 ns at the start and 5000 ns of waiting, 7000 ns
    // are recorded, even if a whole frame of other work lay between.
    mRunListCosts[mTimedList].fRecordWorkers(mTimedItems, mTimedThreads, mTimedStartNs + waited);
    mTimedList = -1;
}

// ---- Run lists ----

void tSceneGraph::fRunListST(u32 index, f32 step)
{
    const tGrowableArray<tLogic*>& list = mRunLists[index];
    // The count is read on each round, so a logic appended to the list while it runs is still
    // called in this pass.
    for (u32 position = 0; position < list.fCount(); ++position)
    {
        list[position]->fRunListCall(index, step);
    }
}

void tSceneGraph::fRunList(u32 index, f32 step)
{
    // Earlier work given to the workers must be over before the main thread takes a list, and
    // before the pool is given the next one.
    fJoinWorkers();
    if (gForceRunListsST || !fIsWorkerList(index))
    {
        fRunListST(index, step);
        return;
    }
    const tGrowableArray<tLogic*>& list = mRunLists[index];
    const u32 items = list.fCount();
    // One bit per active worker, so the number of set bits is the number of workers that can take
    // part.
    const u32 active = static_cast<u32>(std::popcount(mWorkers->fActiveMask()));
    const bool coRender = index == cRunListCoRenderMT;
    if (items == 0 || active == 0)
    {
        // Nothing to weigh: the pool starts nothing, or runs the list here itself.
        mWorkers->fRunList(static_cast<s32>(index), step, list, coRender, !coRender);
        return;
    }
    // The co-render list spares two workers while others remain; an awaited list is shared
    // with the main thread.
    const u32 threads = coRender ? (active > 2 ? active - 2 : 1) : active + 1;
    tRunListCosts& costs = mRunListCosts[index];
    // Decides whether the list is worth giving to the workers and whether this run is to be
    // measured. The record calls below feed the same object for later choices.
    const tRunListCosts::tChoice choice = costs.fChoose(items, threads);
    // The clock is read only for a timed run. Otherwise the start is an empty time point and
    // elapsed must not be used, which is why its calls come after a test of mTimed.
    const auto start =
        choice.mTimed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    const auto elapsed = [&start]
    { return std::chrono::duration<f64, std::nano>(std::chrono::steady_clock::now() - start).count(); };
    if (choice.mInPlace)
    {
        // As the workers would: the length taken at the start.
        tLogic* const* const logics = list.fBegin();
        // Unlike fRunListST, this keeps the start pointer and length from before the first call,
        // so a logic appended during the run is not called until the list runs again.
        for (u32 position = 0; position < items; ++position)
        {
            logics[position]->fRunListCall(index, step);
        }
        if (choice.mTimed)
        {
            costs.fRecordInPlace(items, elapsed());
        }
        return;
    }
    mWorkers->fRunList(static_cast<s32>(index), step, list, coRender, !coRender);
    if (!choice.mTimed)
    {
        return;
    }
    // An awaited list is over when the pool returns, so the elapsed time is its full cost.
    if (!coRender)
    {
        costs.fRecordWorkers(items, threads, elapsed());
        return;
    }
    // The co-render list is still running at this point. What is known so far is kept for
    // fJoinWorkers, which adds the wait and records the sum; a non-negative mTimedList marks that
    // a measurement is open.
    mTimedList = static_cast<s32>(index);
    mTimedItems = items;
    mTimedThreads = threads;
    mTimedStartNs = elapsed();
}

void tSceneGraph::fRunParallel(const tLogicThreadCallback& job, u32 count)
{
    mWorkers->fRunCallback(job, count, false);
}

void tSceneGraph::fDisableWorkers(u32 mask)
{
    // The workers must be idle before some are taken away, and joining through this function also
    // closes an open measurement made with the old number of threads.
    fJoinWorkers();
    mWorkers->fDisableWorkers(mask);
}

u32 tSceneGraph::fEnableWorkers(u32 mask)
{
    return mWorkers->fEnableWorkers(mask);
}

bool tSceneGraph::fRunListsForcedST() const noexcept
{
    return gForceRunListsST;
}

// ---- Logics and entities ----

void tSceneGraph::fRegisterLogic(tLogic* logic)
{
    // Keeps each logic listed once, so a single fUnregisterLogic is enough to take it out however
    // often it was registered.
    if (mLiveLogics.fFind(logic) == nullptr)
    {
        mLiveLogics.fPushBack(logic);
    }
}

bool tSceneGraph::fUnregisterLogic(tLogic* logic)
{
    for (u32 i = 0; i < mLiveLogics.fCount(); ++i)
    {
        // The pointer is compared but never followed, so fDeleteContents can pass a logic that has
        // just been deleted. The result tells whether it was still listed.
        if (mLiveLogics[i] == logic)
        {
            mLiveLogics.fErase(i);
            return true;
        }
    }
    return false;
}

bool tSceneGraph::fIsLiveLogic(const tLogic* logic) const
{
    return mLiveLogics.fFind(const_cast<tLogic*>(logic)) != nullptr;
}

void tSceneGraph::fEnterEntity(tEntity* entity)
{
    // Children go first, and they are visited even if the entity itself is already in this graph,
    // so a branch that is only partly here is completed.
    for (u32 i = 0; i < entity->fChildCount(); ++i)
    {
        fEnterEntity(entity->fChild(i));
    }
    if (entity->fSceneGraph() == this)
    {
        return;
    }
    if (tSceneGraph* other = entity->fSceneGraph())
    {
        // An entity leaves its old graph before it enters this one. The old graph walks the
        // children as well, but they already name this graph and are passed over.
        other->fLeaveEntity(entity);
    }
    entity->fSetSceneGraphWithLogics(this);
}

void tSceneGraph::fLeaveEntity(tEntity* entity)
{
    for (u32 i = 0; i < entity->fChildCount(); ++i)
    {
        fLeaveEntity(entity->fChild(i));
    }
    if (entity->fSceneGraph() == this)
    {
        // The run lists are left while the entity still names this graph; only then is the graph
        // taken from it and its logics.
        entity->fLeaveRunLists();
        entity->fSetSceneGraphWithLogics(nullptr);
    }
}

void tSceneGraph::fQueueReparent(tEntity* entity, tEntity* newParent)
{
    entity->mAddPending = true;
    entity->mAddPendingIn = this;
    // The pair holds references to both entities, so neither can be freed before the tick that
    // serves it. The marks set above are cleared again when the pair is served.
    mPendingReparents.fPushBack(
        tReparent{tRefCounterPtr<tEntity>(entity), tRefCounterPtr<tEntity>(newParent)});
}

void tSceneGraph::fQueueDelete(tEntity* entity)
{
    // An entity is queued at most once, so asking again, even during its own deletion, does not
    // delete it twice.
    if (!fIsDeletePending(entity))
    {
        mPendingDeletes.fPushBack(tRefCounterPtr<tEntity>(entity));
    }
}

bool tSceneGraph::fIsDeletePending(const tEntity* entity) const
{
    for (const tRefCounterPtr<tEntity>& queued : mPendingDeletes)
    {
        if (queued.fGetRawPtr() == entity)
        {
            return true;
        }
    }
    return false;
}

bool tSceneGraph::fIsReparentPending(const tEntity* entity) const
{
    for (const tReparent& pair : mPendingReparents)
    {
        // True for both roles: an entity counts as pending when it waits to be added and also when
        // another one waits to be added to it.
        if (pair.mEntity.fGetRawPtr() == entity || pair.mNewParent.fGetRawPtr() == entity)
        {
            return true;
        }
    }
    return false;
}

// Empties each pair in which the entity is the one to be added. Pairs that name it as the new
// parent stay as they are and are judged by fDoReparents.
void tSceneGraph::fCancelReparent(const tEntity* entity)
{
    // The pairs stay in place (empty) so that a tick working through the queue is not upset.
    for (tReparent& pair : mPendingReparents)
    {
        if (pair.mEntity.fGetRawPtr() == entity)
        {
            pair.mEntity.fRelease();
            pair.mNewParent.fRelease();
        }
    }
}

void tSceneGraph::fKeepAcrossClear(tEntity* entity)
{
    for (const tRefCounterPtr<tEntity>& kept : mKeepAcrossClear)
    {
        if (kept.fGetRawPtr() == entity)
        {
            return;
        }
    }
    mKeepAcrossClear.fPushBack(tRefCounterPtr<tEntity>(entity));
}

void tSceneGraph::fAddViewEntity(tViewEntity* entity)
{
    // Adds without looking for an earlier entry, and the removal below takes out one entry. An
    // entity added twice is therefore updated twice per tick and needs two removals.
    mViewEntities.fPushBack(entity);
}

void tSceneGraph::fRemoveViewEntity(tViewEntity* entity)
{
    for (u32 i = 0; i < mViewEntities.fCount(); ++i)
    {
        if (mViewEntities[i] == entity)
        {
            mViewEntities.fErase(i);
            return;
        }
    }
}

void tSceneGraph::fPrepareViewEntities(const Gfx::tCamera& camera)
{
    for (u32 i = 0; i < mViewEntities.fCount(); ++i)
    {
        mViewEntities[i]->fPrepareForView(camera);
    }
}

void tSceneGraph::fPrepareForCamera(const Gfx::tCamera& camera)
{
    fPrepareViewEntities(camera);
    for (u32 i = 0; i < mRenderableGroups.fCount(); ++i)
    {
        if (mRenderableGroups[i]->fIsActive())
        {
            mRenderableGroups[i]->fPrepareForCamera(camera);
        }
    }
}

void tSceneGraph::fUpdateEyeGroups(const Math::tVec3f& eye)
{
    if (!mVisibilitySets)
    {
        return;
    }
    // The test passed in is geometric: a volume counts as holding the eye only if it is a spatial
    // entity that contains the point, so any other kind of entity never does.
    mVisibilitySets->fUpdate(eye,
                             [](const tEntity& volume, const Math::tVec3f& point)
                             {
                                 const tSpatialEntity* spatial =
                                     fLogicCast<tSpatialEntity>(const_cast<tEntity*>(&volume));
                                 return spatial != nullptr && spatial->fContainsPoint(point);
                             });
}

namespace
{
// Walks the tree from the top and skips a whole branch as soon as its box misses the frustum.
// Objects in a box that is partly visible are still tested one by one by their own boxes.
void fAddVisible(const tDynamicQuadtreeNode& node, bool root, const Gfx::tViewport& viewport,
                 const Math::tFrustum<f32>& frustum, Gfx::tRenderableLists& lists)
{
    // The root's own objects may lie outside its box: they are always tested.
    const bool outside = !frustum.fIntersects(node.mBox);
    if (outside && !root)
    {
        return;
    }
    for (tSpatialObject* object : node.mObjects)
    {
        if (object->mOwner == nullptr || !frustum.fIntersects(object->mWorldBox))
        {
            continue;
        }
        if (Gfx::tRenderableEntity* renderable = fLogicCast<Gfx::tRenderableEntity>(object->mOwner))
        {
            if (!renderable->fIsHidden())
            {
                renderable->fAddToRenderLists(viewport, lists);
            }
        }
    }
    // Reached with a box outside the view only for the root: its own objects have been tested, but
    // its children are skipped.
    if (outside)
    {
        return;
    }
    for (const tDynamicQuadtreeNode* child : node.mChildren)
    {
        if (child != nullptr)
        {
            fAddVisible(*child, false, viewport, frustum, lists);
        }
    }
}
// The same walk as fAddVisible, but it asks each visible owner for its light. An owner that gives
// none is passed over.
void fAddVisibleLights(const tDynamicQuadtreeNode& node, bool root, const Math::tFrustum<f32>& frustum,
                       tGrowableArray<Gfx::tSceneLight*>& lights)
{
    // The root's own objects may lie outside its box: they are always tested.
    const bool outside = !frustum.fIntersects(node.mBox);
    if (outside && !root)
    {
        return;
    }
    for (tSpatialObject* object : node.mObjects)
    {
        if (object->mOwner == nullptr || !frustum.fIntersects(object->mWorldBox))
        {
            continue;
        }
        if (Gfx::tSceneLight* light = object->mOwner->fSceneLight())
        {
            lights.fPushBack(light);
        }
    }
    if (outside)
    {
        return;
    }
    for (const tDynamicQuadtreeNode* child : node.mChildren)
    {
        if (child != nullptr)
        {
            fAddVisibleLights(*child, false, frustum, lights);
        }
    }
}
} // namespace

void tSceneGraph::fGatherLights(const Gfx::tViewport& viewport, tGrowableArray<Gfx::tSceneLight*>& lights)
{
    // Until a light set has been chosen the index is -1, and a chosen set that no object has been
    // filed in yet may not exist. In both cases nothing is added, and lights already in the array
    // stay there.
    const s32 index = fLightSet();
    if (index < 0 || static_cast<u32>(index) >= mSpatialSets.fCount())
    {
        return;
    }
    fAddVisibleLights(mSpatialSets[static_cast<u32>(index)]->fRoot(), true,
                      viewport.fRenderCamera().fFrustum(), lights);
}

void tSceneGraph::fAddGroupRenderables(const Gfx::tViewport& viewport, Gfx::tRenderableLists& lists)
{
    if (tDebugDraw* debug = tDebugDraw::fInstance())
    {
        debug->fRender(viewport, lists);
    }
}

void tSceneGraph::fDrawDebug(const Gfx::tSceneDebugDrawing& drawing)
{
    // While a pause is requested fTick no longer empties the debug drawing, so drawing the volumes
    // again on each frame would pile up copies of the same lines.
    if (drawing.mBoundingVolumes && mPendingPauseMask == 0)
    {
        fDebugDrawSpatialSets(drawing.mBoundingVolumeLevel, drawing.mObjectsOnly);
    }
    if (drawing.mKdTrees)
    {
        fDebugDrawKdTrees(drawing.mKdTreeLevel);
    }
}

void tSceneGraph::fDebugDrawSpatialSets(s32 level, bool objectsOnly) const
{
    tDebugDraw* const geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < mSpatialSets.fCount(); ++i)
    {
        const tSpatialSet& set = *mSpatialSets[i];
        // Any negative level is passed as -1, and others are limited to the depth of each set:
        // level 9 on a set with a depth of 6 draws level 6.
        mSpatialSets[i]->fDebugDraw(level < 0 ? -1 : std::min(level, set.fMaxDepth()), objectsOnly,
                                    *geometry);
    }
}

namespace
{
// Every item of a node, then its four children.
void fDebugDrawNodeKdTrees(const tDynamicQuadtreeNode& node, tDebugDraw& geometry, s32 level)
{
    for (const tSpatialObject* object : node.mObjects)
    {
        if (object->mOwner != nullptr)
        {
            object->mOwner->fDebugDrawKdTree(geometry, level);
        }
    }
    for (const tDynamicQuadtreeNode* child : node.mChildren)
    {
        if (child != nullptr)
        {
            fDebugDrawNodeKdTrees(*child, geometry, level);
        }
    }
}
} // namespace

void tSceneGraph::fDebugDrawKdTrees(s32 level) const
{
    tDebugDraw* const geometry = tDebugDraw::fInstance();
    // Draws from the first rendered set alone; the second is not visited.
    const s32 index = fRenderedSet(0);
    if (geometry == nullptr || index < 0 || static_cast<u32>(index) >= mSpatialSets.fCount())
    {
        return;
    }
    fDebugDrawNodeKdTrees(mSpatialSets[static_cast<u32>(index)]->fRoot(), *geometry, level);
}

void tSceneGraph::fAddVisibleRenderables(const Gfx::tViewport& viewport, Gfx::tRenderableLists& lists)
{
    const Math::tFrustum<f32>& frustum = viewport.fRenderCamera().fFrustum();
    for (u32 which = 0; which < 2; ++which)
    {
        const s32 index = fRenderedSet(which);
        // When both rendered sets name the same index, the second round is skipped, or each
        // renderable would be added to the lists twice.
        if (index < 0 || static_cast<u32>(index) >= mSpatialSets.fCount() ||
            (which == 1 && index == fRenderedSet(0)))
        {
            continue;
        }
        fAddVisible(mSpatialSets[static_cast<u32>(index)]->fRoot(), true, viewport, frustum, lists);
    }
    // The renderable groups' instances arrive like the results of the sets' queries, so that
    // they are lit and drawn as the sets' renderables are.
    struct tFiling
    {
        const Gfx::tViewport& mViewport;
        Gfx::tRenderableLists& mLists;
    } filing{viewport, lists};
    for (u32 i = 0; i < mRenderableGroups.fCount(); ++i)
    {
        // The callback captures nothing: the viewport and the lists reach it through the user
        // pointer, which names the filing object on this stack frame. Visibility is not tested
        // here as it is for the sets; only empty and hidden instances are left out.
        mRenderableGroups[i]->fCollectRenderables(
            [](void* user, Gfx::tRenderableEntity* const* instances, u32 count)
            {
                auto& into = *static_cast<tFiling*>(user);
                for (u32 k = 0; k < count; ++k)
                {
                    if (instances[k] != nullptr && !instances[k]->fIsHidden())
                    {
                        instances[k]->fAddToRenderLists(into.mViewport, into.mLists);
                    }
                }
            },
            &filing, false);
    }
}

// ---- Spatial sets ----

namespace
{
// Starts at 1 because index 0 belongs to the set that fInit creates in every graph.
std::atomic<s32> gNextSpatialSetIndex{1};
// Shared by all graphs: the same two indices are looked up in whichever graph is being drawn. -1
// means that no set is chosen.
s32 gRenderedSets[2] = {-1, -1};
std::atomic<s32> gLightSet{-1};

s32 fSetIndexOf(const tSpatialObject& object)
{
    return object.mOwner != nullptr ? object.mOwner->fSpatialSetIndex() : -1;
}

// The set an object is filed in, or for one not filed yet, the set its owner names.
s32 fFiledSetIndexOf(const tSpatialObject& object)
{
    // Prefers where the object was really filed. Its owner may name another set by now, and
    // removing it from that one would leave it behind in the old tree.
    return object.mSetIndex >= 0 ? object.mSetIndex : fSetIndexOf(object);
}

Math::tSpheref fSphereOf(const Math::tAabbf& box)
{
    // Half the box's diagonal reaches its corners, so the sphere encloses the whole box. A box of
    // 6 by 8 by 0 has a diagonal of 10 and gets a radius of 5.
    return Math::tSpheref(box.fComputeCenter(), (box.fComputeDiagonal() * 0.5f).fLength());
}
} // namespace

namespace
{
s32 fDrawSpatialSetIndex() noexcept
{
    return gNextSpatialSetIndex.fetch_add(1);
}
} // namespace

const tSceneGraph::tEngineSpatialSets& tSceneGraph::fEngineSpatialSets() noexcept
{
    // The static is set up once, by the first caller, in a fixed order: the rendered sets get 1
    // and 2, the decals 3 and the lights 4.
    static const tEngineSpatialSets sSets = []
    {
        tEngineSpatialSets sets;
        sets.mRendered[0] = fDrawSpatialSetIndex();
        sets.mRendered[1] = fDrawSpatialSetIndex();
        sets.mDecals = fDrawSpatialSetIndex();
        sets.mLights = fDrawSpatialSetIndex();
        return sets;
    }();
    return sSets;
}

namespace
{
// The engine's sets are drawn before the entry point.
[[maybe_unused]] const tSceneGraph::tEngineSpatialSets& gEngineSetsAtStartUp =
    tSceneGraph::fEngineSpatialSets();
} // namespace

s32 tSceneGraph::fNewSpatialSetIndex() noexcept
{
    // Makes sure that the engine's own sets have been drawn first, even if this is called while
    // other static objects are being set up. Indices handed out here therefore start at 5.
    fEngineSpatialSets();
    return fDrawSpatialSetIndex();
}

void tSceneGraph::fSetLightSet(s32 index) noexcept
{
    gLightSet = index;
}

s32 tSceneGraph::fLightSet() noexcept
{
    return gLightSet;
}

// Changes only which sets count as rendered from now on. Objects filed earlier are not entered in
// the sphere list afterwards, which is why the code there tests for a handle.
void tSceneGraph::fSetRenderedSets(s32 first, s32 second) noexcept
{
    gRenderedSets[0] = first;
    gRenderedSets[1] = second;
}

s32 tSceneGraph::fRenderedSet(u32 which) noexcept
{
    return which < 2 ? gRenderedSets[which] : -1;
}

bool tSceneGraph::fIsRenderedSet(s32 index) noexcept
{
    // The test for a negative index matters: unset entries are -1 too, so an object without a set
    // would otherwise count as rendered.
    return index >= 0 && (index == gRenderedSets[0] || index == gRenderedSets[1]);
}

void tSceneGraph::fAddRenderableGroup(tRenderableGroup* group)
{
    for (u32 i = 0; i < mRenderableGroups.fCount(); ++i)
    {
        if (mRenderableGroups[i] == group)
        {
            return;
        }
    }
    mRenderableGroups.fPushBack(group);
}

void tSceneGraph::fRemoveRenderableGroup(tRenderableGroup* group)
{
    for (u32 i = 0; i < mRenderableGroups.fCount(); ++i)
    {
        if (mRenderableGroups[i] == group)
        {
            mRenderableGroups.fErase(i);
            return;
        }
    }
}

void tSceneGraph::fAddSpatial(tSpatialObject& object)
{
    ++mChangeCount;
    const s32 index = fSetIndexOf(object);
    if (index < 0)
    {
        return;
    }
    // Creates all sets up to the one asked for, since an index is a position in the array: with
    // only set 0 present, index 4 creates sets 1 to 4. They take over the bounds and depth of set
    // 0.
    while (mSpatialSets.fCount() <= static_cast<u32>(index))
    {
        tSpatialSet* set = new tSpatialSet();
        set->fSetBounds(mSpatialSets[0]->fBounds(), mSpatialSets[0]->fMaxDepth());
        mSpatialSets.fPushBack(tRefCounterPtr<tSpatialSet>(set));
    }
    // The object starts unmarked and remembers its set, which later moves and the removal rely on
    // instead of asking the owner again.
    object.mMovedIndex = tSpatialObject::cNotMoved;
    object.mSetIndex = index;
    mSpatialSets[static_cast<u32>(index)]->fInsert(object);
    if (fIsRenderedSet(index) && mSphereList)
    {
        // Raised before use, so a handle given out is not 0 as long as the counter does not wrap.
        // The removal and the flush take 0 to mean that the object is not in the sphere list.
        object.mSphereHandle = ++mNextSphereHandle;
        const u32 category = object.mOwner != nullptr ? object.mOwner->fRenderPartitionCategory() : 0;
        mSphereList->fAdd(fSphereOf(object.mWorldBox), object.mSphereHandle, &object, category);
    }
}

// Cheap enough to call on every movement: the object is only put on its set's moved list, and an
// object already marked is left alone, so several moves in a frame cost one filing at the next
// flush.
void tSceneGraph::fMarkSpatialMoved(tSpatialObject& object)
{
    ++mChangeCount;
    const s32 index = fFiledSetIndexOf(object);
    if (index < 0 || static_cast<u32>(index) >= mSpatialSets.fCount() ||
        object.mMovedIndex != tSpatialObject::cNotMoved)
    {
        return;
    }
    // A marked object is filed in this set by the next flush.
    object.mSetIndex = index;
    tGrowableArray<tSpatialObject*>& moved = mSpatialSets[static_cast<u32>(index)]->mMoved;
    if (moved.fCount() >= tSpatialObject::cNotMoved)
    {
        // The 16-bit mark cannot name this position: re-file at once instead.
        mSpatialSets[static_cast<u32>(index)]->fUpdate(object);
        return;
    }
    // The mark is the object's position in the moved list, which lets fRemoveSpatial take it out
    // without a search.
    object.mMovedIndex = static_cast<u16>(moved.fCount());
    moved.fPushBack(&object);
}

void tSceneGraph::fRemoveSpatial(tSpatialObject& object)
{
    ++mChangeCount;
    const s32 index = fFiledSetIndexOf(object);
    // Cleared after the filed index has been read above, so that a later fAddSpatial or
    // fMarkSpatialMoved goes by the set the owner names then.
    object.mSetIndex = -1;
    if (index < 0 || static_cast<u32>(index) >= mSpatialSets.fCount())
    {
        return;
    }
    tSpatialSet& set = *mSpatialSets[static_cast<u32>(index)];
    if (object.mMovedIndex != tSpatialObject::cNotMoved)
    {
        // Fills the gap with the last entry instead of shifting the rest. With A, B and C marked,
        // removing A puts C at position 0 with its mark set to 0 and leaves a count of 2. The
        // object's own mark is reset last, so this also holds when it is the last entry itself.
        tSpatialObject* last = set.mMoved.fBack();
        set.mMoved[object.mMovedIndex] = last;
        last->mMovedIndex = object.mMovedIndex;
        set.mMoved.fSetCount(set.mMoved.fCount() - 1);
        object.mMovedIndex = tSpatialObject::cNotMoved;
    }
    // The moved list is settled before the tree lets go of the object, so no later flush can come
    // upon an object that has been removed.
    set.fRemove(object);
    if (fIsRenderedSet(index) && mSphereList && object.mSphereHandle != 0)
    {
        mSphereList->fRemove(object.mSphereHandle);
        object.mSphereHandle = 0;
    }
}

void tSceneGraph::fFlushSpatialSet(u32 index)
{
    tSpatialSet& set = *mSpatialSets[index];
    for (tSpatialObject* object : set.mMoved)
    {
        // Unmarked before it is filed again, because the list is emptied below and an old position
        // would make fMarkSpatialMoved ignore all further moves.
        object->mMovedIndex = tSpatialObject::cNotMoved;
        set.fUpdate(*object);
    }
    // The moved list is still needed for this second pass, so it is emptied only at the end.
    // Objects filed before their set became a rendered one have no handle and are passed over.
    if (fIsRenderedSet(static_cast<s32>(index)) && mSphereList)
    {
        for (tSpatialObject* object : set.mMoved)
        {
            if (object->mSphereHandle != 0)
            {
                mSphereList->fUpdate(object->mSphereHandle, fSphereOf(object->mWorldBox));
            }
        }
    }
    set.mMoved.fSetCount(0);
}

void tSceneGraph::fFlushAllSpatialSets()
{
    for (u32 i = 0; i < mSpatialSets.fCount(); ++i)
    {
        fFlushSpatialSet(i);
    }
}

void tSceneGraph::fRefreshSpatialSets()
{
    for (u32 i = 0; i < mSpatialSets.fCount(); ++i)
    {
        fFlushSpatialSet(i);
        // Pruned after the flush, so that the tree is trimmed with the moved objects already in
        // their new places.
        mSpatialSets[i]->fPrune();
    }
}

void tSceneGraph::fSetSpatialBounds(const Math::tAabbf& box, s32 depth)
{
    for (u32 i = 0; i < mSpatialSets.fCount(); ++i)
    {
        // Emptying the tree leaves no object marked either.
        for (tSpatialObject* object : mSpatialSets[i]->mMoved)
        {
            object->mMovedIndex = tSpatialObject::cNotMoved;
        }
        // Only the sets that exist now are changed here; later ones copy their bounds from set 0.
        // The marks are cleared first, as they are positions in the list that is emptied here.
        mSpatialSets[i]->mMoved.fSetCount(0);
        mSpatialSets[i]->fSetBounds(box, depth);
    }
}

void tSceneGraph::fSetSpatialCube(f32 halfExtent, f32 x, f32 y, f32 z, s32 depth)
{
    // The point is the centre and the extent is half an edge: 50 around (10, 0, 0) gives a cube
    // from (-40, -50, -50) to (60, 50, 50).
    fSetSpatialBounds(Math::tAabbf(Math::tVec3f(x - halfExtent, y - halfExtent, z - halfExtent),
                                   Math::tVec3f(x + halfExtent, y + halfExtent, z + halfExtent)),
                      depth);
}

// ---- Logic counts by type ----

namespace
{
// The class of a logic as the compiler names it, demangled ("Ekr::tSpatialEntity").
std::string fLogicTypeName(const tLogic& logic)
{
    const char* mangled = typeid(logic).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into the string and then
    // released with free, which accepts null. If demangling fails, the mangled name is used
    // instead.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

void fCountEntityLogics(const tEntity& entity, tSceneGraph::tLogicCounts& counts)
{
    // Counts the entity itself, its main logic and its extra logics under their own classes, then
    // does the same for each child. Empty extra slots are not counted.
    ++counts[fLogicTypeName(entity)];
    if (const tLogic* logic = entity.fLogic(); logic != nullptr)
    {
        ++counts[fLogicTypeName(*logic)];
    }
    for (u32 i = 0; i < entity.fExtraLogicCount(); ++i)
    {
        if (const tLogic* extra = entity.fExtraLogic(i); extra != nullptr)
        {
            ++counts[fLogicTypeName(*extra)];
        }
    }
    entity.fForEachChild([&counts](const tEntity& child) { fCountEntityLogics(child, counts); });
}

u32 fTotal(const tSceneGraph::tLogicCounts& counts)
{
    u32 total = 0;
    for (const auto& [name, count] : counts)
    {
        total += count;
    }
    return total;
}

// Every class, the most numerous first (equal counts by name).
void fLogCounts(const tSceneGraph::tLogicCounts& counts)
{
    std::vector<std::pair<std::string, u32>> rows(counts.begin(), counts.end());
    // A stable sort leaves equal counts in the order in which the map gave them, so the order by
    // name depends on the map being sorted by its key.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    fLogRaw(LOG_GROUP_SCENEGRAPH, "Logic counts by type: %u logics of %u types\n", fTotal(counts),
            static_cast<u32>(rows.size()));
    for (const auto& [name, count] : rows)
    {
        fLogRaw(LOG_GROUP_SCENEGRAPH, "%8u %s\n", count, name.c_str());
    }
}

// The classes whose count changed since the reference (or only those that grew), the largest
// growth first (equal changes by name), each with its count now.
void fLogDeltas(const tSceneGraph::tLogicCounts& counts, const tSceneGraph::tLogicCounts& reference,
                bool increasesOnly)
{
    std::vector<std::pair<std::string, s64>> rows;
    // Joins the names of both counts, so that a class that has vanished since the reference is
    // reported as well as a new one. Only the names of this map are used.
    tSceneGraph::tLogicCounts all = reference;
    for (const auto& [name, count] : counts)
    {
        all.try_emplace(name, 0u);
    }
    for (const auto& [name, unused] : all)
    {
        const auto now = counts.find(name);
        const auto then = reference.find(name);
        // Both counts are widened before the subtraction, as an unsigned difference would wrap on
        // a drop. With a reference of A 3 and B 2 and counts of A 5 and C 1, the rows are A +2, C
        // +1 and B -2; with increasesOnly, B is left out.
        const s64 delta = static_cast<s64>(now != counts.end() ? now->second : 0u) -
                          static_cast<s64>(then != reference.end() ? then->second : 0u);
        if (delta > 0 || (delta < 0 && !increasesOnly))
        {
            rows.emplace_back(name, delta);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const s64 total = static_cast<s64>(fTotal(counts));
    // The total and its change cover all classes, even when only the increases are listed, so the
    // rows need not add up to the figure in brackets. In the example above it reads 6 logics (+1).
    fLogRaw(LOG_GROUP_SCENEGRAPH, "Logic counts by type, %s since the reference: %lld logics (%+lld)\n",
            increasesOnly ? "increases" : "changes", static_cast<long long>(total),
            static_cast<long long>(total - static_cast<s64>(fTotal(reference))));
    for (const auto& [name, delta] : rows)
    {
        const auto now = counts.find(name);
        fLogRaw(LOG_GROUP_SCENEGRAPH, "%+8lld %s (%u)\n", static_cast<long long>(delta), name.c_str(),
                now != counts.end() ? now->second : 0u);
    }
}
} // namespace

tSceneGraph::tLogicCounts tSceneGraph::fCountLogicsByType() const
{
    tLogicCounts counts;
    for (const tLogic* logic : mLiveLogics)
    {
        ++counts[fLogicTypeName(*logic)];
    }
    // Starts at the root's children, so the root entity itself is not counted, nor is anything
    // parked under the hold entity.
    mRootEntity.fForEachChild([&counts](const tEntity& child) { fCountEntityLogics(child, counts); });
    return counts;
}

void tSceneGraph::fReportLogicCounts()
{
    // One-shot requests: a reference asked for in the same tick as a dump is taken first.
    if (gCaptureDeltaReferenceFrame)
    {
        mLogicCountReference = fCountLogicsByType();
        fLogRaw(LOG_GROUP_SCENEGRAPH, "Logic counts by type: reference taken (%u logics)\n",
                fTotal(mLogicCountReference));
        // The request resets itself once served, so one setting of the variable takes one
        // reference. The reference is then kept until the next request.
        gCaptureDeltaReferenceFrame.mValue = 0;
    }
    if (gDumpLogicCountsByType)
    {
        const tLogicCounts counts = fCountLogicsByType();
        if (gDumpDeltasOnly || gDumpPositiveDeltasOnly)
        {
            // Before any reference has been taken the stored counts are empty, so each class is
            // reported as grown by its full count.
            fLogDeltas(counts, mLogicCountReference, gDumpPositiveDeltasOnly);
        }
        else
        {
            fLogCounts(counts);
        }
        // Only the request is reset. The two variables that choose the form keep their values for
        // the next dump.
        gDumpLogicCountsByType.mValue = 0;
    }
}
} // namespace Ekr
