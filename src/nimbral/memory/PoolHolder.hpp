#pragma once

#include "nimbral/memory/LockFreePool.hpp"

#include "vorn/text/String.hpp"

namespace nimbral
{
// The two pools log statements and packet building borrow from: 512000-byte buffers and line
// strings. After warm-up neither calls the allocator.
class PoolHolder
{
public:
    static constexpr Vorn::U32 BUFFER_SIZE = 512000;

    PoolHolder() noexcept = default;
    // Frees every pooled buffer and line.
    ~PoolHolder();
    PoolHolder(const PoolHolder&) = delete;
    PoolHolder& operator=(const PoolHolder&) = delete;

    // A pooled buffer, or a new one (null when memory runs out).
    Vorn::U8* BorrowBuffer() noexcept;
    void ReturnBuffer(Vorn::U8* buffer) noexcept;
    // A pooled line or a new one, emptied (null when memory runs out).
    Vorn::String* BorrowLine() noexcept;
    void ReturnLine(Vorn::String* line) noexcept;

    // Frees everything the pools hold now.
    void FreeAll() noexcept;

private:
    LockFreePool mBuffers;
    LockFreePool mLines;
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
