#pragma once

// The container in which every live game object exists and through which all of them advance
// once a frame. It owns the root of the entity tree, the eleven run lists, the worker pool of
// the parallel lists, the physics world, the run-list events logic, and the queues that hold
// reparenting and deletion of entities until a fixed point of the tick.
//
// Everything but the worker pool belongs to the main thread. While a worker list runs nothing
// may change run-list membership, spawn, delete or reparent: such work is done from a serial
// list or posted to one through the run-list events. The co-render list runs on the workers
// from `fStartCoRender` while the main thread renders, until the next `fJoinCoRender` (or any
// other use of the workers).

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraphListCosts.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tSceneGraphSystems.hpp"
#include "engine/scene/spatial/tSpatialSet.hpp"

#include <functional>
#include <map>
#include <string>

namespace Ekr
{
namespace Gfx
{
class tAppScreen;
class tCamera;
} // namespace Gfx

class tRunListEvents;
class tRenderableGroup;

// An entity that wants a call before each view is rendered and once per tick (ground cover).
class tViewEntity
{
public:
    virtual void fPrepareForView(const Gfx::tCamera& camera) = 0;
    virtual void fUpdateForViews(f32 step) = 0;

protected:
    ~tViewEntity() = default;
};

class tSceneGraph : public tRefCounter, public Gfx::tRenderScene
{
public:
    // A tick never advances by more than this.
    static constexpr f32 cMaxStep = 1.0f;

    // Shares the given worker pool, or makes one with a worker per processor.
    explicit tSceneGraph(tLogicThreadPool* workers = nullptr);
    ~tSceneGraph() override;
    tSceneGraph(const tSceneGraph&) = delete;
    tSceneGraph& operator=(const tSceneGraph&) = delete;

    // The application's scene graph, which the global run-list posting functions serve;
    // the application sets it when it has made it.
    static tSceneGraph* fApplicationSceneGraph() noexcept;
    static void fSetApplicationSceneGraph(tSceneGraph* sceneGraph) noexcept;

    // Full clear: every logic and entity goes, the times become 0.
    void fClear();
    // Level clear: keeps the times and the entities marked to be kept across a clear.
    void fClearLevel();

    // Per frame, main thread --------------------------------------------------------------------

    void fBeginFrame();
    // One simulation step, clamped to `cMaxStep`.
    void fTick(f32 step);
    // Starts the co-render list with the latest step; does not wait.
    void fStartCoRender();
    // Waits for all work given to the workers.
    void fJoinCoRender();
    // Work that must happen within the tick under way but after all its lists: it runs, in the
    // order queued, once the tick's last list is over. A call queued from one of these waits
    // for the end of the next tick. A clear drops what is queued.
    void fQueuePostUpdate(std::function<void()> call);

    // Run lists ---------------------------------------------------------------------------------

    // Runs a list on the calling thread; the length is read again at each position.
    void fRunListST(u32 index, f32 step);
    // Splits the list over the workers (on the main thread while forced, or when the list's
    // costs say the hand-over costs more than it saves); waits unless it is the co-render list.
    void fRunList(u32 index, f32 step);
    const tRunListCosts& fRunListCosts(u32 index) const noexcept { return mRunListCosts[index]; }
    // Runs a callback over 0 ... count - 1 on the workers and waits.
    void fRunParallel(const tLogicThreadCallback& job, u32 count);
    void fDisableWorkers(u32 mask);
    u32 fEnableWorkers(u32 mask);
    bool fRunListsForcedST() const noexcept;
    tGrowableArray<tLogic*>& fRunListArray(u32 index) noexcept { return mRunLists[index]; }
    tLogicThreadPool& fWorkers() noexcept { return *mWorkers; }

    // Logics and entities, main thread ----------------------------------------------------------

    void fRegisterLogic(tLogic* logic);
    bool fUnregisterLogic(tLogic* logic);
    bool fIsLiveLogic(const tLogic* logic) const;
    // Brings an entity tree into this scene graph (children first), taking it out of another.
    void fEnterEntity(tEntity* entity);
    // Takes an entity tree out of this scene graph (children first).
    void fLeaveEntity(tEntity* entity);
    void fQueueReparent(tEntity* entity, tEntity* newParent);
    // Once per entity.
    void fQueueDelete(tEntity* entity);
    bool fIsDeletePending(const tEntity* entity) const;
    bool fIsReparentPending(const tEntity* entity) const;
    // Takes the entity's pairs out of the reparent queue.
    void fCancelReparent(const tEntity* entity);
    void fKeepAcrossClear(tEntity* entity);
    void fAddViewEntity(tViewEntity* entity);
    void fRemoveViewEntity(tViewEntity* entity);
    void fPrepareViewEntities(const Gfx::tCamera& camera);

