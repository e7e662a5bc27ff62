#pragma once

// A chained hash table from 32-bit keys to plain values, with a bucket count fixed at construction.
// It owns its buckets and nodes, taken from its allocator (not owned) through the memory manager;
// the values are copied in and never destroyed, so they are numbers or pointers the owner manages.
// Not locked: one thread at a time uses a table.

#include "vorn/memory/Allocation.hpp"

#include <type_traits>

namespace Vorn
{
// A chained hash table from unsigned 32-bit keys to small values (usually pointers). The bucket
// count is fixed at construction (37 by default) and never changes: it suits modest tables of
// well-spread keys. A key's bucket is key modulo the bucket count; new nodes go to the front.
template <class V>
class HashMap
{
    static_assert(std::is_trivially_copyable_v<V>, "nodes hold plain values (numbers, pointers)");

    struct Node
    {
        U32 key;
        V value;
        Node* next;
    };

public:
    explicit HashMap(U32 bucketCount = 37, Allocator* allocator = nullptr, bool ownsMemory = true) noexcept
        : mHandle(allocator, ownsMemory), mBucketCount(bucketCount ? bucketCount : 1)
    {
    }
    ~HashMap()
    {
        Clear();
        if (mBuckets)
            mHandle.Deallocate(mBuckets);
    }
    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    // Stores the value under the key (replacing an existing one); answers where it is stored, or
    // null when an allocation failed (the table is then unchanged).
    V* Set(U32 key, const V& value) noexcept
    {
        if (!mBuckets)
        {
            mBuckets = mHandle.template Allocate<Node*>(mBucketCount);
            if (!mBuckets)
                return nullptr;
            for (U32 i = 0; i < mBucketCount; ++i)
                mBuckets[i] = nullptr;
        }
        Node*& head = mBuckets[key % mBucketCount];
        for (Node* node = head; node; node = node->next)
        {
            if (node->key == key)
            {
                node->value = value;
                return &node->value;
            }
        }
        Node* node = mHandle.template Allocate<Node>(1);
        if (!node)
            return nullptr;
        node->key = key;
        node->value = value;
        node->next = head;
        head = node;
        ++mCount;
        return &node->value;
    }

    // The stored value, or a value-initialised one when the key is absent.
    V Find(U32 key) const noexcept
    {
        const V* found = FindPointer(key);
        return found ? *found : V();
    }
    const V* FindPointer(U32 key) const noexcept
    {
        if (!mBuckets)
            return nullptr;
        for (Node* node = mBuckets[key % mBucketCount]; node; node = node->next)
        {
            if (node->key == key)
                return &node->value;
        }
        return nullptr;
    }

    // Frees every node; the bucket array stays.
    void Clear() noexcept
    {
        if (!mBuckets)
            return;
        for (U32 i = 0; i < mBucketCount; ++i)
        {
            while (Node* node = mBuckets[i])
            {
                mBuckets[i] = node->next;
                mHandle.Deallocate(node);
            }
        }
        mCount = 0;
    }

    U32 Count() const noexcept { return mCount; }
    U32 BucketCount() const noexcept { return mBucketCount; }
    bool HasBuckets() const noexcept { return mBuckets != nullptr; }

private:
    AllocatorHandle mHandle;
    U32 mCount = 0;
    U32 mBucketCount;
    Node** mBuckets = nullptr;
};
} // namespace Vorn
