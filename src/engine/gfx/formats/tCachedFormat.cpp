/*
 * Keeps one counted entry for each distinct list of input-element descriptions. fAcquire
 * translates the elements, then searches the cache and either adds a reference or makes an entry;
 * fRelease drops a reference and frees the entry with the last one. One lock covers the search and
 * the change that follows it, so two threads asking for the same new list end up with one entry.
 */
#include "engine/gfx/formats/tCachedFormat.hpp"

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/memory/tObjectPool.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <cstring>
#include <new>

namespace Ekr::Gfx
{
namespace
{
struct tCachedFormatCache
{
    // Guards the entries and the pool.
    tCriticalSection mLock;
    tGrowableArray<tCachedFormat*> mEntries;
    tObjectPool mPool{sizeof(tCachedFormat), 32, 1, "tCachedFormat", nullptr};

    tCachedFormatCache() noexcept { mPool.fSetGuard(&mLock); }
};

// Never destroyed: formats may be released while the process ends.
tCachedFormatCache& fCache()
{
    static tCachedFormatCache* const cache = new tCachedFormatCache;
    return *cache;
}
} // namespace

Platform::D3d11::tInputElementDesc tCachedFormat::fMakeInputElement(const tVertexElement& element) noexcept
{
    namespace D3d = Platform::D3d11;
    D3d::tInputElementDesc desc;
    desc.mSemanticName = element.fSemanticName();
    desc.mSemanticIndex = element.mSemanticIndex;
    desc.mFormat = tVertexElement::fDeviceFormat(element.mFormat);
    desc.mInputSlot = element.mStreamIndex;
    desc.mAlignedByteOffset = element.mOffsetFromBase;
    // Only the object-to-world rows advance per instance; per-vertex data has to carry a step rate
    // of 0 in Direct3D 11.
    const bool perInstance = element.mSemantic == cSemanticObjToWorld;
    desc.mInputSlotClass = perInstance ? D3d::cInputPerInstance : D3d::cInputPerVertex;
    desc.mInstanceDataStepRate = perInstance ? 1 : 0;
    return desc;
}

bool tCachedFormat::fSameElements(const Platform::D3d11::tInputElementDesc* elements,
                                  u32 count) const noexcept
{
    // The bytes include the semantic name as a pointer, not its text. This works because
    // fSemanticName returns one pointer per semantic.
    return mNumElements == count && std::memcmp(mElements, elements, count * sizeof(*elements)) == 0;
}

tCachedFormat* tCachedFormat::fAcquire(const tVertexElement* elements, u32 count)
{
    if (count > cMaxVertexElements)
    {
        return nullptr;
    }
    Platform::D3d11::tInputElementDesc local[cMaxVertexElements];
    // The whole array is copied into a new entry later, so the places beyond count must hold zeros
    // rather than stack leftovers.
    std::memset(static_cast<void*>(local), 0, sizeof(local));
    for (u32 i = 0; i < count; ++i)
    {
        local[i] = fMakeInputElement(elements[i]);
    }
    tCachedFormatCache& cache = fCache();
    tScopedLock lock(cache.mLock);
    for (tCachedFormat* entry : cache.mEntries)
    {
        if (entry->fSameElements(local, count))
        {
            entry->mRefCount.fetch_add(1);
            return entry;
        }
    }
    void* slot = cache.mPool.fAlloc();
    if (slot == nullptr)
    {
        return nullptr;
    }
    auto* entry = new (slot) tCachedFormat();
    // When the array can't grow, the entry is destroyed and its slot returned, so nothing is left
    // behind.
    if (cache.mEntries.fPushBack(entry) == nullptr)
    {
        entry->~tCachedFormat();
        cache.mPool.fFree(slot);
        return nullptr;
    }
    // Filled in after being listed, which other threads can't observe because the lock is still
    // held.
    entry->mRefCount.store(1);
    entry->mNumElements = count;
    std::memcpy(static_cast<void*>(entry->mElements), local, sizeof(local));
    return entry;
}

void tCachedFormat::fRelease(tCachedFormat* format)
{
    if (format == nullptr)
    {
        return;
    }
    tCachedFormatCache& cache = fCache();
    tScopedLock lock(cache.mLock);
    for (u32 i = 0; i < cache.mEntries.fCount(); ++i)
    {
        // Compares addresses only, so a pointer that isn't in the cache is never dereferenced.
        if (cache.mEntries[i] != format)
        {
            continue;
        }
        // fetch_sub returns the value before the subtraction, so 1 means this was the last
        // reference.
        if (format->mRefCount.fetch_sub(1) == 1)
        {
            format->~tCachedFormat();
            cache.mPool.fFree(format);
            cache.mEntries.fErase(i);
        }
        return;
    }
}

u32 tCachedFormat::fCacheCount()
{
    tCachedFormatCache& cache = fCache();
    tScopedLock lock(cache.mLock);
    return cache.mEntries.fCount();
}

const tCachedFormat* tCachedFormat::fCacheEntry(u32 index)
{
    tCachedFormatCache& cache = fCache();
    tScopedLock lock(cache.mLock);
    // The caller gets no reference of its own, so the entry lasts only while others hold one.
    return index < cache.mEntries.fCount() ? cache.mEntries[index] : nullptr;
}
} // namespace Ekr::Gfx
