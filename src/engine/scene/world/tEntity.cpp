/*
 * Builds and walks a tree of counted entities, passing spawning, deletion, pausing, events, tags
 * and placement through it. A parent owns its children by counted pointers and each child points
 * back with a plain one, so tree changes hold a temporary reference where a removal could destroy
 * the entity in use. Entering and leaving a scene graph goes through `fAddChild` and the delete
 * members, while `fOnSpawn` and `fOnDelete` run the logics' scripts. World and parent-relative
 * matrices are kept in step by `fOnMoved` and `fFollowParent`, which call each other down the
 * tree, and the inverse is computed only when asked for.
 */
#include "engine/scene/world/tEntity.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/scene/world/SpawnOrientation.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

#include <ostream>
#include <thread>

namespace Ekr
{
namespace
{
// Plain integers without a lock: entities must not be created or destroyed on two threads at once.
s32 gLiveEntities = 0;
s32 gMaxLiveEntities = 0;

// Spawn passes and the reparents asked for during them: main thread only.
u32 gSpawnDepth = 0;

// Both ends are counted, so neither the entity nor its new parent can be destroyed while the pair
// waits for the spawn pass to end.
struct tWaitingReparent
{
    tRefCounterPtr<tEntity> mEntity;
    tRefCounterPtr<tEntity> mNewParent;
};

tGrowableArray<tWaitingReparent>& fWaitingReparents()
{
    static tNeverDestroyed<tGrowableArray<tWaitingReparent>> waiting;
    return waiting.fGet();
}

// The values of `mInverseState`. A move sets stale, one thread takes it from stale to computing,
// and the same thread sets valid once the matrix is written.
enum eInverseState : s32
{
    cInverseValid = 0,
    cInverseStale = 1,
    cInverseComputing = 2,
};
} // namespace

const tLogicClassToken tEntity::cClassToken{"tEntity"};

tEntity::tEntity() noexcept
{
    if (++gLiveEntities > gMaxLiveEntities)
    {
        gMaxLiveEntities = gLiveEntities;
    }
}

// Children go first, while this entity's own members are still intact. The logics are only let go
// of here; their delete scripts run in `fOnDelete` or when a holder is replaced, not from this
// entity's destructor.
tEntity::~tEntity()
{
    fClearChildren();
    fRemoveFromSceneGraph();
    fLetGoOfLogic(mLogic);
    --gLiveEntities;
    mEnumValues.fDeleteArray();
    mName = tStringPtr();
    for (u32 i = 0; i < mExtraLogics.fCount(); ++i)
    {
        fLetGoOfLogic(mExtraLogics[i]);
    }
    mExtraLogics.fDeleteArray();
    mChildren.fDeleteArray();
}

s32 tEntity::fLiveCount() noexcept
{
    return gLiveEntities;
}

s32 tEntity::fMaxLiveCount() noexcept
{
    return gMaxLiveEntities;
}

u32 tEntity::fSpawnDepth() noexcept
{
    return gSpawnDepth;
}

// ---- Logic operations ----

tLogic* tEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are told apart by address, not by their text, so each class needs exactly one token
    // object.
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tEntity::fOnSpawn()
{
    // Counts nested passes: a parent raises it to 1, its child to 2, and it falls back to 0 only
    // when the parent's own scripts have run. While it is above 0, `fReparent` queues instead of
    // changing the child arrays being walked.
    ++gSpawnDepth;
    tLogic::fOnSpawn();
    // Children may be added during the pass: the count is read again at each step.
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        // A counted copy, because the child's spawn may take it out of the array or replace the
        // array's storage.
        const tRefCounterPtr<tEntity> child = mChildren[i];
        child->fOnSpawn();
    }
    fOnSpawnScript(mLogic);
    for (u32 i = 0; i < mExtraLogics.fCount(); ++i)
    {
        fOnSpawnScript(mExtraLogics[i]);
    }
    if (--gSpawnDepth != 0)
    {
        return;
    }
    tGrowableArray<tWaitingReparent>& waiting = fWaitingReparents();
    for (u32 i = 0; i < waiting.fCount(); ++i)
    {
        // The pair is copied so that both entities stay counted through the call. The depth is 0
        // by now, so `fReparent` acts at once instead of queueing the pair again.
        const tWaitingReparent pair = waiting[i];
        pair.mEntity->mReparentWaiting = false;
        pair.mEntity->fReparent(pair.mNewParent.fGetRawPtr());
    }
    waiting.fSetCount(0);
}

