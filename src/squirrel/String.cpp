#include "squirrel/String.hpp"

#include <cstdlib>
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

std::uint32_t StringTable::bucketHash(std::uint32_t hash, std::string_view text) noexcept
{
    // The hash leaves out most of a long text's characters (texts differing only past their first
    // characters are common: numbered names, built strings), so the buckets also take a sample spread
    // over the whole of a long text.
    if (text.size() < 64)
        return hash;
    std::uint32_t h = hash;
    const std::size_t step = text.size() / 64;
    for (std::size_t i = text.size() - 1; i >= step && i > 0; i -= step)
        h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return h;
}

String* StringTable::intern(std::string_view text)
{
    const std::uint32_t h = hash(text);
    const std::uint32_t bucketKey = bucketHash(h, text);
    for (String* s = mBuckets[bucketKey & (mBucketCount - 1)]; s != nullptr; s = s->mNextInBucket)
    {
        if (s->mHash == h && s->view() == text)
            return s;
    }
    void* memory = std::malloc(sizeof(String) + text.size());
    if (memory == nullptr)
        throw std::bad_alloc();
    String* s = new (memory) String();
    s->mTable = this;
    s->mHash = h;
    s->mLength = static_cast<std::uint32_t>(text.size());
    if (!text.empty())
        std::memcpy(s->mData, text.data(), text.size());
    s->mData[text.size()] = 0;
    String*& bucket = mBuckets[bucketKey & (mBucketCount - 1)];
    s->mNextInBucket = bucket;
    bucket = s;
    if (++mCount > mBucketCount)
        grow();
    return s;
}

void StringTable::remove(String* s) noexcept
{
    for (String** link = &mBuckets[bucketHash(s->mHash, s->view()) & (mBucketCount - 1)]; *link != nullptr;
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
            String*& bucket = buckets[bucketHash(s->mHash, s->view()) & (count - 1)];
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
