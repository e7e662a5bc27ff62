#pragma once

// The node of the scene tree: a logic with a parent, counted children, one attached logic and
// any number of extra logics, a name, game tags, enum values and three placement matrices.
// An entity is in a scene graph when it hangs below that scene graph's root; it and all its
// logics then carry the scene graph's pointer and ids.
//
// Tree changes, spawning and deletion run on the main thread. Additions below an entity in a
// scene graph and deletions of entities in one are deferred to the start of the scene graph's
// next tick; a reparent asked for during a spawn pass waits until the outermost pass ends.
// The one computation made for the worker lists is the world-to-object matrix.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <atomic>
#include <iosfwd>
#include <string>

namespace Ekr
{
class tSceneSkeleton;
struct tProxySpawnData;
struct tSpawnContext;

class tEntity : public tLogic
{
public:
    static const tLogicClassToken cClassToken;

    // Placement writes compare each float with this tolerance and do nothing when nothing
    // changed.
    static constexpr f32 cPlacementTolerance = 1e-5f;

    struct tEnumValue
    {
        s32 mType;
        s32 mValue;
        bool operator==(const tEnumValue&) const = default;
    };

    tEntity() noexcept;
    ~tEntity() override;

    // Logic operations -----------------------------------------------------------------------

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // The spawn pass over the subtree: children first (in order), then the attached logic,
    // then the extra logics. The outermost pass then carries out the waiting reparents.
    void fOnSpawn() override;
    // The deletion pass: logics deleted, children deleted last to first (a child that refuses
    // is moved below the scene graph's root), weak pointers cleared, run lists left, and the
    // entity taken from its parent.
    void fOnDelete() override;
    // To the attached logic, each extra logic, then each child.
    void fOnPause(u32 pauseMask) override;
    // The attached logic's answer; true without a logic.
    bool fCanDelete() override;
    // Offered to the attached logic, then to each extra logic, until one handles it.
    bool fHandleLogicEvent(const tLogicEvent& event) override;

    // Entity operations ----------------------------------------------------------------------

    // Called when the contents of a scene file have been created below the entity.
    virtual void fOnContentsBuilt() {}
    // Called on each entity a scene file placed directly below its scene-reference entity,
    // once all the scene's objects exist.
    virtual void fAfterSceneSpawn() {}
    // True makes the entity's position count in combined boxes.
    virtual bool fIsPointInBoxes() const { return false; }
    // The spawn data a proxy spawn uses; entities placed from scene files answer it.
    virtual const tProxySpawnData* fProxySpawnData() const { return nullptr; }
    // Binds the subtree to a skeleton: each child in turn, the last child's answer returned;
    // nothing below an entity whose logic's animation is bound to another skeleton.
    virtual tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton);
    // The render flags and visibility set a spawn hands the entity; the kinds that render
    // read them.
    virtual void fApplyCreationFlags(const tSpawnContext&) {}
    // Geometry entities append their world-space triangles.
    virtual void fCollectTriangles(tGrowableArray<Math::tTrianglef>&) {}
    virtual void fCollectTrianglesInBox(const Math::tAabbf&, tGrowableArray<Math::tTrianglef>&) {}
    virtual void fCollectTrianglesNearPoint(const Math::tVec3f&, tGrowableArray<Math::tTrianglef>&) {}
    // Makes the scene graph's root the parent; for children that survive their parent.
    virtual void fMoveToSceneRoot();
    // Placement propagation: marks the inverse stale, recomputes the parent-relative matrix
    // when asked, then lets each child follow.
    virtual void fOnMoved(bool recomputeRelative);

    // Tree -----------------------------------------------------------------------------------