void tEntity::fOnDelete()
{
    // The scripts run before anything is taken apart, so they still find the children, the parent
    // and the scene graph in place.
    if (mLogic.fHasLogic())
    {
        fOnDeleteScript(mLogic);
        fLetGoOfLogic(mLogic);
    }
    for (u32 i = 0; i < mExtraLogics.fCount(); ++i)
    {
        fOnDeleteScript(mExtraLogics[i]);
        fLetGoOfLogic(mExtraLogics[i]);
    }
    mExtraLogics.fSetCount(0);
    if (mAddPending)
    {
        if (mAddPendingIn != nullptr)
        {
            mAddPendingIn->fCancelReparent(this);
        }
        fClearPendingFlags();
    }
    // Last to first, so that each removal only shortens the array.
    for (u32 i = mChildren.fCount(); i-- > 0;)
    {
        // Deleting one child may take out others as well. With 5 children, if deleting index 4
        // leaves only 2, indices 3 and 2 are skipped and the walk goes on at 1.
        if (i >= mChildren.fCount())
        {
            continue;
        }
        const tRefCounterPtr<tEntity> child = mChildren[i];
        // Only children are asked here. The entity on which the deletion started is not, so a
        // caller that cares must ask `fCanDelete` itself.
        if (child->fCanDelete())
        {
            child->fOnDelete();
            // Deleted with this entity, it also leaves the scene graph with its subtree.
            child->fRemoveFromSceneGraph();
        }
        else
        {
            child->fMoveToSceneRoot();
        }
    }
    fWeakListClear();
    tLogic::fOnDelete();
    if (mParent != nullptr)
    {
        // May destroy this entity: nothing may follow.
        mParent->fRemoveChild(this);
    }
}

void tEntity::fOnPause(u32 pauseMask)
{
    if (tLogic* logic = mLogic.fLogic())
    {
        logic->fOnPause(pauseMask);
    }
    for (u32 i = 0; i < mExtraLogics.fCount(); ++i)
    {
        if (tLogic* logic = mExtraLogics[i].fLogic())
        {
            logic->fOnPause(pauseMask);
        }
    }
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        mChildren[i]->fOnPause(pauseMask);
    }
}

bool tEntity::fCanDelete()
{
    // Extra logics have no say in this.
    tLogic* logic = mLogic.fLogic();
    return logic == nullptr || logic->fCanDelete();
}

bool tEntity::fHandleLogicEvent(const tLogicEvent& event)
{
    // The first logic that returns true ends the search; later extra logics and the children do
    // not see the event.
    if (tLogic* logic = mLogic.fLogic(); logic != nullptr && logic->fHandleLogicEvent(event))
    {
        return true;
    }
    for (u32 i = 0; i < mExtraLogics.fCount(); ++i)
    {
        if (tLogic* logic = mExtraLogics[i].fLogic(); logic != nullptr && logic->fHandleLogicEvent(event))
        {
            return true;
        }
    }
    return false;
}

// This base version binds nothing itself and gives null for an entity without children, so a
// non-null answer comes from an override further down.
tAnimatable* tEntity::fBindToSkeleton(tSceneSkeleton* skeleton)
{
    // A subtree animated by a skeleton of its own keeps it.
    if (tAnimatable* own = fLogic() != nullptr ? fLogic()->fAnimatable() : nullptr)
    {
        if (own->fSkeleton() != nullptr && own->fSkeleton() != skeleton)
        {
            return nullptr;
        }
    }
    tAnimatable* last = nullptr;
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        last = mChildren[i]->fBindToSkeleton(skeleton);
    }
    return last;
}

// Outside a scene graph there is no root to move to, and the entity stays where it is.
void tEntity::fMoveToSceneRoot()
{
    if (tSceneGraph* sceneGraph = fSceneGraph())
    {
        sceneGraph->fRootEntity().fAddChild(this);
    }
}

// ---- Tree ----

void tEntity::fAddChild(tEntity* child)
{
    // Erasing the child from its old parent may drop the last other reference; this one carries it
    // over to the new array. The child must not be null.
    const tRefCounterPtr<tEntity> keep(child);
    if (child->mParent != nullptr)
    {
        // The old parent may be this entity: the child is then taken out and appended again, so it
        // ends up last.
        tGrowableArray<tRefCounterPtr<tEntity>>& siblings = child->mParent->mChildren;
        for (u32 i = 0; i < siblings.fCount(); ++i)
        {
            if (siblings[i].fGetRawPtr() == child)
            {
                siblings.fErase(i);
                break;
            }
        }
    }
    mChildren.fPushBack(keep);
    if (tSceneGraph* sceneGraph = fSceneGraph())
    {
        sceneGraph->fEnterEntity(child);
    }
    else
    {
        child->fRemoveFromSceneGraph();
    }
    // Set last: while the scene graph takes the child in or lets it go, the child still shows its
    // old parent.
    child->mParent = this;
}

