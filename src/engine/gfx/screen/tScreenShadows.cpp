/*
 * Owns the shadow map targets, picks the lights that cast shadows in a frame, and gives those
 * lights the operations that draw their maps. fChooseFrameLights must run before fRenderJob, which
 * hands this object to each chosen caster; fFitToViewport then redraws the directional cascades
 * when a later viewport sees something else. A cascade is drawn into a shared depth slice and then
 * blurred or copied into its own layer of set 0, whereas point light maps stay in the slices of
 * set 1. A record of the window last drawn in each slice keeps clears small.
 */
#include "engine/gfx/screen/tScreenShadows.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/drawing/tDeferredShadingMaterial.hpp"
#include "engine/gfx/drawing/tViewportRenderLists.hpp"
#include "engine/gfx/lights/ShadowPasses.hpp"
#include "engine/gfx/posteffects/tPostEffectPassList.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCreateOpts.hpp"
#include "engine/gfx/screen/tScreenDeferredShading.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/gfx/screen/tShadowLayerTable.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace Ekr::Gfx
{
namespace
{
// Read both when the targets are made and when a light's setup is filled, so after a change the
// two agree only once the targets are made again.
tDevVarBool gSimpleShadows("Renderer_Debug_SimpleShadows", false);
tDevVarBool gRenderShadowmaps("Renderer_Settings_RenderShadowmaps", true);

// The formats of the shadow maps: their single colour channel and their depth.
constexpr u32 cShadowColourFormat = 10;
constexpr u32 cShadowDepthFormat = 15;
} // namespace

tScreenShadows::tScreenShadows(tScreen& screen) noexcept : mScreen(screen) {}

tScreenShadows::~tScreenShadows() = default;

// Keeps the count within 1 to cMaxLayers: a count of 0 gives 1, and simple shadows give 1 whatever
// the option says.
u32 tScreenShadows::fLayers(u32 layerCount, bool simpleShadows) noexcept
{
    return simpleShadows ? 1 : std::clamp<u32>(layerCount, 1, cMaxLayers);
}

// Gives a window centred in the layer, in fractions of its side, that covers offset / extent of
// each axis. Offset (80, 60) with extent 100 gives left 0.1, right 0.9, top 0.2 and bottom 0.8; an
// offset equal to the extent covers the whole layer. The extent must not be zero.
Math::tRect tScreenShadows::fLayerWindow(const Math::tVec2f& offset, f32 extent) noexcept
{
    Math::tRect window;
    window.mTop = (1.0f - offset.y / extent) * 0.5f;
    window.mLeft = (1.0f - offset.x / extent) * 0.5f;
    window.mBottom = 1.0f - window.mTop;
    window.mRight = 1.0f - window.mLeft;
    return window;
}

void tScreenShadows::fCreateTargets()
{
    tDevice* const device = mScreen.fDevice();
    if (device == nullptr)
    {
        return;
    }
    const tScreenCreateOpts& options = mScreen.fOptions();
    // A resolution of 0 is raised to 1, so that the textures never have an empty side.
    const u32 side = std::max<u32>(options.mShadowResolution, 1);
    const u32 layers = fLayers(options.mShadowLayerCount, gSimpleShadows);
    // The colour sets draw straight into the textures the lighting samples (no resolve).
    mTargets[0] = tRenderToTexture::fCreateSingleColor(*device, side, side, cShadowColourFormat, nullptr, 0,
                                                       layers, false);
    // Set 1 holds the two depth slices of a point light. Its slice 0 also takes the cascades when
    // there is no filter.
    mTargets[1] = tRenderToTexture::fCreateDepthOnly(*device, side, side, cShadowDepthFormat, 2);
    // Set 2 is the depth that filtered cascades are drawn into before the blur.
    mTargets[2] = tRenderToTexture::fCreateDepthOnly(*device, side, side, cShadowDepthFormat, 0);
    mTargets[3] =
        tRenderToTexture::fCreateSingleColor(*device, side, side, cShadowColourFormat, nullptr, 0, 0, false);
    // Each slice gets one record, and a set that reports no slices still gets one. A set that
    // could not be made gets none, which makes fPrepareWindow pass it over.
    for (u32 set = 0; set < cSetCount; ++set)
    {
        // New textures hold nothing known.
        mDrawn[set].assign(mTargets[set] ? std::max<u32>(mTargets[set]->fSliceCount(), 1) : 0,
                           tDrawnWindow());
    }
    // The filters are built over the sets, so they can only be made once the sets exist.
    fRebuildFilters();
    tShadowLayerTable& table = tShadowLayerTable::fInstance();
    std::copy(std::begin(options.mShadowViewPlaneSizes), std::end(options.mShadowViewPlaneSizes),
              std::begin(table.mViewPlaneSizes));
}

void tScreenShadows::fReleaseTargets()
{
    // The filter passes refer to the target sets, so they are let go first.
    mFilters.clear();
    for (tRefCounterPtr<tRenderToTexture>& set : mTargets)
    {
        set.fRelease();
    }
    for (std::vector<tDrawnWindow>& drawn : mDrawn)
    {
        // The records describe the contents of the released textures and must not be applied to
        // new ones.
        drawn.clear();
    }
}

// Only stores the options. fRecreateTargets has to follow, because fLightShadowSetup reads the
// resolution and layer count from the options and would otherwise describe sizes that the textures
// do not have.
void tScreenShadows::fSetSettings(u32 resolution, u32 layerCount, const f32 (&viewPlaneSizes)[4],
                                  const f32 (&depthBiases)[4])
{
    tScreenCreateOpts& options = mScreen.fOptions();
    options.mShadowResolution = resolution;
    options.mShadowLayerCount = layerCount;
    std::copy(std::begin(viewPlaneSizes), std::end(viewPlaneSizes),
              std::begin(options.mShadowViewPlaneSizes));
    std::copy(std::begin(depthBiases), std::end(depthBiases), std::begin(options.mShadowDepthBiases));
}

void tScreenShadows::fRecreateTargets()
{
    fReleaseTargets();
    fCreateTargets();
}

// Called both when the targets are made and when the manager changes, since either may come last.
// Until both are there the list stays empty.
void tScreenShadows::fRebuildFilters()
{
    mFilters.clear();
    tPostEffectManager* const manager = mScreen.fPostEffects().fManager();
    if (manager == nullptr || !mTargets[0])
    {
        return;
    }
    // Set 1 is left out, as filtered cascades are drawn into set 2.
    tRenderToTexture* const sets[3] = {mTargets[0].fGetRawPtr(), mTargets[2].fGetRawPtr(),
                                       mTargets[3].fGetRawPtr()};
    const u32 layers = std::max<u32>(mTargets[0]->fSliceCount(), 1);
    for (u32 layer = 0; layer < layers; ++layer)
    {
        mFilters.push_back(manager->fMakeShadowFilterSequence(mScreen, layer, sets));
    }
}

tPostEffectPassList* tScreenShadows::fFilter(u32 layer) const noexcept
{
    // A null result is also how fBeginShadowLayer and fFinishShadowCascade tell that a cascade is
    // to be copied rather than blurred.
    return layer < mFilters.size() ? mFilters[layer].fGetRawPtr() : nullptr;
}

void tScreenShadows::fBlurShadowLayer(u32 layer, const Math::tVec2f& offset, f32 extent, f32 nearDepth,
                                      f32 farDepth, f32 filterWidth)
{
    tPostEffectManager* const manager = mScreen.fPostEffects().fManager();
    if (manager == nullptr || fFilter(layer) == nullptr)
    {
        return;
    }
    // Turns the filter width into a fraction of the cascade's extent, so that the blur keeps its
    // width in the scene: width 2 over extent 100 gives 0.02, and over extent 400 gives 0.005.
    const f32 scale = filterWidth / extent;
    const f32 range = farDepth - nearDepth;
    const Math::tRect window = fLayerWindow(offset, extent);
    // Each pass overwrites its window of its target; outside it, the layer holds the last
    // pass's clear value and the scratch set black, as whole clears would leave them.
    for (const tPostEffectPass& pass : mFilters[layer]->mPasses)
    {
        for (u32 set = 0; set < cSetCount; ++set)
        {
            // Finds which set the pass writes, so that the right record is updated. The second
            // test keeps a pass without a target from matching a set that was not made.
            if (pass.mTarget.fGetRawPtr() == mTargets[set].fGetRawPtr() && mTargets[set])
            {
                // The slice is bound before fPrepareWindow, whose full clear names no target of
                // its own.
                mTargets[set]->fApply(mScreen, pass.mSlice, false);
                fPrepareWindow(set, pass.mSlice, window, pass.mClearColor != 0 ? pass.mClearValue[0] : 0.0f,
                               true);
            }
        }
    }
    manager->fRenderShadowFilter(mScreen, *mFilters[layer], window, Math::tVec2f(scale, scale),
                                 Math::tVec4f(range, range, range, range), false);
    // Unbinds the last pass's target so that the lighting can sample the layer.
    fEndShadowLayer();
}

// Describes the shadow targets to the lights. The entry for a set that does not exist, and the
// camera for an index beyond the viewports, keep their default values.
tLightShadowSetup tScreenShadows::fLightShadowSetup(u32 viewport) const noexcept
{
    const tScreenCreateOpts& options = mScreen.fOptions();
    const tScreenViewports& viewports = mScreen.fViewports();
    tLightShadowSetup setup;
    setup.mShadowsOn = options.mShadowsEnabled != 0;
    const u32 side = std::max<u32>(options.mShadowResolution, 1);
    if (mTargets[0])
    {
        setup.mDirectional = {fLayers(options.mShadowLayerCount, gSimpleShadows), side};
    }
    if (mTargets[1])
    {
        setup.mPoint = {2, side};
    }
    // The setup keeps a pointer to the viewport's own camera, so it is meant for use at once and
    // not for storing.
    if (viewport < viewports.fCount())
    {
        setup.mViewCamera = &viewports.fViewport(viewport)->fRenderCamera();
    }
    std::copy(std::begin(tShadowLayerTable::fInstance().mViewPlaneSizes),
              std::end(tShadowLayerTable::fInstance().mViewPlaneSizes), std::begin(setup.mViewPlaneSizes));
    setup.mMaxLayers = cMaxLayers;
    return setup;
}

void tScreenShadows::fChooseFrameLights()
{
    tScreenViewports& viewports = mScreen.fViewports();
    tRenderScene* const scene = mScreen.fScene();
    mFrameLights.fSetCount(0);
    // Bounded by both counts, because each viewport is paired with the render lists of the same
    // index.
    for (u32 i = 0; i < viewports.fCount() && i < viewports.fListCount(); ++i)
    {
        if (!viewports.fViewport(i)->fIsHidden())
        {
            fMergeFrameLights(viewports.fLists(i).mLights, mFrameLights);
        }
    }
    // The point that the first viewport looks at is the reference for choosing casters, or the
    // origin when there are no viewports.
    const Math::tVec3f reference = viewports.fCount() != 0
                                       ? viewports.fViewport(0)->fRenderCamera().fTripod().mLookAt
                                       : Math::tVec3f(0.0f, 0.0f, 0.0f);
    const f32 step = scene != nullptr ? scene->fLastFrameStep() : 0.0f;
    // The shadow job's cascades follow the first viewport that is drawn (the first one when
    // none is).
    mFittedViewport = 0;
    // Counting down lets the lowest drawn index win: with viewports 1 and 2 drawn out of three,
    // the value goes to 2, then 1, and stays 1. With none drawn it remains 0.
    for (u32 i = viewports.fCount(); i-- > 0;)
    {
        mFittedViewport = tScreenViewports::fIsDrawn(*viewports.fViewport(i)) ? i : mFittedViewport;
    }
    const tLightShadowSetup setup = fLightShadowSetup(mFittedViewport);
    fChooseShadowCasters(mFrameLights, setup, reference, mScreen.fOptions().mShadowsEnabled, step,
                         mPointSelector, mCasters);
    for (tSceneLight* caster : mCasters)
    {
        // The casters are gathered here, ahead of fRenderJob, which only draws.
        caster->fGatherShadowCasters(setup);
    }
}

// Makes the cascades fit the given viewport before it is lit. As the cascade layers are shared,
// the redraw replaces the maps of the viewport fitted before, so that viewport's lighting has to
// be finished by then.
void tScreenShadows::fFitToViewport(u32 index)
{
    tScreenViewports& viewports = mScreen.fViewports();
    if (index == mFittedViewport || index >= viewports.fCount() || !fShadowsDrawn())
    {
        return;
    }
    // Cascades fitted to a camera that sees just what this one sees (both players of a split
    // where they started) fit this view as they are.
    const bool same = mFittedViewport < viewports.fCount() &&
                      std::memcmp(&viewports.fViewport(index)->fRenderCamera().fWorldToProjection(),
                                  &viewports.fViewport(mFittedViewport)->fRenderCamera().fWorldToProjection(),
                                  sizeof(Math::tMat4f)) == 0;
    // Recorded even when the cameras match, and only after the comparison above has used the
    // former index.
    mFittedViewport = index;
    if (same)
    {
        return;
    }
    const tLightShadowSetup setup = fLightShadowSetup(index);
    for (tSceneLight* caster : mCasters)
    {
        // Only directional lights have cascades that follow the view; the point light maps from
        // fRenderJob stay as they are.
        if (caster->fIsDirectional())
        {
            // The light is prepared for the new camera first, since gathering and drawing both
            // depend on the cascades it fits.
            caster->fPrepareForScreen(setup);
            caster->fGatherShadowCasters(setup);
            caster->fRenderShadowMaps(*this);
        }
    }
}

bool tScreenShadows::fShadowsDrawn() const noexcept
{
    return mScreen.fOptions().mShadowsEnabled != 0 && gRenderShadowmaps;
}

void tScreenShadows::fRenderJob()
{
    mScreen.fDrawing().fMarker("ShadowJob");
    if (fShadowsDrawn())
    {
        for (tSceneLight* caster : mCasters)
        {
            caster->fRenderShadowMaps(*this);
        }
    }
}

// Makes a slice ready for drawing into a window, with the given value everywhere outside it. The
// record says that outside mRect the slice already holds mValue, so only the old window needs
// clearing, along with the new one when the drawing does not overwrite it. The target slice must
// be bound already.
void tScreenShadows::fPrepareWindow(u32 set, u32 slice, const Math::tRect& window, f32 value,
                                    bool overwritesWindow)
{
    tRenderToTexture* const target = set < cSetCount ? mTargets[set].fGetRawPtr() : nullptr;
    if (target == nullptr || slice >= mDrawn[set].size())
    {
        return;
    }
    tDrawnWindow& drawn = mDrawn[set][slice];
    const auto inside = [](const Math::tRect& inner, const Math::tRect& outer)
    {
        return inner.mLeft >= outer.mLeft && inner.mTop >= outer.mTop && inner.mRight <= outer.mRight &&
               inner.mBottom <= outer.mBottom;
    };
    // With nothing known about the slice, or another value outside the old window, the whole slice
    // is cleared.
    Math::tRect clear = tScreenDrawing::fFullRect();
    bool clears = true;
    if (drawn.mKnown && drawn.mValue == value)
    {
        clear = drawn.mRect;
        if (!overwritesWindow)
        {
            clear.mLeft = std::min(clear.mLeft, window.mLeft);
            clear.mTop = std::min(clear.mTop, window.mTop);
            clear.mRight = std::max(clear.mRight, window.mRight);
            clear.mBottom = std::max(clear.mBottom, window.mBottom);
        }
        // An old window of 0.1 to 0.9 under a new one of 0.2 to 0.8 leaves a border to clear.
        // Under a new window of 0 to 1 it is fully overwritten, and no clear is needed.
        clears = !overwritesWindow || !inside(drawn.mRect, window);
    }
    if (clears)
    {
        // A set without colour targets is a depth set, so its depth is cleared instead of its
        // colour.
        const bool depth = target->fColorTargetCount() == 0;
        const Math::tVec4f colour(value, value, value, value);
        const Math::tRect full = tScreenDrawing::fFullRect();
        // A region that covers the whole slice takes the ordinary clear; a smaller one takes the
        // rectangle clear.
        if (inside(full, clear))
        {
            mScreen.fDrawing().fClear(!depth, depth, colour, 0);
        }
        else
        {
            mScreen.fDrawing().fClearRect(!depth, depth, colour, 0, *target, clear);
        }
    }
    // From here on the slice holds the value everywhere except in this window, which is what the
    // next call relies on.
    drawn.mRect = window;
    drawn.mValue = value;
    drawn.mKnown = true;
}

void tScreenShadows::fUnbindShaderInputs()
{
    tDevice* const device = mScreen.fDevice();
    Platform::D3d11::tDeviceContext* const context =
        device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    Platform::D3d11::tShaderResourceView* const none[16] = {};
    // Empties the first 16 texture slots of both shader stages, because Direct3D 11 does not let a
    // texture be read by a shader while it is bound as a target.
    context->PSSetShaderResources(0, 16, none);
    context->VSSetShaderResources(0, 16, none);
    // The slots no longer match the pass last bound, so the device must not take that pass as
    // still in place.
    device->fSetBoundPass(nullptr);
}

// Binds the depth slice for a cascade or for one half of a point light and clears its window to 1,
// the far depth. The edges are fractions of the slice.
void tScreenShadows::fBeginShadowLayer(u32 slice, bool cascade, f32 left, f32 top, f32 right, f32 bottom)
{
    const bool filtered = cascade && fFilter(slice) != nullptr;
    tRenderToTexture* const set = mTargets[filtered ? 2 : 1].fGetRawPtr();
    if (set == nullptr)
    {
        return;
    }
    tScreenDrawing& drawing = mScreen.fDrawing();
    drawing.fMarker(("ShadowLayer " + std::to_string(slice)).c_str());
    // Every cascade uses slice 0, so fFinishShadowCascade must move one into its layer before the
    // next begins. Cascade 2 is drawn in slice 0 and ends in layer 2 of set 0, while slice 1 of a
    // point light stays in slice 1 of set 1.
    set->fApplySingle(mScreen, cascade ? 0 : slice);
    set->fSetViewport(mScreen, left, top, right, bottom);
    Math::tRect window;
    window.mLeft = left;
    window.mTop = top;
    window.mRight = right;
    window.mBottom = bottom;
    // The casters test against their window's depth: it starts cleared, with what earlier frames
    // drew outside it.
    fPrepareWindow(filtered ? 2 : 1, cascade ? 0 : slice, window, 1.0f, false);
}

// Set 1 is given even for cascades drawn into set 2; both are made with the same side and depth
// format.
void tScreenShadows::fFillShadowPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera)
{
    mScreen.fDrawing().fFillPass(pass, matrices, camera, tScreenDrawing::cPassShadow,
                                 mTargets[1].fGetRawPtr(), tScreenDrawing::fFullRect());
}