    // Appends the child (taking it from its old parent without `fOnEmptyNest` there) and
    // brings its subtree into this entity's scene graph, or out of any. No spawn or delete.
    void fAddChild(tEntity* child);
    // Clears the child's parent and removes it (the last child takes its place); the parent
    // gets `fOnEmptyNest` when no child is left. May destroy the child.
    void fRemoveChild(tEntity* child);
    bool fHasAncestor(const tEntity* entity) const noexcept;
    bool fHasDescendant(const tEntity* entity) const noexcept;
    // The entities below this one, at every depth.
    u32 fDescendantCount() const noexcept;
    // This entity or the nearest ancestor with an attached logic.
    tEntity* fFirstAncestorWithLogic() noexcept;
    void fRemoveFromSceneGraph();
    void fLeaveRunLists();
    void fSetSceneGraphWithLogics(tSceneGraph* sceneGraph);
    void fMoveChildrenTo(tEntity* entity);

    tEntity* fParent() const noexcept { return mParent; }
    u32 fChildCount() const noexcept { return mChildren.fCount(); }
    tEntity* fChild(u32 index) const noexcept { return mChildren[index].fGetRawPtr(); }

    // Logics ---------------------------------------------------------------------------------

    // Replaces the attached logic: the old one gets `fOnDelete`, the new one a fresh id and,
    // in a scene graph, its spawn. A holder made from a script instance calls the instance's
    // "OnSpawn" and "OnDelete" by name.
    void fAcquireLogic(tLogic* logic);
    void fAcquireLogic(const tLogicHolder& logic);
    void fSetLogicHolder(tLogicHolder& holder, tLogic* logic);
    void fSetLogicHolder(tLogicHolder& holder, const tLogicHolder& logic);
    void fAddExtraLogic(tLogic* logic);
    void fAddExtraLogic(const tLogicHolder& logic);
    tLogic* fLogic() const noexcept { return mLogic.fLogic(); }
    const tLogicHolder& fLogicHolder() const noexcept { return mLogic; }
    u32 fExtraLogicCount() const noexcept { return mExtraLogics.fCount(); }
    tLogic* fExtraLogic(u32 index) const noexcept { return mExtraLogics[index].fLogic(); }

    // Spawning, attaching, deleting -----------------------------------------------------------

    // Hands (this, new parent) to the new parent's scene graph for its next tick, or attaches
    // and spawns at once when the new parent is in none.
    void fReparentDeferred(tEntity* newParent);
    // The new parent adds this entity; spawned when now in a scene graph; a locked entity is
    // placed by its parent-relative matrix below the new parent.
    void fAttachAndSpawn(tEntity* newParent);
    // Keeps the world placement. During a spawn pass it waits for the outermost pass to end.
    void fReparent(tEntity* newParent);
    // Moves the other entity here and makes this entity its parent.
    void fAttachChild(tEntity* other);
    // Deferred in a scene graph (after a pending addition when one waits), at once outside.
    void fDelete();
    // In a scene graph: `fOnDelete` and the scene graph lets go of the subtree. Outside one:
    // only detached from its parent.
    void fDeleteImmediate();
    void fClearChildren();
    bool fIsDeletedOrQueued() const;
    void fPreserveOnSceneClear();

    // Scene files below this entity. The path may name the source or the compiled file; the
    // scene is looked up in the scene's resource depot and loaded first when it has not
    // (blocking). Each gives the scene-reference entity holding the scene, or null for an
    // empty path, no depot, a file that does not exist or does not load, or a scene that
    // would be placed inside itself.
    tEntity* fSpawnChild(const tFilePathPtr& path);
    // With a proxy the new entity takes the proxy's tags, enum values, name and placement, and
    // the proxy is deleted. Attached through `fReparentDeferred`.
    tEntity* fSpawnChildFromProxy(const tFilePathPtr& path, tEntity* proxy, bool bindToSkeleton);
    // Attached and spawned at once.
    tEntity* fSpawnChildImmediate(const tFilePathPtr& path);
    // `fSpawnChild`, its effect systems turned by the two directions (`fOrientSpawned`), then
    // moved to the position.
    tEntity* fSpawnChildAt(const tFilePathPtr& path, const Math::tVec3f& position,
                           const Math::tVec3f& forward, const Math::tVec3f& up);

