#pragma once

// One element of a vertex layout: the shader semantic it feeds, its data format, the semantic
// index, the vertex stream it is read from, its byte offset within one vertex of that stream
// and its byte size. Eight bytes, laid out as the stored record (GeometryBufferRecords.hpp).

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
using tSemantic = u8;
inline constexpr tSemantic cSemanticPosition = 0;
inline constexpr tSemantic cSemanticNormal = 1;
inline constexpr tSemantic cSemanticTangent = 2;
inline constexpr tSemantic cSemanticBinormal = 3;
inline constexpr tSemantic cSemanticTexCoord = 4;
inline constexpr tSemantic cSemanticColor = 5;
inline constexpr tSemantic cSemanticBlendWeight = 6;
inline constexpr tSemantic cSemanticBlendIndices = 7;
// Per-instance rows of the object-to-world matrix.
inline constexpr tSemantic cSemanticObjToWorld = 8;
inline constexpr tSemantic cSemanticCount = 9;

using tFormat = u8;
inline constexpr tFormat cFormatFloat1 = 0;
inline constexpr tFormat cFormatFloat2 = 1;
inline constexpr tFormat cFormatFloat3 = 2;
inline constexpr tFormat cFormatFloat4 = 3;
inline constexpr tFormat cFormatHalf2 = 4;
inline constexpr tFormat cFormatHalf4 = 5;
inline constexpr tFormat cFormatUByte4 = 6;
// Packed vertex colours (fPackVertexColor).
inline constexpr tFormat cFormatColor = 7;
// Blend weights.
inline constexpr tFormat cFormatUByte4Norm = 8;
inline constexpr tFormat cFormatCount = 9;

// Streams 0 to 15 exist; a layout holds at most 16 elements.
inline constexpr u32 cMaxVertexStreams = 16;
inline constexpr u32 cMaxVertexElements = 16;

struct tVertexElement
{
    tSemantic mSemantic = cSemanticCount;
    tFormat mFormat = cFormatCount;
    u8 mSemanticIndex = 0;
    u8 mStreamIndex = 0;
    u16 mOffsetFromBase = 0;
    u16 mSize = 0;

    constexpr tVertexElement() noexcept = default;
    // An element whose size follows from its format; the offset is left to the format.
    constexpr tVertexElement(tSemantic semantic, tFormat format, u8 semanticIndex = 0, u8 stream = 0) noexcept
        : mSemantic(semantic), mFormat(format), mSemanticIndex(semanticIndex), mStreamIndex(stream),
          mSize(fFormatSize(format))
    {
    }

    // Bytes of a format; 0 above 8.
    static constexpr u16 fFormatSize(tFormat format) noexcept
    {
        constexpr u16 cSizes[cFormatCount] = {4, 8, 12, 16, 4, 8, 4, 4, 4};
        return format < cFormatCount ? cSizes[format] : 0;
    }
    // "POSITION" ... "OBJTOWORLD"; "UNKNOWNSEMANTIC" above 8. Equal semantics give one pointer.
    static const char* fSemanticName(tSemantic semantic) noexcept;
    // The shader type a format is declared with ("float3", "half2", "uint4"); "" above 8.
    static const char* fShaderTypeName(tFormat format) noexcept;
    // The device format of a format (DXGI numbering); 0 above 8.
    static u32 fDeviceFormat(tFormat format) noexcept;

    const char* fSemanticName() const noexcept { return fSemanticName(mSemantic); }
    // Same semantic and semantic index; stream, format, offset and size are not compared.
    constexpr bool fSameSlot(const tVertexElement& other) const noexcept
    {
        return mSemantic == other.mSemantic && mSemanticIndex == other.mSemanticIndex;
    }
    // All eight bytes.
    constexpr bool operator==(const tVertexElement& other) const noexcept = default;
};
static_assert(sizeof(tVertexElement) == 8 && alignof(tVertexElement) == 2);

// Four colour channels as bytes, red first in memory, for the given platform (every caller
// passes 9, this program's platform, which keeps that order).
u32 fPackVertexColor(const u8 (&rgba)[4], u32 platform = 9) noexcept;
} // namespace Ekr::Gfx
