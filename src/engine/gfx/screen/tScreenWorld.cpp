/*
 * Draws the 3-D world of a frame and describes as bytes what it would draw. The lists are built
 * per viewport, an optional prepass fills depth, and fRender draws the opaque instances in a job
 * while the calling thread ticks the canvases. After the wait it lights the G-buffer when shading
 * is deferred, then draws the blended passes between two post-effect stages. mFrameLists holds the
 * records filed during one fRender. fDepthPrepass has to run before fRender, because
 * mDepthPrepassRan decides whether depth is cleared and which G-buffer pass is used.
 */
#include "engine/gfx/screen/tScreenWorld.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/RenderStateApply.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tIndexBufferVRam.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/drawing/tLightCombos.hpp"
#include "engine/gfx/drawing/tRenderListBuilder.hpp"
#include "engine/gfx/drawing/tViewportRenderLists.hpp"
#include "engine/gfx/posteffects/tPostEffectMaterial.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCanvases.hpp"
#include "engine/gfx/screen/tScreenDeferredShading.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenFrameHooks.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <cstring>
#include <string>
#include <type_traits>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gRenderDepthPrepass("Renderer_Settings_RenderWorldDepthPrepass", false);
tDevVarBool gRenderWorld("Renderer_Settings_RenderWorld", true);
tDevVarBool gDrawBoundingVolumes("Debug_SceneGraph_BVH_Render", false);
tDevVarBool gBoundingVolumeObjectsOnly("Debug_SceneGraph_BVH_RenderObjectsOnly", true);
tDevVarS32 gBoundingVolumeLevel("Debug_SceneGraph_BVH_RenderLevel", -1, -1, 16);
tDevVarBool gDrawKdTrees("Debug_SceneGraph_BVH_RenderKDTrees", false);
tDevVarS32 gKdTreeLevel("Debug_SceneGraph_BVH_RenderKDTreeLevel", -1, -1, 16);

// Appends the value's raw bytes: with 10 bytes held, a 4-byte value goes to offsets 10 to 13. A
// pointer is written as its address, so a change in what it points at shows only if the content is
// written too.
template <typename T>
void fPut(std::vector<u8>& into, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const std::size_t at = into.size();
    into.resize(at + sizeof(T));
    std::memcpy(into.data() + at, &value, sizeof(T));
}

// A buffer that may be locked can be rewritten under an unchanged batch.
bool fMayBeRewritten(const tVRamBuffer* buffer) noexcept
{
    // Without a buffer there is nothing to rewrite, so null counts as unchanging.
    return buffer != nullptr && (buffer->fAllocFlags() & tVRamBuffer::cLockable) != 0;
}