    // Spawning from scene files is done by the scene-file code, which sits above the
    // entities and installs itself here when a scene depot is set; until then the spawning
    // members above create nothing. Start-up, main thread.
    struct tSceneFileSpawning
    {
        tEntity* (*mSpawnChildFromProxy)(tEntity& parent, const tFilePathPtr& path, tEntity* proxy,
                                         bool bindToSkeleton) = nullptr;
        tEntity* (*mSpawnChildImmediate)(tEntity& parent, const tFilePathPtr& path) = nullptr;
    };
    static void fSetSceneFileSpawning(const tSceneFileSpawning& spawning) noexcept;

    // A light with an identity placement, the default light description and the name
    // "$ScriptLight", attached through `fReparentDeferred`. Lights are the renderer's, above the
    // entities: its maker, installed at start-up, makes them; without one this gives null.
    tEntity* fSpawnLight();
    using tLightMaker = tRefCounterPtr<tEntity> (*)(const Math::tMat3f& placement, const char* name);
    static void fSetLightMaker(tLightMaker maker) noexcept;

    bool fIsAddPending() const noexcept { return mAddPending; }
    bool fIsReparentWaiting() const noexcept { return mReparentWaiting; }
    // Nested spawn passes now running.
    static u32 fSpawnDepth() noexcept;

    // Names, tags, enum values ---------------------------------------------------------------

    const char* fGetName() const noexcept;
    const tStringPtr& fGetNameStr() const noexcept { return mName; }
    void fSetName(const tStringPtr& name) { mName = name; }
    // The part after the first ':'; "" without one.
    std::string fGetSubName() const;
    std::string fToString() const { return fGetName(); }
    tEntity* fFirstChildWithName(const tStringPtr& name, bool recursive) const;
    void fAllChildrenWithName(const tStringPtr& name, tGrowableArray<tEntity*>& result, bool recursive) const;
    template <class tFunction>
    void fForEachChild(tFunction&& function) const
    {
        for (u32 i = 0; i < mChildren.fCount(); ++i)
        {
            function(*mChildren[i]);
        }
    }
    template <class tFunction>
    void fForEachChildWithName(tFunction&& function, const tStringPtr& name) const
    {
        for (u32 i = 0; i < mChildren.fCount(); ++i)
        {
            if (mChildren[i]->mName == name)
            {
                function(*mChildren[i]);
            }
        }
    }
    // Pre-order: each matching child, then its subtree.
    template <class tFunction>
    void fForEachChildWithNameRecursive(tFunction&& function, const tStringPtr& name) const
    {
        for (u32 i = 0; i < mChildren.fCount(); ++i)
        {
            tEntity& child = *mChildren[i];
            if (child.mName == name)
            {
                function(child);
            }
            child.fForEachChildWithNameRecursive(function, name);
        }
    }
    // Among the entities with the name, the nearest to the point with a squared distance
    // below the limit (the first of equals); null when none.
    static tEntity* fClosestWithName(const tGrowableArray<tEntity*>& entities, const Math::tVec3f& point,
                                     const tStringPtr& name, f32 limitSquared);
    static tEntity* fClosest(const tGrowableArray<tEntity*>& entities, const Math::tVec3f& point,
                             f32 limitSquared);

    u32 fGameTags() const noexcept { return mGameTags; }
    void fSetGameTags(u32 tags) noexcept { mGameTags = tags; }
    void fAddGameTags(u32 mask) noexcept { mGameTags |= mask; }
    void fAddGameTagsRecursive(u32 mask) noexcept;
    void fRemoveGameTagsRecursive(u32 mask) noexcept;
    bool fHasAnyGameTag(u32 mask) const noexcept { return (mGameTags & mask) != 0; }
    bool fHasAllGameTags(u32 mask) const noexcept { return (mGameTags & mask) == mask; }
    bool fHasAnyGameTagInHierarchy(u32 mask) const noexcept;
    // One entity of the chain must carry every bit alone.
    bool fHasAllGameTagsInHierarchy(u32 mask) const noexcept;
    void fAllChildrenWithAllGameTags(u32 mask, tGrowableArray<tEntity*>& result, bool recursive) const;
    void fAllChildrenWithAnyGameTag(u32 mask, tGrowableArray<tEntity*>& result, bool recursive) const;

