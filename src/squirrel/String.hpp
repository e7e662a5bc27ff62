#pragma once

// Interned strings: every text exists once per VM, so strings compare by address, and the hash is
// computed once, when the text is first interned.

#include "squirrel/Object.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Sq
{

class StringTable;

class String final : public RefCounted
{
public:
    std::string_view view() const noexcept { return {mData, mLength}; }
    const char* c_str() const noexcept { return mData; }

    StringTable* mTable;
    std::uint32_t mHash; // as a table key (see StringTable::hash)
    std::uint32_t mLength;
    std::uint32_t mBucketKey; // where the string table keeps it (see StringTable::bucketKey)
    char mData[1];            // mLength bytes and a terminating zero

private:
    friend class StringTable;
    String() = default;
    ~String() override = default;
    void free() noexcept override;
};

class StringTable
{
public:
    StringTable();
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // The interned string of the text (not counted: the caller takes a reference, for example by storing
    // it in an ObjectPtr).
    String* intern(std::string_view text);
    void remove(String* s) noexcept;

    // The hash of a text as a table key.
    static std::uint32_t hash(std::string_view text) noexcept;

private:
    friend class String;

    // Where a text of that key hash is kept in this table, before it is masked by the slot count; never 0.
    static std::uint32_t bucketKey(std::uint32_t hash, std::string_view text) noexcept;

    // The strings lie in an array of slots, each found from its bucket key's slot by looking at the
    // following ones (open addressing). The slots' keys lie in an array of their own beside the strings',
    // so a look-up walks keys, sixteen to a cache line, and reads the strings of its own key only; neither
    // growing nor removing reads any string.
    void grow();

    // Short strings lie in blocks of the table's own, with a list of free places for each size in steps
    // of cGrain bytes, so that making and dropping one costs a few instructions and never a search of
    // the heap; longer ones come from malloc. A free place waits for a later string of its size, and the
    // blocks go with the table.
    void* allocate(std::size_t bytes) noexcept;
    void release(void* memory, std::size_t bytes) noexcept;

    static constexpr std::size_t cGrain = 8;
    static constexpr std::size_t cPooledBytes = 128;
    static constexpr std::size_t cBlockBytes = 64 * 1024;
    void* mFree[cPooledBytes / cGrain] = {}; // each free place starts with a pointer to the next one
    char* mCarve = nullptr;                  // where the newest block's unused part starts
    char* mCarveEnd = nullptr;
    void* mBlocks = nullptr; // each block starts with a pointer to the block made before it

    std::uint32_t* mKeys = nullptr; // the bucket key of each slot's string; 0: the slot is free
    String** mStrings = nullptr;    // in the same allocation, after the keys
    std::uint32_t mMask = 0;        // the slot count less one (a power of two less one)
    std::uint32_t mCount = 0;
};

// The longest string the VM makes; longer results are script errors, not allocations.
constexpr std::uint32_t cMaxStringLength = 1u << 24;

} // namespace Sq
