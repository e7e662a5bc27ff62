/*
 * Routes each memory request through a chain of managers down to the allocator it names. Current()
 * answers the last manager of the chain; a ForwardingMemoryManager hands the call to GetInner(),
 * and so on until DefaultMemoryManager calls the allocator itself. mInner leads towards that
 * default manager and mNext away from it, and LinkAfter() keeps both in step with the holder's
 * current pointer. A forwarding manager must be linked before its first request, since it follows
 * mInner unchecked.
 */
#include "vorn/memory/MemoryManager.hpp"

#include "vorn/base/Output.hpp"
#include "vorn/memory/Allocator.hpp"
#include "vorn/memory/AllocatorRegistry.hpp"

#include <new>

namespace Vorn
{
// In a chain D, A, B with B current, linking M after A gives D, A, M, B: B's inner manager becomes
// M and B stays current. Linking M after B instead makes M current. With a null previous there is
// no manager to take a holder from, so mHolder must already be set.
void MemoryManager::LinkAfter(MemoryManager* previous) noexcept
{
    if (!mHolder && previous)
        mHolder = previous->mHolder;
    if (previous)
    {
        // Tested before previous->mNext is overwritten below: null means that previous was the
        // last link, and only a new last link takes over as the current manager.
        if (!previous->mNext)
            mHolder->mCurrent = this;
        mNext = previous->mNext;
        if (mNext)
            mNext->mInner = this;
        previous->mNext = this;
        mInner = previous;
    }
    else
    {
        mHolder->mCurrent = this;
        mInner = nullptr;
    }
}

MemoryManager& MemoryManager::Current() noexcept
{
    return MemoryManagerHolder::Get().GetCurrent();
}

void* MemoryManager::AllocateFromOwner(const AllocatorOwner& owner, size_t size) noexcept
{
    // Returns before Current() is asked, so watching managers see nothing of an empty request.
    if (size == 0)
        return nullptr;
    return Current().Allocate(KIND_ALLOC, size, owner.allocator, AllocationInfo{});
}

void MemoryManager::FreeFromOwner(const AllocatorOwner& owner, void* const& block) noexcept
{
    // On this path a null block is still passed to the current manager, while FreeAny() drops it
    // before any lookup.
    if (owner.ownsMemory)
        Current().Free(KIND_FREE, block, owner.allocator, 0, nullptr);
    else
        FreeAny(KIND_FREE, block);
}

void MemoryManager::FreeAny(U32 kind, void* block, U32 line, const char* file) noexcept
{
    if (!block)
        return;
    Current().Free(kind, block, GetAllocatorForAddress(block), line, file);
}

Allocator* MemoryManager::GetAllocatorForAddress(const void* address) noexcept
{
    return AllocatorRegistry::Get().Find(address);
}

void* DefaultMemoryManager::Allocate(U32, size_t size, Allocator* allocator,
                                     const AllocationInfo& info) noexcept
{
    void* block = allocator->Allocate(size);
    // The report prints the allocator's address as Parent. The null still goes back, so callers
    // must test the result.
    if (!block)
        OutOfMemory(size, allocator, info.tag, info.objectType);
    return block;
}

void* DefaultMemoryManager::AllocateAligned(U32, size_t size, size_t alignment, Allocator* allocator,
                                            const AllocationInfo& info) noexcept
{
    void* block = allocator->AllocateAligned(size, alignment);
    if (!block)
        OutOfMemory(size, allocator, info.tag, info.objectType);
    return block;
}

void* DefaultMemoryManager::Reallocate(void* block, size_t size, Allocator* allocator, const char*,
                                       U32) noexcept
{
    // A null result goes back without a report, unlike in the two allocating calls.
    return allocator->Reallocate(block, size);
}

void* DefaultMemoryManager::ReallocateAligned(void* block, size_t size, size_t alignment,
                                              Allocator* allocator, const char*, U32) noexcept
{
    return allocator->ReallocateAligned(block, size, alignment);
}

void DefaultMemoryManager::Free(U32, void* block, Allocator* allocator, U32, const char*) noexcept
{
    if (block)
        allocator->Free(block);
}

size_t DefaultMemoryManager::GetBlockSize(const void* block, Allocator* allocator, size_t& overhead) noexcept
{
    return allocator->GetBlockSize(block, overhead);
}

void* ForwardingMemoryManager::Allocate(U32 kind, size_t size, Allocator* allocator,
                                        const AllocationInfo& info) noexcept
{
    return GetInner()->Allocate(kind, size, allocator, info);
}

void* ForwardingMemoryManager::AllocateAligned(U32 kind, size_t size, size_t alignment, Allocator* allocator,
                                               const AllocationInfo& info) noexcept
{
    return GetInner()->AllocateAligned(kind, size, alignment, allocator, info);
}

void* ForwardingMemoryManager::Reallocate(void* block, size_t size, Allocator* allocator, const char* file,
                                          U32 line) noexcept
{
    return GetInner()->Reallocate(block, size, allocator, file, line);
}

void* ForwardingMemoryManager::ReallocateAligned(void* block, size_t size, size_t alignment,
                                                 Allocator* allocator, const char* file, U32 line) noexcept
{
    return GetInner()->ReallocateAligned(block, size, alignment, allocator, file, line);
}

void ForwardingMemoryManager::Free(U32 kind, void* block, Allocator* allocator, U32 line,
                                   const char* file) noexcept
{
    GetInner()->Free(kind, block, allocator, line, file);
}

size_t ForwardingMemoryManager::GetBlockSize(const void* block, Allocator* allocator,
                                             size_t& overhead) noexcept
{
    return GetInner()->GetBlockSize(block, allocator, overhead);
}

void ForwardingMemoryManager::Checkpoint(const char* name) noexcept
{
    GetInner()->Checkpoint(name);
}

MemoryManagerHolder::MemoryManagerHolder() noexcept
{
    // Must come before LinkAfter(), which for a null argument writes the current pointer through
    // mHolder.
    mDefault.mHolder = this;
    mDefault.LinkAfter(nullptr);
}

MemoryManagerHolder& MemoryManagerHolder::Get() noexcept
{
    // The holder is built in raw static storage, so its destructor never runs at exit, and
    // releases made by the destructors of other static objects still find a manager.
    alignas(MemoryManagerHolder) static unsigned char storage[sizeof(MemoryManagerHolder)];
    static MemoryManagerHolder* instance = new (storage) MemoryManagerHolder();
    return *instance;
}

void MemoryManagerHolder::Install(MemoryManager& manager) noexcept
{
    manager.mHolder = this;
    // mCurrent is the last link, so its mNext is null and LinkAfter() makes the new manager
    // current.
    manager.LinkAfter(mCurrent);
}

void OutOfMemory(size_t size, const void* parent, const char* tag, const char* objectType) noexcept
{
    if (!IsOutputEnabled(OUTPUT_ERROR))
        return;
    // Null texts are replaced before they reach %s, where a null pointer would be undefined
    // behaviour.
    PrintMessage(
        CATEGORY_ERROR,
        "[Vorn::OutOfMemory] ERROR: Allocation of %d bytes FAILED. Parent: 0x%lx, Tag: %s, ObjType: %s.\n",
        static_cast<int>(size), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)),
        tag ? tag : "<NULL>", objectType ? objectType : "<NULL>");
}

