/*
 * Ties the parts of a screen together and drives a frame through them: each part owns one concern,
 * such as output targets, shadows or canvases, and most calls here pass straight to one. fRender
 * is the full frame: it presents the previous frame, decides whether the world is drawn again or
 * its kept picture restored, lays the screen-space canvases over it and ends the frame.
 * fBeginFrame and fEndFrame bracket a frame without a world. The constructor and fReleaseDefaults
 * share process-wide default allocators and materials with other screens, so a screen releases
 * only those it made itself.
 */
#include "engine/gfx/screen/tScreen.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/screen/tCommandListRing.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreenCanvasLayer.hpp"
#include "engine/gfx/screen/tScreenCanvases.hpp"
#include "engine/gfx/screen/tScreenCaptures.hpp"
#include "engine/gfx/screen/tScreenDeferredShading.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenFrameHooks.hpp"
#include "engine/gfx/screen/tScreenKeptWorld.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/gfx/screen/tScreenWorld.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"

namespace Ekr::Gfx
{
namespace
{
// While this is off, fRender drops the screen-space canvases and does not skip drawing a repeated
// frame.
tDevVarBool gRenderScreenSpace("Renderer_Settings_RenderScreenSpace", true);
// Read at every fSubmitJob, so a change takes effect from the next job on.
tDevVarBool gMultithreading("Renderer_Settings_EnableMultithreading", true);

// The screen the capture and gamma commands act on: the newest one.
tScreen* gCommandScreen = nullptr;

// The steady clock never runs backwards, so a change of the system time cannot make a measured
// span negative.
f32 fSecondsSince(std::chrono::steady_clock::time_point start) noexcept
{
    return std::chrono::duration<f32>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

u32 tScreen::fDefaultMultiSample() noexcept
{
    return tScreenOutput::fMultiSampleSetting();
}

// The parts receive *this while the screen is still being built, so their constructors must not
// rely on members declared after them. Device objects are created in the body, once every part
// exists. The order there matters: allocators come before the default materials, and the deferred
// shading resources come last because they depend on a material file being loaded.
tScreen::tScreen(tDevice* device, tRenderScene* scene, const tScreenCreateOpts& options)
    : mDevice(device), mScene(scene), mOptions(options), mDrawing(std::make_unique<tScreenDrawing>(*this)),
      mOutput(std::make_unique<tScreenOutput>(*this, options.mWidth, options.mHeight,
                                              options.mFullScreen != 0, options.mMultiSample)),
      mViewports(std::make_unique<tScreenViewports>(*this)),
      mShadows(std::make_unique<tScreenShadows>(*this)),
      mDeferred(std::make_unique<tScreenDeferredShading>(*this)),
      mPostEffects(std::make_unique<tScreenPostEffects>(*this)),
      mCanvases(std::make_unique<tScreenCanvases>(*this)),
      mCaptures(std::make_unique<tScreenCaptures>(*this)), mHooks(std::make_unique<tScreenFrameHooks>(*this)),
      mWorld(std::make_unique<tScreenWorld>(*this)), mKeptWorld(std::make_unique<tScreenKeptWorld>())
{
    gCommandScreen = this;
    // Texture files take their mip bias from the detail the screen was made with.
    fSetTextureDetail(options.mTextureDetail);
    if (mDevice)
    {
        mCommandLists = std::make_unique<tCommandListRing>(*mDevice);
    }
    mOutput->fCreateDeviceObjects();
    mDrawing->fCreateDefaultTextures();
    if (mDevice && mDevice->fUsable() && mDevice->fSysGeometry().fNumVerts() == 0)
    {
        // The unit quad that screen-space and full-screen passes draw with.
        mDevice->fCreateSystemResources();
    }
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    // mFontVerts stands for the whole set of default allocators: if it is set, another owner has
    // made them and this screen leaves its flag false, so fReleaseDefaults will not destroy them.
    if (mDevice && mDevice->fUsable() && !defaults.mFontVerts)
    {
        defaults.fCreateAllocators(*mDevice, options.mAllocatorSizes);
        mMadeDefaultAllocators = true;
    }
    if (options.mDepot != nullptr && defaults.mResourceDepot == nullptr)
    {
        defaults.fLoadDefaultMaterials(*options.mDepot, this);
        mLoadedDefaultMaterials = true;
    }
    // Tests the shared file rather than mLoadedDefaultMaterials, so a screen that found the
    // materials already loaded gets its deferred shading resources too.
    if (defaults.mMaterialFiles[tDefaultAllocators::cDeferredShadingFile])
    {
        mDeferred->fCreateResources();
    }
}

// Also runs after fShutdown, so each release here has to tolerate being done a second time. The
// command lists go first because they were built on the device.
tScreen::~tScreen()
{
    if (gCommandScreen == this)
    {
        gCommandScreen = nullptr;
    }
    mCommandLists.reset();
    mDeferred->fReleaseResources();
    fReleaseDefaults();
    mOutput->fReleaseDeviceObjects();
    fReleaseTargetSets();
}

tAppScreenPtr tAppScreen::fCreate(tDevice* device, tRenderScene* scene, const tScreenCreateOpts& options)
{
    return tAppScreenPtr(new tScreen(device, scene, options));
}

tScreen* tScreen::fCommandScreen() noexcept
{
    return gCommandScreen;
}

// Undoes the constructor's work in reverse, materials before allocators. Clearing each flag makes
// a second call do nothing, which the destructor relies on after fShutdown.
void tScreen::fReleaseDefaults()
{
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    if (mLoadedDefaultMaterials)
    {
        defaults.fReleaseDefaultMaterials(this);
        mLoadedDefaultMaterials = false;
    }
    if (mMadeDefaultAllocators)
    {
        defaults.fDestroyAllocators();
        mMadeDefaultAllocators = false;
    }
}

void tScreen::fShutdown()
{
    // Two blank frames leave nothing of the game on the window.
    for (u32 i = 0; i < 2; ++i)
    {
        // fBeginFrame presents before it clears, so the first pass still presents what was drawn
        // before it, and its own clear is presented by the second pass.
        fBeginFrame();
        if (mDevice)
        {
            mDevice->fRunFrameCallbacks();
        }
        fEndFrame();
    }
    mCommandLists.reset();
    mDeferred->fReleaseResources();
    fReleaseDefaults();
    mDrawing->fReleaseDefaultTextures();
    mViewports->fClear();
    mWorld->fClear();
    mKeptWorld = std::make_unique<tScreenKeptWorld>();
    mCanvases->fClear();
    mPostEffects->fDropManager();
    mHooks->fClear();
    fReleaseTargetSets();
    mOutput->fReleaseDeviceObjects();
    mScene = nullptr;
    // The device is let go last, since the blank frames and the releases above still work with it.
    mDevice.fRelease();
}

// Stops at once if the output has no targets, leaving shadows, G-buffer and post effects without
// theirs. The G-buffer is made only when deferred lighting exists, and the post effect manager
// learns the buffer size only after its own targets are created.
void tScreen::fCreateSizeTargets()
{
    if (!mOutput->fCreateTargets())
    {
        return;
    }
    mShadows->fCreateTargets();
    if (mDeferred->fLighting() != nullptr)
    {
        mDeferred->fCreateGBuffer();
    }
    if (tPostEffectManager* const manager = mPostEffects->fManager())
    {
        manager->fCreateTargets(*this);
        manager->fOnScreenResized(mOutput->fBufferWidth(), mOutput->fBufferHeight());
    }
}

void tScreen::fReleaseSizeTargets()
{
    // The picture is lost with the targets, so the next fRender must not skip drawing as a repeat
    // of it.
    mShowsWholeFrame = false;
    if (tPostEffectManager* const manager = mPostEffects->fManager())
    {
        manager->fReleaseTargets();
    }
    mShadows->fReleaseTargets();
    if (mDevice && mDevice->fImmediateContext() != nullptr)
    {
        // A Direct3D context holds references to the views bound to it, so they are unbound before
        // the targets are released; otherwise they would outlive the release.
        mDevice->fImmediateContext()->OMSetRenderTargets(0, nullptr, nullptr);
    }
    fSetCurrentRenderTargetSet(nullptr);
    mDeferred->fReleaseGBuffer();
    mOutput->fReleaseTargets();
}

// The frame --------------------------------------------------------------------------------------

u32 tScreen::fBeginFrame()
{
    fStartFrame();
    fClearSceneTargets();
    return 1;
}

void tScreen::fStartFrame()
{
    mOutput->fApplyMultiSampleSetting();
    if (mDevice)
    {
        mDevice->fBeginFrame();
    }
    const auto presentStart = std::chrono::steady_clock::now();
    // The previous frame goes to the window.
    mOutput->fPresent();
    mPresentTime = fSecondsSince(presentStart);
    // Started after the present, so time spent waiting there counts towards mPresentTime and not
    // mRenderTime.
    mRenderStart = std::chrono::steady_clock::now();
    mRenderTimerRunning = true;
    // The ranges written since the last frame reach the GPU before anything is drawn.
    fBeginFrameAllAllocators();
    fBeginFrameAllIndexAllocators();
}

void tScreen::fClearSceneTargets()
{
    if (tRenderToTexture* const scene = mOutput->fSceneTargets())
    {
        mDrawing->fBindWithRect(scene, tScreenDrawing::fFullRect(), false);
        mDrawing->fClearBound(true, false);
    }
}

void tScreen::fEndFrame()
{
    mCaptures->fEndFrame();
    if (mRenderTimerRunning)
    {
        // Taken before the wait for jobs, so mRenderTime leaves out any time this thread spends
        // waiting for them below.
        mRenderTime = fSecondsSince(mRenderStart);
        mRenderTimerRunning = false;
    }
    // Jobs of a frame that drew no world still reach the device.
    fWaitForJobs();
    fEndFrameAllAllocators();
    fEndFrameAllIndexAllocators();
    if (mDevice && mDevice->fImmediateContext() != nullptr)
    {
        mDevice->fImmediateContext()->Flush();
    }
    mHooks->fRun(tScreenFrameHooks::cEndFrame);
    if (mCommandLists)
    {
        mCommandLists->fFreeSlots();
    }
}

// Returns false without running the job when there is no command list ring, which is the case
// without a device and after fShutdown.
bool tScreen::fSubmitJob(const std::function<void()>& job)
{
    if (!mCommandLists)
    {
        return false;
    }
    mCommandLists->fSubmit(job, gMultithreading);
    return true;
}

void tScreen::fWaitForJobs()
{
    if (mCommandLists)
    {
        mCommandLists->fWait();
    }
}

void tScreen::fRender(const std::function<void()>& canvasTick)
{
    fStartFrame();
    if (mDevice)
    {
        mDevice->fRunFrameCallbacks();
    }
    mHooks->fRun(tScreenFrameHooks::cBeginFrame);
    mHooks->fRunFrameStartRenderers();
    mShadows->fResetStats();
    mWorld->fResetStats();
    mInFrame = true;
    mHooks->fDrawAgents();
    tPostEffectManager* const manager = mPostEffects->fManager();
    // An interval of 1 means no picture of the world is kept: nothing is described, compared or
    // stored below.
    const u32 interval = manager != nullptr && tScreenWorld::fEnabled() ? manager->fWorldFrameInterval() : 1;
    // Whether this frame draws into the back buffer at all.
    bool draws = true;
    const tScreenKeptWorld::tVerdict verdict = mKeptWorld->fVerdict(*this, interval);
    bool drawsWorld = verdict == tScreenKeptWorld::tVerdict::cDraw;
    // A cKeep verdict skips building the lists altogether. Any other verdict builds them, and with
    // an interval above 1 their description can still force a draw: at interval 2 with a verdict
    // that is neither cDraw nor cKeep, the kept picture stays if fShowsStill accepts the
    // description, and the world is drawn if it does not.
    if (verdict != tScreenKeptWorld::tVerdict::cKeep)
    {
        mDeferred->fBeginFrame();
        mWorld->fBuildLists();
        if (interval > 1)
        {
            mWorld->fDescribeLists(mWorldDescription);
            drawsWorld = drawsWorld || !mKeptWorld->fShowsStill(mWorldDescription);
        }
    }
    if (drawsWorld)
    {
        fClearSceneTargets();
        mShadows->fChooseFrameLights();

        mRenderingInProgress = true;
        // With multithreading on, this may overlap the prepass and world drawing, so the frame's
        // lights are chosen before it is submitted. fEndFrame waits for jobs at the latest.
        fSubmitJob([this] { mShadows->fRenderJob(); });
        mWorld->fDepthPrepass();
        mWorld->fRender(canvasTick);
        mRenderingInProgress = false;
        if (interval > 1)
        {
            mKeptWorld->fKeep(*this, mWorldDescription);
            // What the layer draws over the new picture, for the frames after it.
            mCanvases->fRepeatsLastFrame();
        }
    }
    else
    {
        // The world as it was drawn last, the user interface's frame over it, unless that frame
        // would be the last one again.
        mWorld->fTickCanvasesOnly(canvasTick);
        // Called on its own line so that it runs every time; inside the condition below,
        // short-circuiting could skip it and the layer would miss a frame.
        const bool repeats = mCanvases->fRepeatsLastFrame();
        // Drawing is skipped only if all four conditions hold. For example, switching
        // gRenderScreenSpace off draws the world alone and sets mShowsWholeFrame to false, so the
        // first frame after switching it on again is drawn even if the canvases repeat.
        draws = !(repeats && mShowsWholeFrame && gRenderScreenSpace && !mHooks->fHasAgents());
        if (draws)
        {
            mKeptWorld->fRestore(*this);
        }
    }
    if (draws && gRenderScreenSpace)
    {
        mCanvases->fRenderScreenSpace();
    }
    else
    {
        mCanvases->fDropScreenSpace();
    }
    if (draws)
    {
        mShowsWholeFrame = gRenderScreenSpace;
    }
    else
    {
        ++mRepeatedFrames;
    }
    mInFrame = false;
    fEndFrame();
    ++mRenderedFrames;
}

void tScreen::fReapplyState()
{
    mCanvases->fBeginSafeAreaDrawing();
}

void tScreen::fClearTargets(bool clearColour, bool clearDepthStencil, const Math::tVec4f& colour, u8 stencil)
{
    mDrawing->fClear(clearColour, clearDepthStencil, colour, stencil);
}

// What the viewports, the application and the game reach ----------------------------------------

u32 tScreen::fBackBufferWidth() const
{
    return mOutput->fWidth();
}

u32 tScreen::fBackBufferHeight() const
{
    return mOutput->fHeight();
}

u32 tScreen::fViewportCount() const
{
    return mViewports->fCount();
}

const tViewport* tScreen::fViewport(u32 index) const
{
    return mViewports->fViewport(index);
}

tViewport* tScreen::fViewport(u32 index) noexcept
{
    return mViewports->fViewport(index);
}

void tScreen::fSetViewportCount(u32 count)
{
    mViewports->fSetCount(count);
}

void tScreen::fUpdateSceneCamera()
{
    mViewports->fUpdateSceneCamera();
}

Math::tRect tScreen::fComputeUnsafeRect() const noexcept
{
    return mViewports->fComputeUnsafeRect();
}

void tScreen::fSetCanvasLayer(std::unique_ptr<tScreenCanvasLayer> layer)
{
    mCanvases->fSetLayer(std::move(layer));
}

Gui::tCanvasFrame& tScreen::fRootCanvas() noexcept
{
    return mCanvases->fRoot();
}

void tScreen::fSetDisplayMode(u32 width, u32 height, bool fullScreen)
{
    mOutput->fSetDisplayMode(width, height, fullScreen);
}

void tScreen::fOnWindowResized(u32 width, u32 height)
{
    mOutput->fOnWindowResized(width, height);
}

// Treats the buffer's present size as a new window size and sends it through the ordinary resize
// path.
void tScreen::fTakeBufferSize()
{
    mOutput->fOnWindowResized(mOutput->fBufferWidth(), mOutput->fBufferHeight());
}

void tScreen::fSetGamma(f32 brightness)
{
    mOutput->fSetGamma(brightness);
}

void tScreen::fSetShadowSettings(u32 resolution, u32 layerCount, const f32 (&viewPlaneSizes)[4],
                                 const f32 (&depthBiases)[4])
{
    mShadows->fSetSettings(resolution, layerCount, viewPlaneSizes, depthBiases);
    // The kept picture's shadows are of the settings before.
    mKeptWorld->fForget();
}

// The kept picture was drawn with the old shadow targets, so it is forgotten along with them.
void tScreen::fRecreateShadowTargets()
{
    mShadows->fRecreateTargets();
    mKeptWorld->fForget();
}

// The manager also supplies the world frame interval, so a picture kept under the previous one is
// not reused.
void tScreen::fSetPostEffectManager(tPostEffectManager* manager)
{
    mPostEffects->fSetManager(manager);
    mKeptWorld->fForget();
}

bool tScreen::fDeferredShadingActive() const noexcept
{
    return mDeferred->fDraws();
}

// The post effects part itself serves as the lighting target; the reference is valid only as long
// as that part lives.
tSceneLightingTarget& tScreen::fSceneLightingTarget() noexcept
{
    return *mPostEffects;
}

void tScreen::fAddResizeHandler(void* user, tResizeCallback callback)
{
    mOutput->fAddResizeHandler(user, callback);
}

bool tScreen::fRemoveResizeHandler(void* user)
{
    return mOutput->fRemoveResizeHandler(user);
}

bool tScreen::fCapturing() const noexcept
{
    return mCaptures->fCapturing();
}

bool tScreen::fSaveBackBuffer(const std::string& path, u32 fileKind)
{
    return mCaptures->fSaveBackBuffer(path, fileKind);
}

void tScreen::fSetDebugMenuHooks(const tDebugMenuHooks& hooks) noexcept
{
    mCaptures->fSetDebugMenuHooks(hooks);
}
} // namespace Ekr::Gfx