    // What the screen reads ------------------------------------------------------------------
    // The visibility sets with volumes follow the eye.
    void fUpdateEyeGroups(const Math::tVec3f& eye) override;
    // The view entities, then the active renderable groups, get the frame's first camera.
    void fPrepareForCamera(const Gfx::tCamera& camera) override;
    // The renderables of the two drawn sets whose boxes the render camera's frustum touches, then
    // the render instances of the renderable groups (outside shadow passes).
    void fAddVisibleRenderables(const Gfx::tViewport& viewport, Gfx::tRenderableLists& lists) override;
    // The debug lines and shapes gathered since the last tick, for the viewport.
    void fAddGroupRenderables(const Gfx::tViewport& viewport, Gfx::tRenderableLists& lists) override;
    // The lights of the light set whose boxes the render camera's frustum touches.
    void fGatherLights(const Gfx::tViewport& viewport, tGrowableArray<Gfx::tSceneLight*>& lights) override;
    // The spatial sets' and kd-trees' drawings the screen asks for; the sets only while no pause
    // is pending.
    void fDrawDebug(const Gfx::tSceneDebugDrawing& drawing) override;
    bool fIsLocked() const override { return mPendingPauseMask != 0; }
    f32 fLastFrameStep() const override { return mFrameTime; }
    u32 fChangeCount() const override { return mChangeCount; }

    // Pause: a requested mask becomes current at the start of the next tick.
    void fSetPauseMask(u16 mask) noexcept { mPendingPauseMask = mask; }
    u16 fPauseMask() const noexcept { return mPauseMask; }
    u16 fPendingPauseMask() const noexcept { return mPendingPauseMask; }
    bool fIsPaused() const noexcept { return mPauseMask != 0; }

    f32 fTotalTime() const noexcept { return mTotalTime; }
    f32 fGameTime() const noexcept { return mGameTime; }
    f32 fFrameTime() const noexcept { return mFrameTime; }
    // The counter behind logic ids, incremented first.
    s32 fNextLogicId() noexcept { return static_cast<s32>(++mNextLogicId); }

    // The logics of the scene graph by class name: the free logics, and each entity below the
    // root with its attached and extra logics. The dev variables
    // "Debug_SceneGraph_DumpLogicCountsByType" (with its two deltas-only switches) and
    // "Debug_SceneGraph_CaptureLCBTDeltaReferenceFrame" log them, or their changes since a
    // captured reference, at the end of a tick.
    using tLogicCounts = std::map<std::string, u32>;
    tLogicCounts fCountLogicsByType() const;

    tEntity& fRootEntity() noexcept { return mRootEntity; }
    const tEntity& fRootEntity() const noexcept { return mRootEntity; }
    tEntity& fHoldEntity() noexcept { return mHoldEntity; }
    tRunListEvents& fRunListEvents() noexcept { return *mRunListEvents; }
    tScenePhysicsWorld* fPhysicsWorld() const noexcept { return mPhysicsWorld.fGetRawPtr(); }
    tSceneSphereList* fSphereList() const noexcept { return mSphereList.fGetRawPtr(); }
    tSceneVisibilitySets* fVisibilitySets() const noexcept { return mVisibilitySets.fGetRawPtr(); }
    Gfx::tAppScreen* fScreen() const noexcept { return mScreen; }
    void fSetScreen(Gfx::tAppScreen* screen) noexcept { mScreen = screen; }
    // The renderable groups spawned in the scene (ground cover): each is given the first
    // viewport's camera once a frame and hands its render instances to the renderer.
    void fAddRenderableGroup(tRenderableGroup* group);
    void fRemoveRenderableGroup(tRenderableGroup* group);
    const tGrowableArray<tRenderableGroup*>& fRenderableGroups() const noexcept { return mRenderableGroups; }
    u32 fLiveLogicCount() const noexcept { return mLiveLogics.fCount(); }
    tLogic* fLiveLogic(u32 index) const noexcept { return mLiveLogics[index]; }

