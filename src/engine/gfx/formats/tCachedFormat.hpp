#pragma once

// The shared input-element description of one element list: up to 16 device descriptions
// (semantic name, index, device format, stream, offset; OBJTOWORLD per instance with step
// rate 1, everything else per vertex). Equal lists share one counted entry of a process-wide
// cache; input layouts are made per vertex shader from it and found by its identity. Any
// thread may acquire and release.

#include "engine/base/core/Types.hpp"
#include "engine/gfx/formats/tVertexElement.hpp"
#include "platform/gfx/D3d11.hpp"

#include <atomic>

namespace Ekr::Gfx
{
class tCachedFormat
{
public:
    // The shared entry of the elements with one more reference; null for more than 16
    // elements or when no entry can be made.
    static tCachedFormat* fAcquire(const tVertexElement* elements, u32 count);
    // Drops a reference; the last one removes the entry (the cache's last entry takes its
    // place). An entry not in the cache changes nothing.
    static void fRelease(tCachedFormat* format);
    // Entries in the cache now.
    static u32 fCacheCount();
    // The entry at a position of the cache (in the cache's order), or null.
    static const tCachedFormat* fCacheEntry(u32 index);

    static Platform::D3d11::tInputElementDesc fMakeInputElement(const tVertexElement& element) noexcept;

    const Platform::D3d11::tInputElementDesc* fInputElements() const noexcept { return mElements; }
    u32 fCount() const noexcept { return mNumElements; }
    s32 fRefCount() const noexcept { return mRefCount.load(); }
    // The count and the first `count` descriptions are the same.
    bool fSameElements(const Platform::D3d11::tInputElementDesc* elements, u32 count) const noexcept;

private:
    tCachedFormat() noexcept = default;

    std::atomic<s32> mRefCount{0};
    u32 mNumElements = 0;
    Platform::D3d11::tInputElementDesc mElements[cMaxVertexElements] = {};
};
} // namespace Ekr::Gfx