void tEntity::fRemoveChild(tEntity* child)
{
    // Holds the child until the function returns, so it outlives the erase and the `fOnEmptyNest`
    // call. If this was the last reference, the child is destroyed on return.
    const tRefCounterPtr<tEntity> keep(child);
    child->mParent = nullptr;
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (mChildren[i].fGetRawPtr() == child)
        {
            mChildren.fErase(i);
            if (mChildren.fCount() == 0)
            {
                fOnEmptyNest();
            }
            break;
        }
    }
}

// The entity itself does not count as its own ancestor. The cost is the depth of the tree, against
// a walk of the whole subtree in `fHasDescendant`.
bool tEntity::fHasAncestor(const tEntity* entity) const noexcept
{
    for (const tEntity* ancestor = mParent; ancestor != nullptr; ancestor = ancestor->mParent)
    {
        if (ancestor == entity)
        {
            return true;
        }
    }
    return false;
}

bool tEntity::fHasDescendant(const tEntity* entity) const noexcept
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (mChildren[i].fGetRawPtr() == entity || mChildren[i]->fHasDescendant(entity))
        {
            return true;
        }
    }
    return false;
}

u32 tEntity::fDescendantCount() const noexcept
{
    // Direct children plus what each reports: two children, one of them with three of its own,
    // give 2 + 3 + 0 = 5.
    u32 count = mChildren.fCount();
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        count += mChildren[i]->fDescendantCount();
    }
    return count;
}

tEntity* tEntity::fFirstAncestorWithLogic() noexcept
{
    for (tEntity* entity = this; entity != nullptr; entity = entity->mParent)
    {
        if (entity->mLogic.fHasLogic())
        {
            return entity;
        }
    }
    return nullptr;
}

void tEntity::fRemoveFromSceneGraph()
{
    if (tSceneGraph* sceneGraph = fSceneGraph())
    {
        sceneGraph->fLeaveEntity(this);
    }
}

void tEntity::fLeaveRunLists()
{
    fRunListRemoveAll();
    if (tLogic* logic = mLogic.fLogic())
    {
        logic->fRunListRemoveAll();
    }
    for (u32 i = 0; i < mExtraLogics.fCount(); ++i)
    {
        if (tLogic* logic = mExtraLogics[i].fLogic())
        {
            logic->fRunListRemoveAll();
        }
    }
}

void tEntity::fSetSceneGraphWithLogics(tSceneGraph* sceneGraph)
{
    fSetSceneGraph(sceneGraph);
    if (tLogic* logic = mLogic.fLogic())
    {
        logic->fSetSceneGraph(sceneGraph);
    }
    for (u32 i = 0; i < mExtraLogics.fCount(); ++i)
    {
        if (tLogic* logic = mExtraLogics[i].fLogic())
        {
            logic->fSetSceneGraph(sceneGraph);
        }
    }
}

void tEntity::fMoveChildrenTo(tEntity* entity)
{
    // Each `fAddChild` takes the first child out of this array, which is what ends the loop, so
    // the target must be another entity. Since the last child fills the gap, A, B, C arrive as A,
    // C, B.
    while (mChildren.fCount() != 0)
    {
        entity->fAddChild(mChildren[0].fGetRawPtr());
    }
}

// ---- Logics ----

void tEntity::fAcquireLogic(tLogic* logic)
{
    fSetLogicHolder(mLogic, tLogicHolder(logic));
}

void tEntity::fAcquireLogic(const tLogicHolder& logic)
{
    fSetLogicHolder(mLogic, logic);
}

void tEntity::fSetLogicHolder(tLogicHolder& holder, tLogic* logic)
{
    fSetLogicHolder(holder, tLogicHolder(logic));
}

void tEntity::fSetLogicHolder(tLogicHolder& holder, const tLogicHolder& logic)
{
    if (holder.fHasLogic())
    {
        // The old value stays alive through its own calls, even when one of them replaces
        // the holder again.
        tLogicHolder old = holder;
        fOnDeleteScript(holder);
        fLetGoOfLogic(old);
    }
    holder = logic;
    if (tLogic* attached = holder.fLogic())
    {
        // Owner and scene graph are set before the spawn script runs, so the script can already
        // use both. Outside a scene graph the script waits for the spawn pass of `fOnSpawn`.
        attached->fSetOwnerEntity(this);
        attached->fSetSceneGraph(fSceneGraph());
        if (fSceneGraph() != nullptr)
        {
            fOnSpawnScript(holder);
        }
    }
}

