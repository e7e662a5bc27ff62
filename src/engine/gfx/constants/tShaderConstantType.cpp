/*
 * Defines the plain type descriptors as compile-time constants and hands out their addresses.
 * Small builders fill in the fields a family of types has in common, and each getter returns the
 * address of one constant, so two calls give equal pointers. Being constexpr, the descriptors are
 * ready before any constructor of a static object runs, so constants declared at start-up can use
 * them whatever the order of files. Arrays are not stored here: fMakeArray returns one by value,
 * and the function-local static of fArrayOf gives it its lasting address.
 */
#include "engine/gfx/constants/tShaderConstantType.hpp"

namespace Ekr::Gfx
{
namespace
{
using tConstantType = tShaderConstantType;

constexpr tConstantType fPlain(u32 kind, u32 columns, u32 rows, const char* legacy, const char* hlsl,
                               u32 registers, u32 slots, const char* glsl, const char* glslEs, u32 members,
                               u32 bytes) noexcept
{
    // The initialiser is positional and must follow the field order of the struct. The fixed
    // values say that a plain type is no array (count 0), needs no declaration (null) and takes
    // mediump in GLSL ES.
    return tConstantType{kind,  0,       columns, rows,    nullptr, legacy,    hlsl,    registers,
                         slots, nullptr, glsl,    nullptr, glslEs,  "mediump", members, bytes};
}

// Both HLSL names are the same text for these types. The byte size is passed in and not computed,
// because it does not always follow from columns and rows.
constexpr tConstantType fNumeric(u32 columns, u32 rows, const char* name, u32 registers, const char* glsl,
                                 const char* glslEs, u32 bytes) noexcept
{
    return fPlain(tConstantType::cKindNumeric, columns, rows, name, name, registers, 0, glsl, glslEs, 1,
                  bytes);
}

// A texture takes one slot and neither registers nor bytes, so an array of N textures needs N
// slots and still no registers.
constexpr tConstantType fTexture(const char* legacy, const char* hlsl, const char* glsl) noexcept
{
    return fPlain(tConstantType::cKindTexture, 0, 0, legacy, hlsl, 0, 1, glsl, glsl, 1, 0);
}

// The names are empty strings and not null, so they can be read as text without a check. The kind
// is that of the numeric types, so only the address or the zero counts tell this type apart.
constexpr tConstantType cInvalid{
    tConstantType::cKindNumeric, 0, 0, 0, nullptr, "", "", 0, 0, nullptr, "", nullptr, "", "", 0, 0};
constexpr tConstantType cFloat = fNumeric(1, 1, "float", 1, "float", "float", 4);
constexpr tConstantType cFloat1 = fNumeric(1, 1, "float1", 1, "vec1", "vec1", 4);
constexpr tConstantType cFloat2 = fNumeric(2, 1, "float2", 1, "vec2", "vec2", 8);
constexpr tConstantType cFloat3 = fNumeric(3, 1, "float3", 1, "vec3", "vec3", 12);
constexpr tConstantType cFloat4 = fNumeric(4, 1, "float4", 1, "vec4", "vec4", 16);
// The byte size counts the nine floats, 9 x 4 = 36, while three registers span 48, so room in a
// buffer has to come from the register count.
constexpr tConstantType cFloat3x3 = fNumeric(3, 3, "float3x3", 3, "mat3", "mat3", 36);
// Three rows of four: 48 bytes in registers, though one element counts 64.
constexpr tConstantType cFloat3x4 = fNumeric(4, 3, "float3x4", 3, "mat4x3", "mat4", 64);
constexpr tConstantType cFloat4x4 = fNumeric(4, 4, "float4x4", 4, "mat4", "mat4", 64);
constexpr tConstantType cTexture2D = fTexture("sampler2D", "Texture2D<float4>", "sampler2D");
constexpr tConstantType cTexture2DArray = fTexture("sampler3D", "Texture2DArray<float4>", "sampler3D");
constexpr tConstantType cTexture3D = fTexture("sampler3D", "Texture3D<float4>", "sampler3D");
constexpr tConstantType cTextureCube = fTexture("samplerCUBE", "TextureCube<float4>", "samplerCUBE");

// Fits only structures made wholly of four-float vectors, as registers, members and bytes all come
// from the one count: 5 vectors give 5 registers, 5 members and 80 bytes. The precision is empty
// because the GLSL ES text puts mediump on each member.
constexpr tConstantType fStructure(const char* name, const char* hlsl, const char* glsl, const char* glslEs,
                                   u32 vectors) noexcept
{
    return tConstantType{tConstantType::cKindNumeric,
                         0,
                         0,
                         0,
                         hlsl,
                         name,
                         name,
                         vectors,
                         0,
                         glsl,
                         name,
                         glslEs,
                         name,
                         "",
                         vectors,
                         vectors * 16};
}

// The last argument has to equal the number of vectors in all three texts, here two, since the
// sizes are taken from it and not from the text.
constexpr tConstantType cRimLightParams =
    fStructure("tRimLightParams", "struct tRimLightParams\n{\n\tfloat4 mDirection;\n\tfloat4 mColor;\n};\n",
               "struct tRimLightParams\n{\n\tvec4 mDirection;\n\tvec4 mColor;\n};\n",
               "struct tRimLightParams\n{\n\tmediump vec4 mDirection;\n\tmediump vec4 mColor;\n};\n", 2);
constexpr tConstantType cLightParams = fStructure(
    "tLightParams",
    "struct tLightParams\n{\n\tfloat4 mDirection;\n\tfloat4 mPosition;\n\tfloat4 mAttenuation;\n\tfloat4 "
    "mColorAmbient;\n\tfloat4 mColorFront;\n};\n",
    "struct tLightParams\n{\n\tvec4 mDirection;\n\tvec4 mPosition;\n\tvec4 mAttenuation;\n\tvec4 "
    "mColorAmbient;\n\tvec4 mColorFront;\n};\n",
    "struct tLightParams\n{\n\tmediump vec4 mDirection;\n\tmediump vec4 mPosition;\n\tmediump vec4 "
    "mAttenuation;\n\tmediump vec4 mColorAmbient;\n\tmediump vec4 mColorFront;\n};\n",
    5);
} // namespace

// The getters have to stay noexcept: fArrayOf takes their address as a template argument of a
// noexcept function pointer type.
const tConstantType* tConstantType::fInvalid() noexcept
{
    return &cInvalid;
}
const tConstantType* tConstantType::fFloat() noexcept
{
    return &cFloat;
}
const tConstantType* tConstantType::fFloat1() noexcept
{
    return &cFloat1;
}
const tConstantType* tConstantType::fFloat2() noexcept
{
    return &cFloat2;
}
const tConstantType* tConstantType::fFloat3() noexcept
{
    return &cFloat3;
}
const tConstantType* tConstantType::fFloat4() noexcept
{
    return &cFloat4;
}
const tConstantType* tConstantType::fFloat3x3() noexcept
{
    return &cFloat3x3;
}
const tConstantType* tConstantType::fFloat3x4() noexcept
{
    return &cFloat3x4;
}
const tConstantType* tConstantType::fFloat4x4() noexcept
{
    return &cFloat4x4;
}
const tConstantType* tConstantType::fTexture2D() noexcept
{
    return &cTexture2D;
}
const tConstantType* tConstantType::fTexture2DArray() noexcept
{
    return &cTexture2DArray;
}
const tConstantType* tConstantType::fTexture3D() noexcept
{
    return &cTexture3D;
}
const tConstantType* tConstantType::fTextureCube() noexcept
{
    return &cTextureCube;
}
const tConstantType* tConstantType::fRimLightParams() noexcept
{
    return &cRimLightParams;
}
const tConstantType* tConstantType::fLightParams() noexcept
{
    return &cLightParams;
}

// Expects a plain type: from an array of 4 registers and a count of 2 it would give 8 registers
// but an array count of 2. For fFloat3x4 and 120 it gives 3 x 120 = 360 registers, and the byte
// size stays 64.
tConstantType tConstantType::fMakeArray(const tConstantType& base, u32 count) noexcept
{
    tConstantType array = base;
    array.mArrayCount = count;
    array.mRegisterCount = base.mRegisterCount * count;
    array.mTextureSlotCount = base.mTextureSlotCount * count;
    return array;
}
} // namespace Ekr::Gfx
