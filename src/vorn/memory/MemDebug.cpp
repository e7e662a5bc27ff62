#include "vorn/memory/MemDebug.hpp"

#include "vorn/base/Output.hpp"
#include "vorn/memory/Allocator.hpp"

#include <atomic>
#include <cstring>
#include <new>

namespace Vorn
{
namespace
{
std::atomic<MemDebug*> gInstance{nullptr};

U32 HashOf(const void* block)
{
    U64 value = reinterpret_cast<uintptr_t>(block);
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    return static_cast<U32>(value);
}

// The release kind that matches an allocation kind.
U32 ReleaseKindOf(U32 allocationKind)
{
    return allocationKind + 3;
}

const char* Printable(const char* text)
{
    return text ? text : "<NULL>";
}
} // namespace

MemDebug& MemDebug::Install() noexcept
{
    alignas(MemDebug) static unsigned char storage[sizeof(MemDebug)];
    static MemDebug* instance = []
    {
        MemDebug* debugger = new (storage) MemDebug();
        MemoryManagerHolder::Get().Install(*debugger);
        gInstance.store(debugger, std::memory_order_release);
        return debugger;
    }();
    return *instance;
}

MemDebug* MemDebug::Get() noexcept
{
    return gInstance.load(std::memory_order_acquire);
}

const char* MemDebug::KindName(U32 kind) noexcept
{
    static const char* const names[] = {"???", "Alloc", "New", "New[]", "Free", "Delete", "Delete[]", "???"};
    return kind < 8 ? names[kind] : "???";
}

void MemDebug::SetLeakCallback(LeakCallback callback, void* context) noexcept
{
    MemDebug* debugger = Get();
    if (!debugger)
        return;
    RecursiveSpinLock::Scope lock(debugger->mLock);
    debugger->mLeakCallback = callback;
    debugger->mLeakContext = context;
}

U32 MemDebug::ReportLeaks() noexcept
{
    MemDebug* debugger = Get();
    if (!debugger)
        return 0;
    RecursiveSpinLock::Scope lock(debugger->mLock);
    for (U32 i = 0; i < debugger->mCapacity; ++i)
    {
        const Record& record = debugger->mTable[i];
        if (!record.block)
            continue;
        if (debugger->mLeakCallback)
            debugger->mLeakCallback(debugger->mLeakContext, record);
        else if (IsOutputEnabled(OUTPUT_ERROR))
            PrintMessage(CATEGORY_ERROR,
                         "%s(%u): Leak of Buffer #%u [0x%08lx], %lu bytes, allocated with %s\n",
                         Printable(record.file), record.line, record.serial,
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(record.block)),
                         static_cast<unsigned long>(record.size), KindName(record.kind));
    }
    return debugger->mLive;
}

U32 MemDebug::GetLiveCount() const noexcept
{
    RecursiveSpinLock::Scope lock(mLock);
    return mLive;
}

U32 MemDebug::GetErrorCount() const noexcept
{
    RecursiveSpinLock::Scope lock(mLock);
    return mErrors;
}

U32 MemDebug::Probe(const void* block) const noexcept
{
    const U32 mask = mCapacity - 1;
    U32 slot = HashOf(block) & mask;
    while (mTable[slot].block && mTable[slot].block != block)
        slot = (slot + 1) & mask;
    return slot;
}

bool MemDebug::Grow() noexcept
{
    const U32 capacity = mCapacity ? mCapacity * 2 : 1024;
    const size_t bytes = sizeof(Record) * capacity;
    auto* table = static_cast<Record*>(
        GetInner()->Allocate(KIND_ALLOC, bytes, GetDefaultAllocator(), AllocationInfo{"MemDebug"}));
    if (!table)
        return false;
    std::memset(table, 0, bytes);
    Record* old = mTable;
    const U32 oldCapacity = mCapacity;
    mTable = table;
    mCapacity = capacity;
    for (U32 i = 0; i < oldCapacity; ++i)
    {
        if (old[i].block)
            mTable[Probe(old[i].block)] = old[i];
    }
    if (old)
        GetInner()->Free(KIND_FREE, old, GetDefaultAllocator(), 0, nullptr);
    return true;
}