// A logic may outlive the entity (a script can still hold it): it keeps no pointer to the
// entity or its scene graph once the entity lets go.
void tEntity::fLetGoOfLogic(tLogicHolder& holder)
{
    // The owner is compared first because the logic may have been attached to another entity
    // meanwhile; that entity's links must stay untouched.
    if (tLogic* logic = holder.fLogic(); logic != nullptr && logic->fOwnerEntity() == this)
    {
        logic->fSetOwnerEntity(nullptr);
        logic->fSetSceneGraph(nullptr);
    }
    holder.fClear();
}

void tEntity::fAddExtraLogic(tLogic* logic)
{
    fAddExtraLogic(tLogicHolder(logic));
}

void tEntity::fAddExtraLogic(const tLogicHolder& logic)
{
    // An empty holder is appended first, so that an extra logic takes the same path of owner,
    // scene graph and spawn script as the attached one.
    mExtraLogics.fPushBack(tLogicHolder());
    fSetLogicHolder(mExtraLogics.fBack(), logic);
}

// ---- Spawning, attaching, deleting ----

tEntity* tEntity::fSpawnChild(const tFilePathPtr& path)
{
    return fSpawnChildFromProxy(path, nullptr, false);
}

namespace
{
// Both function pointers start as null, and the spawning members return null until they are set.
tEntity::tSceneFileSpawning gSceneFileSpawning;
} // namespace

void tEntity::fSetSceneFileSpawning(const tSceneFileSpawning& spawning) noexcept
{
    gSceneFileSpawning = spawning;
}

tEntity* tEntity::fSpawnChildFromProxy(const tFilePathPtr& path, tEntity* proxy, bool bindToSkeleton)
{
    if (gSceneFileSpawning.mSpawnChildFromProxy == nullptr)
    {
        return nullptr;
    }
    return gSceneFileSpawning.mSpawnChildFromProxy(*this, path, proxy, bindToSkeleton);
}

tEntity* tEntity::fSpawnChildImmediate(const tFilePathPtr& path)
{
    if (gSceneFileSpawning.mSpawnChildImmediate == nullptr)
    {
        return nullptr;
    }
    return gSceneFileSpawning.mSpawnChildImmediate(*this, path);
}

namespace
{
tEntity::tLightMaker gLightMaker = nullptr;
} // namespace

void tEntity::fSetLightMaker(tLightMaker maker) noexcept
{
    gLightMaker = maker;
}

tEntity* tEntity::fSpawnLight()
{
    if (gLightMaker == nullptr)
    {
        return nullptr;
    }
    static const char* const cName = "$ScriptLight";
    // This local reference keeps the new light alive until something else holds it; the raw
    // pointer returned at the end adds no reference.
    const tRefCounterPtr<tEntity> light = gLightMaker(Math::tMat3f::cIdentity, cName);
    if (!light)
    {
        return nullptr;
    }
    light->fSetName(tStringPtr(cName));
    // The scene graph's queue or the new parent holds it from here.
    light->fReparentDeferred(this);
    return light.fGetRawPtr();
}

// The two directions orient the subtree's orientable render entities, which no entity kind
// here is yet.
tEntity* tEntity::fSpawnChildAt(const tFilePathPtr& path, const Math::tVec3f& position,
                                const Math::tVec3f& forward, const Math::tVec3f& up)
{
    tEntity* entity = fSpawnChild(path);
    if (entity != nullptr)
    {
        fOrientSpawned(*entity, forward, up);
        // Only the translation is replaced by the move, so it leaves the rotation in the entity's
        // matrix alone.
        entity->fMoveTo(position);
    }
    return entity;
}

void tEntity::fReparentDeferred(tEntity* newParent)
{
    if (tSceneGraph* sceneGraph = newParent->fSceneGraph())
    {
        sceneGraph->fQueueReparent(this, newParent);
    }
    else
    {
        fAttachAndSpawn(newParent);
    }
}

// Reads the stored relative matrix as the placement below the new parent. An entity moved to x = 3
// while it had no parent has 3 as its relative x too; attached, locked, to an unrotated parent at
// x = 10, it lands at 13. `fReparent` would leave it at 3 and store -7.
void tEntity::fAttachAndSpawn(tEntity* newParent)
{
    const tRefCounterPtr<tEntity> keep(this);
    newParent->fAddChild(this);
    if (fSceneGraph() != nullptr)
    {
        fOnSpawn();
    }
    // The spawn scripts have run by now and may have moved the entity to another parent or
    // detached it, so the current parent is read, not `newParent`.
    if (mLockedToParent && mParent != nullptr)
    {
        fMoveToXForm(mParent->mObjectToWorld * mParentRelative);
    }
}

