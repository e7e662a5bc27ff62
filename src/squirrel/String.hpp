#pragma once

// Interned strings: every text exists once per VM, so strings compare by address, and the hash is
// computed once, when the text is first interned.

#include "squirrel/Object.hpp"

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
    String* mNextInBucket;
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
    // Where a text of that key hash is kept in this table, before it is masked by the bucket count.
    static std::uint32_t bucketKey(std::uint32_t hash, std::string_view text) noexcept;

    void grow();

    String** mBuckets = nullptr;
    std::uint32_t mBucketCount = 0;
    std::uint32_t mCount = 0;
};

// The longest string the VM makes; longer results are script errors, not allocations.
constexpr std::uint32_t cMaxStringLength = 1u << 24;

} // namespace Sq
