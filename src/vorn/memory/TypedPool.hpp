#pragma once

// Pools of objects of one type over an object pool, which owns the blocks: Acquire constructs an
// object in a block and Release destroys it and gives the block back. Any thread may acquire and
// release, through the pool's lock; the objects acquired are the caller's until released.

#include "vorn/memory/ObjectPool.hpp"

#include <new>
#include <utility>

namespace Vorn
{
// Objects of one type from an object pool: Acquire constructs in a pooled block, Release destroys
// the object (unless told not to) and gives the block back.
template <class T>
class TypedPool
{
public:
    TypedPool(const char* name, U32 blocksPerChunk, U32 maximumBlocks, F32 preallocated) noexcept
        : mPool(static_cast<U32>(sizeof(T)), static_cast<U32>(alignof(T))), mName(name)
    {
        mPool.Create(blocksPerChunk, maximumBlocks, preallocated, 0);
    }

    template <class... Args>
    T* Acquire(Args&&... args) noexcept
    {
        void* block = mPool.Allocate();
        return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
    }

    // An object default-initialised in a block: a type without a constructor of its own (a plain
    // buffer) keeps whatever bytes the block held, so nothing is cleared that the caller writes
    // anyway.
    T* AcquireUncleared() noexcept
    {
        void* block = mPool.Allocate();
        return block ? new (block) T : nullptr;
    }

    void Release(T* element, bool cleanUp = true) noexcept
    {
        if (!element)
            return;
        if (cleanUp)
            element->~T();
        mPool.Free(element);
    }

    // Blocks per chunk times chunks, less the free blocks.
    U32 GetInUseCount() const noexcept { return mPool.GetInUseCount(); }
    const char* GetName() const noexcept { return mName; }
    ObjectPool& GetPool() noexcept { return mPool; }

private:
    ObjectPool mPool;
    const char* mName;
};

// A pool built from a block count per chunk, a maximum and a name.
template <class T>
class FixedSizePool : public TypedPool<T>
{
public:
    FixedSizePool(U32 blocksPerChunk, U32 maximumBlocks, const char* name) noexcept
        : TypedPool<T>(name, blocksPerChunk, maximumBlocks, 0.0f)
    {
    }
};

// A pool whose parameter rules make nothing in advance and set no maximum, whatever is asked; an
// initial count of 0 becomes 32, and elements come in pages of the initial count. Acquire fails
// only when memory runs out. The threshold is kept for the owner's warnings.
template <class T>
class FixedSizeAllocator : public TypedPool<T>
{
public:
    FixedSizeAllocator(const char* name, U32 initialCount, U32 /*maximum*/, S32 threshold) noexcept
        : TypedPool<T>(name, initialCount ? initialCount : 32, ObjectPool::NO_LIMIT, 0.0f),
          mThreshold(threshold)
    {
    }

    S32 GetThreshold() const noexcept { return mThreshold; }

private:
    S32 mThreshold;
};
} // namespace Vorn