void tEntity::fReparent(tEntity* newParent)
{
    if (gSpawnDepth > 0)
    {
        mReparentWaiting = true;
        fWaitingReparents().fPushBack(
            tWaitingReparent{tRefCounterPtr<tEntity>(this), tRefCounterPtr<tEntity>(newParent)});
        return;
    }
    // No spawn pass follows: this is for moving an entity that is already set up, unlike
    // `fAttachAndSpawn`.
    newParent->fAddChild(this);
    if (mLockedToParent)
    {
        fUpdateParentRelative();
    }
}

void tEntity::fAttachChild(tEntity* other)
{
    // Only the position is taken over; the other entity keeps its rotation. During a spawn pass
    // the move happens at once and only the change of parent waits.
    other->fMoveTo(fGetPosition());
    other->fReparent(this);
}

void tEntity::fDelete()
{
    // Asked before the scene graph, because an entity waiting for its addition may be in none yet
    // and would otherwise take the immediate branch while still queued.
    if (mAddPending)
    {
        mDeleteRequested = true;
    }
    else if (tSceneGraph* sceneGraph = fSceneGraph())
    {
        sceneGraph->fQueueDelete(this);
    }
    else
    {
        fDeleteImmediate();
    }
}

void tEntity::fDeleteImmediate()
{
    if (tSceneGraph* sceneGraph = fSceneGraph())
    {
        // `fOnDelete` ends by leaving the parent, which may drop the last reference; without this
        // one the `fLeaveEntity` call would get a destroyed entity.
        const tRefCounterPtr<tEntity> keep(this);
        fOnDelete();
        sceneGraph->fLeaveEntity(this);
    }
    else if (mParent != nullptr)
    {
        // Runs no delete script. The entity may be destroyed by this call, so nothing may touch it
        // afterwards.
        mParent->fRemoveChild(this);
    }
}

void tEntity::fClearChildren()
{
    while (mChildren.fCount() != 0)
    {
        const u32 before = mChildren.fCount();
        tEntity* first = mChildren[0].fGetRawPtr();
        first->fDeleteImmediate();
        // Makes sure each round removes something, or the loop would not end. `first` may already
        // be destroyed here, so its address is compared but never followed.
        if (mChildren.fCount() == before && mChildren[0].fGetRawPtr() == first)
        {
            // Not taken out (it has no parent link back to here): drop it directly.
            mChildren.fErase(0);
        }
    }
}

bool tEntity::fIsDeletedOrQueued() const
{
    const tSceneGraph* sceneGraph = fSceneGraph();
    // An entity that was never added to a scene graph also counts as deleted.
    return sceneGraph == nullptr || sceneGraph->fIsDeletePending(this);
}

void tEntity::fPreserveOnSceneClear()
{
    if (tSceneGraph* sceneGraph = fSceneGraph())
    {
        sceneGraph->fKeepAcrossClear(this);
    }
}

// ---- Names, tags, enum values ----

const char* tEntity::fGetName() const noexcept
{
    return mName.fCStr();
}

std::string tEntity::fGetSubName() const
{
    const std::string name = fGetName();
    const std::size_t colon = name.find(':');
    // Cuts at the first colon only: "door:left:2" gives "left:2". A name ending in its only colon
    // gives an empty string, just like a name without one.
    return colon == std::string::npos ? std::string() : name.substr(colon + 1);
}

tEntity* tEntity::fFirstChildWithName(const tStringPtr& name, bool recursive) const
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        if (mChildren[i]->mName == name)
        {
            return mChildren[i].fGetRawPtr();
        }
    }
    // All direct children are compared before any subtree is entered, but each subtree is then
    // searched to its full depth. With children A and B, a match at A/C/x is therefore found
    // before one at B/x, although it lies deeper.
    if (recursive)
    {
        for (u32 i = 0; i < mChildren.fCount(); ++i)
        {
            if (tEntity* found = mChildren[i]->fFirstChildWithName(name, true))
            {
                return found;
            }
        }
    }
    return nullptr;
}

