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
    // FNV-1a over the text; a long text is sampled at up to 64 places, so that interning the results of
    // string building does not hash every byte again.
    std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(text.size());
    const std::size_t step = (text.size() >> 6) + 1;
    for (std::size_t i = 0; i < text.size(); i += step)
        h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return h;
}

String* StringTable::intern(std::string_view text)
{
    const std::uint32_t h = hash(text);
    for (String* s = mBuckets[h & (mBucketCount - 1)]; s != nullptr; s = s->mNextInBucket)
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
    String*& bucket = mBuckets[h & (mBucketCount - 1)];
    s->mNextInBucket = bucket;
    bucket = s;
    if (++mCount > mBucketCount)
        grow();
    return s;
}

void StringTable::remove(String* s) noexcept
{
    for (String** link = &mBuckets[s->mHash & (mBucketCount - 1)]; *link != nullptr;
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
            String*& bucket = buckets[s->mHash & (count - 1)];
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
