#pragma once

// The material of decals laid on the ground (path decals): the first shader pair of the engine's
// decal material file, its diffuse map (and an optional normal map) and its surface values. It
// draws the decal vertex format.

#include "engine/gfx/drawing/tFileMaterial.hpp"

namespace Ekr::Gfx
{
class tDecalMaterial : public tFileMaterial
{
public:
    // Position, normal, tangent, texture coordinates and colour.
    const tVertexFormat* fVertexFormat() const noexcept override;
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;
    // A decal accepting lights joins the G-buffer of deferred frames and is lit there; otherwise
    // it is drawn as it is over the lit picture.
    bool fIsLit() const noexcept override { return mAcceptsLights != 0; }

    tTextureReference mDiffuseMap;
    tTextureReference mNormalMap;
    // Bump depth, specular size, opacity, back-face flip.
    Math::tVec4f mBumpDepth_SpecSize_Opacity_BackFaceFlip{1.0f, 0.0f, 1.0f, 1.0f};
    u32 mAcceptsLights = 0;
};
} // namespace Ekr::Gfx