void tScreenShadows::fDrawShadowCasters(tRenderList& casters, const tPassContext& pass)
{
    tDevice* const device = mScreen.fDevice();
    if (device == nullptr)
    {
        return;
    }
    // The list may be drawn more than once a frame (a point light's two halves): count each draw.
    const tRenderStats before = casters.mStats;
    // Counting starts from zero for this draw and the earlier figures are added back after it. If
    // the list stood at 10 and this draw adds 4, the screen's total grows by 4 and the list ends
    // at 14.
    casters.mStats = tRenderStats();
    fRenderList(casters, *device, pass);
    mStats.fAdd(casters.mStats);
    casters.mStats.fAdd(before);
}

void tScreenShadows::fEndShadowLayer()
{
    tDevice* const device = mScreen.fDevice();
    if (device != nullptr && device->fContextForThread() != nullptr)
    {
        device->fContextForThread()->OMSetRenderTargets(0, nullptr, nullptr);
    }
    mScreen.fSetCurrentRenderTargetSet(nullptr);
}

// Moves the cascade just drawn from its depth slice into its layer of set 0, through the filter if
// the layer has one and otherwise by a plain copy. The test must agree with the one in
// fBeginShadowLayer, which chose the depth set that is read here.
void tScreenShadows::fFinishShadowCascade(u32 layer, const Math::tVec2f& extents, f32 size, f32 nearDepth,
                                          f32 farDepth, f32 filterWidth)
{
    if (mScreen.fPostEffects().fManager() != nullptr && fFilter(layer) != nullptr)
    {
        fBlurShadowLayer(layer, extents, size, nearDepth, farDepth, filterWidth);
        return;
    }
    tRenderToTexture* const layers = mTargets[0].fGetRawPtr();
    tRenderToTexture* const depth = mTargets[1].fGetRawPtr();
    tScreenDeferredShading& deferred = mScreen.fDeferred();
    tDeferredShadingMaterial* const lighting = deferred.fLighting();
    // Without the material, the quad or a valid layer the cascade is not copied. The size test is
    // written so that a NaN is refused along with zero and negative sizes.
    if (layers == nullptr || depth == nullptr || lighting == nullptr || deferred.fLightQuad() == nullptr ||
        lighting->fMaterialFile() == nullptr || layer >= std::max<u32>(layers->fSliceCount(), 1) ||
        !(size > 0.0f))
    {
        return;
    }
    tScreenDrawing& drawing = mScreen.fDrawing();
    drawing.fMarker(("ShadowCopy " + std::to_string(layer)).c_str());
    const Math::tRect window = fCascadeViewport(extents, size);
    layers->fApply(mScreen, layer, false);
    layers->fSetViewport(mScreen, window.mLeft, window.mTop, window.mRight, window.mBottom);
    // The copy overwrites its window; the rest of the layer reads black.
    fPrepareWindow(0, layer, window, 0.0f, true);
    tPassContext pass;
    tCameraMatrices matrices;
    drawing.fFillPass(pass, matrices, mScreen.fViewports().fScreenCamera(), tScreenDrawing::cPassWorld,
                      layers, window);
    pass.mShadowMap = depth->fTexture(0);
    // Point sampling takes single depths without blending neighbours, and clamping keeps reads at
    // the edge inside the map.
    pass.mShadowMap.fSetSampler(static_cast<u8>(cFilterPoint), cAddressModeClamp);
    lighting->fDrawShadowCopy(*mScreen.fDevice(), pass, *deferred.fLightQuad());
    fEndShadowLayer();
}

const tTextureReference& tScreenShadows::fShadowMapTexture(bool point) const
{
    // The result is a reference, so a set that does not exist needs an empty texture that outlives
    // the call.
    static const tTextureReference cNone;
    const tRenderToTexture* const set = mTargets[point ? 1 : 0].fGetRawPtr();
    return set != nullptr ? set->fTexture(0) : cNone;
}

const f32* tScreenShadows::fShadowDepthBiases() const
{
    return tShadowLayerTable::fInstance().mDepthBiases;
}

// Points into the shared table, so the sizes seen through it change when fCreateTargets copies the
// options there.
const f32* tScreenShadows::fShadowViewPlaneSizes() const
{
    return tShadowLayerTable::fInstance().mViewPlaneSizes;
}
} // namespace Ekr::Gfx
