#pragma once

// The screen's frame captures: the capturing flag the application reads for its fixed frame
// times, a capture (`tScreenCapture`) started in a folder named after the local time and
// stopped with its camera file, the command "Renderer_Capture_PerformCapture" with the debug
// menus it closes, and the back buffer saved as an image file. Used from the main thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"

#include <string>

namespace Ekr
{
struct tDevVarCallbackArgs;

namespace Gfx
{
class tScreen;
class tScreenCapture;

class tScreenCaptures
{
public:
    explicit tScreenCaptures(tScreen& screen) noexcept;
    ~tScreenCaptures();
    tScreenCaptures(const tScreenCaptures&) = delete;
    tScreenCaptures& operator=(const tScreenCaptures&) = delete;

    // Whether a frame capture is being recorded.
    bool fCapturing() const noexcept { return mCapturing != 0; }
    void fSetCapturing(bool capturing) noexcept { mCapturing = capturing ? 1 : 0; }

    // Started in a folder named after the local time inside `folder` (nothing in full-screen
    // mode); stopping writes "camera.txt" and drops the capture.
    void fStartCaptureNow(const std::string& folder);
    void fStopCapture();
    // The render cameras of every viewport, as this frame's.
    void fRecordCaptureCameras();
    const tScreenCapture* fCapture() const noexcept { return mCapture.fGetRawPtr(); }
    // The end of a frame: a running capture counts it, and stops when the debug menu was opened
    // again (`fShouldStopCapture`).
    void fEndFrame();

    // The command "Renderer_Capture_PerformCapture": stops a running capture or starts one in
    // "~captures", labels the command with the next action ("start" or "stop") and, with
    // "Renderer_Capture_AutoDevMenuOnOff", closes the debug menus once a capture runs.
    void fPerformCaptureCommand(tDevVarCallbackArgs& args);
    // True when "Renderer_Capture_AutoDevMenuOnOff" is on, a capture runs and a local user's
    // debug menu is open (the command is labelled "start" again).
    bool fShouldStopCapture();
    void fSetDebugMenuHooks(const tAppScreen::tDebugMenuHooks& hooks) noexcept { mDebugMenus = hooks; }
    // The label the capture command shows.
    static const std::string& fCommandLabel() noexcept;

    // Saves the back buffer as an image file of the kind (cTextureFilePng and the others) at the
    // host path, for frames grabbed under `tScreenCapture::fCaptureFrameFileName`'s names; false (the
    // path logged) when there is no back buffer or it cannot be written.
    bool fSaveBackBuffer(const std::string& path, u32 fileKind);

private:
    tScreen& mScreen;
    tRefCounterPtr<tScreenCapture> mCapture;
    u32 mCapturing = 0;
    tAppScreen::tDebugMenuHooks mDebugMenus;
};
} // namespace Gfx
} // namespace Ekr
