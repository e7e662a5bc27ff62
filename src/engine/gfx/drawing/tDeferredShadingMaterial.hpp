#pragma once

// The material of the deferred light pass: it lights the bound target from the G-buffer (depth,
// diffuse colour, normals and, when in use, ambient occlusion), directional lights on a
// full-screen quad up to six a pass and point lights one sphere each, scaled to the light's
// reach. The first pass overwrites, later ones add. It is not drawn through the ordinary
// lists: the screen calls its light pass once per view.

#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/lights/DeferredLightPass.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr::Gfx
{
class tDeferredShadingMaterial : public tFileMaterial
{
public:
    tDeferredShadingMaterial();

    // Bare positions.
    const tVertexFormat* fVertexFormat() const noexcept override;
    bool fIsLit() const noexcept override { return true; }
    bool fHasDepthPrepass() const noexcept override { return true; }
    // Binds the shader pair of the pass being drawn and the G-buffer.
    void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch) override;

    struct tLightInput
    {
        tSceneLight* mLight = nullptr;
        bool mShadowed = false;
    };
    // Lights the bound target: `view` carries the camera and target; `quad` is the unit quad,
    // `sphere` the unit light-volume sphere (both drawn with this material's state). Point
    // lights need `sphere`; without it they are skipped. A shadowed pass reads the shadow
    // constants of its first light through `shadows` (unshadowed without). The quad passes are
    // depth tested against the bound (read-only) depth: pixels without geometry keep what the
    // target holds, which should be black.
    void fDrawLights(tDevice& device, const tPassContext& view, const tLightInput* lights, u32 count,
                     bool ambientOcclusion, tRenderBatch* quad, tRenderBatch* sphere,
                     tShadowMapRenderer* shadows = nullptr);
    // Whether the point lies within a unit beyond the light's reach (its scaled outer radius):
    // where a camera would be inside the light's volume sphere.
    static bool fEyeInsideLight(const tSceneLightInfo& light, const Math::tVec3f& point) noexcept;
    // Draws the depth of the pass's shadow map (slice 0) into the bound single-channel target
    // over the quad: a directional cascade's layer without a post-effect filter.
    void fDrawShadowCopy(tDevice& device, const tPassContext& pass, tRenderBatch& quad);

    tTextureReference mDepthBuffer;
    tTextureReference mGBufferDiffuse;
    tTextureReference mGBufferNormal;
    tTextureReference mGBufferAmbientOcclusion;
    bool mAmbientOcclusion = false;

private:
    tShaderPair mCurrent;
    tDeferredLightPlan mPlan;
};
} // namespace Ekr::Gfx
