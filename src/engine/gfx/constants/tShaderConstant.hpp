#pragma once

// The handle of one constant of the shader interface: a value in a constant buffer (a vector, a
// matrix, a light structure, an array of these) or a texture slot. Code that feeds shaders holds
// one per constant it sets and hands it to the constant block, which finds the constant by its
// id. Twelve bytes, as the stored record: the interned name, the id, the index of the type in
// the 24-entry type table (255: a type outside it, which reads as the invalid type) and the
// constant buffer 0-6 (255: none, for textures and the reserved constants).

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/gfx/constants/tShaderConstantType.hpp"

namespace Ekr::lip
{
struct tShaderConstant;
}

namespace Ekr::Gfx
{
class tShaderConstant
{
public:
    // The reserved constants' ids.
    static constexpr u32 cInvalidId = 0xFFFFFFFFu;
    static constexpr u32 cNullId = 0xFFFFFFFEu;
    static constexpr u8 cNoBuffer = 255;
    static constexpr u8 cNoType = 255;
    static constexpr u32 cTypeCount = 24;

    // A cleared handle: no name, id 0, type index 0, no buffer.
    tShaderConstant() noexcept = default;
    // A buffer of -1 stores 255; the type index is the descriptor's place in the table.
    tShaderConstant(s32 buffer, const tShaderConstantType* type, const char* name, u32 id) noexcept;
    // From a stored record: the same name (one more reference), id, type and buffer.
    explicit tShaderConstant(const lip::tShaderConstant& record) noexcept;

    void fClear() noexcept;
    // The name's characters; "" without a name.
    const char* fNameText() const noexcept { return mName.fCStr(); }
    // The descriptor at the type index; the invalid type for an index outside the table.
    const tShaderConstantType* fType() const noexcept;
    u32 fKind() const noexcept { return fType()->mKind; }
    u32 fRegisterCount() const noexcept { return fType()->mRegisterCount; }
    u32 fTextureSlotCount() const noexcept { return fType()->mTextureSlotCount; }
    // A name that is not empty, and not the reserved "Invalid" id.
    bool fIsValid() const noexcept { return !mName.fEmpty() && mLocalId != cInvalidId; }

    tStringPtr mName;
    u32 mLocalId = 0;
    u8 mType = 0;
    u8 mCategory = cNoBuffer;
    u8 mPad[2] = {};
};
static_assert(sizeof(tShaderConstant) == 12, "the handle is as large as its record");

// The 24 type descriptors in their stored order (index 19 repeats 18).
const tShaderConstantType* const* fShaderConstantTypes() noexcept;

// A constant whose type is fixed by its class.
template <const tShaderConstantType* (*tType)() noexcept>
class tTypedShaderConstant : public tShaderConstant
{
public:
    tTypedShaderConstant(s32 buffer, const char* name, u32 id) noexcept
        : tShaderConstant(buffer, tType(), name, id)
    {
    }
};
using tShaderConstant4 = tTypedShaderConstant<&tShaderConstantType::fFloat4>;
using tShaderConstant4x3 = tTypedShaderConstant<&tShaderConstantType::fFloat3x4>;
using tShaderConstant3x3 = tTypedShaderConstant<&tShaderConstantType::fFloat3x3>;
using tShaderConstant4x4 = tTypedShaderConstant<&tShaderConstantType::fFloat4x4>;
using tShaderConstantTexture = tTypedShaderConstant<&tShaderConstantType::fTexture2D>;
using tShaderConstantEdgeColorsArray = tTypedShaderConstant<&tShaderConstantType::fFloat4Array4>;
using tShaderConstantTransitionObjectsArray = tTypedShaderConstant<&tShaderConstantType::fFloat4Array4>;
} // namespace Ekr::Gfx