// False when the record's picture may change while its bytes stay.
bool fDescribeRecord(std::vector<u8>& into, const tRenderRecord& record)
{
    const tRenderBatch* const batch = record.mBatch.fGetRawPtr();
    fPut(into, batch);
    if (batch != nullptr)
    {
        // The words are written besides the batch's address, so that a batch edited in place, or
        // another one made at the same address, gives different bytes.
        const tRenderBatchDesc& desc = batch->fDesc();
        for (u32 k = 0; k < tRenderBatchDesc::cWordCount; ++k)
        {
            fPut(into, desc.fWord(k));
        }
        if (fMayBeRewritten(desc.mVertexBuffer) || fMayBeRewritten(desc.mInstanceBuffer) ||
            fMayBeRewritten(desc.mIndexBuffer))
        {
            // Stopping here leaves the record half described, which does no harm: the false result
            // makes fDescribeLists add a number that sets the whole description apart.
            return false;
        }
    }
    const tMaterial* const material = batch != nullptr ? batch->fMaterial() : nullptr;
    fPut(into, material);
    // A combination is made afresh each frame: its lights tell it.
    fPut(into, record.mLightCombo->mLightCount);
    // The full light count is written above, but the loop stops at cMaxLights so that it stays
    // within the array.
    for (u32 i = 0; i < record.mLightCombo->mLightCount && i < tLightCombo::cMaxLights; ++i)
    {
        fPut(into, record.mLightCombo->mLights[i]);
    }
    fPut(into, record.fTint());
    tRenderInstance* const instance = record.mInstance;
    fPut(into, instance);
    // Glue values belong to the material, so a record without a batch or material has none, and
    // both blocks that depend on them are skipped.
    const tShadeMaterialGlueValues* const values = material != nullptr ? material->fGlueValues() : nullptr;
    if (values != nullptr)
    {
        for (const Math::tVec4f& vector : values->mVectors)
        {
            fPut(into, vector);
        }
        for (const tShadeMaterialGlueValues::tTextureGlue& sampler : values->mSamplers)
        {
            fPut(into, sampler.mTexSrc);
            fPut(into, sampler.mTexRef.fPlatformHandle());
            fPut(into, sampler.mInfo);
        }
        fPut(into, values->mBackFaceFlip);
    }
    // The rest describes the object drawn; a record without an instance has no matrix, palette or
    // named vectors to add.
    if (instance == nullptr)
    {
        return true;
    }
    fPut(into, *instance->mWorldMatrix);
    u32 count = 0;
    const Math::tMat3f* const palette = instance->fSkinningPalette(count);
    fPut(into, count);
    // The count is written before the matrices, so palettes of different lengths cannot give the
    // same run of bytes. A null palette adds no matrices, whatever count came back.
    for (u32 i = 0; palette != nullptr && i < count; ++i)
    {
        fPut(into, palette[i]);
    }
    if (values != nullptr)
    {
        // The dynamic vectors the object answers by name (the glue asks with query value 0).
        for (const tStringPtr& name : values->mStrings)
        {
            fPut(into, instance->fInstanceVector(name, 0));
        }
    }
    return true;
}

// The values a post-effect pass draws with (its inputs are the frame's targets but for the
// textures it is handed).
void fDescribePass(std::vector<u8>& into, const tPostEffectMaterial& pass)
{
    // The pass is told by its address and by the values below. A value left out of this list could
    // change without the description changing, so a new member that affects the drawing has to be
    // added here.
    fPut(into, &pass);
    fPut(into, pass.mVertexShader);
    fPut(into, pass.mKind);
    fPut(into, pass.mComputeShader);
    fPut(into, pass.mBlurRadius);
    fPut(into, pass.mDispatch);
    for (const Math::tVec4f* vectors :
         {&pass.mBlendWeights, &pass.mAoParams, &pass.mAoBlurParams, &pass.mFogColor, &pass.mFogParams,
          &pass.mVerticalFogColor, &pass.mVerticalFogParams, &pass.mHdrParams, &pass.mToneMapParams,
          &pass.mDofParams, &pass.mSaturation, &pass.mFilmGrainFlicker, &pass.mContrast, &pass.mTransformAdd,
          &pass.mTransformMul})
    {
        fPut(into, *vectors);
    }
    for (const Math::tVec4f& tint : pass.mTint)
    {
        fPut(into, tint);
    }
    for (const Math::tVec4f& offset : pass.mFilmGrainOffsets)
    {
        fPut(into, offset);
    }
    fPut(into, pass.mBlurScale);
    for (u32 i = 0; i < pass.fInputCount(); ++i)
    {
        const tTextureReference* const texture = pass.fInput(i).mTexture;
        // An input without a texture still writes a null handle, so the inputs after it keep their
        // place in the bytes.
        fPut(into, texture != nullptr ? texture->fPlatformHandle() : nullptr);
    }
}
} // namespace

tScreenWorld::tScreenWorld(tScreen& screen) noexcept : mScreen(screen) {}

tScreenWorld::~tScreenWorld() = default;