    void fSetEnumValue(s32 type, s32 value);
    s32 fQueryEnumValue(s32 type, s32 defaultValue) const noexcept;
    // The first value of the type that is not -1, from this entity up to the root.
    s32 fQueryEnumValueInherited(s32 type, s32 defaultValue) const noexcept;
    void fRemoveEnumValue(s32 type);
    void fCopyEnumValue(s32 type, const tEntity& other);
    const tGrowableArray<tEnumValue>& fEnumValues() const noexcept { return mEnumValues; }
    // ORs in the other's tags and appends each of its pairs not already present as such.
    void fTakeIdentificationFrom(const tEntity& other);
    // The same for the parent, the grandparent and so on to the root.
    void fInheritIdentification();

    // Placement ------------------------------------------------------------------------------

    void fMoveTo(const Math::tVec3f& position);
    void fMoveToXForm(const Math::tMat3f& objectToWorld);
    void fTranslate(const Math::tVec3f& offset);
    // New object to world = matrix x old; nothing for the identity.
    void fTransformWorld(const Math::tMat3f& matrix);
    void fSetParentRelativeXForm(const Math::tMat3f& parentRelative);
    void fUpdateParentRelative();
    // Computed on first use after a change; safe from several worker threads at once.
    Math::tMat3f fWorldToObject();
    void fFollowParent(const Math::tMat3f& parentObjectToWorld);

    Math::tVec3f fGetPosition() const noexcept { return mObjectToWorld.fTranslation(); }
    const Math::tMat3f& fGetMatrix() const noexcept { return mObjectToWorld; }
    const Math::tMat3f& fParentRelativeXForm() const noexcept { return mParentRelative; }
    f32 fDistance(const tEntity& other) const noexcept;
    bool fLockedToParent() const noexcept { return mLockedToParent; }
    void fSetLockedToParent(bool locked) noexcept { mLockedToParent = locked; }

    // The box of the subtree in this entity's space: each spatial entity's box, and the
    // position of each other entity that counts in boxes (the box 0.01 around it); the
    // inverted box (1e10 / -1e10) when nothing contributes.
    Math::tAabbf fCombinedObjectSpaceBox();
    Math::tAabbf fCombinedWorldSpaceBox();
    Math::tVec3f fCombinedObjectSpaceCenter();
    Math::tVec3f fCombinedWorldSpaceCenter();

    // "Entity (0x...)", the logic or "NoLogic", the name, and the logics' debug texts.
    void fDebugPrint(std::ostream& out);

    static s32 fLiveCount() noexcept;
    static s32 fMaxLiveCount() noexcept;

private:
    friend class tSceneGraph;

    void fCollectChildren(const tStringPtr* name, u32 allTags, u32 anyTags, tGrowableArray<tEntity*>& result,
                          bool recursive) const;
    void fAddToCombinedBox(const Math::tMat3f& worldToRoot, Math::tAabbf& box);
    void fClearPendingFlags() noexcept
    {
        mAddPending = false;
        mDeleteRequested = false;
        mAddPendingIn = nullptr;
    }
    // Clears the holder; a logic it still owns loses its owner and scene graph first.
    void fLetGoOfLogic(tLogicHolder& holder);

    tEntity* mParent = nullptr;
    tGrowableArray<tRefCounterPtr<tEntity>> mChildren;
    tLogicHolder mLogic;
    tGrowableArray<tLogicHolder> mExtraLogics;
    tStringPtr mName;
    u32 mGameTags = 0;
    tGrowableArray<tEnumValue> mEnumValues;
    Math::tMat3f mObjectToWorld = Math::tMat3f::cIdentity;
    Math::tMat3f mWorldToObject = Math::tMat3f::cIdentity;
    Math::tMat3f mParentRelative = Math::tMat3f::cIdentity;
    // 0: world to object is valid, 1: stale, 2: being computed.
    std::atomic<s32> mInverseState{0};
    bool mLockedToParent = true;
    bool mAddPending = false;
    bool mDeleteRequested = false;
    bool mReparentWaiting = false;
    // The scene graph whose reparent queue holds this entity while its addition is pending.
    tSceneGraph* mAddPendingIn = nullptr;
};
} // namespace Ekr
