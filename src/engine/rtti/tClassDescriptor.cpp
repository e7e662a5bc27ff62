/*
 * Keeps the process-wide set of live type descriptors and answers questions about the graph they
 * form. Each constructor enters its own address under one lock once the class id is settled, and
 * the destructor takes it out again. The relocation and is-a queries recurse through the graph by
 * calling accessors, which may build a descriptor on first use and so take that same lock. Graph
 * walks therefore run without holding it, and the dump only gathers names under the lock and logs
 * afterwards.
 */
#include "engine/rtti/tClassDescriptor.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/alloc/tHeapAllocator.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "engine/base/devvars/tDevVar.hpp"

#include <cstring>
#include <functional>
#include <map>
#include <string_view>

namespace Ekr::Rtti
{
namespace
{
// The data behind the registry. tDescriptorRegistry has no fields of its own, so its methods come
// here and take mLock before touching mSet.
struct tRegistryState
{
    tCriticalSection mLock;
    // Keyed by address. The byte stored with each key is a filler 1 that nothing here reads.
    tHashTable<const tClassDescriptor*, u8> mSet;
};

tRegistryState& fRegistryState() noexcept
{
    static tNeverDestroyed<tRegistryState> sState;
    return sState.fGet();
}

// Starts at 1, so that 0 stays the id of a descriptor without an id source.
std::atomic<tClassId> gNextRunTimeClassId{1};

tClassId fResolveClassId(const tClassIdSource& source) noexcept
{
    switch (source.mKind)
    {
        case tClassIdSource::cFixed:
            // A fixed id in this range could equal one the counter hands out, and two unrelated
            // types would then share an id.
            if (fIsRunTimeClassId(source.mFixedId))
            {
                fFatalError("A fixed class id lies in the run-time range");
            }
            return source.mFixedId;
        case tClassIdSource::cRunTime:
            return fNewRunTimeClassId();
        case tClassIdSource::cSharedWith:
            // The call builds the other descriptor first if need be, so its id is ready whatever
            // the build order. Two descriptors must not share with each other, since neither could
            // finish.
            return source.mShared().fClassId();
        case tClassIdSource::cNone:
            break;
    }
    return 0;
}
} // namespace

tClassId fNewRunTimeClassId() noexcept
{
    // fetch_add returns the value before the addition: the first caller gets 1, the next 2.
    // Distinct ids need only atomicity, hence the relaxed order.
    const tClassId id = gNextRunTimeClassId.fetch_add(1, std::memory_order_relaxed);
    if (id >= cRunTimeClassIdEnd)
    {
        fFatalError("Run-time class ids exhausted");
    }
    return id;
}

tDescriptorRegistry& fDescriptorRegistry() noexcept
{
    static tDescriptorRegistry sRegistry;
    // The state behind it is built here, so that it exists before the first descriptor.
    fRegistryState();
    return sRegistry;
}

bool tDescriptorRegistry::fContains(const tClassDescriptor* descriptor) const noexcept
{
    tRegistryState& state = fRegistryState();
    tScopedLock lock(state.mLock);
    return state.mSet.fFind(descriptor) != nullptr;
}

u32 tDescriptorRegistry::fCount() const noexcept
{
    tRegistryState& state = fRegistryState();
    tScopedLock lock(state.mLock);
    return state.mSet.fCount();
}

void tDescriptorRegistry::fForEach(void (*visit)(const tClassDescriptor&, void*),
                                   void* context) const noexcept
{
    tRegistryState& state = fRegistryState();
    tScopedLock lock(state.mLock);
    for (const auto& entry : state.mSet.fMap())
    {
        visit(*entry.first, context);
    }
}

void tDescriptorRegistry::fInsert(const tClassDescriptor* descriptor) noexcept
{
    tRegistryState& state = fRegistryState();
    tScopedLock lock(state.mLock);
    state.mSet.fInsert(descriptor, 1);
}

void tDescriptorRegistry::fRemove(const tClassDescriptor* descriptor) noexcept
{
    tRegistryState& state = fRegistryState();
    tScopedLock lock(state.mLock);
    state.mSet.fErase(descriptor);
}

tClassDescriptor::tClassDescriptor() noexcept
{
    fDescriptorRegistry().fInsert(this);
}

tClassDescriptor::tClassDescriptor(u32 size, u32 align, tClassIdSource id, const char* name, u32 isBuiltIn,
                                   u32 isSerializable, const tBaseDescriptor* bases,
                                   const tMemberDescriptor* members) noexcept
    : mSize(size), mAlign(align), mName(name), mIsBuiltIn(isBuiltIn), mIsSerializable(isSerializable),
      mBases(bases), mMembers(members), mClassId(fResolveClassId(id))
{
    // Comes after the initialisers, so a thread that walks the registry finds the fields filled.
    // Resolving a shared id may register another descriptor, which must happen before this one
    // takes the lock.
    fDescriptorRegistry().fInsert(this);
}

tClassDescriptor::tClassDescriptor(const tClassDescriptor& other) noexcept
    : mSize(other.mSize), mAlign(other.mAlign), mName(other.mName), mIsBuiltIn(other.mIsBuiltIn),
      mIsSerializable(other.mIsSerializable), mBases(other.mBases), mMembers(other.mMembers),
      mClassId(other.mClassId)
{
    // An atomic has no copy constructor, so the cached answer is carried over by hand. A copy of a
    // type already worked out starts at 1 or 2 and computes nothing again.
    mNeedsRelocation.store(other.mNeedsRelocation.load(std::memory_order_relaxed), std::memory_order_relaxed);
    fDescriptorRegistry().fInsert(this);
}

tClassDescriptor::~tClassDescriptor()
{
    fDescriptorRegistry().fRemove(this);
}

bool tClassDescriptor::fNeedsRelocation() const noexcept
{
    u8 known = mNeedsRelocation.load(std::memory_order_acquire);
    if (known == 0)
    {
        // Several threads may work it out at once; they all find the same answer.
        known = fComputeNeedsRelocation() ? 2 : 1;
        // A negative answer is cached too, as 1, because 0 has to go on meaning not yet known.
        mNeedsRelocation.store(known, std::memory_order_release);
    }
    return known == 2;
}

bool tClassDescriptor::fComputeNeedsRelocation() const noexcept
{
    if (mIsSerializable != 0)
    {
        return true;
    }
    // A list may be missing altogether or end with a record whose mTypeOf is null; both stop the
    // loop.
    for (const tBaseDescriptor* base = mBases; base != nullptr && base->mTypeOf != nullptr; ++base)
    {
        if (base->fType()->fNeedsRelocation())
        {
            return true;
        }
    }
    for (const tMemberDescriptor* member = mMembers; member != nullptr && member->mTypeOf != nullptr;
         ++member)
    {
        // The order of these tests matters. A pointer member answers at once without asking its
        // pointee, so a node pointing to its own type does not recurse into itself. Only embedded
        // values are followed, and a type cannot embed itself.
        if (member->mIsPointer != 0 || member->mKind != tMemberKind::cValue ||
            member->fType()->fNeedsRelocation())
        {
            return true;
        }
    }
    return false;
}

bool tClassDescriptor::fIsA(const tClassDescriptor& other) const noexcept
{
    if (this == &other)
    {
        return true;
    }
    for (const tBaseDescriptor* base = mBases; base != nullptr && base->mTypeOf != nullptr; ++base)
    {
        // Only a base at offset 0 shares the object's address. With bases at 0 and 16 the second
        // is passed over, along with whatever is reached only through it.
        if (base->mOffset == 0 && base->fType()->fIsA(other))
        {
            return true;
        }
    }
    return false;
}

void fBuildReachable(const tDescriptorAccessor* roots, u32 count) noexcept
{
    // Descriptors already expanded; a type may name itself through a pointer.
    tHashTable<const tClassDescriptor*, u8> seen;
    tGrowableArray<const tClassDescriptor*> pending;
    auto push = [&](const tClassDescriptor* descriptor)
    {
        if (descriptor != nullptr && seen.fFind(descriptor) == nullptr)
        {
            // Marked when queued rather than when expanded, so a type named by ten members is
            // still queued once and cycles end.
            seen.fInsert(descriptor, 1);
            pending.fPushBack(descriptor);
        }
    };
    for (u32 i = 0; i < count; ++i)
    {
        // Calling the accessor is what builds and registers the descriptor; the address serves the
        // walk.
        push(&roots[i]());
    }
    while (pending.fCount() != 0)
    {
        const tClassDescriptor* descriptor = pending[pending.fCount() - 1];
        // The entry is copied out and dropped before anything is pushed, because a push may reuse
        // its place.
        pending.fSetCount(pending.fCount() - 1);
        for (const tBaseDescriptor* base = descriptor->mBases; base != nullptr && base->mTypeOf != nullptr;
             ++base)
        {
            push(base->fType());
        }
        for (const tMemberDescriptor* member = descriptor->mMembers;
             member != nullptr && member->mTypeOf != nullptr; ++member)
        {
            // Pointees are followed here, unlike in fComputeNeedsRelocation, so a type reached
            // only through a pointer is built as well.
            push(member->fType());
        }
    }
}

u32 fDumpDescriptors() noexcept
{
    using tByName = std::map<std::string_view, const tClassDescriptor*, std::less<>,
                             tHeapAllocator<std::pair<const std::string_view, const tClassDescriptor*>>>;
    // Sorted by name, so the order of the listing does not depend on the order in which the
    // registry visits.
    tByName byName;
    fDescriptorRegistry().fForEach(
        [](const tClassDescriptor& descriptor, void* context)
        {
            const std::string_view name = descriptor.mName != nullptr ? descriptor.mName : "???";
            (*static_cast<tByName*>(context))[name] = &descriptor;
        },
        &byName);

    for (const auto& [name, descriptor] : byName)
    {
        // A string_view need not end in a zero byte, so the length is passed along, as the int
        // that %.*s expects.
        fLogRaw(LOG_GROUP_NONE, "%.*s: size %u, class id 0x%08x%s%s\n", static_cast<int>(name.size()),
                name.data(), descriptor->mSize, descriptor->fClassId(),
                descriptor->mIsBuiltIn != 0 ? ", built-in" : "",
                descriptor->mIsSerializable != 0 ? ", serialisable" : "");
        for (const tMemberDescriptor* member = descriptor->mMembers;
             member != nullptr && member->mTypeOf != nullptr; ++member)
        {
            fLogRaw(LOG_GROUP_NONE, "    %4u %s %s%s x%u\n", member->mOffset, member->mTypeName,
                    member->mName, member->mIsPointer != 0 ? " (pointer)" : "", member->mCount);
        }
    }
    // Namesakes count once: descriptors named u8, u8 and byte give 2.
    return static_cast<u32>(byName.size());
}

namespace
{
// The dev-menu command that writes the listing above.
tDevVarCallback gDumpMenuItem("Debug_Rtti_Dump", "Dump RTTI info",
                              {nullptr, [](void*, tDevVarCallbackArgs&) { fDumpDescriptors(); }});
} // namespace
} // namespace Ekr::Rtti
