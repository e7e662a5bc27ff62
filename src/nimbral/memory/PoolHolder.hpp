#pragma once

#include "nimbral/actors/Actor.hpp"
#include "nimbral/memory/LockFreePool.hpp"

#include "vorn/text/String.hpp"

namespace nimbral
{
// An actor that owns one lock-free pool from its initialisation to its teardown, which frees every
// pooled item.
class PoolActor : public PlainActor
{
public:
    using FreeItem = void (*)(void* item);

    explicit PoolActor(FreeItem freeItem) noexcept : mFreeItem(freeItem) {}
    ~PoolActor() override;

    // The pool, or null outside initialisation and teardown.
    LockFreePool* GetPool() const noexcept { return mPool; }

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override;
    EResult OnTeardown() noexcept override;

private:
    void FreePool() noexcept;

    FreeItem mFreeItem;
    LockFreePool* mPool = nullptr;
};

class BufferPoolActor final : public PoolActor
{
public:
    BufferPoolActor() noexcept;
};

class LinePoolActor final : public PoolActor
{
public:
    LinePoolActor() noexcept;
};

// The two pools log statements and packet building borrow from: 512000-byte buffers and line
// strings, each held by a pool actor the core initialises. After warm-up neither calls the
// allocator. Without an initialised pool a borrowed item is made and a returned one freed.
class PoolHolder
{
public:
    static constexpr U32 BUFFER_SIZE = 512000;

    PoolHolder() noexcept = default;
    PoolHolder(const PoolHolder&) = delete;
    PoolHolder& operator=(const PoolHolder&) = delete;

    // A pooled buffer, or a new one (null when memory runs out).
    U8* BorrowBuffer() noexcept;
    void ReturnBuffer(U8* buffer) noexcept;
    // A pooled line or a new one, emptied (null when memory runs out).
    Vorn::String* BorrowLine() noexcept;
    void ReturnLine(Vorn::String* line) noexcept;

    BufferPoolActor& GetBufferActor() noexcept { return mBuffers; }
    LinePoolActor& GetLineActor() noexcept { return mLines; }

private:
    BufferPoolActor mBuffers;
    LinePoolActor mLines;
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
    U8* Get() const noexcept { return mBuffer; }

private:
    PoolHolder* mHolder;
    U8* mBuffer;
};
} // namespace nimbral
