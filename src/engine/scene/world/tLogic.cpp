/*
 * Carries out the life of a logic in a scene graph, its run-list membership, and the holder that
 * joins a logic to its script instance. Spawning stores the scene graph and id, registers the
 * logic and then calls its hook; deletion calls the hook first and clears the pointer last. The
 * list arrays are reached through mSceneGraph, so a logic has to leave its lists while that
 * pointer is still set. All logics share the live counters, the operation and name tables and the
 * one script backer.
 */
#include "engine/scene/world/tLogic.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/memory/tDebugWatcher.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptFunction.hpp"

namespace Ekr
{
namespace
{
// Plain counters, changed on the main thread, read for statistics.
s32 gLiveLogics = 0;
s32 gMaxLiveLogics = 0;

// Indexed by run-list number, so the entries must stay in the same order as cRunListOperations.
const char* const cRunListNames[cRunListCount] = {
    "cRunListActST",       "cRunListAnimateMT",   "cRunListCollideMT",  "cRunListPhysicsMT",
    "cRunListMoveST",      "cRunListEffectsMT",   "cRunListThinkST",    "cRunListCameraST",
    "cRunListPreRenderST", "cRunListPreRenderMT", "cRunListCoRenderMT",
};
} // namespace

const tLogicClassToken tLogic::cClassToken{"tLogic"};

const tLogic::tRunListOperation tLogic::cRunListOperations[cRunListCount] = {
    &tLogic::fActST,       &tLogic::fAnimateMT,   &tLogic::fCollideMT,  &tLogic::fPhysicsMT,
    &tLogic::fMoveST,      &tLogic::fEffectsMT,   &tLogic::fThinkST,    &tLogic::fCameraST,
    &tLogic::fPreRenderST, &tLogic::fPreRenderMT, &tLogic::fCoRenderMT,
};

tLogic::tLogic() noexcept
{
    // Zero is a valid position, so every slot needs the non-member mark before the first insert or
    // remove reads it.
    for (u16& slot : mRunListSlots)
    {
        slot = cNotInList;
    }
    if (++gLiveLogics > gMaxLiveLogics)
    {
        gMaxLiveLogics = gLiveLogics;
    }
}

tLogic::~tLogic()
{
    --gLiveLogics;
    fRunListRemoveAll();
    if (mSceneGraph != nullptr)
    {
        // A free logic released without its deletion must not stay in the live set.
        mSceneGraph->fUnregisterLogic(this);
    }
    fWeakListClear();
}

tLogic* tLogic::fQueryDerived(const tLogicClassToken& token)
{
    // Compares addresses, not names: two classes whose tokens have the same text remain distinct.
    return &token == &cClassToken ? this : nullptr;
}

void tLogic::fOnDelete()
{
    fRunListRemoveAll();
}

void tLogic::fOnPause(u32) {}

bool tLogic::fHandleLogicEvent(const tLogicEvent&)
{
    return false;
}

void tLogic::fQueryInstanceVector(Math::tVector4<f32>& out, const tStringPtr&, u32)
{
    out = Math::tVector4<f32>(0.0f, 0.0f, 0.0f, 0.0f);
}

s32 tLogic::fQueryInstanceInt(u32, u32, const Math::tAabb<f32>*)
{
    return 0;
}

void tLogic::fSetState(s32, s32) {}

void tLogic::fDebugText(std::ostream&) {}

const char* tLogic::fRunListName(u32 index) noexcept
{
    return index < cRunListCount ? cRunListNames[index] : nullptr;
}

void tLogic::fRunListInsert(u32 index)
{
    if (mSceneGraph == nullptr || mRunListSlots[index] != cNotInList)
    {
        return;
    }
    tGrowableArray<tLogic*>& list = mSceneGraph->fRunListArray(index);
    if (list.fCount() >= cNotInList)
    {
        // 0xFFFF marks non-membership, so a list holds at most 65,535 logics.
        fFatalError("Run list full: a run list holds at most 65535 logics");
        return;
    }
    // The count before the push is the position the logic is about to take.
    mRunListSlots[index] = static_cast<u16>(list.fCount());
    list.fPushBack(this);
}

void tLogic::fRunListRemove(u32 index)
{
    if (mSceneGraph == nullptr || mRunListSlots[index] == cNotInList)
    {
        return;
    }
    tGrowableArray<tLogic*>& list = mSceneGraph->fRunListArray(index);
    const u32 slot = mRunListSlots[index];
    // The last logic fills the gap, so its stored position must follow. Removing B at 1 from A, B,
    // C, D gives A, D, C, and D's slot changes from 3 to 1. When the removed logic was the last
    // one, slot equals the new count and there is nothing to correct. List order is not kept.
    list.fErase(slot);
    if (slot < list.fCount())
    {
        list[slot]->mRunListSlots[index] = static_cast<u16>(slot);
    }
    mRunListSlots[index] = cNotInList;
}

void tLogic::fRunListRemoveAll()
{
    if (mSceneGraph == nullptr)
    {
        return;
    }
    for (u32 index = 0; index < cRunListCount; ++index)
    {
        fRunListRemove(index);
    }
}

void tLogic::fRunListInsertOrRemove(u32 index, bool remove)
{
    if (remove)
    {
        fRunListRemove(index);
    }
    else
    {
        fRunListInsert(index);
    }
}

void tLogic::fRunListsInsert(const u32* indices, u32 count)
{
    fRunListsInsertOrRemove(indices, count, false);
}

void tLogic::fRunListsRemove(const u32* indices, u32 count)
{
    fRunListsInsertOrRemove(indices, count, true);
}

void tLogic::fRunListsInsertOrRemove(const u32* indices, u32 count, bool remove)
{
    for (u32 i = 0; i < count; ++i)
    {
        fRunListInsertOrRemove(indices[i], remove);
    }
}

s32 tLogic::fSetSceneGraph(tSceneGraph* sceneGraph)
{
    if (mSceneGraph != nullptr && mSceneGraph != sceneGraph)
    {
        // A logic is only ever in the run lists of its own scene graph.
        fRunListRemoveAll();
    }
    mSceneGraph = sceneGraph;
    // Setting the same scene graph again also draws a new id, while the run-list membership stays.
    mLogicId = sceneGraph != nullptr ? sceneGraph->fNextLogicId() : -1;
    return mLogicId;
}

void tLogic::fSpawn(tSceneGraph& sceneGraph)
{
    fSetSceneGraph(&sceneGraph);
    // The logic has its scene graph and id and is registered before the hook runs, so fOnSpawn can
    // already use them.
    sceneGraph.fRegisterLogic(this);
    fOnSpawn();
}

void tLogic::fDeleteFromSceneGraph()
{
    if (mSceneGraph == nullptr)
    {
        return;
    }
    fOnDelete();
    // An override of fOnDelete may not have left the lists. Repeating the removal costs little,
    // since lists the logic is not in are skipped.
    fRunListRemoveAll();
    // Tested again because the hook may itself have cleared the scene graph.
    if (mSceneGraph != nullptr)
    {
        mSceneGraph->fUnregisterLogic(this);
    }
    mSceneGraph = nullptr;
    mLogicId = -1;
}

tEntity* tLogic::fRootEntity() const noexcept
{
    return mSceneGraph != nullptr ? &mSceneGraph->fRootEntity() : nullptr;
}

bool tLogic::fIsOwnerOrParent(const tEntity* entity) const noexcept
{
    if (entity == nullptr || mOwnerEntity == nullptr)
    {
        return false;
    }
    return entity == mOwnerEntity || mOwnerEntity->fHasAncestor(entity);
}

void tLogic::fOnSpawnScript(tLogicHolder& holder)
{
    tLogic* logic = holder.fLogic();
    if (logic == nullptr)
    {
        return;
    }
    logic->fPreSpawn();
    // The script member takes the place of the direct native call; the two are not both made from
    // here. fPreSpawn runs on the native logic in either case.
    if (!holder.fHasScriptObject())
    {
        logic->fOnSpawn();
    }
    else
    {
        holder.fCallScript("OnSpawn");
    }
}

void tLogic::fOnDeleteScript(tLogicHolder& holder)
{
    tLogic* logic = holder.fLogic();
    if (logic == nullptr)
    {
        return;
    }
    // Same choice as for spawning: the script member is called when there is a script instance,
    // otherwise the native hook.
    if (!holder.fHasScriptObject())
    {
        logic->fOnDelete();
    }
    else
    {
        holder.fCallScript("OnDelete");
    }
}

namespace
{
tLogicHolder::tScriptLogicBacker gScriptLogicBacker = nullptr;
}

void tLogicHolder::fSetScriptLogicBacker(tScriptLogicBacker backer) noexcept
{
    gScriptLogicBacker = backer;
}

tLogicHolder::tLogicHolder(const tScriptObject& instance) noexcept
    : mLogic(fScriptInstancePointer<tLogic>(instance))
{
    // The backer is asked only for a real script instance that has no native logic yet, and it may
    // still answer null.
    if (mLogic.fGetRawPtr() == nullptr && gScriptLogicBacker != nullptr &&
        instance.fGetObjectCopy()._type == OT_INSTANCE)
    {
        mLogic = tRefCounterPtr<tLogic>(gScriptLogicBacker(instance));
    }
    // The instance is kept only together with a logic, so a holder built here never has a script
    // object alone.
    if (mLogic.fGetRawPtr() != nullptr)
    {
        mScriptObject = instance;
    }
}

bool tLogicHolder::fCallScript(const char* name) const
{
    if (mScriptObject.fIsNull() || !mScriptObject.fIsLive())
    {
        return false;
    }
    // Looked up by name at each call. The result tells whether a member was found and called, not
    // what it returned.
    const tScriptFunction function(mScriptObject, name);
    if (function.fIsNull())
    {
        return false;
    }
    function.fCall();
    return true;
}

s32 tLogic::fLiveCount() noexcept
{
    return gLiveLogics;
}

s32 tLogic::fMaxLiveCount() noexcept
{
    return gMaxLiveLogics;
}

void fInstallSceneWatcherHooks()
{
    // Starts from the hooks already set, so those not assigned here keep their value. Both
    // functions turn a plain address back into an object, so the address must be that of a live
    // tLogic or tEntity.
    tWatcherDumpHooks hooks = fWatcherDumpHooks();
    hooks.mLogicOwner = [](uintptr_t logic)
    { return reinterpret_cast<uintptr_t>(reinterpret_cast<const tLogic*>(logic)->fOwnerEntity()); };
    hooks.mIsRootEntity = [](uintptr_t entity)
    { return reinterpret_cast<const tEntity*>(entity)->fParent() == nullptr; };
    fSetWatcherDumpHooks(hooks);
}
} // namespace Ekr
