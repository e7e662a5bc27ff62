/*
 * Start-up, input frame and shutdown of the local users are plain sequences of calls into tUser
 * and the device classes, which hold the state themselves. The window given to the mouse and touch
 * device at start-up is passed on as an opaque pointer.
 */
#include "engine/user/LocalUserFrame.hpp"

#include "engine/input/InputScriptExports.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
void fSetLocalUserScriptExporters()
{
    fSetInputScriptExporters();
    tScriptVm::fSetEngineExporter(tScriptVm::cExportUser, &tUser::fExportScriptInterface);
}

void fStartLocalUsers(const Gfx::tViewportScreen* screen, void* window, tResource* devMenuFont,
                      const std::string& devMenuStartPath)
{
    fSetLocalUserScriptExporters();
    tUser::fRegisterDataStore();
    tMouse::fInstance().fSetWindow(window);
    tTouchDevice::fInstance()->fAttachWindow(window);
    tUser::fCreateLocalUsers(screen, devMenuFont, devMenuStartPath);
}

void fCaptureInputFrame(void* window, f32 frameTime)
{
    tMouse::fCaptureFrame(window, frameTime);
}

bool fUpdateInputDevices(f32 frameTime, bool hasFocus)
{
    // Only the gamepads' result is returned; the mouse's update does not affect it.
    const bool changed = tGamepad::fUpdateAll(frameTime, hasFocus);
    tMouse::fInstance().fUpdate(frameTime, hasFocus);
    return changed;
}

void fStopLocalUsers()
{
    tUser::fShutdownLocalUsers();
    tGamepad::fReleaseDevices();
    tTouchDevice::fInstance()->fDetachWindow();
}
} // namespace Ekr