// The criteria exclude each other: a name wins over the masks, and a non-zero `anyTags` over
// `allTags`. Matches are appended to whatever `result` already holds, direct children before
// deeper ones, as plain pointers that keep nothing alive.
void tEntity::fCollectChildren(const tStringPtr* name, u32 allTags, u32 anyTags,
                               tGrowableArray<tEntity*>& result, bool recursive) const
{
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        tEntity& child = *mChildren[i];
        const bool match =
            name != nullptr ? child.mName == *name
                            : (anyTags != 0 ? child.fHasAnyGameTag(anyTags) : child.fHasAllGameTags(allTags));
        if (match)
        {
            result.fPushBack(&child);
        }
    }
    if (recursive)
    {
        for (u32 i = 0; i < mChildren.fCount(); ++i)
        {
            mChildren[i]->fCollectChildren(name, allTags, anyTags, result, true);
        }
    }
}

void tEntity::fAllChildrenWithName(const tStringPtr& name, tGrowableArray<tEntity*>& result,
                                   bool recursive) const
{
    fCollectChildren(&name, 0, 0, result, recursive);
}

void tEntity::fAllChildrenWithAllGameTags(u32 mask, tGrowableArray<tEntity*>& result, bool recursive) const
{
    // With mask 6, a child tagged 4 is left out, since 4 & 6 is 4 and not 6; the any-tag search
    // would take it. Mask 0 matches every child.
    fCollectChildren(nullptr, mask, 0, result, recursive);
}

void tEntity::fAllChildrenWithAnyGameTag(u32 mask, tGrowableArray<tEntity*>& result, bool recursive) const
{
    if (mask == 0)
    {
        // No bit can match; the walk would otherwise read 0 as "all of none".
        return;
    }
    fCollectChildren(nullptr, 0, mask, result, recursive);
}

tEntity* tEntity::fClosestWithName(const tGrowableArray<tEntity*>& entities, const Math::tVec3f& point,
                                   const tStringPtr& name, f32 limitSquared)
{
    tEntity* best = nullptr;
    f32 bestDistance = limitSquared;
    for (tEntity* entity : entities)
    {
        if (entity->mName != name)
        {
            continue;
        }
        const f32 distance = (entity->fGetPosition() - point).fLengthSquared();
        // Strictly less: with a limit of 25, an entity exactly 5 away is not taken, and of two
        // equally near ones the earlier stays.
        if (distance < bestDistance)
        {
            best = entity;
            bestDistance = distance;
        }
    }
    return best;
}

tEntity* tEntity::fClosest(const tGrowableArray<tEntity*>& entities, const Math::tVec3f& point,
                           f32 limitSquared)
{
    tEntity* best = nullptr;
    f32 bestDistance = limitSquared;
    for (tEntity* entity : entities)
    {
        const f32 distance = (entity->fGetPosition() - point).fLengthSquared();
        if (distance < bestDistance)
        {
            best = entity;
            bestDistance = distance;
        }
    }
    return best;
}

void tEntity::fAddGameTagsRecursive(u32 mask) noexcept
{
    mGameTags |= mask;
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        mChildren[i]->fAddGameTagsRecursive(mask);
    }
}

void tEntity::fRemoveGameTagsRecursive(u32 mask) noexcept
{
    mGameTags &= ~mask;
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        mChildren[i]->fRemoveGameTagsRecursive(mask);
    }
}

// The entity's own tags count as well. Mask 0 gives false here, but true in
// `fHasAllGameTagsInHierarchy`.
bool tEntity::fHasAnyGameTagInHierarchy(u32 mask) const noexcept
{
    for (const tEntity* entity = this; entity != nullptr; entity = entity->mParent)
    {
        if (entity->fHasAnyGameTag(mask))
        {
            return true;
        }
    }
    return false;
}

bool tEntity::fHasAllGameTagsInHierarchy(u32 mask) const noexcept
{
    for (const tEntity* entity = this; entity != nullptr; entity = entity->mParent)
    {
        if (entity->fHasAllGameTags(mask))
        {
            return true;
        }
    }
    return false;
}

// Overwrites the first pair of the type, which is also the one the queries read, and appends only
// when there is none.
void tEntity::fSetEnumValue(s32 type, s32 value)
{
    for (tEnumValue& pair : mEnumValues)
    {
        if (pair.mType == type)
        {
            pair.mValue = value;
            return;
        }
    }
    mEnumValues.fPushBack(tEnumValue{type, value});
}

s32 tEntity::fQueryEnumValue(s32 type, s32 defaultValue) const noexcept
{
    for (const tEnumValue& pair : mEnumValues)
    {
        if (pair.mType == type)
        {
            return pair.mValue;
        }
    }
    return defaultValue;
}

