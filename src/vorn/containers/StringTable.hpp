#pragma once

// Interned texts, as the object registry keeps its names: the table owns every stored copy and the
// object pool of blocks they are packed into. Not locked beyond its pool: one thread at a time adds
// and finds.

#include "vorn/containers/HashMap.hpp"
#include "vorn/memory/ObjectPool.hpp"

namespace Vorn
{
// Keeps one stored copy of each text, keyed by a hash of the text. Texts are packed back to back in
// 1024-byte blocks from a pool and stay valid as long as the table.
class StringTable
{
public:
    using HashFunction = U32 (*)(const char* text);
    static constexpr U32 BLOCK_SIZE = 1024;
    // The longest text a block holds with its terminator.
    static constexpr U32 MAX_LENGTH = BLOCK_SIZE - 2;

    enum AddResult
    {
        ADDED,   // newly stored
        PRESENT, // the same text was stored before
        REFUSED, // too long, another text has the same hash, or no memory
    };

    explicit StringTable(HashFunction hash) noexcept;
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Stores the text (or finds it) and answers its hash and stored copy; both outputs are set only
    // when the answer is not REFUSED.
    AddResult Add(const char* text, U32& hash, const char*& stored) noexcept;
    // The stored text with that hash, or null.
    const char* Find(U32 hash) const noexcept { return mMap.Find(hash); }
    U32 Count() const noexcept { return mMap.Count(); }

private:
    HashMap<const char*> mMap;
    ObjectPool mPool;
    char* mBlockStart = nullptr;
    char* mFill = nullptr;
    HashFunction mHash;
};
} // namespace Vorn
