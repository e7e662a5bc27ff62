#pragma once

// The ten words that describe one draw: the render state, the material, the vertex format and
// buffer, the instance buffer of stream 1, the index buffer, and the index and vertex ranges
// with the sort byte and the primitive count and type. Words that name objects hold native
// pointers; the rest are 32-bit. Sorting compares the words in order, instancing merges
// instances whose descriptions agree in every word, and the batch table hashes and compares
// descriptions whole, so producers must write every word (zero where a word has no content).

#include "engine/base/core/Types.hpp"

#include <cstdint>

namespace Ekr::Gfx
{
struct tRenderState;
class tMaterial;
class tVertexFormatVRam;
class tGeometryBufferVRam;
class tIndexBufferVRam;

struct tRenderBatchDesc
{
    // Sort-byte bits (bits 24-31 of mFirstVertexAndSort).
    enum : u32
    {
        // Drawn with the pass's own fill even under a fill override; skipped in the overlay.
        cSortExemptFromFill = 0x01,
        // A change of this bit between batches makes the material apply itself again.
        cSortReapply = 0x02,
        // Every draw is instanced with the instance buffer's count.
        cSortInstanced = 0x08,
        // Sorts at the list's fixed key instead of its depth.
        cSortFixedKey = 0x10,
        // Ground cover's instances: their material reads the cover's colour map too.
        cSortGroundCover = 0x20,
    };
    static constexpr u32 cLow24 = 0xFFFFFF;
    static constexpr u32 cWordCount = 10;

    const tRenderState* mState = nullptr;
    tMaterial* mMaterial = nullptr;
    const tVertexFormatVRam* mVertexFormat = nullptr;
    const tGeometryBufferVRam* mVertexBuffer = nullptr;
    const tGeometryBufferVRam* mInstanceBuffer = nullptr;
    const tIndexBufferVRam* mIndexBuffer = nullptr;
    u32 mFirstIndex = 0;
    u32 mVertexCount = 0;
    u32 mFirstVertexAndSort = 0;
    u32 mPrimitivesAndType = 0;

    u32 fFirstVertex() const noexcept { return mFirstVertexAndSort & cLow24; }
    u32 fSortByte() const noexcept { return mFirstVertexAndSort >> 24; }
    u32 fPrimitiveCount() const noexcept { return mPrimitivesAndType & cLow24; }
    u32 fPrimitiveType() const noexcept { return mPrimitivesAndType >> 24; }
    void fSetFirstVertexAndSort(u32 firstVertex, u32 sortByte) noexcept
    {
        mFirstVertexAndSort = (sortByte << 24) | (firstVertex & cLow24);
    }
    void fSetPrimitives(u32 count, u32 type) noexcept
    {
        mPrimitivesAndType = (type << 24) | (count & cLow24);
    }

    // Word k of the description (pointers as their numbers).
    u64 fWord(u32 k) const noexcept;
    // The sign of the first word that differs (0 when all agree): positive when this one's
    // word is the larger.
    s32 fCompare(const tRenderBatchDesc& other) const noexcept;
    bool operator==(const tRenderBatchDesc& other) const noexcept { return fCompare(other) == 0; }
    u32 fHash() const noexcept;
};
} // namespace Ekr::Gfx
