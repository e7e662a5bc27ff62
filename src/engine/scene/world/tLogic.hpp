#pragma once

// The base of every object that lives in a scene graph and is driven by its run lists. A free
// logic (a player, a camera, the run-list events) is spawned straight into a scene graph,
// which keeps it in its set of live logics; an attached logic belongs to an entity, which
// spawns, pauses and deletes it with itself.
//
// Membership of the eleven run lists lives in the logic: for each list its position there, or
// 0xFFFF when it is not a member, so that joining and leaving take constant time (leaving
// moves the list's last logic into the freed position). The lists hold plain pointers; a logic
// leaves every list before it dies.
//
// Run-list membership, the scene-graph pointer and the ids change on the main thread only,
// never while a worker runs the affected list. The reference count and the weak-pointer list
// are safe on any thread.

#include "engine/base/containers/tLockedList.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/MathForward.hpp"
#include "engine/script/tScriptObject.hpp"

#include <atomic>
#include <iosfwd>

namespace Ekr
{
class tEntity;
class tSceneGraph;
class tAnimatable;
class tPhysical;
struct tLogicEvent;
class tLogicHolder;

// Identifies one class of the logic hierarchy: the address of a static object of its own.
struct tLogicClassToken
{
    const char* mName;
};

class tLogic : public tThreadSafeRefCounter
{
public:
    static const tLogicClassToken cClassToken;
    static constexpr u16 cNotInList = 0xFFFF;

    tLogic() noexcept;
    ~tLogic() override;
    tLogic(const tLogic&) = delete;
    tLogic& operator=(const tLogic&) = delete;

    // The object when the token is its class's or any base's, else null.
    virtual tLogic* fQueryDerived(const tLogicClassToken& token);
    // Called by the logic holder just before `fOnSpawn`.
    virtual void fPreSpawn() {}
    virtual void fOnSpawn() {}
    // Leaves all run lists; overriders call it or leave them themselves.
    virtual void fOnDelete();
    // Derived logics leave their run lists for a non-zero mask and rejoin them for 0.
    virtual void fOnPause(u32 pauseMask);
    // Called on an entity when its last child leaves.
    virtual void fOnEmptyNest() {}
    virtual void fOnAnimatableReady() {}
    // False postpones a deletion: the entity is parked under the root instead.
    virtual bool fCanDelete() { return true; }
    virtual bool fHandleLogicEvent(const tLogicEvent& event);
    virtual tAnimatable* fAnimatable() { return nullptr; }
    virtual tPhysical* fPhysical() { return nullptr; }
    virtual s32 fQueryState() { return 0; }
    // Per-instance render parameters asked for by name; the base answers (0, 0, 0, 0).
    virtual void fQueryInstanceVector(Math::tVector4<f32>& out, const tStringPtr& name, u32 index);
    virtual s32 fQueryInstanceInt(u32 first, u32 second, const Math::tAabb<f32>* worldBox);
    virtual void fSetState(s32 state, s32 extra);
    virtual void fDebugText(std::ostream& out);

    // The run-list operations, in run-list order: list N calls operation N of each member.
    virtual void fActST(f32) {}
    virtual void fAnimateMT(f32) {}
    virtual void fCollideMT(f32) {}
    virtual void fPhysicsMT(f32) {}
    virtual void fMoveST(f32) {}
    virtual void fEffectsMT(f32) {}
    virtual void fThinkST(f32) {}
    virtual void fCameraST(f32) {}
    virtual void fPreRenderST(f32) {}
    virtual void fPreRenderMT(f32) {}
    virtual void fCoRenderMT(f32) {}

    using tRunListOperation = void (tLogic::*)(f32);
    static const tRunListOperation cRunListOperations[cRunListCount];
    // "cRunListActST" ... "cRunListCoRenderMT"; null outside 0 to 10.
    static const char* fRunListName(u32 index) noexcept;
    // Calls operation `index` with the frame time.
    void fRunListCall(u32 index, f32 frameTime)
    {
        const tRunListOperation operation = cRunListOperations[index];
        (this->*operation)(frameTime);
    }

    // Run lists. Nothing happens without a scene graph, when inserting a member again or when
    // removing a non-member. A list already holding 65,535 logics takes no more (fatal error).
    void fRunListInsert(u32 index);
    void fRunListRemove(u32 index);
    void fRunListRemoveAll();
    void fRunListInsertOrRemove(u32 index, bool remove);
    void fRunListsInsert(const u32* indices, u32 count);
    void fRunListsRemove(const u32* indices, u32 count);
    void fRunListsInsertOrRemove(const u32* indices, u32 count, bool remove);
    u16 fRunListSlot(u32 index) const noexcept { return mRunListSlots[index]; }

