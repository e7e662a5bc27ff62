/*
 * Lights a viewport from the G-buffer and then draws the lists that go over the lit image. The
 * material is made before the sphere, the quad and the G-buffer, which are all built from it or
 * need it to exist. The frame goes deferred only when fDraws finds what the light pass needs, and
 * fLightViewport relies on that: it uses the device, the viewport, the material and the G-buffer
 * without checking them. Shadows, post effects and tScreenDrawing supply the cascades, the target
 * and the binding. The G-buffer can be remade alone, leaving the other objects in place.
 */
#include "engine/gfx/screen/tScreenDeferredShading.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/drawing/tDeferredShadingMaterial.hpp"
#include "engine/gfx/drawing/tViewportRenderLists.hpp"
#include "engine/gfx/lights/tLightVolumeSphere.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gDeferred("Renderer_Deferred", true);

// The G-buffer's two colour surfaces: diffuse colour and normal.
constexpr u32 cGBufferFormat = 1030;
} // namespace

tScreenDeferredShading::tScreenDeferredShading(tScreen& screen) noexcept : mScreen(screen) {}

tScreenDeferredShading::~tScreenDeferredShading() = default;

// The setting is read on every call, so turning it off stops deferred frames without releasing the
// objects. Turning it on when none were made creates nothing until fCreateResources is called
// again.
bool tScreenDeferredShading::fActive() const noexcept
{
    return mAllowed && gDeferred;
}

bool tScreenDeferredShading::fDraws() const noexcept
{
    // Two colour targets are required because the light pass reads textures 0 and 1. The
    // light-volume sphere is not checked: the light pass hands on a null batch when it is missing.
    return fActive() && mGBuffer && mGBuffer->fColorTargetCount() == 2 && mLighting &&
           mLighting->fMaterialFile() != nullptr && mLightQuad;
}

void tScreenDeferredShading::fCreateResources(lip::tMaterialFile* file)
{
    tDevice* const device = mScreen.fDevice();
    // The material stands for the whole set: once it exists, a later call does nothing, even with
    // another file or with the quad missing. Call fReleaseResources first to build again.
    if (mLighting || !fActive() || device == nullptr || !device->fUsable())
    {
        return;
    }
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    mLighting = new tDeferredShadingMaterial();
    if (file != nullptr)
    {
        mLighting->fSetMaterialFile(file);
    }
    else
    {
        mLighting->fSetMaterialFileResource(
            defaults.mMaterialFiles[tDefaultAllocators::cDeferredShadingFile].fGetRawPtr());
    }
    mLightVolume = new tLightVolumeSphere();
    // The sphere is given the default set's shared position and index buffers, so its geometry
    // lives in buffers that others use too.
    mLightVolume->fReset(device, mLighting.fGetRawPtr(), defaults.mPositionVerts.fGetRawPtr(),
                         defaults.mIndices.fGetRawPtr());
    mLightVolume->fBuild(1.0f);
    // The sphere's vertices and indices reach the device now, not at a later frame's start.
    if (defaults.mPositionVerts)
    {
        defaults.mPositionVerts->fSendPendingWrites();
    }
    if (defaults.mIndices)
    {
        defaults.mIndices->fSendPendingWrites();
    }
    // The full-screen quad: the device's unit quad.
    const tGeometryBufferVRam& quad = device->fSysGeometry();
    // Without system geometry the quad stays null and fDraws answers false, so frames do not go
    // deferred.
    if (quad.fNumVerts() != 0)
    {
        tRenderBatchDesc desc;
        desc.mState = &mLighting->mRenderState;
        desc.mMaterial = mLighting.fGetRawPtr();
        desc.mVertexFormat = &quad.fFormat();
        desc.mVertexBuffer = &quad;
        desc.mIndexBuffer = &device->fSysIndices();
        desc.mVertexCount = 4;
        // Two triangles over the quad's four vertices, which takes six indices.
        desc.fSetPrimitives(2, cPrimitiveTriangleList);
        mLightQuad = tRenderBatch::fFindOrCreate(desc);
    }
    fCreateGBuffer();
}

// The quad and the sphere go before the material they were built with. Clearing the material last
// also lets fCreateResources run again.
void tScreenDeferredShading::fReleaseResources()
{
    mGBuffer.fRelease();
    mLightQuad.fRelease();
    if (mLightVolume)
    {
        mLightVolume->fReleaseRanges();
        mLightVolume.fRelease();
    }
    mLighting.fRelease();
}

void tScreenDeferredShading::fCreateGBuffer()
{
    // The old surfaces are dropped before the checks, so an early return leaves no G-buffer
    // instead of one at a stale size, and fDraws turns false.
    mGBuffer.fRelease();
    const tScreenOutput& output = mScreen.fOutput();
    tRenderToTexture* const scene = output.fSceneTargets();
    tDevice* const device = mScreen.fDevice();
    if (!mLighting || scene == nullptr || device == nullptr)
    {
        return;
    }
    const u32 formats[2] = {cGBufferFormat, cGBufferFormat};
    // The surfaces take the scene set's size, for example two of 1920 x 1080 for a scene of 1920 x
    // 1080, and share the output's depth target. They must be made again when either changes.
    mGBuffer = tRenderToTexture::fCreateColorSharedDepth(*device, scene->fWidth(), scene->fHeight(), formats,
                                                         2, output.fDepthTarget(), 0, 0, false);
}