s32 tEntity::fQueryEnumValueInherited(s32 type, s32 defaultValue) const noexcept
{
    for (const tEntity* entity = this; entity != nullptr; entity = entity->mParent)
    {
        // -1 stands for "not set" here, so an entity that stores -1 is passed over just like one
        // without the type, and the search goes on at its parent.
        const s32 value = entity->fQueryEnumValue(type, -1);
        if (value != -1)
        {
            return value;
        }
    }
    return defaultValue;
}

void tEntity::fRemoveEnumValue(s32 type)
{
    for (u32 i = 0; i < mEnumValues.fCount(); ++i)
    {
        if (mEnumValues[i].mType == type)
        {
            mEnumValues.fErase(i);
            return;
        }
    }
}

void tEntity::fCopyEnumValue(s32 type, const tEntity& other)
{
    // When the other entity has no such value, a pair with -1 is stored: the inherited query skips
    // it, while `fQueryEnumValue` returns -1 instead of its default.
    fSetEnumValue(type, other.fQueryEnumValue(type, -1));
}

void tEntity::fTakeIdentificationFrom(const tEntity& other)
{
    mGameTags |= other.mGameTags;
    for (const tEnumValue& pair : other.mEnumValues)
    {
        // The whole pair is compared, not just the type. An entity holding {3, 1} that takes {3,
        // 2} keeps both, and since queries stop at the first match, type 3 still reads 1.
        if (mEnumValues.fFind(pair) == nullptr)
        {
            mEnumValues.fPushBack(pair);
        }
    }
}

void tEntity::fInheritIdentification()
{
    // Goes from the nearest ancestor outwards, so on a shared type the nearer one's value comes
    // first in the array and is the one queries return.
    for (const tEntity* ancestor = mParent; ancestor != nullptr; ancestor = ancestor->mParent)
    {
        fTakeIdentificationFrom(*ancestor);
    }
}

// ---- Placement ----

void tEntity::fMoveTo(const Math::tVec3f& position)
{
    // The comparison is with the present placement, so tiny steps do not add up: ten `fTranslate`
    // calls of 0.000005 each leave the entity where it was.
    if (mObjectToWorld.fTranslation().fEqual(position, cPlacementTolerance))
    {
        return;
    }
    mObjectToWorld.fSetTranslation(position);
    fOnMoved(true);
}

void tEntity::fMoveToXForm(const Math::tMat3f& objectToWorld)
{
    if (mObjectToWorld.fEqual(objectToWorld, cPlacementTolerance))
    {
        return;
    }
    mObjectToWorld = objectToWorld;
    fOnMoved(true);
}

void tEntity::fTranslate(const Math::tVec3f& offset)
{
    fMoveTo(fGetPosition() + offset);
}

void tEntity::fTransformWorld(const Math::tMat3f& matrix)
{
    if (matrix.fEqual(Math::tMat3f::cIdentity, cPlacementTolerance))
    {
        return;
    }
    // Multiplied from the left, so the matrix acts along the world's axes: a shift of 5 in x takes
    // an entity from x = 2 to 7 whatever its rotation, and a rotation also swings it around the
    // world's origin.
    mObjectToWorld = matrix * mObjectToWorld;
    fOnMoved(true);
}

void tEntity::fSetParentRelativeXForm(const Math::tMat3f& parentRelative)
{
    if (mParentRelative.fEqual(parentRelative, cPlacementTolerance))
    {
        return;
    }
    mParentRelative = parentRelative;
    // Here the relative matrix is the source and the world matrix follows from it, hence the false
    // passed to `fOnMoved`; recomputing it from the result would only add rounding. Without a
    // parent the two are the same.
    mObjectToWorld = mParent != nullptr ? mParent->mObjectToWorld * mParentRelative : mParentRelative;
    fOnMoved(false);
}

void tEntity::fUpdateParentRelative()
{
    // Inverse of the parent times own world matrix: below an unrotated parent at x = 10, an entity
    // at x = 13 gets a relative x of 3.
    mParentRelative = mParent != nullptr ? mParent->fWorldToObject() * mObjectToWorld : mObjectToWorld;
}

// A small lock around one matrix: the thread that swaps stale for computing does the work, and the
// others yield until it is valid. Only the inverse is guarded, so no move may write
// `mObjectToWorld` while workers call this. The result is a copy, which a later move does not
// change.
Math::tMat3f tEntity::fWorldToObject()
{
    s32 state = mInverseState.load(std::memory_order_acquire);
    while (state != cInverseValid)
    {
        if (state == cInverseStale &&
            mInverseState.compare_exchange_strong(state, cInverseComputing, std::memory_order_acquire))
        {
            mWorldToObject = mObjectToWorld.fInverse();
            // The release half of this exchange publishes the matrix: a thread that reads valid
            // with acquire order also sees every float written above.
            mInverseState.exchange(cInverseValid, std::memory_order_acq_rel);
            break;
        }
        std::this_thread::yield();
        state = mInverseState.load(std::memory_order_acquire);
    }
    return mWorldToObject;
}

