#pragma once

// Three sources of material constants that blended (transition) materials read: the engine's
// default id (one 32-bit value, its bits mirrored in the x component of a vector whose other
// components are 0), its four edge colours, and the drawn object's transition objects. Each is
// set into a constant of the calling thread's constant block of the material. The two globals
// start at zero; callers set them between frames.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
class tDrawable;
class tMaterialConstantBlock;
class tShaderConstant;

void fSetGlobalShaderScalar(u32 value) noexcept;
u32 fGlobalShaderScalar() noexcept;
// Up to four vectors; more are ignored, fewer leave the rest as they were.
void fSetGlobalShaderVectors(const Math::tVec4f* vectors, u32 count) noexcept;
const Math::tVec4f* fGlobalShaderVectors() noexcept;

// The default id's vector into the constant.
void fSetTransitionDefaultIdConstant(const tShaderConstant& constant, tMaterialConstantBlock& block);
// The four edge colours into elements 0-3 of the constant.
void fSetTransitionEdgeColorsConstant(const tShaderConstant& constant, tMaterialConstantBlock& block);
// Four vectors from up to four records of the drawn object (or none): vector 0 takes word 2 of
// each record, vector 1 word 3, vector 2 word 0, vector 3 word 1 (component i from record i);
// for a missing record component i of vector 0 is -1 and of the others 0.
void fSetTransitionObjectsConstant(const tShaderConstant& constant, tMaterialConstantBlock& block,
                                   const tDrawable* drawn);
} // namespace Ekr::Gfx
