#pragma once

// The memory manager, through which every allocation of the library passes with its kind and the
// allocator that is to serve it: the chain of managers, the default manager that forwards to the
// named allocator, the forwarding base of watching managers, and the process-wide holder whose
// current manager serves every request. Managers hold no memory of their own. Any thread may
// allocate through the current manager; a manager is installed (and outlives every block it serves)
// before other threads allocate, as the holder's current pointer is not synchronised.

#include "vorn/base/Types.hpp"

namespace Vorn
{
class Allocator;
class MemoryManagerHolder;

// Allocation kinds passed with every request; a release names the kind that matches its allocation.
enum AllocationKind : U32
{
    KIND_ALLOC = 1,        // raw block: container storage, string buffers, tree and list nodes
    KIND_NEW = 2,          // one object
    KIND_NEW_ARRAY = 3,    // array of objects with a count header
    KIND_FREE = 4,         // release of a kind-1 block
    KIND_DELETE = 5,       // release of a kind-2 object
    KIND_DELETE_ARRAY = 6, // release of a kind-3 array
};

// What a request says about itself for memory reports; every field may be null.
struct AllocationInfo
{
    const char* tag = nullptr;
    const char* objectType = nullptr;
    const char* file = nullptr;
    U32 line = 0;
    const void* parent = nullptr;
};

// Anything that holds an allocator and an owns-memory flag: containers, strings, pools.
struct AllocatorOwner
{
    Allocator* allocator;
    bool ownsMemory;
};

// A memory manager serves every allocation of the library, naming the allocator that is to serve it.
// Managers form a chain: the holder's current manager is the last one installed; a manager that
// forwards passes each request to its inner manager (the one installed before it).
class MemoryManager
{
public:
    MemoryManager() noexcept = default;
    virtual ~MemoryManager() = default;
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    virtual void* Allocate(U32 kind, size_t size, Allocator* allocator,
                           const AllocationInfo& info) noexcept = 0;
    virtual void* AllocateAligned(U32 kind, size_t size, size_t alignment, Allocator* allocator,
                                  const AllocationInfo& info) noexcept = 0;
    virtual void* Reallocate(void* block, size_t size, Allocator* allocator, const char* file,
                             U32 line) noexcept = 0;
    virtual void* ReallocateAligned(void* block, size_t size, size_t alignment, Allocator* allocator,
                                    const char* file, U32 line) noexcept = 0;
    virtual void Free(U32 kind, void* block, Allocator* allocator, U32 line, const char* file) noexcept = 0;
    virtual size_t GetBlockSize(const void* block, Allocator* allocator, size_t& overhead) noexcept = 0;
    virtual void Checkpoint(const char* name) noexcept = 0;

    // Operations the interface reserves, with the default manager's answers: the allocator's usage
    // figure, one maintenance pass of the allocator, a state query (0), two hooks (nothing), marking
    // a record (its flag byte set to 1) and two further queries (0). A forwarding manager passes
    // each to its inner manager.
    virtual size_t GetAllocatorUsage(Allocator* allocator) noexcept;
    virtual void MaintainAllocator(uintptr_t value, Allocator* allocator) noexcept;
    virtual uintptr_t QueryState() noexcept { return 0; }
    virtual void Hook() noexcept {}
    virtual void HookOther() noexcept {}
    virtual U8* MarkRecord(U8* record) noexcept;
    virtual uintptr_t Query() noexcept { return 0; }
    virtual uintptr_t QueryOther() noexcept { return 0; }

    // Links this manager after the previous one (null: as the first of its holder's chain).
    void LinkAfter(MemoryManager* previous) noexcept;

    MemoryManager* GetNext() const noexcept { return mNext; }
    MemoryManager* GetInner() const noexcept { return mInner; }
    MemoryManagerHolder* GetHolder() const noexcept { return mHolder; }

    // The manager that serves requests now.
    static MemoryManager& Current() noexcept;

