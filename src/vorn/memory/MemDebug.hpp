#pragma once

// The memory debugger: installed once over the current memory manager, it records every live block
// with its kind, size and origin, reports releases whose kind does not match, and lists the blocks
// still alive as leaks. It owns its record table (drawn from the manager beneath it), never the
// blocks, and lives for the rest of the process. Every request from any thread passes its
// re-entrant spin lock; install it before other threads allocate.

#include "vorn/base/RecursiveSpinLock.hpp"
#include "vorn/memory/MemoryManager.hpp"

namespace Vorn
{
// A forwarding manager with a table of live blocks, open-addressed by block address. Blocks
// allocated before it was installed pass through unchecked.
class MemDebug final : public ForwardingMemoryManager
{
public:
    struct Record
    {
        const void* block;
        size_t size;
        U32 serial;
        U32 kind;
        const char* file;
        U32 line;
        const char* tag;
    };

    using LeakCallback = void (*)(void* context, const Record& record);

    // Installs the process-wide debugger once and answers it; it is never removed or destroyed.
    static MemDebug& Install() noexcept;
    // The installed debugger, or null.
    static MemDebug* Get() noexcept;

    // Null restores the default report (one error line per leak).
    static void SetLeakCallback(LeakCallback callback, void* context) noexcept;
    // Hands every live block to the leak callback; answers how many there are.
    static U32 ReportLeaks() noexcept;

    // The name of an allocation or release kind as reports show it ("???" for an unknown kind).
    static const char* KindName(U32 kind) noexcept;

    U32 GetLiveCount() const noexcept;
    // Releases whose kind did not match the allocation.
    U32 GetErrorCount() const noexcept;
    const char* GetLastCheckpoint() const noexcept { return mCheckpoint; }

    void* Allocate(U32 kind, size_t size, Allocator* allocator, const AllocationInfo& info) noexcept override;
    void* AllocateAligned(U32 kind, size_t size, size_t alignment, Allocator* allocator,
                          const AllocationInfo& info) noexcept override;
    void* Reallocate(void* block, size_t size, Allocator* allocator, const char* file,
                     U32 line) noexcept override;
    void* ReallocateAligned(void* block, size_t size, size_t alignment, Allocator* allocator,
                            const char* file, U32 line) noexcept override;
    void Free(U32 kind, void* block, Allocator* allocator, U32 line, const char* file) noexcept override;
    void Checkpoint(const char* name) noexcept override;

private:
    MemDebug() noexcept = default;

    void Add(const void* block, size_t size, U32 kind, const char* file, U32 line, const char* tag) noexcept;
    // Records a block the inner manager handed out (nothing for null) and answers it.
    void* Note(void* block, size_t size, U32 kind, const AllocationInfo& info) noexcept;
    // Moves a block's record across a resize done by the given call.
    template <class Resize>
    void* Track(void* block, size_t size, const char* file, U32 line, Resize resize) noexcept;
    // The slot holding the block, or the empty slot where it would go.
    U32 Probe(const void* block) const noexcept;
    bool Remove(const void* block, Record& removed) noexcept;
    bool Grow() noexcept;

    Record* mTable = nullptr;
    U32 mCapacity = 0; // a power of two, or 0
    U32 mLive = 0;
    U32 mSerial = 0;
    U32 mErrors = 0;
    const char* mCheckpoint = nullptr;
    LeakCallback mLeakCallback = nullptr;
    void* mLeakContext = nullptr;
    mutable RecursiveSpinLock mLock;
};
} // namespace Vorn