    // Stores the scene graph and takes a fresh id from it (-1 without one). A logic that
    // changes scene graph first leaves the old one's run lists. Returns the new id.
    s32 fSetSceneGraph(tSceneGraph* sceneGraph);
    // Spawns a free logic: scene graph and id, the live set, then `fOnSpawn`. The caller
    // inserts it into its run lists afterwards.
    void fSpawn(tSceneGraph& sceneGraph);
    // `fOnDelete`, leaves all lists and the live set, then no scene graph and id -1.
    void fDeleteFromSceneGraph();

    tSceneGraph* fSceneGraph() const noexcept { return mSceneGraph; }
    // True when the logic has no scene graph or it is the given one.
    bool fIsInSceneGraph(const tSceneGraph* sceneGraph) const noexcept
    {
        return mSceneGraph == nullptr || mSceneGraph == sceneGraph;
    }
    s32 fLogicId() const noexcept { return mLogicId; }
    void fSetNetId(s32 id) noexcept { mNetId = id; }
    s32 fNetId() const noexcept { return mNetId; }
    void fSetOwnerEntity(tEntity* entity) noexcept { mOwnerEntity = entity; }
    tEntity* fOwnerEntity() const noexcept { return mOwnerEntity; }
    // The root entity of the scene graph, null outside one.
    tEntity* fRootEntity() const noexcept;
    // Whether the entity is the owner entity or one of its ancestors.
    bool fIsOwnerOrParent(const tEntity* entity) const noexcept;

    // Spawns and deletes the logic a holder holds (`fPreSpawn` then `fOnSpawn`; `fOnDelete`).
    static void fOnSpawnScript(tLogicHolder& holder);
    static void fOnDeleteScript(tLogicHolder& holder);

    static s32 fLiveCount() noexcept;
    static s32 fMaxLiveCount() noexcept;

    // The weak-pointer list: every weak pointer that targets this object.
    tLockedList& fWeakPointers() noexcept { return mWeakPointers; }
    // Unlinks every weak pointer: each reads null from then on.
    void fWeakListClear() noexcept { mWeakPointers.fClear(); }

private:
    u16 mRunListSlots[cRunListCount];
    tSceneGraph* mSceneGraph = nullptr;
    tEntity* mOwnerEntity = nullptr;
    s32 mLogicId = -1;
    s32 mNetId = -1;
    tLockedList mWeakPointers;
};

// The object as class T when it answers T's token, else null.
template <class T>
T* fLogicCast(tLogic* logic)
{
    return logic != nullptr && logic->fQueryDerived(T::cClassToken) != nullptr ? static_cast<T*>(logic)
                                                                               : nullptr;
}

// Where an entity keeps an attached logic: the script instance that stands for it, when script
// made or wrapped it, and one counted reference to the native logic. A script-made logic is
// counted by its own instance as well, so the native object outlives whichever of the entity
// and the script lets go first, and is freed once. Empty means no logic.
class tLogicHolder
{
public:
    tLogicHolder() noexcept = default;
    explicit tLogicHolder(tLogic* logic) noexcept : mLogic(logic) {}
    // The native logic of a script instance ("Logic" or a script class derived from it); an
    // instance without one gives an empty holder unless the script logic backer makes one.
    explicit tLogicHolder(const tScriptObject& instance) noexcept;

    // Game classes whose script instances carry no native logic when script makes them (a
    // class derived from a native one that script cannot construct) are backed when such an
    // instance is given to an entity: the backer makes the native logic and binds the instance
    // to it, or answers null. One backer; start-up, main thread.
    using tScriptLogicBacker = tLogic* (*)(const tScriptObject& instance);
    static void fSetScriptLogicBacker(tScriptLogicBacker backer) noexcept;

    tLogic* fLogic() const noexcept { return mLogic.fGetRawPtr(); }
    bool fHasLogic() const noexcept { return mLogic.fGetRawPtr() != nullptr; }
    // Null for a logic held natively.
    const tScriptObject& fScriptObject() const noexcept { return mScriptObject; }
    bool fHasScriptObject() const noexcept { return !mScriptObject.fIsNull(); }
    // Calls the script instance's member of that name when it resolves; false otherwise.
    bool fCallScript(const char* name) const;
    void fClear() noexcept
    {
        mScriptObject = tScriptObject();
        mLogic.fRelease();
    }

private:
    tScriptObject mScriptObject;
    tRefCounterPtr<tLogic> mLogic;
};

// Lets the debug watcher's dump commands find a logic object's owner entity and an entity's
// parent.
void fInstallSceneWatcherHooks();
} // namespace Ekr