void MemDebug::Add(const void* block, size_t size, U32 kind, const char* file, U32 line,
                   const char* tag) noexcept
{
    if ((mLive + 1) * 2 > mCapacity && !Grow())
        return; // the block stays untracked
    Record& record = mTable[Probe(block)];
    record = {block, size, ++mSerial, kind, file, line, tag};
    ++mLive;
}

bool MemDebug::Remove(const void* block, Record& removed) noexcept
{
    if (!mCapacity)
        return false;
    U32 slot = Probe(block);
    if (!mTable[slot].block)
        return false;
    removed = mTable[slot];
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    const U32 mask = mCapacity - 1;
    U32 next = (slot + 1) & mask;
    while (mTable[next].block)
    {
        const U32 home = HashOf(mTable[next].block) & mask;
        if (((next - home) & mask) >= ((next - slot) & mask))
        {
            mTable[slot] = mTable[next];
            slot = next;
        }
        next = (next + 1) & mask;
    }
    mTable[slot] = Record{};
    --mLive;
    return true;
}

void* MemDebug::Note(void* block, size_t size, U32 kind, const AllocationInfo& info) noexcept
{
    if (block)
    {
        RecursiveSpinLock::Scope lock(mLock);
        Add(block, size, kind, info.file, info.line, info.tag);
    }
    return block;
}

void* MemDebug::Allocate(U32 kind, size_t size, Allocator* allocator, const AllocationInfo& info) noexcept
{
    return Note(GetInner()->Allocate(kind, size, allocator, info), size, kind, info);
}

void* MemDebug::AllocateAligned(U32 kind, size_t size, size_t alignment, Allocator* allocator,
                                const AllocationInfo& info) noexcept
{
    return Note(GetInner()->AllocateAligned(kind, size, alignment, allocator, info), size, kind, info);
}

template <class Resize>
void* MemDebug::Track(void* block, size_t size, const char* file, U32 line, Resize resize) noexcept
{
    RecursiveSpinLock::Scope lock(mLock);
    Record old{};
    const bool known = block && Remove(block, old);
    void* fresh = resize();
    if (fresh)
        Add(fresh, size, known ? old.kind : U32(KIND_ALLOC), file, line, known ? old.tag : nullptr);
    else if (known)
        Add(block, old.size, old.kind, old.file, old.line, old.tag);
    return fresh;
}

void* MemDebug::Reallocate(void* block, size_t size, Allocator* allocator, const char* file,
                           U32 line) noexcept
{
    return Track(block, size, file, line,
                 [&] { return GetInner()->Reallocate(block, size, allocator, file, line); });
}

void* MemDebug::ReallocateAligned(void* block, size_t size, size_t alignment, Allocator* allocator,
                                  const char* file, U32 line) noexcept
{
    return Track(block, size, file, line,
                 [&]
                 { return GetInner()->ReallocateAligned(block, size, alignment, allocator, file, line); });
}

void MemDebug::Free(U32 kind, void* block, Allocator* allocator, U32 line, const char* file) noexcept
{
    if (!block)
        return;
    {
        RecursiveSpinLock::Scope lock(mLock);
        Record record{};
        if (Remove(block, record) && ReleaseKindOf(record.kind) != kind)
        {
            ++mErrors;
            if (IsOutputEnabled(OUTPUT_ERROR))
                PrintMessage(
                    CATEGORY_ERROR,
                    "%s(%u): Error detected on Buffer #%u [0x%08lx]. Allocated with %s, but released "
                    "with %s\n%s(%u)\n",
                    Printable(file), line, record.serial,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)), KindName(record.kind),
                    KindName(kind), Printable(record.file), record.line);
        }
    }
    GetInner()->Free(kind, block, allocator, line, file);
}

void MemDebug::Checkpoint(const char* name) noexcept
{
    {
        RecursiveSpinLock::Scope lock(mLock);
        mCheckpoint = name;
    }
    GetInner()->Checkpoint(name);
}
} // namespace Vorn