void tScreenWorld::fBuildLists()
{
    tScreenViewports& viewports = mScreen.fViewports();
    tRenderScene* const scene = mScreen.fScene();
    if (viewports.fCount() != 0 && scene != nullptr)
    {
        // The scene is prepared once, for the first viewport's camera, whatever the number of
        // viewports.
        scene->fPrepareForCamera(viewports.fViewport(0)->fRenderCamera());
    }
    // Every record is emptied before any is filled, also without a scene and for hidden viewports,
    // so that no list keeps what an earlier frame put there.
    for (u32 i = 0; i < viewports.fListCount(); ++i)
    {
        viewports.fLists(i).fReset();
    }
    if (scene != nullptr)
    {
        tListBuildOptions options;
        // Forward while deferred shading has no lighting objects yet.
        options.mDeferred = mScreen.fDeferred().fFrameDeferred();
        // Prepass lists are asked for whenever the target exists; whether they are drawn is
        // decided in fDepthPrepass by its own switch.
        options.mDepthPrepass = mScreen.fOutput().fDepthPrepassTargets() != nullptr;
        for (u32 i = 0; i < viewports.fCount() && i < viewports.fListCount(); ++i)
        {
            if (!viewports.fViewport(i)->fIsHidden())
            {
                fBuildViewportLists(*scene, *viewports.fViewport(i), viewports.fLists(i), options);
            }
        }
    }
}

void tScreenWorld::fDepthPrepass()
{
    // Reset before the early returns: when the prepass does not run, fPreLightingJob must see
    // false and clear the depth itself.
    mDepthPrepassRan = false;
    if (!gRenderDepthPrepass)
    {
        return;
    }
    tRenderToTexture* const target = mScreen.fOutput().fDepthPrepassTargets();
    tDevice* const device = mScreen.fDevice();
    if (target == nullptr || device == nullptr)
    {
        return;
    }
    tScreenDrawing& drawing = mScreen.fDrawing();
    tScreenViewports& viewports = mScreen.fViewports();
    drawing.fMarker("DepthPrepass");
    drawing.fBindWithRect(target, tScreenDrawing::fFullRect(), false);
    drawing.fClearBound(false, true);
    for (u32 i = 0; i < viewports.fCount() && i < viewports.fListCount(); ++i)
    {
        const tViewport& viewport = *viewports.fViewport(i);
        if (!tScreenViewports::fIsDrawn(viewport))
        {
            continue;
        }
        tPassContext pass;
        tCameraMatrices matrices;
        drawing.fViewportPass(*target, viewport, tScreenDrawing::cPassDepth, pass, matrices);
        tRenderableLists& lists = viewports.fLists(i).mDepthPrepass;
        fRenderAll(lists, *device, pass);
        // Added per viewport after its draw, apart from the world's own counts in mStats.
        mDepthPrepassStats.fAdd(lists.fTotals());
    }
    // Set once the depth has been cleared and drawn, even if no viewport was drawn: from here on
    // fPreLightingJob keeps the depth and, with deferred shading, picks the pass meant to follow a
    // prepass.
    mDepthPrepassRan = true;
}

