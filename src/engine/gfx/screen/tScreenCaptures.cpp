/*
 * Runs the capture session of a screen and saves its back buffer to image files. A set mCapture
 * means a session is running: the dev command toggles it, fRecordCaptureCameras adds the
 * viewports' cameras to it, and fEndFrame advances its frame counter and may end it. The command's
 * label is kept in step with that state, showing what the next use will do. fSaveBackBuffer needs
 * no running session.
 */
#include "engine/gfx/screen/tScreenCaptures.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCapture.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "platform/gfx/D3dx11.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// While on, starting by command closes the debug menus, and a menu found open at a frame's end
// stops the capture. Off, neither happens.
tDevVarBool gCaptureAutoDevMenu("Renderer_Capture_AutoDevMenuOnOff", true);

// The command acts on the newest screen.
void fOnCaptureCommand(void*, tDevVarCallbackArgs& args)
{
    if (tScreen* const screen = tScreen::fCommandScreen())
    {
        screen->fCaptures().fPerformCaptureCommand(args);
    }
    else
    {
        // Without a screen no capture can be running, so the command goes on offering "start".
        args.mText = "start";
    }
}
tDevVarCallback gCaptureCommand("Renderer_Capture_PerformCapture", "start", {nullptr, &fOnCaptureCommand});
} // namespace

tScreenCaptures::tScreenCaptures(tScreen& screen) noexcept : mScreen(screen) {}

tScreenCaptures::~tScreenCaptures() = default;

void tScreenCaptures::fStartCaptureNow(const std::string& folder)
{
    // Nothing starts in full screen and mCapture is left as it was, so a caller has to look at
    // mCapture to learn whether a capture began.
    if (mScreen.fOutput().fFullScreen())
    {
        return;
    }
    const std::string path =
        (std::filesystem::path(folder) /
         tScreenCapture::fFolderName(Time::tDateTime::fFromSeconds(std::time(nullptr), false)))
            .string();
    // To be called with no capture running, as the command does: assigning over one would let go
    // of it without writing its camera file.
    mCapture = new tScreenCapture(path);
    std::error_code error;
    std::filesystem::create_directories(path, error);
}

void tScreenCaptures::fStopCapture()
{
    if (mCapture)
    {
        // Written before the release, since the recorded cameras live in the capture object. The
        // capture ends even when the write fails; the failure is only logged.
        mCapture->fWriteCameraFile();
        mCapture.fRelease();
    }
}

void tScreenCaptures::fRecordCaptureCameras()
{
    if (!mCapture)
    {
        return;
    }
    const tScreenViewports& viewports = mScreen.fViewports();
    std::vector<tCamera> cameras;
    // One camera per viewport in index order, which is the order of the lines in the camera file.
    for (u32 i = 0; i < viewports.fCount(); ++i)
    {
        cameras.push_back(viewports.fViewport(i)->fRenderCamera());
    }
    mCapture->fRecordFrame(std::move(cameras));
}

void tScreenCaptures::fEndFrame()
{
    if (mCapture)
    {
        // Counted before the stop check, so the frame in which a menu opens is still included.
        ++mCapture->mFrameCounter;
    }
    if (fShouldStopCapture())
    {
        fStopCapture();
    }
}

void tScreenCaptures::fPerformCaptureCommand(tDevVarCallbackArgs& args)
{
    if (mCapture)
    {
        fStopCapture();
    }
    else
    {
        fStartCaptureNow("~captures");
    }
    // Read from mCapture and not from the branch taken: a start refused in full screen leaves it
    // null and the label at "start".
    args.mText = mCapture ? "stop" : "start";
    gCaptureCommand.mLabel = args.mText;
    // An open menu would make fShouldStopCapture end the new capture at the next fEndFrame.
    if (mCapture && gCaptureAutoDevMenu && mDebugMenus.mCloseAll != nullptr)
    {
        mDebugMenus.mCloseAll();
    }
}

bool tScreenCaptures::fShouldStopCapture()
{
    if (!gCaptureAutoDevMenu || !mCapture || mDebugMenus.mAnyOpen == nullptr || !mDebugMenus.mAnyOpen())
    {
        return false;
    }
    // This stop bypasses the command, so the label is reset here. The check therefore has a side
    // effect: a caller that gets true must go on to stop the capture, as fEndFrame does.
    gCaptureCommand.mLabel = "start";
    return true;
}

const std::string& tScreenCaptures::fCommandLabel() noexcept
{
    return gCaptureCommand.mLabel;
}

bool tScreenCaptures::fSaveBackBuffer(const std::string& path, u32 fileKind)
{
    tDevice* const device = mScreen.fDevice();
    D3d::tSwapChain* const swapChain = mScreen.fOutput().fSwapChain();
    D3d::tTexture2D* buffer = nullptr;
    // GetBuffer hands out a counted reference, which the Release below gives back whether or not
    // the encoding worked. A reference kept would block a later resize of the swap chain.
    if (device == nullptr || swapChain == nullptr || swapChain->GetBuffer(0, &buffer) != D3d::cOk ||
        buffer == nullptr)
    {
        return false;
    }
    // The capture's folders are the host's (relative to the working folder), not engine paths.
    std::vector<u8> bytes;
    // Saved as the display shows it: opaque, whatever alpha the last pass left. A back buffer is
    // saved frame after frame, to be read back (a capture's sequence, a test's frames): a PNG is
    // packed fast, not small.
    bool saved = D3d::D3DX11SaveTextureToMemory(device->fImmediateContext(), buffer, fImageFileKind(fileKind),
                                                &bytes, true, D3d::tPngPacking::cFast) == D3d::cOk;
    buffer->Release();
    if (saved)
    {
        // Written beside its name and renamed once whole: whoever watches the folder (a capture
        // tool, a test) never reads a frame half written.
        const std::string part = path + ".part";
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes, so the single fail check after it covers the open, the write and the
        // flush.
        file.close();
        std::error_code error;
        saved = !file.fail();
        if (saved)
        {
            // The partial file lies in the same folder, so the rename stays on one volume and
            // moves no data.
            std::filesystem::rename(part, path, error);
            saved = !error;
        }
        if (!saved)
        {
            // Leaves no partial file behind after a failed write or rename; an error from the
            // removal itself is ignored.
            std::filesystem::remove(part, error);
        }
    }
    if (!saved)
    {
        fLogRaw(0, "Warning: the frame could not be saved to '%s'\n", path.c_str());
    }
    return saved;
}
} // namespace Ekr::Gfx
