/*
 * Interns texts by hash, packing new ones back to back in pool blocks. Add first looks the hash up
 * and hands back the stored copy when the text matches. Otherwise it copies the text to mFill,
 * which advances only once the map accepts the entry, so the next text overwrites a refused one.
 */
#include "vorn/containers/StringTable.hpp"

#include <cstring>

namespace Vorn
{
StringTable::StringTable(HashFunction hash) noexcept : mPool(BLOCK_SIZE, 1), mHash(hash)
{
    mPool.Create(16, ObjectPool::NO_LIMIT, 0.33f, 0);
    mBlockStart = mFill = static_cast<char*>(mPool.Allocate());
}

StringTable::~StringTable()
{
    mPool.DestroyAll(true);
    mMap.Clear();
    mBlockStart = mFill = nullptr;
}

StringTable::AddResult StringTable::Add(const char* text, U32& hash, const char*& stored) noexcept
{
    const U32 h = mHash(text);
    if (const char* found = mMap.Find(h))
    {
        // Two texts with one hash cannot share an entry: the second is refused.
        if (std::strcmp(found, text) != 0)
            return REFUSED;
        hash = h;
        stored = found;
        return PRESENT;
    }
    const size_t n = std::strlen(text) + 1;
    if (n > MAX_LENGTH + 1)
        return REFUSED;
    // With 1000 bytes used, n = 23 still fits but n = 24 opens a new block, leaving the old tail
    // unused.
    if (!mBlockStart || size_t(mFill - mBlockStart) + n >= BLOCK_SIZE)
    {
        char* block = static_cast<char*>(mPool.Allocate());
        if (!block)
            return REFUSED;
        mBlockStart = mFill = block;
    }
    std::memcpy(mFill, text, n);
    if (!mMap.Set(h, mFill))
        return REFUSED;
    hash = h;
    stored = mFill;
    mFill += n;
    return ADDED;
}
} // namespace Vorn
