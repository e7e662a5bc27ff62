/*
 * Keeps used buffers and lines for the next borrower, and falls back on the allocator when a pool
 * is closed or has nothing to give. A returned item goes into its pool, or is freed if the pool is
 * closed or refuses it. Close must not overlap a borrow or return, since GetPool hands out a bare
 * pointer to the pool that Close deletes.
 */
#include "nimbral/memory/PoolHolder.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
namespace
{
void FreeBuffer(void* buffer) noexcept
{
    FreeBytes(buffer);
}

void FreeLine(void* line) noexcept
{
    // BorrowLine makes lines with Vorn's default allocator, so they go back to that one and not to
    // the slot FreeBytes uses.
    Vorn::Delete(static_cast<Vorn::String*>(line), Vorn::GetDefaultAllocator());
}
} // namespace

ItemPool::~ItemPool()
{
    Close();
}

bool ItemPool::Open() noexcept
{
    if (!mPool)
        mPool = NewObject<LockFreePool>();
    return mPool != nullptr;
}

void ItemPool::Close() noexcept
{
    if (!mPool)
        return;
    while (void* item = mPool->Take())
        mFreeItem(item);
    DeleteObject(mPool);
    mPool = nullptr;
}

PoolHolder::PoolHolder() noexcept : mBuffers(&FreeBuffer), mLines(&FreeLine) {}

Vorn::U8* PoolHolder::BorrowBuffer() noexcept
{
    if (LockFreePool* pool = mBuffers.GetPool())
        if (void* buffer = pool->Take())
            return static_cast<Vorn::U8*>(buffer);
    return static_cast<Vorn::U8*>(AllocateBytes(BUFFER_SIZE));
}

void PoolHolder::ReturnBuffer(Vorn::U8* buffer) noexcept
{
    LockFreePool* pool = mBuffers.GetPool();
    if (buffer && !(pool && pool->Put(buffer)))
        FreeBuffer(buffer);
}

Vorn::String* PoolHolder::BorrowLine() noexcept
{
    Vorn::String* line = nullptr;
    if (LockFreePool* pool = mLines.GetPool())
        line = static_cast<Vorn::String*>(pool->Take());
    if (!line)
        line = Vorn::New<Vorn::String>(Vorn::GetDefaultAllocator());
    if (line)
    {
        // Emptied but keeping its buffer, so that building the next line allocates nothing.
        if (line->ShareCount() > 1)
            line->Release();
        else if (!line->IsEmpty())
            line->Erase(0);
    }
    return line;
}

// The line is pooled with its text still in it; the next BorrowLine empties it.
void PoolHolder::ReturnLine(Vorn::String* line) noexcept
{
    LockFreePool* pool = mLines.GetPool();
    if (line && !(pool && pool->Put(line)))
        FreeLine(line);
}
} // namespace nimbral