    // Kind-1 block of the given size from the owner's allocator; null for 0 bytes.
    static void* AllocateFromOwner(const AllocatorOwner& owner, size_t size) noexcept;
    // Flag set: kind-4 release through the owner's allocator; clear: through the allocator that owns
    // the address. The pointer is not cleared.
    static void FreeFromOwner(const AllocatorOwner& owner, void* const& block) noexcept;
    // Release through the allocator that owns the address; nothing for a null block.
    static void FreeAny(U32 kind, void* block, U32 line = 0, const char* file = nullptr) noexcept;
    static Allocator* GetAllocatorForAddress(const void* address) noexcept;

private:
    friend class MemoryManagerHolder;

    MemoryManager* mNext = nullptr;
    MemoryManager* mInner = nullptr;
    MemoryManagerHolder* mHolder = nullptr;
};

// The default manager: forwards every request to the named allocator, ignoring kinds and
// descriptive values. Reports an allocation that fails.
class DefaultMemoryManager final : public MemoryManager
{
public:
    void* Allocate(U32 kind, size_t size, Allocator* allocator, const AllocationInfo& info) noexcept override;
    void* AllocateAligned(U32 kind, size_t size, size_t alignment, Allocator* allocator,
                          const AllocationInfo& info) noexcept override;
    void* Reallocate(void* block, size_t size, Allocator* allocator, const char* file,
                     U32 line) noexcept override;
    void* ReallocateAligned(void* block, size_t size, size_t alignment, Allocator* allocator,
                            const char* file, U32 line) noexcept override;
    void Free(U32 kind, void* block, Allocator* allocator, U32 line, const char* file) noexcept override;
    size_t GetBlockSize(const void* block, Allocator* allocator, size_t& overhead) noexcept override;
    void Checkpoint(const char*) noexcept override {}
};

// A manager that passes every request unchanged to its inner manager; the base of managers that
// watch the traffic (the memory debugger).
class ForwardingMemoryManager : public MemoryManager
{
public:
    void* Allocate(U32 kind, size_t size, Allocator* allocator, const AllocationInfo& info) noexcept override;
    void* AllocateAligned(U32 kind, size_t size, size_t alignment, Allocator* allocator,
                          const AllocationInfo& info) noexcept override;
    void* Reallocate(void* block, size_t size, Allocator* allocator, const char* file,
                     U32 line) noexcept override;
    void* ReallocateAligned(void* block, size_t size, size_t alignment, Allocator* allocator,
                            const char* file, U32 line) noexcept override;
    void Free(U32 kind, void* block, Allocator* allocator, U32 line, const char* file) noexcept override;
    size_t GetBlockSize(const void* block, Allocator* allocator, size_t& overhead) noexcept override;
    void Checkpoint(const char* name) noexcept override;
    size_t GetAllocatorUsage(Allocator* allocator) noexcept override;
    void MaintainAllocator(uintptr_t value, Allocator* allocator) noexcept override;
    uintptr_t QueryState() noexcept override;
    void Hook() noexcept override;
    void HookOther() noexcept override;
    U8* MarkRecord(U8* record) noexcept override;
    uintptr_t Query() noexcept override;
    uintptr_t QueryOther() noexcept override;
};

// The process-wide holder: its current manager serves every request. It starts with its embedded
// default manager; it is made on first use and never destroyed.
class MemoryManagerHolder
{
public:
    // A holder of its own (the process-wide one is Get()).
    MemoryManagerHolder() noexcept;
    MemoryManagerHolder(const MemoryManagerHolder&) = delete;
    MemoryManagerHolder& operator=(const MemoryManagerHolder&) = delete;

    static MemoryManagerHolder& Get() noexcept;

    MemoryManager& GetCurrent() const noexcept { return *mCurrent; }
    // Links the manager after the current one, which becomes its inner manager; the manager must
    // outlive every block it serves.
    void Install(MemoryManager& manager) noexcept;

private:
    friend class MemoryManager;

    MemoryManager* mCurrent = nullptr;
    DefaultMemoryManager mDefault;
};

// Reports a failed allocation when error output is enabled.
void OutOfMemory(size_t size, const void* parent, const char* tag, const char* objectType) noexcept;
} // namespace Vorn
