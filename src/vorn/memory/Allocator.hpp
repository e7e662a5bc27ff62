#pragma once

// Allocator objects: the interface every block of the library comes from, the general-purpose "Vorn
// DL Malloc" over the C library's heap that serves as the default allocator, and the platform
// allocator's interface. An allocator owns the memory it hands out until it is freed. The default
// allocator lives for the whole process and, as the C heap does, serves any thread at once; other
// allocators say what they allow.

#include "vorn/base/Types.hpp"

#include <new>

namespace Vorn
{
// An allocator object: every block of the library comes from one, reached through the memory
// manager. Every allocator returns blocks aligned to at least 8 bytes, so aligned requests up to 8
// go to Allocate.
class Allocator
{
public:
    Allocator() noexcept = default;
    explicit Allocator(U32 value) noexcept : mValue(value) {}
    virtual ~Allocator() = default;
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    virtual void* Allocate(size_t size) noexcept = 0;
    virtual void* AllocateAligned(size_t size, size_t alignment) noexcept = 0;
    virtual void* Reallocate(void* block, size_t size) noexcept = 0;
    virtual void* ReallocateAligned(void* block, size_t size, size_t alignment) noexcept = 0;
    virtual void Free(void* block) noexcept = 0;
    // Granularity of the memory the allocator takes from the system.
    virtual size_t GetGranularity() const noexcept = 0;
    // Size of a block in use with its header, and the header's size; 0 for null or a block not in use.
    virtual size_t GetBlockSize(const void* block, size_t& overhead) const noexcept = 0;
    virtual size_t GetDefaultAlignment() const noexcept = 0;
    virtual const char* GetName() const noexcept = 0;
    virtual const char* GetVersion() const noexcept { return "3.19.01 NG5"; }
    // Housekeeping passes over the allocator's state; nothing by default.
    virtual void Maintain() noexcept {}

    // Operations the interface reserves, with the answers of an allocator that gives them no
    // meaning: two queries of two arguments, the smaller and the larger block-header size, a state
    // query, then the general-purpose allocator's own three (a usage figure, one maintenance pass,
    // and switching its release limits).
    virtual bool Query(uintptr_t, uintptr_t) const noexcept { return false; }
    virtual bool QueryOther(uintptr_t, uintptr_t) const noexcept { return false; }
    virtual U32 GetSmallHeaderSize() const noexcept { return 0; }
    virtual U32 GetLargeHeaderSize() const noexcept { return 0; }
    virtual U32 QueryState() const noexcept { return 0; }
    virtual size_t GetUsage() const noexcept { return 0; }
    virtual void MaintainOnce(uintptr_t) noexcept {}
    virtual void SetReleaseLimits(bool) noexcept {}

    U32 GetFlags() const noexcept { return mFlags; }
    U32 GetValue() const noexcept { return mValue; }

private:
    [[maybe_unused]] U32 mFirstWord = 0;
    U32 mFlags = 0xFF00;
    U32 mValue = 0;
};

// "Vorn DL Malloc": the general-purpose allocator over the C library's heap. The default allocator
// is an instance of it; it lives for the whole process.
class DefaultAllocator final : public Allocator
{
public:
    // The process-wide instance, made on first use and never destroyed (nothing frees through it
    // after it is gone). Inline: every string and container asks for it when it is made.
    static DefaultAllocator& Get() noexcept
    {
        alignas(DefaultAllocator) static unsigned char storage[sizeof(DefaultAllocator)];
        static DefaultAllocator* instance = new (storage) DefaultAllocator();
        return *instance;
    }

    void* Allocate(size_t size) noexcept override;
    void* AllocateAligned(size_t size, size_t alignment) noexcept override;
    void* Reallocate(void* block, size_t size) noexcept override;
    void* ReallocateAligned(void* block, size_t size, size_t alignment) noexcept override;
    void Free(void* block) noexcept override;
    size_t GetGranularity() const noexcept override;
    size_t GetBlockSize(const void* block, size_t& overhead) const noexcept override;
    size_t GetDefaultAlignment() const noexcept override { return 8; }
    const char* GetName() const noexcept override { return "Vorn DL Malloc"; }
    const char* GetVersion() const noexcept override { return "2.83"; }
    // Two passes that give free memory at the top of the heap back to the system.
    void Maintain() noexcept override;
    U32 GetSmallHeaderSize() const noexcept override { return 4; }
    U32 GetLargeHeaderSize() const noexcept override { return 8; }
    void MaintainOnce(uintptr_t) noexcept override;
    // Set: both limits take the stored value; clear: the release limit becomes -1 (never).
    void SetReleaseLimits(bool enabled) noexcept override;
    size_t GetReleaseLimit() const noexcept { return mReleaseLimit; }
    size_t GetPadLimit() const noexcept { return mPadLimit; }

private:
    static constexpr size_t STORED_LIMIT = 128 * 1024;
    size_t mReleaseLimit = STORED_LIMIT;
    size_t mPadLimit = STORED_LIMIT;
};

// "Vorn Unix Allocator": the platform allocator's interface. Subclasses give the allocation,
// release and size operations; the name is fixed and the version is the interface's.
class UnixAllocator : public Allocator
{
public:
    using Allocator::Allocator;
    const char* GetName() const noexcept override { return "Vorn Unix Allocator"; }
};

// The default allocator of every holder that has none of its own.
inline Allocator* GetDefaultAllocator() noexcept
{
    return &DefaultAllocator::Get();
}
} // namespace Vorn
