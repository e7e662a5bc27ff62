#pragma once

// The pools that log lines and packet building borrow from, and the scoped borrow of a buffer. Each
// pool owns the items pooled in it and frees them when it closes; the core's pool actors open and
// close the pools, and any thread may borrow and return while they are open.

#include "nimbral/memory/LockFreePool.hpp"

#include "vorn/text/String.hpp"

namespace nimbral
{
// One lock-free pool of items of one kind, open from its owner's initialisation (the core's pool
// actor) to its teardown; closing it, or destroying it, frees every pooled item.
class ItemPool
{
public:
    using FreeItem = void (*)(void* item);

    explicit ItemPool(FreeItem freeItem) noexcept : mFreeItem(freeItem) {}
    ~ItemPool();
    ItemPool(const ItemPool&) = delete;
    ItemPool& operator=(const ItemPool&) = delete;

    // Makes the pool unless it is open; false when memory runs out.
    bool Open() noexcept;
    void Close() noexcept;

    // The pool, or null while closed.
    LockFreePool* GetPool() const noexcept { return mPool; }

private:
    FreeItem mFreeItem;
    LockFreePool* mPool = nullptr;
};

// The two pools log statements and packet building borrow from: 512000-byte buffers and line
// strings, each opened by a pool actor the core initialises. After warm-up neither calls the
// allocator. Without an open pool a borrowed item is made and a returned one freed.
class PoolHolder
{
public:
    static constexpr Vorn::U32 BUFFER_SIZE = 512000;

    PoolHolder() noexcept;
    PoolHolder(const PoolHolder&) = delete;
    PoolHolder& operator=(const PoolHolder&) = delete;

    // A pooled buffer, or a new one (null when memory runs out).
    Vorn::U8* BorrowBuffer() noexcept;
    void ReturnBuffer(Vorn::U8* buffer) noexcept;
    // A pooled line or a new one, emptied (null when memory runs out).
    Vorn::String* BorrowLine() noexcept;
    void ReturnLine(Vorn::String* line) noexcept;

    ItemPool& GetBuffers() noexcept { return mBuffers; }
    ItemPool& GetLines() noexcept { return mLines; }

private:
    ItemPool mBuffers;
    ItemPool mLines;
};

// The scoped buffer: borrowed from the holder (none without one) and returned at the end.
class BorrowedBuffer
{
public:
    explicit BorrowedBuffer(PoolHolder* holder) noexcept
        : mHolder(holder), mBuffer(holder ? holder->BorrowBuffer() : nullptr)
    {
    }
    ~BorrowedBuffer()
    {
        if (mBuffer)
            mHolder->ReturnBuffer(mBuffer);
    }
    BorrowedBuffer(const BorrowedBuffer&) = delete;
    BorrowedBuffer& operator=(const BorrowedBuffer&) = delete;
    Vorn::U8* Get() const noexcept { return mBuffer; }

private:
    PoolHolder* mHolder;
    Vorn::U8* mBuffer;
};
} // namespace nimbral
