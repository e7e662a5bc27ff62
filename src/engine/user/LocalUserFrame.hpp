#pragma once

// The local users' and input devices' share of the application's start-up, frame and
// shutdown, in the order the application calls them:
//
//     start-up:  fStartLocalUsers(screen, window, font, startPath)
//     each frame, in the tick: keyboard capture, fCaptureInputFrame, tUser::fUpdateLocalUsers,
//                then the input step: fUpdateInputDevices, the keyboard's and touch updates,
//                tUser::fTickLocalUserDevMenus
//     shutdown:  fStopLocalUsers()

#include "engine/base/core/Types.hpp"

#include <string>

namespace Ekr
{
class tResource;
namespace Gfx
{
class tViewportScreen;
} // namespace Gfx

// Fills the script registration rows of the input devices and users (before the script VM
// registers the engine's classes).
void fSetLocalUserScriptExporters();
// Fills the script registration rows of the input devices and users, registers the users'
// classes with the UI's data store, hands the mouse and the touch device the window and makes
// the local users.
void fStartLocalUsers(const Gfx::tViewportScreen* screen, void* window, tResource* devMenuFont,
                      const std::string& devMenuStartPath);
// The mouse's raw sample of the frame (after the keyboard's capture).
void fCaptureInputFrame(void* window, f32 frameTime);
// Every gamepad's and the mouse's frame; true when a gamepad's connection changed.
bool fUpdateInputDevices(f32 frameTime, bool hasFocus);
// Lets the local users and the gamepads go, and the touch device its window.
void fStopLocalUsers();
} // namespace Ekr
