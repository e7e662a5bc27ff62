/*
 * Turns two process-wide values and one per-object query into whole vectors for a material
 * constant block. The fSetGlobal functions store the scalar and the vectors, and the
 * fSetTransition functions read them later without a lock, so a store must not overlap a read.
 * Transition objects are gathered from the drawable on each call. The values go through the
 * block's setters and reach the device only when the block is uploaded.
 */
#include "engine/gfx/constants/TransitionConstants.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/scene/render/tDrawable.hpp"

#include <algorithm>
#include <bit>

namespace Ekr::Gfx
{
namespace
{
constexpr u32 cVectorCount = 4;

u32 gScalar = 0;
Math::tVec4f gScalarVector(0.0f, 0.0f, 0.0f, 0.0f);
Math::tVec4f gVectors[cVectorCount] = {Math::tVec4f(0.0f), Math::tVec4f(0.0f), Math::tVec4f(0.0f),
                                       Math::tVec4f(0.0f)};

f32 fComponent(const Math::tVec4f& vector, u32 index) noexcept
{
    return index == 0 ? vector.x : index == 1 ? vector.y : index == 2 ? vector.z : vector.w;
}

void fSetComponent(Math::tVec4f& vector, u32 index, f32 value) noexcept
{
    (index == 0 ? vector.x : index == 1 ? vector.y : index == 2 ? vector.z : vector.w) = value;
}
} // namespace

void fSetGlobalShaderScalar(u32 value) noexcept
{
    gScalar = value;
    // The bits are copied, not the number converted: 0x3F800000 arrives in x as 1.0, so a reader
    // must take x as raw bits to get the integer back.
    gScalarVector = Math::tVec4f(std::bit_cast<f32>(value), 0.0f, 0.0f, 0.0f);
}

u32 fGlobalShaderScalar() noexcept
{
    return gScalar;
}

void fSetGlobalShaderVectors(const Math::tVec4f* vectors, u32 count) noexcept
{
    for (u32 i = 0; vectors != nullptr && i < std::min(count, cVectorCount); ++i)
    {
        gVectors[i] = vectors[i];
    }
}

const Math::tVec4f* fGlobalShaderVectors() noexcept
{
    return gVectors;
}

void fSetTransitionDefaultIdConstant(const tShaderConstant& constant, tMaterialConstantBlock& block)
{
    block.fSetVector4(constant, gScalarVector);
}

void fSetTransitionEdgeColorsConstant(const tShaderConstant& constant, tMaterialConstantBlock& block)
{
    block.fSetVector4Array(constant, gVectors, 0, cVectorCount);
}

void fSetTransitionObjectsConstant(const tShaderConstant& constant, tMaterialConstantBlock& block,
                                   const tDrawable* drawn)
{
    Math::tVec4f records[tDrawable::cMaxTransitionObjects] = {Math::tVec4f(0.0f), Math::tVec4f(0.0f),
                                                              Math::tVec4f(0.0f), Math::tVec4f(0.0f)};
    // The clamp keeps the record index in range whatever count the drawable reports; without a
    // drawable only the missing values are sent.
    const u32 found = drawn != nullptr
                          ? std::min(drawn->fTransitionObjects(records, tDrawable::cMaxTransitionObjects),
                                     tDrawable::cMaxTransitionObjects)
                          : 0;
    Math::tVec4f vectors[cVectorCount] = {Math::tVec4f(0.0f), Math::tVec4f(0.0f), Math::tVec4f(0.0f),
                                          Math::tVec4f(0.0f)};
    // Vector v takes word 2, 3, 0, 1 of the records, in that order.
    constexpr u32 cWords[cVectorCount] = {2, 3, 0, 1};
    // Records are turned from rows into columns: a single record (5, 6, 7, 8) gives (7, -1, -1,
    // -1), (8, 0, 0, 0), (5, 0, 0, 0) and (6, 0, 0, 0).
    for (u32 i = 0; i < tDrawable::cMaxTransitionObjects; ++i)
    {
        for (u32 v = 0; v < cVectorCount; ++v)
        {
            const f32 missing = v == 0 ? -1.0f : 0.0f;
            fSetComponent(vectors[v], i, i < found ? fComponent(records[i], cWords[v]) : missing);
        }
    }
    block.fSetVector4Array(constant, vectors, 0, cVectorCount);
}
} // namespace Ekr::Gfx
