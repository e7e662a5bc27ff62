#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/memory/tPooledObject.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tPinList.hpp"

#include <memory>
#include <new>
#include <unordered_map>

namespace Ekr
{
namespace
{
// The run-time state of one loaded file. Made and dropped once per file: from a pool rather
// than the heap, and one without a lock, as the resources' own pool is: a file's state is made
// and dropped by its resource's loads and unloads, on the thread its depot serves.
struct tLoadedFileState : tPooledObject<tLoadedFileState, 256, 1>
{
    static constexpr const char* cPoolName = "tLoadedFileState";

    tLoadedFileState(lip::tLoadInPlaceFileBase& file, tResource& owner) noexcept
        : mFile(file), mOwner(owner), mObserver(this, &tLoadedFileState::fOnSubResourceLoaded)
    {
    }

    static void fOnSubResourceLoaded(void* self, tResource& resource, u32 success);
    void fCount(u32 success) noexcept;
    bool fAllFinished() const noexcept
    {
        return mFile.mNumSubResourcesLoadedSuccess + mFile.mNumSubResourcesLoadedFailed >=
               mSubResources.fCount();
    }

    lip::tLoadInPlaceFileBase& mFile;
    tResource& mOwner;
    tPinList mPins;
    tResourcePtrArray mSubResources;
    // The sub-resources whose completion the file still waits for.
    tGrowableArray<const tResource*> mWaitingFor;
    tResource::tObserver mObserver;
    // Set while the sub-resources are requested: completions only count then, the load hook
    // reports the outcome itself.
    bool mRequesting = false;
};

tLoadedFileState* fStateOf(const lip::tLoadInPlaceFileBase& file) noexcept
{
    return tHandleTable::fInstance().fGet<tLoadedFileState>(file.mTotalSubResourcePtrTable.fWord());
}

std::unordered_map<Rtti::tClassId, tLoadInPlaceFileType>& fTypes()
{
    static tNeverDestroyed<std::unordered_map<Rtti::tClassId, tLoadInPlaceFileType>> types;
    return types.fGet();
}

const tLoadInPlaceFileOps* fOpsOf(const lip::tLoadInPlaceFileBase& file) noexcept
{
    return fFileOps(file);
}

// The file's last steps before its load is reported; false when the load fails. `ops` are the
// file's hooks (its class's, looked up once for the steps of one call from the depot).
bool fSubResourcesDone(tLoadedFileState& state, bool allSucceeded, const tLoadInPlaceFileOps* ops)
{
    if (ops != nullptr && ops->mOnSubResourcesDone)
    {
        ops->mOnSubResourcesDone(state.mFile, &state.mOwner, allSucceeded);
    }
    if (allSucceeded && ops != nullptr && ops->mFinishLoad)
    {
        if (ops->mFinishLoad(state.mFile, &state.mOwner))
        {
            return true;
        }
        // Named once, as every refused file is (a hook that named it already keeps its line).
        fWarnRefusedFile(&state.mOwner, "load-in-place", "contents its loader refuses");
        return false;
    }
    return allSucceeded;
}

void tLoadedFileState::fCount(u32 success) noexcept
{
    if (success != 0)
    {
        ++mFile.mNumSubResourcesLoadedSuccess;
    }
    else
    {
        ++mFile.mNumSubResourcesLoadedFailed;
    }
}

void tLoadedFileState::fOnSubResourceLoaded(void* self, tResource& resource, u32 success)
{
    auto& state = *static_cast<tLoadedFileState*>(self);
    state.mWaitingFor.fFindAndErase(&resource);
    state.fCount(success);
    // A file that could not be read is named by no reader of its own (a refused one is, and one
    // that failed for a file of its own names that one).
    if (success == 0 && resource.fLoadFailure() == tResource::eLoadFailure::cReadFailed)
    {
        fLogRaw(LOG_GROUP_RESOURCE, "WARNING: cannot load %s: %s; %s, which refers to it, does not load\n",
                resource.fGetPath().fCStr(), fLoadFailureReason(&resource).c_str(), state.mOwner.fId().mPath.fCStr());
    }
    if (state.mRequesting || !state.fAllFinished())
    {
        return;
    }
    const bool allSucceeded = state.mFile.mNumSubResourcesLoadedFailed == 0;
    // Ending the wait may unload the owner, which destroys this state: nothing of it is
    // touched afterwards.
    const tResourcePtr owner(&state.mOwner);
    const bool accepted = fSubResourcesDone(state, allSucceeded, fOpsOf(state.mFile));
    owner->fEndWaitForSubResources(accepted ? 1 : 0);
}

// Destroys the file's run-time state, and with it the references on its sub-resources.
void fReleaseSubResources(lip::tLoadInPlaceFileBase& file) noexcept
{
    tHandleTable::fInstance().fDestroy(file.mTotalSubResourcePtrTable.fWord());
    file.mTotalSubResourcePtrTable.fSetWord(0);
}

// Whether the resource waits for its sub-resources and that wait, followed through the files it
// still waits for, reaches the target: the target waiting for it in turn would never end.
bool fWaitsFor(const tResource& resource, const tResource& target, tResourceVisitList& visited)
{
    if (!resource.fIsWaitingForSubResources() || visited.fFind(&resource) != nullptr)
    {
        return false;
    }
    visited.fPushBack(&resource);
    const tLoadInPlaceResourceBuffer* buffer = resource.fBuffer();
    const tLoadedFileState* state =
        buffer != nullptr && buffer->fData() != nullptr
            ? fStateOf(*reinterpret_cast<const lip::tLoadInPlaceFileBase*>(buffer->fData()))
            : nullptr;
    if (state == nullptr)
    {
        return false;
    }
    for (const tResource* awaited : state->mWaitingFor)
    {
        if (awaited == &target || fWaitsFor(*awaited, target, visited))
        {
            return true;
        }
    }
    return false;
}

// Asks the owner's depot for every resource the file references.
void fQuerySubResources(tLoadedFileState& state, const tLoadInPlaceFileOps* ops)
{
    tResourceDepot* depot = state.mOwner.fDepot();
    const auto& table = state.mFile.mResourcePtrTable;
    state.mSubResources.fReserve(table.fCount());
    for (const lip::Ptr<lip::tLoadInPlaceResourcePtr>& pointer : table)
    {
        lip::tLoadInPlaceResourcePtr* entry = pointer.get();
        if (entry == nullptr)
        {
            continue;
        }
        tResourcePtr resource;
        if (depot != nullptr)
        {
            const tResourceId id{entry->base.mClassId, tFilePathPtr::fShareId(entry->base.fPathId())};
            resource = depot->fQuery(id);
            if (!resource)
            {
                // The file fails for want of this one: both are named, or nothing would say why.
                fLogRaw(LOG_GROUP_RESOURCE,
                        "WARNING: cannot load %s: not found; %s, which refers to it, does not load\n",
                        id.mPath.fEmpty() ? "(a file without a name)" : id.mPath.fCStr(),
                        state.mOwner.fId().mPath.fCStr());
            }
        }
        // Entries naming one resource share its place.
        const tResourcePtr* listed = resource ? state.mSubResources.fFind(resource) : nullptr;
        if (listed == nullptr)
        {
            state.mSubResources.fPushBack(resource);
            listed = &state.mSubResources.fBack();
        }
        entry->mResourcePtr.fSetWord(static_cast<u32>(listed - state.mSubResources.fBegin()) + 1);
    }
    const u32 fromTable = state.mSubResources.fCount();
    if (ops != nullptr && ops->mCollectSubResources)
    {
        ops->mCollectSubResources(state.mFile, &state.mOwner, state.mSubResources);
    }
    // A resource is listed once: the file waits for one completion of each, and its listener
    // is registered with each only once. What the type's hook adds again is dropped.
    for (u32 i = fromTable; i < state.mSubResources.fCount();)
    {
        const tResourcePtr& added = state.mSubResources[i];
        bool again = false;
        for (u32 j = 0; added && j < i && !again; ++j)
        {
            again = state.mSubResources[j] == added;
        }
        if (again)
        {
            state.mSubResources.fEraseOrdered(i);
        }
        else
        {
            ++i;
        }
    }
}

// Returns false when every sub-resource has finished already and one of them failed, or the
// file's own last step refused the load.
bool fRequestSubResources(tLoadedFileState& state, const tLoadInPlaceFileOps* ops)
{
    tResource& owner = state.mOwner;
    const u32 stateHandle = state.mFile.mTotalSubResourcePtrTable.fWord();
    owner.fSetOnPriorityChanged(
        [stateHandle](tResource&, u32 priority)
        {
            if (tLoadedFileState* live = tHandleTable::fInstance().fGet<tLoadedFileState>(stateHandle))
            {
                for (const tResourcePtr& sub : live->mSubResources)
                {
                    if (sub)
                    {
                        sub->fLoad(priority);
                    }
                }
            }
        });
    if (state.mSubResources.fCount() == 0)
    {
        return fSubResourcesDone(state, true, ops);
    }
    state.mRequesting = true;
    for (u32 i = 0; i < state.mSubResources.fCount(); ++i)
    {
        // A request below may drop references of its own: hold this one meanwhile.
        const tResourcePtr sub = state.mSubResources[i];
        if (!sub)
        {
            state.fCount(0);
            continue;
        }
        sub->fLoad(owner.fLoadPriority());
        tResourceVisitList visited;
        if (sub->fId() == owner.fId() || (sub->fIsLoaded() && sub->fDependsOn(owner, visited)))
        {
            state.fCount(1);
            continue;
        }
        // A file still waiting for a chain of files that leads back here closes a cycle of
        // loads in which each waits for the next: the cycle fails as a whole (this file fails,
        // and the failure reaches every file of the cycle through its wait).
        visited.fSetCount(0);
        if (fWaitsFor(*sub, owner, visited))
        {
            fLogRaw(LOG_GROUP_RESOURCE,
                    "Warning: \"%s\" references \"%s\", which waits for it while loading: the reference "
                    "cycle fails to load\n",
                    owner.fId().mPath.fCStr(), sub->fId().mPath.fCStr());
            state.fCount(0);
            continue;
        }
        state.mWaitingFor.fPushBack(sub.fGetRawPtr());
        sub->fLoadDefault(&state.mFile);
        sub->fCallWhenLoaded(state.mObserver);
    }
    state.mRequesting = false;
    if (!state.fAllFinished())
    {
        owner.fBeginWaitForSubResources();
        return true;
    }
    return state.mFile.mNumSubResourcesLoadedFailed == 0 && fSubResourcesDone(state, true, ops);
}

// Tears a file down: its unload hook, its pins, its sub-resources and its state.
void fTearDown(lip::tLoadInPlaceFileBase& file, tLoadedFileState* state, tResource& owner) noexcept
{
    if (state != nullptr)
    {
        fUnloadInPlaceFile(file, state->mPins, &owner);
    }
    fReleaseSubResources(file);
}

// The relocation and interning of a file's image, done on the file reader as its bytes arrive.
class tLoadInPlaceReadStep final : public tResourceReadStep,
                                   public tPooledObject<tLoadInPlaceReadStep, 256, 1, true>
{
public:
    static constexpr const char* cPoolName = "tLoadInPlaceReadStep";

    explicit tLoadInPlaceReadStep(const tLoadInPlaceFileType& type) noexcept : mType(type) {}

    tPreparedLoadInPlaceFile mPrepared;

private:
    void fRun(u8* block, u32 bytes) noexcept override
    {
        fPrepareLoadInPlaceFile(block, bytes, mType, mPrepared);
    }

    tLoadInPlaceFileType mType;
};

tResourceReadStep* fNewReadStep(const tResource& resource)
{
    const auto found = fTypes().find(resource.fId().mClassId);
    if (found == fTypes().end() || !fCanPrepareLoadInPlaceFile())
    {
        return nullptr;
    }
    // The pool's new gives null when it has no room.
    return new tLoadInPlaceReadStep(found->second);
}

bool fOnLoaded(tResource& resource, tLoadInPlaceResourceBuffer& buffer)
{
    const std::unique_ptr<tResourceReadStep> step(buffer.fTakeReadStep());
    const auto found = fTypes().find(resource.fId().mClassId);
    if (found == fTypes().end() || buffer.fData() == nullptr)
    {
        buffer.fFree();
        return false;
    }
    // The image as the reader left it: relocated and interned already when the step ran on
    // exactly this block, else as read.
    auto* ahead = dynamic_cast<tLoadInPlaceReadStep*>(step.get());
    if (ahead != nullptr && !ahead->fRanOn(buffer.fData(), buffer.fSize()))
    {
        ahead = nullptr;
    }
    auto& file = *reinterpret_cast<lip::tLoadInPlaceFileBase*>(buffer.fData());
    tLoadedFileState* state = new tLoadedFileState(file, resource);
    const u32 handle =
        state != nullptr ? tHandleTable::fInstance().fAdd(state, tHandleTable::fTypeKey<tLoadedFileState>(),
                                                          [](void* doomed)
                                                          { delete static_cast<tLoadedFileState*>(doomed); })
                         : 0;
    if (handle == 0)
    {
        delete state;
        buffer.fFree();
        return false;
    }
    const lip::tLoadResult loaded =
        ahead != nullptr
            ? fLoadInPlaceFile(ahead->mPrepared, state->mPins, &resource)
            : fLoadInPlaceFile(buffer.fData(), buffer.fSize(), found->second, state->mPins, &resource);
    if (loaded != lip::tLoadResult::cOk)
    {
        // Named as the other readers name what they refuse: whatever holds the file fails with it.
        fWarnRefusedFile(&resource, "load-in-place", lip::fLoadResultName(loaded));
        // The block may be half relocated: only the state, which lies outside it, is touched.
        tHandleTable::fInstance().fDestroy(handle);
        buffer.fFree();
        return false;
    }
    file.mTotalSubResourcePtrTable.fSetWord(handle);
    const tLoadInPlaceFileOps* ops = fOpsOf(file);
    fQuerySubResources(*state, ops);
    if (!fRequestSubResources(*state, ops))
    {
        resource.fSetOnPriorityChanged(nullptr);
        fTearDown(file, state, resource);
        buffer.fFree();
        return false;
    }
    if (ops != nullptr)
    {
        if (ops->mOnLoadAccepted != nullptr)
        {
            ops->mOnLoadAccepted(file, &resource);
        }
        if (ops->mOnBufferAccepted != nullptr)
        {
            ops->mOnBufferAccepted(file, &buffer);
        }
    }
    return true;
}

void fOnUnload(tResource& resource, tLoadInPlaceResourceBuffer& buffer)
{
    if (buffer.fData() == nullptr)
    {
        return;
    }
    auto& file = *reinterpret_cast<lip::tLoadInPlaceFileBase*>(buffer.fData());
    fTearDown(file, fStateOf(file), resource);
}

const lip::tLoadInPlaceFileBase* fFileOf(const tResource& resource) noexcept
{
    const tLoadInPlaceResourceBuffer* buffer = resource.fBuffer();
    if (buffer == nullptr || buffer->fData() == nullptr)
    {
        return nullptr;
    }
    const auto* file = reinterpret_cast<const lip::tLoadInPlaceFileBase*>(buffer->fData());
    return fStateOf(*file) != nullptr ? file : nullptr;
}

bool fLoadInPlaceDependsOn(const tResource& resource, const tResource& target, tResourceVisitList& visited)
{
    const lip::tLoadInPlaceFileBase* file = fFileOf(resource);
    return file != nullptr && fDependsOn(*file, target, visited);
}

void fLoadInPlaceGetSubResources(const tResource& resource, tResourcePtrArray& out)
{
    if (const lip::tLoadInPlaceFileBase* file = fFileOf(resource))
    {
        fCopySubResources(*file, out);
    }
    else
    {
        out.fSetCount(0);
    }
}
} // namespace

void fRegisterLoadInPlaceResourceType(Rtti::tClassId classId, const tLoadInPlaceFileType& type) noexcept
{
    fTypes()[classId] = type;
    tResourceTypeInfo record;
    if (const tResourceTypeInfo* before = fFindResourceType(classId))
    {
        record = *before;
    }
    record.fOnLoaded = &fOnLoaded;
    record.fNewReadStep = &fNewReadStep;
    record.fOnUnload = &fOnUnload;
    record.fDependsOn = &fLoadInPlaceDependsOn;
    record.fGetSubResources = &fLoadInPlaceGetSubResources;
    fRegisterResourceType(classId, record);
}

tResource* fOwnerResource(const lip::tLoadInPlaceFileBase& file) noexcept
{
    const tLoadedFileState* state = fStateOf(file);
    return state != nullptr ? &state->mOwner : nullptr;
}

void fForEachLoadInPlaceResourceType(void (*visit)(void* context, Rtti::tClassId classId,
                                                   const tLoadInPlaceFileType& type),
                                     void* context)
{
    for (const auto& [classId, type] : fTypes())
    {
        visit(context, classId, type);
    }
}

tResource* fSubResource(const lip::tLoadInPlaceFileBase& file,
                        const lip::tLoadInPlaceResourcePtr& entry) noexcept
{
    const tLoadedFileState* state = fStateOf(file);
    const u32 index = entry.mResourcePtr.fWord();
    if (state == nullptr || index == 0 || index > state->mSubResources.fCount())
    {
        return nullptr;
    }
    return state->mSubResources[index - 1].fGetRawPtr();
}

bool fDependsOn(const lip::tLoadInPlaceFileBase& file, const tResource& target, tResourceVisitList& visited)
{
    const tLoadedFileState* state = fStateOf(file);
    if (state == nullptr)
    {
        return false;
    }
    for (const tResourcePtr& sub : state->mSubResources)
    {
        if (sub && (sub.fGetRawPtr() == &target || sub->fDependsOn(target, visited)))
        {
            return true;
        }
    }
    return false;
}

void fCopySubResources(const lip::tLoadInPlaceFileBase& file, tResourcePtrArray& out)
{
    const tLoadedFileState* state = fStateOf(file);
    if (state == nullptr)
    {
        out.fSetCount(0);
        return;
    }
    out = state->mSubResources;
}

u32 fSubResourcesSucceeded(const lip::tLoadInPlaceFileBase& file) noexcept
{
    return file.mNumSubResourcesLoadedSuccess;
}

u32 fSubResourcesFailed(const lip::tLoadInPlaceFileBase& file) noexcept
{
    return file.mNumSubResourcesLoadedFailed;
}
} // namespace Ekr
