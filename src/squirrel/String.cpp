#include "squirrel/String.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Sq
{

void String::free() noexcept
{
    mTable->remove(this);
    this->~String();
    std::free(this);
}

StringTable::StringTable()
{
    mBucketCount = 256;
    mBuckets = static_cast<String**>(std::calloc(mBucketCount, sizeof(String*)));
    if (mBuckets == nullptr)
        throw std::bad_alloc();
}

StringTable::~StringTable()
{
    std::free(mBuckets);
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
    return static_cast<std::uint32_t>(h);
}

String* StringTable::intern(std::string_view text)
{
    const std::uint32_t h = hash(text);
    const std::uint32_t key = bucketKey(h, text);
    for (String* s = mBuckets[key & (mBucketCount - 1)]; s != nullptr; s = s->mNextInBucket)
    {
        if (s->mBucketKey == key && s->mLength == text.size() && s->view() == text)
            return s;
    }
    void* memory = std::malloc(sizeof(String) + text.size());
    if (memory == nullptr)
        throw std::bad_alloc();
    String* s = new (memory) String();
    s->mTable = this;
    s->mHash = h;
    s->mBucketKey = key;
    s->mLength = static_cast<std::uint32_t>(text.size());
    if (!text.empty())
        std::memcpy(s->mData, text.data(), text.size());
    s->mData[text.size()] = 0;
    String*& bucket = mBuckets[key & (mBucketCount - 1)];
    s->mNextInBucket = bucket;
    bucket = s;
    if (++mCount > mBucketCount)
        grow();
    return s;
}

void StringTable::remove(String* s) noexcept
{
    for (String** link = &mBuckets[s->mBucketKey & (mBucketCount - 1)]; *link != nullptr;
         link = &(*link)->mNextInBucket)
    {
        if (*link == s)
        {
            *link = s->mNextInBucket;
            --mCount;
            return;
        }
    }
}

void StringTable::grow()
{
    const std::uint32_t count = mBucketCount * 2;
    String** buckets = static_cast<String**>(std::calloc(count, sizeof(String*)));
    if (buckets == nullptr)
        return; // the table keeps working with longer chains
    for (std::uint32_t i = 0; i < mBucketCount; ++i)
    {
        for (String* s = mBuckets[i]; s != nullptr;)
        {
            String* next = s->mNextInBucket;
            String*& bucket = buckets[s->mBucketKey & (count - 1)];
            s->mNextInBucket = bucket;
            bucket = s;
            s = next;
        }
    }
    std::free(mBuckets);
    mBuckets = buckets;
    mBucketCount = count;
}

} // namespace Sq