// Runs on a worker, or on the calling thread when the job is not accepted. It files the frame's
// own records into mFrameLists, draws the opaque ones after the viewport's lists, and leaves the
// blended ones for fAlphaPasses. The hooks and debug drawing come first and run even when there is
// no target to draw into.
void tScreenWorld::fPreLightingJob()
{
    tScreenDrawing& drawing = mScreen.fDrawing();
    tScreenViewports& viewports = mScreen.fViewports();
    tScreenDeferredShading& deferred = mScreen.fDeferred();
    tRenderScene* const scene = mScreen.fScene();
    drawing.fMarker("PreLightingJob");
    mScreen.fHooks().fRun(tScreenFrameHooks::cPreLighting);
    if (scene != nullptr)
    {
        tSceneDebugDrawing debugDrawing;
        // A locked scene gets no bounding volumes, while the k-d trees are drawn whether it is
        // locked or not.
        debugDrawing.mBoundingVolumes = gDrawBoundingVolumes && !scene->fIsLocked();
        debugDrawing.mObjectsOnly = gBoundingVolumeObjectsOnly;
        debugDrawing.mBoundingVolumeLevel = gBoundingVolumeLevel.mValue;
        debugDrawing.mKdTrees = gDrawKdTrees;
        debugDrawing.mKdTreeLevel = gKdTreeLevel.mValue;
        if (debugDrawing.mBoundingVolumes || debugDrawing.mKdTrees)
        {
            scene->fDrawDebug(debugDrawing);
        }
    }
    const bool frameDeferred = deferred.fFrameDeferred();
    // The opaque instances go to the G-buffer with deferred shading and straight to the scene
    // targets without it; the clear and every pass below use the same choice.
    tRenderToTexture* const target = frameDeferred ? deferred.fGBuffer() : mScreen.fOutput().fSceneTargets();
    tDevice* const device = mScreen.fDevice();
    if (target == nullptr || device == nullptr)
    {
        return;
    }
    drawing.fBindWithRect(target, tScreenDrawing::fFullRect(), false);
    // The scene's targets were cleared when the frame began: once a frame is enough.
    drawing.fClearBound(frameDeferred, !mDepthPrepassRan);
    // Filing is finished and sorted for every viewport before the first one is drawn. The lists
    // were made by fRender, one per viewport, so the index is the viewport's.
    for (u32 i = 0; i < viewports.fCount() && i < mFrameLists.size(); ++i)
    {
        tViewport& viewport = *viewports.fViewport(i);
        if (tScreenViewports::fIsDrawn(viewport))
        {
            mScreen.fCanvases().fFileWorldCanvases(false, viewport, *mFrameLists[i]);
        }
        if (tScreenViewports::fIsDrawn(viewport) && scene != nullptr)
        {
            if (frameDeferred)
            {
                // Filed as the viewport's own lists are: unlit opaque instances over the lit
                // result.
                tLitInstanceCollector collector(*mFrameLists[i], viewports.fLists(i).mCombos, nullptr, 0,
                                                true);
                scene->fAddGroupRenderables(viewport, collector);
            }
            else
            {
                scene->fAddGroupRenderables(viewport, *mFrameLists[i]);
            }
            mFrameLists[i]->fSort();
        }
    }
    // The G-buffer pass of the world's opaque instances (the forward pass without deferred
    // shading).
    const u32 opaquePass = !frameDeferred ? tScreenDrawing::cPassWorld
                                          : (mDepthPrepassRan ? tScreenDrawing::cPassGBufferAfterPrepass
                                                              : tScreenDrawing::cPassGBuffer);
    for (u32 i = 0; i < viewports.fCount() && i < viewports.fListCount(); ++i)
    {
        const tViewport& viewport = *viewports.fViewport(i);
        if (!tScreenViewports::fIsDrawn(viewport))
        {
            continue;
        }
        tPassContext pass;
        tCameraMatrices matrices;
        drawing.fViewportPass(*target, viewport, opaquePass, pass, matrices);
        const std::string marker = "World " + std::to_string(i) + " pass " + std::to_string(pass.mPassKind);
        drawing.fMarker(marker.c_str());
        // Two lists are drawn with one pass: the viewport's own, built by fBuildLists, and the
        // records filed above for this frame only.
        tRenderList& list = viewports.fLists(i).mLists.fList(tRenderableLists::cOpaque);
        tRenderList& frameList = mFrameLists[i]->fList(tRenderableLists::cOpaque);
        fRenderList(list, *device, pass);
        fRenderList(frameList, *device, pass);
        tRenderList& blending = viewports.fLists(i).mLists.fList(tRenderableLists::cBlendOwnList);
        if (frameDeferred && blending.mRecords.fCount() != 0)
        {
            // Instances blending into the G-buffer: each surface on its own.
            tRenderToTexture* const gBuffer = deferred.fGBuffer();
            const u32 passes[2] = {tScreenDrawing::cPassGBufferDiffuse, tScreenDrawing::cPassGBufferNormal};
            for (u32 surface = 0; surface < 2; ++surface)
            {
                // One surface is bound at a time and the pass kind changes with it, so the list is
                // drawn twice: surface 0 with the diffuse pass, surface 1 with the normal pass.
                gBuffer->fApplyColor(mScreen, surface);
                pass.mPassKind = passes[surface];
                drawing.fMarker(
                    ("World " + std::to_string(i) + " pass " + std::to_string(pass.mPassKind)).c_str());
                fRenderList(blending, *device, pass);
            }
            // The loop leaves a single surface bound; the G-buffer is applied again so that the
            // next viewport's opaque pass does not draw into that surface alone.
            gBuffer->fApply(mScreen, 0, false);
        }
    }
    if (tScreenPostEffects::fEnabled())
    {
        mScreen.fPostEffects().fRunStage(tPostEffectManager::cPreLightingStage);
    }
    // Leaves no target set current when the job ends; fRender binds the one it needs after the
    // wait.
    mScreen.fSetCurrentRenderTargetSet(nullptr);
}

