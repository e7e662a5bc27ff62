#pragma once

// A material that draws ground cover (grass, small plants) through another material: before the
// wrapped material applies, it writes the wind into that material's constants in every pass,
// and in the colour passes also where the terrain lies and how the terrain's colour map tints
// the cover. It casts no shadow and is never instanced through the ring (its batches carry their
// own instance buffer); the rest it asks the wrapped material.
//
// The wind is nine values the level's wind settings copy in once a frame on the main thread,
// before drawing starts.

#include "engine/gfx/drawing/tFileMaterial.hpp"

#include <array>

namespace Ekr::Gfx
{
class tGroundCoverMaterial : public tMaterial
{
public:
    using tWindValues = std::array<f32, 9>;

    static void fSetWindValues(const tWindValues& values) noexcept;
    static const tWindValues& fWindValues() noexcept;

    const tVertexFormat* fVertexFormat() const noexcept override;
    bool fIsLit() const noexcept override;
    bool fHasDepthPrepass() const noexcept override;
    bool fCastsShadows() const noexcept override { return false; }
    bool fSupportsInstancing() const noexcept override { return false; }
    // The wrapped material's passes, values and textures, which its shaders read.
    bool fDrawsPass(u32 passKind) const noexcept override;
    const tShadeMaterialGlueValues* fGlueValues() const noexcept override;
    bool fGlobalVector(u32 globalId, Math::tVec4f& value) const noexcept override;
    const tTextureReference* fGlobalTexture(u32 globalId) const noexcept override;
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;
    void fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                       const tRenderRecord& instance) override;

    tTextureReference mColorMap;
    f32 mCentreX = 0.0f;
    f32 mCentreZ = 0.0f;
    f32 mWidth = 0.0f;
    f32 mDepth = 0.0f;
    f32 mColorFactor = 0.0f;
    f32 mWindParameter = 0.0f;
    tRefCounterPtr<tFileMaterial> mWrapped;
};
} // namespace Ekr::Gfx
