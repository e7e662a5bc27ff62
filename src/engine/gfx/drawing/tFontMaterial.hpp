#pragma once

// The material that draws text: the font family's pass of its vertex and pixel slots, the glyph
// map, and per line of text an optional scissor rectangle and drop shadow. A shadowed line is
// drawn twice: first in black, shifted by the shadow offset in the text's own axes (and a hair
// along its depth axis), with an alpha that follows the text's brightness and opacity; then
// normally.

#include "engine/gfx/drawing/tFileMaterial.hpp"

namespace Ekr::Gfx
{
class tFontMaterial : public tFileMaterial
{
public:
    tFontMaterial() noexcept;

    // (0, 0, 0, 0.9 m^2), m = min(max(|r|, |g|, |b|), a).
    static Math::tVec4f fShadowTint(const Math::tVec4f& tint) noexcept;
    // The world matrix moved by (dx, dy, 0.00001) along its own axes.
    static Math::tMat3f fShadowMatrix(const Math::tMat3f& world, u8 dx, u8 dy) noexcept;

    // Position and texture coordinates.
    const tVertexFormat* fVertexFormat() const noexcept override;
    // Vertex shader mVsSlot and pixel shader mPsSlot of the file's first lists.
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;
    void fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                       const tRenderRecord& instance) override;

    tTextureReference mFontMap;
    u8 mVsSlot = 1;
    u8 mPsSlot = 2;
};
} // namespace Ekr::Gfx