size_t MemoryManager::GetAllocatorUsage(Allocator* allocator) noexcept
{
    return allocator ? allocator->GetUsage() : 0;
}

void MemoryManager::MaintainAllocator(uintptr_t value, Allocator* allocator) noexcept
{
    if (allocator)
        allocator->MaintainOnce(value);
}

U8* MemoryManager::MarkRecord(U8* record) noexcept
{
    // Only the first byte is written; a null record comes back as null.
    if (record)
        *record = 1;
    return record;
}

size_t ForwardingMemoryManager::GetAllocatorUsage(Allocator* allocator) noexcept
{
    return GetInner()->GetAllocatorUsage(allocator);
}

void ForwardingMemoryManager::MaintainAllocator(uintptr_t value, Allocator* allocator) noexcept
{
    GetInner()->MaintainAllocator(value, allocator);
}

uintptr_t ForwardingMemoryManager::QueryState() noexcept
{
    return GetInner()->QueryState();
}

void ForwardingMemoryManager::Hook() noexcept
{
    GetInner()->Hook();
}

void ForwardingMemoryManager::HookOther() noexcept
{
    GetInner()->HookOther();
}

U8* ForwardingMemoryManager::MarkRecord(U8* record) noexcept
{
    return GetInner()->MarkRecord(record);
}

uintptr_t ForwardingMemoryManager::Query() noexcept
{
    return GetInner()->Query();
}

uintptr_t ForwardingMemoryManager::QueryOther() noexcept
{
    return GetInner()->QueryOther();
}
} // namespace Vorn
