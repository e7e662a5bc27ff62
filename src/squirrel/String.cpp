#include "squirrel/String.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// Under the address sanitizer the free places of the string blocks are poisoned, so that a string used
// after it was freed is reported as it would be in memory of the heap.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ_STRING_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SQ_STRING_POISON 1
#endif
#ifdef SQ_STRING_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace Sq
{

namespace
{

void poison([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) noexcept
{
#ifdef SQ_STRING_POISON
    ASAN_POISON_MEMORY_REGION(memory, bytes);
#endif
}

void unpoison([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) noexcept
{
#ifdef SQ_STRING_POISON
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#endif
}

// Where a string's characters start. String has virtual functions, so offsetof is only conditionally
// supported for it; GCC and Clang support it for a class of single inheritance like this one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t cDataOffset = offsetof(String, mData);
#pragma GCC diagnostic pop

// The bytes a string of that length takes: its fields, its characters and their terminating zero (not
// the padding after the fields).
std::size_t allocationSize(std::size_t length) noexcept
{
    return std::max(sizeof(String), cDataOffset + length + 1);
}

// A text compared in place, in loads no wider than the text: a library compare loads more, which often
// reaches into the next cache line, one the string does not use.
bool sameText(const char* a, const char* b, std::size_t n) noexcept
{
    if (n > 16)
        return std::memcmp(a, b, n) == 0;
    if (n >= 8)
    {
        std::uint64_t x[2];
        std::uint64_t y[2];
        std::memcpy(&x[0], a, 8);
        std::memcpy(&x[1], a + n - 8, 8);
        std::memcpy(&y[0], b, 8);
        std::memcpy(&y[1], b + n - 8, 8);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    if (n >= 4)
    {
        std::uint32_t x[2];
        std::uint32_t y[2];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], a + n - 4, 4);
        std::memcpy(&y[0], b, 4);
        std::memcpy(&y[1], b + n - 4, 4);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The keys and strings of that many slots in one allocation, the keys zero (every slot free).
bool allocateSlots(std::uint32_t count, std::uint32_t*& keys, String**& strings) noexcept
{
    // count is a power of two of at least 512, so the strings after the keys are aligned.
    keys = static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t) + sizeof(String*)));
    strings = keys != nullptr ? reinterpret_cast<String**>(keys + count) : nullptr;
    return keys != nullptr;
}

} // namespace

void String::free() noexcept
{
    StringTable* const table = mTable;
    const std::size_t bytes = allocationSize(mLength);
    table->remove(this);
    this->~String();
    table->release(this, bytes);
}

StringTable::StringTable()
{
    constexpr std::uint32_t cFirstSlots = 512;
    if (!allocateSlots(cFirstSlots, mKeys, mStrings))
        throw std::bad_alloc();
    mMask = cFirstSlots - 1;
}

StringTable::~StringTable()
{
    std::free(mKeys);
    while (mBlocks != nullptr)
    {
        void* block = mBlocks;
        unpoison(block, cBlockBytes);
        std::memcpy(&mBlocks, block, sizeof mBlocks);
        std::free(block);
    }
}

void* StringTable::allocate(std::size_t bytes) noexcept
{
    if (bytes > cPooledBytes)
        return std::malloc(bytes);
    const std::size_t size = (bytes + cGrain - 1) / cGrain * cGrain;
    void*& head = mFree[size / cGrain - 1];
    void* place = head;
    if (place != nullptr)
    {
        unpoison(place, size);
        std::memcpy(&head, place, sizeof head);
        return place;
    }
    if (static_cast<std::size_t>(mCarveEnd - mCarve) < size)
    {
        char* block = static_cast<char*>(std::malloc(cBlockBytes));
        if (block == nullptr)
            return nullptr;
        // The block's first grain holds the link to the blocks before it; the rest is carved in order.
        std::memcpy(block, &mBlocks, sizeof mBlocks);
        mBlocks = block;
        poison(block + cGrain, cBlockBytes - cGrain);
        mCarve = block + cGrain;
        mCarveEnd = block + cBlockBytes;
    }
    place = mCarve;
    mCarve += size;
    unpoison(place, size);
    return place;
}

void StringTable::release(void* memory, std::size_t bytes) noexcept
{
    if (bytes > cPooledBytes)
    {
        std::free(memory);
        return;
    }
    const std::size_t size = (bytes + cGrain - 1) / cGrain * cGrain;
    void*& head = mFree[size / cGrain - 1];
    std::memcpy(memory, &head, sizeof head);
    head = memory;
    poison(memory, size);
}

std::uint32_t StringTable::hash(std::string_view text) noexcept
{
    // The original VM's string hash, which decides where a string key sits in a table: seeded with the
    // length, it takes one character in `step` of the length from the front, so at most 63 characters
    // (all of them below 64). Characters are signed, and enter sign-extended to 16 bits.
    std::size_t length = text.size();
    std::uint32_t h = static_cast<std::uint32_t>(length);
    const std::size_t step = (length >> 5) | 1;
    const char* c = text.data();
    for (; length >= step; length -= step)
    {
        const auto unit = static_cast<std::uint16_t>(static_cast<signed char>(*c++));
        h ^= (h << 5) + (h >> 2) + unit;
    }
    return h;
}

std::uint32_t StringTable::bucketKey(std::uint32_t hash, std::string_view text) noexcept
{
    // The key hash reads every character of a text shorter than 32 and one in `step` of a longer one,
    // and mixes its bits poorly; built strings that differ only in the characters it skips are common
    // (numbered names, appended text). So a longer text adds eight words spread over it, the last one
    // ending with the text, and the bits are mixed before the bucket count masks them.
    std::uint64_t h = hash;
    const std::size_t length = text.size();
    if (length >= 32)
    {
        const std::size_t stride = (length - 8) / 7;
        for (std::size_t i = 0; i < 8; ++i)
        {
            std::uint64_t word;
            std::memcpy(&word, text.data() + (i < 7 ? i * stride : length - 8), sizeof word);
            h = (h ^ word) * 0x9e3779b97f4a7c15u;
        }
    }
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93u;
    h ^= h >> 32;
    // 0 marks a free slot.
    return std::max(static_cast<std::uint32_t>(h), 1u);
}

String* StringTable::intern(std::string_view text)
{
    const std::uint32_t h = hash(text);
    const std::uint32_t key = bucketKey(h, text);
    std::uint32_t i = key & mMask;
    for (; mKeys[i] != 0; i = (i + 1) & mMask)
    {
        if (mKeys[i] != key)
            continue;
        String* const s = mStrings[i];
        if (s->mLength == text.size() && sameText(s->mData, text.data(), text.size()))
            return s;
    }
    // At most three slots in four are taken, so that a look-up soon meets a free one; when the slots
    // cannot grow, one stays free at least.
    if (mCount + 1 > mMask - mMask / 4)
    {
        grow();
        if (mCount + 1 > mMask)
            throw std::bad_alloc();
        for (i = key & mMask; mKeys[i] != 0;)
            i = (i + 1) & mMask;
    }
    void* memory = allocate(allocationSize(text.size()));
    if (memory == nullptr)
        throw std::bad_alloc();
    String* s = new (memory) String;
    s->mTable = this;
    s->mHash = h;
    s->mBucketKey = key;
    s->mLength = static_cast<std::uint32_t>(text.size());
    if (!text.empty())
        std::memcpy(s->mData, text.data(), text.size());
    s->mData[text.size()] = 0;
    mKeys[i] = key;
    mStrings[i] = s;
    ++mCount;
    return s;
}

void StringTable::remove(String* s) noexcept
{
    const std::uint32_t key = s->mBucketKey;
    std::uint32_t i = key & mMask;
    while (mKeys[i] != key || mStrings[i] != s)
        i = (i + 1) & mMask;
    --mCount;
    // Close the gap: a later string of the run whose own slot does not lie after the gap (cyclically,
    // up to itself) moves into it, and the gap moves on to where it was.
    for (std::uint32_t j = (i + 1) & mMask; mKeys[j] != 0; j = (j + 1) & mMask)
    {
        const std::uint32_t home = mKeys[j] & mMask;
        if (((j - home) & mMask) >= ((j - i) & mMask))
        {
            mKeys[i] = mKeys[j];
            mStrings[i] = mStrings[j];
            i = j;
        }
    }
    mKeys[i] = 0;
}

void StringTable::grow()
{
    if (mMask >= (1u << 30))
        return;
    const std::uint32_t count = (mMask + 1) * 2;
    std::uint32_t* keys;
    String** strings;
    if (!allocateSlots(count, keys, strings))
        return; // the table keeps working, fuller
    const std::uint32_t mask = count - 1;
    for (std::uint32_t i = 0; i <= mMask; ++i)
    {
        if (mKeys[i] == 0)
            continue;
        std::uint32_t j = mKeys[i] & mask;
        while (keys[j] != 0)
            j = (j + 1) & mask;
        keys[j] = mKeys[i];
        strings[j] = mStrings[i];
    }
    std::free(mKeys);
    mKeys = keys;
    mStrings = strings;
    mMask = mask;
}

} // namespace Sq