// Does nothing at all when the world is switched off: the canvas tick is not run either, which is
// what fTickCanvasesOnly is for.
void tScreenWorld::fRender(const std::function<void()>& canvasTick)
{
    if (!gRenderWorld)
    {
        return;
    }
    tScreenViewports& viewports = mScreen.fViewports();
    // The lists have to exist before the job is submitted, because the job fills them by index and
    // does not make them.
    mFrameLists.clear();
    for (u32 i = 0; i < viewports.fCount(); ++i)
    {
        mFrameLists.push_back(std::make_unique<tRenderableLists>());
    }
    if (!mScreen.fSubmitJob([this] { fPreLightingJob(); }))
    {
        fPreLightingJob();
    }
    // The tick and the root canvas may overlap the job, so up to fWaitForJobs this thread leaves
    // mFrameLists alone.
    if (canvasTick)
    {
        canvasTick();
    }
    mScreen.fCanvases().fDrawRoot();
    // From here the job is done: its targets hold the opaque instances, and mFrameLists can be
    // read for the lighting and the blended passes.
    mScreen.fWaitForJobs();
    tRenderToTexture* const sceneTarget = mScreen.fOutput().fSceneTargets();
    tScreenDeferredShading& deferred = mScreen.fDeferred();
    if (sceneTarget != nullptr && mScreen.fDevice() != nullptr)
    {
        const bool frameDeferred = deferred.fFrameDeferred();
        mScreen.fDrawing().fBindWithRect(frameDeferred ? deferred.fGBuffer() : sceneTarget,
                                         tScreenDrawing::fFullRect(), false);
        if (frameDeferred)
        {
            // Lighting comes before the pre-alpha stage and the blended passes, which work on the
            // lit picture. Forward shading has already lit its instances in the job.
            for (u32 i = 0; i < viewports.fCount() && i < viewports.fListCount(); ++i)
            {
                if (tScreenViewports::fIsDrawn(*viewports.fViewport(i)))
                {
                    deferred.fLightViewport(i, *mFrameLists[i]);
                }
            }
        }
        if (tScreenPostEffects::fEnabled())
        {
            mScreen.fPostEffects().fRunStage(tPostEffectManager::cPreAlphaStage);
        }
        // A second loop, so that the pre-alpha stage runs once, after every viewport is lit and
        // before any of them blends.
        for (u32 i = 0; i < viewports.fCount() && i < viewports.fListCount(); ++i)
        {
            if (tScreenViewports::fIsDrawn(*viewports.fViewport(i)))
            {
                fAlphaPasses(i);
            }
        }
        if (tScreenPostEffects::fEnabled())
        {
            mScreen.fPostEffects().fRunStage(tPostEffectManager::cPostAlphaStage);
        }
    }
    mFrameLists.clear();
    // Noted before the canvases are cleared, since the counts are read from them; the next
    // fDescribeLists uses it to treat the picture as changing.
    mDrewWorldCanvases =
        mScreen.fCanvases().fWorldCanvasCount(false) != 0 || mScreen.fCanvases().fWorldCanvasCount(true) != 0;
    mScreen.fCanvases().fClearWorldCanvases();
}

