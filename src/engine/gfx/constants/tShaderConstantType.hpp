#pragma once

// The descriptor of a shader constant's type: how much room one constant of it takes (16-byte
// registers of a constant buffer, or texture slots) and how each shading language the engine
// writes declarations for names it. Descriptors are program-wide and never change; a constant
// finds its type by the descriptor's address, so every getter gives one address for the life of
// the program. Array types are copies of a plain descriptor whose register and slot counts are
// multiplied by the element count (names, declarations, member count and byte size stay those
// of one element).

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx
{
struct tShaderConstantType
{
    static constexpr u32 cKindNumeric = 0;
    static constexpr u32 cKindTexture = 1;

    u32 mKind;
    u32 mArrayCount;
    u32 mColumns;
    u32 mRows;
    // Declarations of structures (null for the other types).
    const char* mHlslDeclaration;
    const char* mHlslLegacyName;
    const char* mHlslName;
    u32 mRegisterCount;
    u32 mTextureSlotCount;
    const char* mGlslDeclaration;
    const char* mGlslName;
    const char* mGlslEsDeclaration;
    const char* mGlslEsName;
    const char* mGlslEsPrecision;
    u32 mMemberCount;
    // Bytes of one element.
    u32 mByteSize;

    static const tShaderConstantType* fInvalid() noexcept;
    static const tShaderConstantType* fFloat() noexcept;
    static const tShaderConstantType* fFloat1() noexcept;
    static const tShaderConstantType* fFloat2() noexcept;
    static const tShaderConstantType* fFloat3() noexcept;
    static const tShaderConstantType* fFloat4() noexcept;
    static const tShaderConstantType* fFloat3x3() noexcept;
    static const tShaderConstantType* fFloat3x4() noexcept;
    static const tShaderConstantType* fFloat4x4() noexcept;
    static const tShaderConstantType* fTexture2D() noexcept;
    static const tShaderConstantType* fTexture2DArray() noexcept;
    static const tShaderConstantType* fTexture3D() noexcept;
    static const tShaderConstantType* fTextureCube() noexcept;
    // Two vectors: direction and colour.
    static const tShaderConstantType* fRimLightParams() noexcept;
    // Five vectors: direction, position, attenuation, ambient colour, front colour.
    static const tShaderConstantType* fLightParams() noexcept;

    // The array of N elements of a plain type, made on the first request.
    template <const tShaderConstantType* (*tBase)() noexcept, u32 N>
    static const tShaderConstantType* fArrayOf() noexcept
    {
        static const tShaderConstantType array = fMakeArray(*tBase(), N);
        return &array;
    }
    static const tShaderConstantType* fFloat4Array4() noexcept { return fArrayOf<&fFloat4, 4>(); }
    static const tShaderConstantType* fFloat4Array13() noexcept { return fArrayOf<&fFloat4, 13>(); }
    static const tShaderConstantType* fFloat4Array16() noexcept { return fArrayOf<&fFloat4, 16>(); }
    static const tShaderConstantType* fFloat4Array32() noexcept { return fArrayOf<&fFloat4, 32>(); }
    static const tShaderConstantType* fFloat3x4Array120() noexcept { return fArrayOf<&fFloat3x4, 120>(); }
    static const tShaderConstantType* fFloat4x4Array4() noexcept { return fArrayOf<&fFloat4x4, 4>(); }
    static const tShaderConstantType* fLightParamsArray6() noexcept { return fArrayOf<&fLightParams, 6>(); }
    static const tShaderConstantType* fRimLightParamsArray2() noexcept
    {
        return fArrayOf<&fRimLightParams, 2>();
    }

private:
    static tShaderConstantType fMakeArray(const tShaderConstantType& base, u32 count) noexcept;
};
} // namespace Ekr::Gfx