void tScreenDeferredShading::fReleaseGBuffer()
{
    mGBuffer.fRelease();
}

void tScreenDeferredShading::fLightViewport(u32 index, tRenderableLists& frameLists)
{
    tDevice& device = *mScreen.fDevice();
    tScreenDrawing& drawing = mScreen.fDrawing();
    const tScreenOutput& output = mScreen.fOutput();
    tScreenPostEffects& postEffects = mScreen.fPostEffects();
    tPostEffectManager* const manager = postEffects.fManager();
    tScreenShadows& shadows = mScreen.fShadows();
    // The view reads cascades fitted to its own camera.
    shadows.fFitToViewport(index);
    const tViewport& viewport = *mScreen.fViewports().fViewport(index);
    const Math::tRect& rect = viewport.fRect();
    const std::string number = std::to_string(index);
    drawing.fMarker(("Lighting " + number).c_str());
    // The G-buffer is read from now on.
    device.fImmediateContext()->OMSetRenderTargets(0, nullptr, nullptr);
    mScreen.fSetCurrentRenderTargetSet(nullptr);
    tRenderToTexture* const target = postEffects.fLightingTarget(viewport);
    tDeferredShadingMaterial& lighting = *mLighting;
    // The sampler is set on the material's copy, after the assignment that would overwrite it.
    // Point filtering keeps each texel's own normal and depth, where blending would mix surfaces
    // across an edge.
    const auto sampled = [](tTextureReference& to, const tTextureReference& from)
    {
        to = from;
        to.fSetSampler(static_cast<u8>(cFilterPoint), cAddressModeClamp);
    };
    tRenderToTexture* const depth = output.fDepthPrepassTargets();
    // Without a depth prepass set an empty reference is assigned, so the material does not keep
    // the depth of an earlier frame.
    sampled(lighting.mDepthBuffer, depth != nullptr ? depth->fTexture(0) : tTextureReference());
    sampled(lighting.mGBufferDiffuse, mGBuffer->fTexture(0));
    sampled(lighting.mGBufferNormal, mGBuffer->fTexture(1));
    const bool occlusion = manager != nullptr && manager->fUsesAmbientOcclusion(viewport.fName()) &&
                           manager->fAmbientOcclusionTarget() != nullptr;
    // When occlusion is off the material's texture is left as it was; the flag passed to
    // fDrawLights tells the two cases apart.
    if (occlusion)
    {
        sampled(lighting.mGBufferAmbientOcclusion, manager->fAmbientOcclusionTarget()->fTexture(0));
    }
    // Depth is bound read-only because the lists drawn after the lights still need it unchanged.
    drawing.fBindWithRect(target, rect, true);
    // The light passes skip the pixels without geometry: they read black, as their empty
    // G-buffer texels would light.
    const Math::tRect full = tScreenDrawing::fFullRect();
    const Math::tVec4f black(0.0f, 0.0f, 0.0f, 0.0f);
    // A rectangle covering the whole target clears the whole views. One from 0 to 0.5 across
    // clears only its own half, which keeps what another viewport has already lit in the same
    // target.
    if (rect.mLeft <= full.mLeft && rect.mTop <= full.mTop && rect.mRight >= full.mRight &&
        rect.mBottom >= full.mBottom)
    {
        drawing.fClear(true, false, black, 0);
    }
    else
    {
        drawing.fClearRect(true, false, black, 0, *target, rect);
    }
    // The pass points at the matrices, so both must live until the last list below is drawn.
    tPassContext pass;
    tCameraMatrices matrices;
    drawing.fFillPass(pass, matrices, viewport.fRenderCamera(), tScreenDrawing::cPassWorld, target, rect);
    std::vector<tDeferredShadingMaterial::tLightInput> lights;
    // A light counts as shadowed only if it is among the casters and shadows are drawn this frame.
    // With three lights and one caster, one entry is true; with shadows off, all three are false.
    for (tSceneLight* light : shadows.fFrameLights())
    {
        bool shadowed = false;
        for (const tSceneLight* caster : shadows.fCasters())
        {
            shadowed = shadowed || caster == light;
        }
        lights.push_back({light, shadowed && shadows.fShadowsDrawn()});
    }
    lighting.fDrawLights(device, pass, lights.data(), static_cast<u32>(lights.size()), occlusion,
                         mLightQuad.fGetRawPtr(), mLightVolume ? mLightVolume->fBatch() : nullptr,
                         &mScreen.fShadows());
    // What is drawn over the lit result, with the depth the G-buffer pass left.
    drawing.fBindWithRect(target, rect, false);
    tRenderableLists& lists = mScreen.fViewports().fLists(index).mLists;
    // The same pass context is reused with only its kind changed, so camera, rectangle and target
    // size stay those of the light pass. The kind must be set before the lists that read it.
    pass.mPassKind = tScreenDrawing::cPassOverLighting;
    drawing.fMarker(("Lit " + number + " pass 9").c_str());
    fRenderList(lists.fList(tRenderableLists::cShadowCasters), device, pass);
    fRenderList(frameLists.fList(tRenderableLists::cShadowCasters), device, pass);
    pass.mPassKind = tScreenDrawing::cPassWorld;
    drawing.fMarker(("Lit " + number + " pass 0").c_str());
    fRenderList(lists.fList(tRenderableLists::cOwnList), device, pass);
    fRenderList(frameLists.fList(tRenderableLists::cOwnList), device, pass);
}
} // namespace Ekr::Gfx