// Writes what the world's picture depends on, in a fixed order, so that equal bytes stand for an
// equal picture. It reads the viewports' lists, so fBuildLists has to have filled them for the
// frame being described.
void tScreenWorld::fDescribeLists(std::vector<u8>& into)
{
    into.clear();
    bool steady = !mDrewWorldCanvases;
    fPut(into, mScreen.fDeferred().fFrameDeferred());
    // What every lit pass reads besides its lights (the rim light, the particles' colours).
    fPut(into, tSceneLightingSettings::fInstance());
    tScreenViewports& viewports = mScreen.fViewports();
    for (u32 i = 0; i < viewports.fCount() && i < viewports.fListCount(); ++i)
    {
        const tViewport& viewport = *viewports.fViewport(i);
        // The flag is written even for a hidden viewport, so that hiding or showing one changes
        // the description.
        fPut(into, viewport.fIsHidden());
        if (viewport.fIsHidden())
        {
            continue;
        }
        const tViewportRenderLists& lists = viewports.fLists(i);
        const Math::tVec3f eye = viewport.fRenderCamera().fEye();
        fPut(into, lists.mLights.fCount());
        for (const tSceneLight* light : lists.mLights)
        {
            // The light's values are written as seen from this viewport's eye, next to its
            // address, so a light that moves or changes colour is noticed although the object is
            // the same.
            tLightParams params;
            light->fWriteLight(params, eye);
            fPut(into, light);
            fPut(into, params);
        }
        for (u32 l = 0; l < tRenderableLists::cListCount; ++l)
        {
            const tRenderList& list = lists.mLists.fList(l);
            // The count marks where each list ends: two records then one differ from one then two,
            // even when the three records are the same.
            fPut(into, list.mRecords.fCount());
            for (const tRenderRecord& record : list.mRecords)
            {
                // The call stands to the left of the && so that it runs for every record; the
                // other way round, the first unsteady record would stop the rest from being
                // described.
                steady = fDescribeRecord(into, record) && steady;
            }
        }
    }
    // The post effects of the sequence each drawn viewport names.
    const tPostEffectManager* const manager = mScreen.fPostEffects().fManager();
    fPut(into, manager != nullptr && tScreenPostEffects::fEnabled());
    for (u32 i = 0; manager != nullptr && tScreenPostEffects::fEnabled() && i < viewports.fCount(); ++i)
    {
        const tViewport& viewport = *viewports.fViewport(i);
        if (!tScreenViewports::fIsDrawn(viewport))
        {
            continue;
        }
        // The name is written before its passes, so a change of sequence shows even when it brings
        // no pass materials.
        fPut(into, viewport.fName().fId());
        mPasses.clear();
        manager->fPassMaterials(viewport.fName(), mPasses);
        for (const tPostEffectMaterial* pass : mPasses)
        {
            if (pass != nullptr)
            {
                fDescribePass(into, *pass);
            }
        }
    }
    if (!steady)
    {
        // A number not used before keeps this description from matching an earlier one: if the
        // counter holds 4, this writes 5 and the next unsteady description 6.
        fPut(into, ++mUnsteadyDescriptions);
    }
}

bool tScreenWorld::fEnabled() noexcept
{
    return gRenderWorld;
}

// Ticks and draws the root canvas without any world pass. The world canvases are still let go, so
// that they do not pile up until the world is drawn again.
void tScreenWorld::fTickCanvasesOnly(const std::function<void()>& canvasTick)
{
    if (canvasTick)
    {
        canvasTick();
    }
    mScreen.fCanvases().fDrawRoot();
    mScreen.fCanvases().fClearWorldCanvases();
}

