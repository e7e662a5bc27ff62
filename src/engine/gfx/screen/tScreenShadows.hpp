#pragma once

// The screen's shadows: its four shadow target sets (set 0 the directional layers the lighting
// reads, set 1 the depth the casters draw into and the point light's two halves, set 2 the depth
// a filtered cascade is drawn into, set 3 the filter's scratch colour) and one filter sequence
// per directional layer made by the post-effect manager; the lights the viewports saw this
// frame and the shadow casters chosen among them; and what the casters draw their maps with
// in the shadow job. The targets follow the settings in the screen's options and are changed
// from the main thread; the shadow job runs on a worker while the main thread leaves them be.
// A directional light's cascades cover one view's frustum: the shadow job draws them for the
// first drawn viewport, and each further viewport has them fitted and drawn again for its own
// camera just before it is lit (the point light's halves do not depend on the view).

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/lights/SceneLights.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

#include <vector>

namespace Ekr::Gfx
{
class tPostEffectPassList;
class tRenderToTexture;
class tScreen;

class tScreenShadows final : public tShadowMapRenderer
{
public:
    static constexpr u32 cSetCount = 4;
    static constexpr u32 cMaxLayers = 4;

    explicit tScreenShadows(tScreen& screen) noexcept;
    ~tScreenShadows();
    tScreenShadows(const tScreenShadows&) = delete;
    tScreenShadows& operator=(const tScreenShadows&) = delete;

    // Shadow set 0's layers: one with simple shadows, else the layer count within 1-4.
    static u32 fLayers(u32 layerCount, bool simpleShadows) noexcept;
    // The window of shadow layer i in texture space, from its offset and extent.
    static Math::tRect fLayerWindow(const Math::tVec2f& offset, f32 extent) noexcept;

    // The four sets at the options' resolution and layer count, their filter sequences, and the
    // options' view-plane sizes written into the layer table.
    void fCreateTargets();
    void fReleaseTargets();
    // Stored in the options for the next time the targets are made.
    void fSetSettings(u32 resolution, u32 layerCount, const f32 (&viewPlaneSizes)[4],
                      const f32 (&depthBiases)[4]);
    void fRecreateTargets();
    tRenderToTexture* fTargets(u32 index) const noexcept { return mTargets[index].fGetRawPtr(); }

    // One filter sequence per layer of shadow set 0, made by the post-effect manager (none
    // without one); made again when the manager or the targets change.
    void fRebuildFilters();
    u32 fFilterCount() const noexcept { return static_cast<u32>(mFilters.size()); }
    tPostEffectPassList* fFilter(u32 layer) const noexcept;
    // Lets the layer's filter sequence run over its window: its passes get the filter scale
    // (filter width / extent) and the depth range (far - near). Nothing without a manager.
    void fBlurShadowLayer(u32 layer, const Math::tVec2f& offset, f32 extent, f32 nearDepth, f32 farDepth,
                          f32 filterWidth);

    // What the lights read of the shadow targets and of the viewport whose camera their
    // cascades follow (none past the viewports).
    tLightShadowSetup fLightShadowSetup(u32 viewport) const noexcept;
    // Merges the viewports' lights into the frame's and chooses the shadow casters, which then
    // gather what they cast, the cascades fitted to the first drawn viewport.
    void fChooseFrameLights();
    // Before viewport `index` is lit: unless the directional casters' cascades already follow
    // its camera, they are fitted to it, gather their casters again and draw their layers (on
    // the calling thread, after the shadow job), so that the view reads cascades of its own.
    void fFitToViewport(u32 index);
    // The viewport the directional maps were last drawn for.
    u32 fFittedViewport() const noexcept { return mFittedViewport; }
    // The shadow job: each caster's maps drawn (with shadows on and
    // "Renderer_Settings_RenderShadowmaps"). A slice is cleared only where it is drawn, by the
    // pass that draws it (see fPrepareWindow).
    void fRenderJob();
    // Whether the frame's lights draw their shadows ("Renderer_Settings_RenderShadowmaps" with
    // shadows on).
    bool fShadowsDrawn() const noexcept;

    // The lights of the last frame (each once) and its shadow casters: at most one directional
    // light, then at most one point light.
    const tGrowableArray<tSceneLight*>& fFrameLights() const noexcept { return mFrameLights; }
    const tGrowableArray<tSceneLight*>& fCasters() const noexcept { return mCasters; }
    const tPointLightShadowSelector& fPointSelector() const noexcept { return mPointSelector; }
    // The draw counts of the last frame's shadow maps.
    const tRenderStats& fStats() const noexcept { return mStats; }
    void fResetStats() noexcept { mStats = tRenderStats(); }

    // What the frame's shadow casters draw their maps with -------------------------------------
    void fUnbindShaderInputs() override;
    // A cascade with a filter sequence is drawn into shadow set 2, which its filter reads; other
    // cascades into slice 0 of shadow set 1, a point light's halves into their slices.
    void fBeginShadowLayer(u32 slice, bool cascade, f32 left, f32 top, f32 right, f32 bottom) override;
    void fFillShadowPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera) override;
    void fDrawShadowCasters(tRenderList& casters, const tPassContext& pass) override;
    void fEndShadowLayer() override;
    // The layer's filter sequence when there is one; else the cascade's depth is copied into
    // its window of the layer, so that the lighting reads it unfiltered.
    void fFinishShadowCascade(u32 layer, const Math::tVec2f& extents, f32 size, f32 nearDepth, f32 farDepth,
                              f32 filterWidth) override;
    // Shadow set 0's layers for directional lights, shadow set 1 for point lights.
    const tTextureReference& fShadowMapTexture(bool point) const override;
    const f32* fShadowDepthBiases() const override;
    const f32* fShadowViewPlaneSizes() const override;

    // Readies the window of a slice of a set, bound with its viewport, for a pass: everything
    // outside the window holds the clear value afterwards and, unless the pass overwrites the
    // window whole, the window too. Only what earlier passes drew (and the window) is cleared,
    // in one rectangle on the device; nothing when the pass overwrites all of it.
    void fPrepareWindow(u32 set, u32 slice, const Math::tRect& window, f32 value, bool overwritesWindow);

private:
    // What of a slice may differ from its clear value: the bounds of what was drawn since it was
    // last cleared (the whole slice while its value is unknown).
    struct tDrawnWindow
    {
        Math::tRect mRect = {};
        f32 mValue = 0.0f;
        bool mKnown = false;
    };

    tScreen& mScreen;
    tRefCounterPtr<tRenderToTexture> mTargets[cSetCount];
    std::vector<tDrawnWindow> mDrawn[cSetCount];
    std::vector<tRefCounterPtr<tPostEffectPassList>> mFilters;
    tGrowableArray<tSceneLight*> mFrameLights;
    tGrowableArray<tSceneLight*> mCasters;
    tPointLightShadowSelector mPointSelector;
    tRenderStats mStats;
    u32 mFittedViewport = 0;
};
} // namespace Ekr::Gfx
