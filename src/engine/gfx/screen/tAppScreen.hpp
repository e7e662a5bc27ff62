#pragma once

// The screen as the application and the game reach it: made once at the application's screen
// start-up and shut down at its end; each frame prepared, the scene told of the first view's
// eye, then rendered with the UI tick run inside; the viewports and the 2-D areas the UI is laid
// out in, with the root canvas every layer hangs under; the settings the graphics options and
// the game change (display mode, gamma, shadows, the options copy, the post-effect manager,
// resize handlers, the debug menus the capture command closes); the window's size changes; and
// frames saved as image files. The screen (`tScreen`) implements it; only the renderer and the
// renderer's extensions include the whole class. Everything here is called from the main thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tViewportScreen.hpp"

#include <functional>
#include <memory>
#include <string>

namespace Ekr
{
class tDevice;

namespace Gui
{
class tCanvasFrame;
}

namespace Gfx
{
class tPostEffectManager;
class tRenderScene;
class tSceneLightingTarget;
class tScreen;
class tScreenCanvasLayer;
struct tScreenCreateOpts;

class tAppScreen;
using tAppScreenPtr = tRefCounterPtr<tAppScreen>;

class tAppScreen : public tThreadSafeRefCounter, public tViewportScreen
{
public:
    // Makes the screen on the device for the scene with the options, its swap chain over the
    // options' window.
    static tAppScreenPtr fCreate(tDevice* device, tRenderScene* scene, const tScreenCreateOpts& options);

    // The frame ------------------------------------------------------------------------------------
    // Counts the frame as prepared, before the scene's co-render work starts.
    virtual void fPrepareFrame() noexcept = 0;
    // The eye of the first viewport's render camera to the scene's eye-dependent groups.
    virtual void fUpdateSceneCamera() = 0;
    // Renders one frame: presents the last one, draws the world with the post effects, then the
    // screen-space layer. `canvasTick`, when set, runs on this thread while the world is recorded;
    // without the world pass it is not run.
    virtual void fRender(const std::function<void()>& canvasTick) = 0;

    // Views and the 2-D layer ------------------------------------------------------------------------
    using tViewportScreen::fViewport;
    virtual tViewport* fViewport(u32 index) noexcept = 0;
    virtual void fSetViewportCount(u32 count) = 0;
    // The whole back buffer: top 0, left 0, bottom its height, right its width.
    virtual Math::tRect fComputeUnsafeRect() const noexcept = 0;
    // The fixed safe frame of the 1280 x 720 space: top 36, left 64, bottom 684, right 1216.
    static Math::tRect fComputeSafeRect() noexcept;
    // Hands the screen the canvas layer (tScreenCanvasLayer.hpp), which it owns from then on;
    // the root canvas is the layer's, so it is reached only once a layer is set.
    virtual void fSetCanvasLayer(std::unique_ptr<tScreenCanvasLayer> layer) = 0;
    virtual Gui::tCanvasFrame& fRootCanvas() noexcept = 0;

    // Settings ----------------------------------------------------------------------------------------
    // The copy of the creation options; the graphics settings write the shadows flag, the sync
    // interval and the texture detail here directly.
    virtual tScreenCreateOpts& fOptions() noexcept = 0;
    virtual tDevice* fDevice() const noexcept = 0;
    virtual void fSetDisplayMode(u32 width, u32 height, bool fullScreen) = 0;
    // The window's client size changed (0 x 0 while minimised): the back buffers follow it.
    virtual void fOnWindowResized(u32 width, u32 height) = 0;
    // For a screen no window message will ever size (headless): it takes the size its buffers
    // were made at, which for a full-screen size the display lacks is the mode drawn instead.
    virtual void fTakeBufferSize() = 0;
    virtual void fSetGamma(f32 brightness) = 0;
    // Stored for the next time the shadow targets are made.
    virtual void fSetShadowSettings(u32 resolution, u32 layerCount, const f32 (&viewPlaneSizes)[4],
                                    const f32 (&depthBiases)[4]) = 0;
    virtual void fRecreateShadowTargets() = 0;
    virtual void fSetPostEffectManager(tPostEffectManager* manager) = 0;
    // Whether frames go through the G-buffer (deferred shading on and its objects ready).
    virtual bool fDeferredShadingActive() const noexcept = 0;
    // Where a level's environment (occlusion, fog, depth of field, tone mapping) is handed.
    virtual tSceneLightingTarget& fSceneLightingTarget() noexcept = 0;
    // Handlers of back-buffer size changes; removing takes the first handler of the user.
    using tResizeCallback = void (*)(void* user, u32 width, u32 height);
    virtual void fAddResizeHandler(void* user, tResizeCallback callback) = 0;
    virtual bool fRemoveResizeHandler(void* user) = 0;
    // The debug menus live above the screen: the application tells it whether one is open and
    // how to close them (the capture command closes them and a menu opened again stops it).
    struct tDebugMenuHooks
    {
        bool (*mAnyOpen)() = nullptr;
        void (*mCloseAll)() = nullptr;
    };
    virtual void fSetDebugMenuHooks(const tDebugMenuHooks& hooks) noexcept = 0;
    // Whether a frame capture is being recorded.
    virtual bool fCapturing() const noexcept = 0;
    // Saves the back buffer as an image file of the kind (cTextureFilePng and the others) at the
    // host path; false (the path logged) when there is no back buffer or it cannot be written.
    virtual bool fSaveBackBuffer(const std::string& path, u32 fileKind) = 0;

    // The whole screen, for the renderer's extensions the game adds (its post effects draw with
    // it); only they include its header.
    virtual tScreen& fRenderer() noexcept = 0;

    // Lets go of the viewports, the canvases, the target sets, the swap chain, the scene and the
    // device, after two blank frames.
    virtual void fShutdown() = 0;

protected:
    tAppScreen() noexcept = default;
    ~tAppScreen() override = default;
};
} // namespace Gfx
} // namespace Ekr