// Draws one viewport's blended records after the opaque ones, each time the viewport's list and
// then the frame's. The order is blended, depth only, blended with depth, world canvases, and last
// the viewport hooks. fRender calls it after the wait and before it clears mFrameLists.
void tScreenWorld::fAlphaPasses(u32 index)
{
    tDevice& device = *mScreen.fDevice();
    tScreenDrawing& drawing = mScreen.fDrawing();
    tScreenCanvases& canvases = mScreen.fCanvases();
    const tViewport& viewport = *mScreen.fViewports().fViewport(index);
    tRenderToTexture* const target = mScreen.fPostEffects().fStageTarget(viewport);
    drawing.fBindWithRect(target, viewport.fRect(), false);
    tPassContext pass;
    tCameraMatrices matrices;
    drawing.fFillPass(pass, matrices, viewport.fRenderCamera(), tScreenDrawing::cPassWorld, target,
                      viewport.fRect());
    tRenderableLists& lists = mScreen.fViewports().fLists(index).mLists;
    tRenderableLists& frameLists = *mFrameLists[index];
    const std::string number = std::to_string(index);
    drawing.fMarker(("Alpha " + number + " pass 0").c_str());
    fRenderList(lists.fList(tRenderableLists::cBlended), device, pass);
    fRenderList(frameLists.fList(tRenderableLists::cBlended), device, pass);
    // The depth variants leave the colour untouched. The mask is device state, so it must be
    // switched on again below, or the passes that follow would draw no colour.
    RenderStateApply::fSetColorWriteMask(device, false);
    // The pass kind is changed on a copy, because the later draws and the hooks still need the
    // world pass.
    tPassContext depthPass = pass;
    depthPass.mPassKind = tScreenDrawing::cPassDepthVariants;
    drawing.fMarker(("Alpha " + number + " pass 3").c_str());
    fRenderList(lists.fList(tRenderableLists::cDepthVariants), device, depthPass);
    fRenderList(frameLists.fList(tRenderableLists::cDepthVariants), device, depthPass);
    RenderStateApply::fSetColorWriteMask(device, true);
    drawing.fMarker(("Alpha " + number + " pass 0").c_str());
    fRenderList(lists.fList(tRenderableLists::cBlendedWithDepth), device, pass);
    fRenderList(frameLists.fList(tRenderableLists::cBlendedWithDepth), device, pass);
    if (canvases.fWorldCanvasCount(true) != 0)
    {
        drawing.fMarker(("Canvases " + number).c_str());
        // Only the depth is cleared, so the world drawn before cannot hide these canvases. This
        // must come after the world's blended lists, which still need that depth.
        drawing.fClearBound(false, true);
        tRenderableLists filed;
        canvases.fFileWorldCanvases(true, viewport, filed);
        // One list, back to front by the canvases' distances (without the copies the filing
        // makes for shadows and depth variants).
        tRenderList translucent;
        for (u32 list = 0; list < tRenderableLists::cListCount; ++list)
        {
            if (list == tRenderableLists::cShadowCasters || list == tRenderableLists::cDepthVariants)
            {
                continue;
            }
            for (const tRenderRecord& record : filed.fList(list).mRecords)
            {
                translucent.mRecords.fPushBack(record);
            }
        }
        // Sorting has to wait until the lists are merged: each list's own order says nothing about
        // distances across lists.
        translucent.fSortBackToFront();
        fRenderList(translucent, device, pass);
        // The merged list is local and belongs to neither set of lists totalled below, so its
        // counts are added here.
        mStats.fAdd(translucent.mStats);
    }
    mScreen.fHooks().fRunViewportHooks(viewport, pass);
    mStats.fAdd(lists.fTotals());
    mStats.fAdd(frameLists.fTotals());
}
} // namespace Ekr::Gfx
