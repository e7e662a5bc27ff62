/*
 * Every operation reads the description through fWord, so comparison and hash see the same ten
 * 64-bit values and equal descriptions hash alike.
 */
#include "engine/scene/render/tRenderBatchDesc.hpp"

#include "engine/base/containers/MurmurHash2.hpp"

namespace Ekr::Gfx
{
namespace
{
u64 fAddress(const void* p) noexcept
{
    return static_cast<u64>(reinterpret_cast<uintptr_t>(p));
}
} // namespace

u64 tRenderBatchDesc::fWord(u32 k) const noexcept
{
    switch (k)
    {
        case 0:
            return fAddress(mState);
        case 1:
            return fAddress(mMaterial);
        case 2:
            return fAddress(mVertexFormat);
        case 3:
            return fAddress(mVertexBuffer);
        case 4:
            return fAddress(mInstanceBuffer);
        case 5:
            return fAddress(mIndexBuffer);
        case 6:
            return mFirstIndex;
        case 7:
            return mVertexCount;
        case 8:
            return mFirstVertexAndSort;
        case 9:
            return mPrimitivesAndType;
        default:
            return 0;
    }
}

// Earlier words outweigh later ones: a different state address decides before the material is
// looked at. The result is a plain sign because a 64-bit difference would not fit in s32.
s32 tRenderBatchDesc::fCompare(const tRenderBatchDesc& other) const noexcept
{
    for (u32 k = 0; k < cWordCount; ++k)
    {
        const u64 a = fWord(k);
        const u64 b = other.fWord(k);
        if (a != b)
        {
            return a > b ? 1 : -1;
        }
    }
    return 0;
}

// The words are gathered into an array first, 80 bytes in all, so no padding of the struct enters
// the hash.
u32 tRenderBatchDesc::fHash() const noexcept
{
    u64 words[cWordCount];
    for (u32 k = 0; k < cWordCount; ++k)
    {
        words[k] = fWord(k);
    }
    return fMurmurHash2(words, sizeof(words), 0);
}
} // namespace Ekr::Gfx
