/*
 * Draws lines of text: fApplyForBatch binds the shaders and the glyph page once for a batch, then
 * fDrawInstance handles each line. For a line it sets the scissor, draws the shadow from constants
 * it writes itself, lets fApply draw the text, and takes the scissor off again. Both steps write
 * to the constant block that fConstantsForThread returns, and the two static helpers compute the
 * shadow's matrix and tint without touching any state.
 */
#include "engine/gfx/drawing/tFontMaterial.hpp"

#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/math/tRect.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
const tVertexFormat* tFontMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fPositionTexCoord();
}

tFontMaterial::tFontMaterial() noexcept
{
    // With culling off, a line whose matrix mirrors it or turns it away from the camera still
    // shows.
    mRenderState = tRenderState{tRenderState::cColorWrites | tRenderState::cBlend | tRenderState::cNoCulling,
                                0, 0x32, 0, 0};
}

Math::tVec4f tFontMaterial::fShadowTint(const Math::tVec4f& tint) noexcept
{
    // Absolute values let a negative channel count by its size. Tint (0.5, 0.2, 0, 1) gives m =
    // min(0.5, 1) = 0.5 and alpha 0.9 * 0.25 = 0.225; squaring makes the shadow fade faster than
    // the text.
    const f32 brightest = std::max({std::fabs(tint.x), std::fabs(tint.y), std::fabs(tint.z)});
    const f32 m = std::min(brightest, tint.w);
    return Math::tVec4f(0.0f, 0.0f, 0.0f, 0.9f * m * m);
}

Math::tMat3f tFontMaterial::fShadowMatrix(const Math::tMat3f& world, u8 dx, u8 dy) noexcept
{
    Math::tMat3f shifted = world;
    for (Math::tVec4f* row : {&shifted.mRow0, &shifted.mRow1, &shifted.mRow2})
    {
        // Each row's x, y and z weight the local axes and w is the translation, so the offset
        // scales and turns with the text. The offsets are unsigned, so the shift only goes along
        // the positive axes.
        row->w += f32(dx) * row->x + f32(dy) * row->y + 0.00001f * row->z;
    }
    return shifted;
}

void tFontMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    if (fApplyShaders(0, mVsSlot, 0, mPsSlot, device, pass, batch))
    {
        // The glyphs' coverage comes from the page.
        static const tShaderConstant& fontMap = fShaderGlobalConstant(*fFindShaderGlobal("gFontMap"));
        fConstantsForThread()->fSetSamplerState(fontMap, mFontMap);
    }
}

void tFontMaterial::fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                                  const tRenderRecord& instance)
{
    const tTextSettings* const text =
        instance.mInstance != nullptr ? instance.mInstance->fTextSettings() : nullptr;
    if (text != nullptr && text->mScissor)
    {
        // The settings hold two corners while the rectangle takes a corner and a size: (10, 20,
        // 110, 60) becomes (10, 20, 100, 40).
        const Math::tRect rect(text->mScissorRect[0], text->mScissorRect[1],
                               text->mScissorRect[2] - text->mScissorRect[0],
                               text->mScissorRect[3] - text->mScissorRect[1]);
        device.fSetScissorRect(&rect);
    }
    tMaterialConstantBlock* const block = fConstantsForThread();
    // The shadow goes first so that the text blends over it. Without a constant block only the
    // shadow is skipped.
    if (text != nullptr && text->mShadow && block != nullptr)
    {
        static const tShaderConstant& world = fShaderGlobalConstant(*fFindShaderGlobal("gModelPosToWorld"));
        static const tShaderConstant& tint = fShaderGlobalConstant(*fFindShaderGlobal("gInstanceTint"));
        // Reading mInstance is fine here, since text is non-null only when the instance is.
        const Math::tMat3f& matrix = instance.mInstance->mWorldMatrix != nullptr
                                         ? *instance.mInstance->mWorldMatrix
                                         : Math::tMat3f::cIdentity;
        block->fSetMatrix3x4(world, fShadowMatrix(matrix, text->mShadowDx, text->mShadowDy));
        block->fSetVector4(tint, fShadowTint(instance.fTint()));
        // The new matrix and tint must be committed before the draw that uses them.
        fCommitConstantBuffers(*block);
        fDrawBatch(batch, device);
    }
    // The line itself: the instance glue writes its own matrix and tint.
    fApply(device, pass, batch, instance);
    if (text != nullptr && text->mScissor)
    {
        // Keeps this line's rectangle from carrying over to the next draw.
        device.fSetScissorRect(nullptr);
    }
}
} // namespace Ekr::Gfx