void tEntity::fOnMoved(bool recomputeRelative)
{
    // Must follow the write of `mObjectToWorld` and precede the children's turn, because an
    // unlocked child asks for this entity's inverse at once and would otherwise get the old one.
    mInverseState.exchange(cInverseStale, std::memory_order_acq_rel);
    if (recomputeRelative)
    {
        fUpdateParentRelative();
    }
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        mChildren[i]->fFollowParent(mObjectToWorld);
    }
}

// When the parent goes from x = 0 to 10, a locked child at 2 keeps its relative 2 and moves to 12.
// An unlocked one stays at 2 and its relative x becomes -8; as it has not moved, its own children
// need no update.
void tEntity::fFollowParent(const Math::tMat3f& parentObjectToWorld)
{
    if (!mLockedToParent)
    {
        fUpdateParentRelative();
        return;
    }
    mObjectToWorld = parentObjectToWorld * mParentRelative;
    fOnMoved(false);
}

f32 tEntity::fDistance(const tEntity& other) const noexcept
{
    return (fGetPosition() - other.fGetPosition()).fLength();
}

// `worldToRoot` is handed down unchanged, so boxes at any depth go from their own space through
// the world straight into the root's space. The box only grows, so the caller must invalidate it
// first.
void tEntity::fAddToCombinedBox(const Math::tMat3f& worldToRoot, Math::tAabbf& box)
{
    // A spatial entity adds its own box, carried into the root's space; other entities may
    // add their position.
    if (tLogic* spatial = fQueryDerived(tSpatialEntity::cClassToken); spatial != nullptr)
    {
        const Math::tAabbf& own = static_cast<tSpatialEntity*>(spatial)->fObjectSpaceBox();
        box.fGrow(own.fTransform(worldToRoot * mObjectToWorld));
    }
    else if (fIsPointInBoxes())
    {
        const Math::tVec3f at = worldToRoot.fXformPoint(fGetPosition());
        const Math::tVec3f half(0.01f, 0.01f, 0.01f);
        box.fGrow(at - half);
        box.fGrow(at + half);
    }
    for (u32 i = 0; i < mChildren.fCount(); ++i)
    {
        mChildren[i]->fAddToCombinedBox(worldToRoot, box);
    }
}

Math::tAabbf tEntity::fCombinedObjectSpaceBox()
{
    Math::tAabbf box;
    box.fInvalidate();
    // Starts with this entity itself, so its own box or position counts along with those below it.
    fAddToCombinedBox(fWorldToObject(), box);
    return box;
}

Math::tAabbf tEntity::fCombinedWorldSpaceBox()
{
    return fCombinedObjectSpaceBox().fTransform(mObjectToWorld);
}

Math::tVec3f tEntity::fCombinedObjectSpaceCenter()
{
    const Math::tAabbf box = fCombinedObjectSpaceBox();
    // When nothing contributes, the corners 1e10 and -1e10 cancel out and the centre is 0, 0, 0;
    // `fCombinedWorldSpaceCenter` then gives the entity's own position.
    return (box.mMin + box.mMax) * 0.5f;
}

Math::tVec3f tEntity::fCombinedWorldSpaceCenter()
{
    return mObjectToWorld.fXformPoint(fCombinedObjectSpaceCenter());
}

void tEntity::fDebugPrint(std::ostream& out)
{
    // `std::hex` stays set on a stream, so each address switches back to decimal for whatever is
    // written next.
    out << "Entity (0x" << std::hex << reinterpret_cast<uintptr_t>(this) << std::dec << ")\n";
    tLogic* logic = mLogic.fLogic();
    if (logic != nullptr)
    {
        out << " (0x" << std::hex << reinterpret_cast<uintptr_t>(logic) << std::dec << ")\n";
    }
    else
    {
        out << "NoLogic\n";
    }
    if (fGetName()[0] != '\0')
    {
        out << "Name: " << fGetName() << "\n";
    }
    if (logic != nullptr)
    {
        for (u32 i = 0; i < mExtraLogics.fCount(); ++i)
        {
            if (tLogic* extra = mExtraLogics[i].fLogic())
            {
                extra->fDebugText(out);
            }
        }
        logic->fDebugText(out);
    }
}
} // namespace Ekr