    // Spatial sets --------------------------------------------------------------------------
    // Set 0 holds the entities that name no set of their own. The engine's own sets are drawn
    // first from a counter that starts at 1, at start-up and whatever unit asks first: the
    // renderer's two (1 and 2), the decals' (3) and the lights' (4).
    struct tEngineSpatialSets
    {
        s32 mRendered[2];
        s32 mDecals;
        s32 mLights;
    };
    static const tEngineSpatialSets& fEngineSpatialSets() noexcept;
    // Further entity kinds take their set index once: 5, 6 ... in call order.
    static s32 fNewSpatialSetIndex() noexcept;
    // The two set indices the renderer draws from (mirrored in the sphere list); -1 for none.
    // Set by the renderer at start-up.
    static void fSetRenderedSets(s32 first, s32 second) noexcept;
    static bool fIsRenderedSet(s32 index) noexcept;
    // The first (0) or the alternate (1) rendered set; -1 until named.
    static s32 fRenderedSet(u32 which) noexcept;
    // The set lights live in, which views gather their lights from; -1 for none.
    static void fSetLightSet(s32 index) noexcept;
    static s32 fLightSet() noexcept;

    // Files an object in the set of its owner's index (creating missing sets with set 0's
    // bounds); nothing for index -1.
    void fAddSpatial(tSpatialObject& object);
    // Queues a moved object for the next refresh, at most once.
    void fMarkSpatialMoved(tSpatialObject& object);
    // Takes an object out of its set, withdrawing a pending mark.
    void fRemoveSpatial(tSpatialObject& object);
    // Re-files the moved objects of every set and prunes empty nodes (tick and clears).
    void fRefreshSpatialSets();
    void fFlushAllSpatialSets();
    void fFlushSpatialSet(u32 index);
    // Empties every set; depth is capped by `SceneGraph_Quadtree_MaxDepth`.
    void fSetSpatialBounds(const Math::tAabbf& box, s32 depth);
    void fSetSpatialCube(f32 halfExtent, f32 x, f32 y, f32 z, s32 depth);
    // Every set's tree into the debug geometry, down to `level` capped by the set's depth
    // limit (every level when negative).
    void fDebugDrawSpatialSets(s32 level, bool objectsOnly) const;
    // The kd-trees of the first rendered set's entities, each under its entity's placement,
    // down to `level`.
    void fDebugDrawKdTrees(s32 level) const;
    u32 fSpatialSetCount() const noexcept { return mSpatialSets.fCount(); }
    tSpatialSet& fSpatialSet(u32 index) const noexcept { return *mSpatialSets[index]; }

private:
    struct tReparent
    {
        tRefCounterPtr<tEntity> mEntity;
        tRefCounterPtr<tEntity> mNewParent;
    };

    void fInit();
    void fSpawnRunListEvents();
    void fApplyPauseMask();
    void fDoReparents();
    void fDoDeletes();
    void fRunPostUpdateCalls();
    // The free logics, then every entity below the root.
    void fDeleteContents();
    void fDropQueues();
    // The one-shot logic-count requests of the dev variables, at the end of a tick.
    void fReportLogicCounts();
    // Waits for the workers' outstanding list, recording what a timed one cost.
    void fJoinWorkers();

    tGrowableArray<tViewEntity*> mViewEntities;
    tGrowableArray<tRenderableGroup*> mRenderableGroups;
    tEntity mRootEntity;
    tEntity mHoldEntity;
    tRefCounterPtr<tSceneSphereList> mSphereList;
    tRefCounterPtr<tSceneVisibilitySets> mVisibilitySets;
    tGrowableArray<tLogic*> mRunLists[cRunListCount];
    tRefCounterPtr<tLogicThreadPool> mWorkers;
    tRunListCosts mRunListCosts[cRunListCount];
    // The outstanding list on the workers when its run is timed: its kind (-1: none timed), its
    // length and threads, and what starting it cost.
    s32 mTimedList = -1;
    u32 mTimedItems = 0;
    u32 mTimedThreads = 0;
    f64 mTimedStartNs = 0.0;
    tGrowableArray<tLogic*> mLiveLogics;
    tGrowableArray<tReparent> mPendingReparents;
    tGrowableArray<tRefCounterPtr<tEntity>> mPendingDeletes;
    tGrowableArray<std::function<void()>> mPostUpdateCalls;
    tGrowableArray<tRefCounterPtr<tEntity>> mKeepAcrossClear;
    f32 mTotalTime = 0.0f;
    f32 mGameTime = 0.0f;
    f32 mFrameTime = 0.0f;
    // Objects filed, moved or taken out since the graph was made.
    u32 mChangeCount = 0;
    u16 mPauseMask = 0;
    u16 mPendingPauseMask = 0;
    u32 mNextLogicId = 0;
    tRefCounterPtr<tScenePhysicsWorld> mPhysicsWorld;
    tRefCounterPtr<tRunListEvents> mRunListEvents;
    Gfx::tAppScreen* mScreen = nullptr;
    tGrowableArray<tRefCounterPtr<tSpatialSet>> mSpatialSets;
    u32 mNextSphereHandle = 0;
    tLogicCounts mLogicCountReference;
};
} // namespace Ekr
