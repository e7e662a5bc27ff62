#pragma once

// The mouse cursor as the Windows calls report it: its position on the screen, conversion to a
// window's client area, moving it, the show counter, and the physical state of the mouse
// buttons.
//
// The buttons are the key states of the mouse virtual keys (fSetKeyDown): headless, what the
// program (or a test) sets; with real windows, what the window layer's events set. Headless, the
// cursor is where the program puts it and the system setting that swaps the buttons is a flag.
// With real SDL2 windows the cursor is SDL's; SDL already reports the buttons as the user's
// setting names them, so the swap flag then reads false. In relative mode (a game holding the
// cursor for mouse look) the window system hides the cursor and reports only movement: the
// position read is then a cursor of this layer's own that the movement pushes and that
// fSetCursorPos puts back, so that reading and warping work as without it.

#include "platform/window/Window.hpp"

#include <cstdint>

namespace Platform
{
constexpr std::uint32_t cVkLButton = 0x01;
constexpr std::uint32_t cVkRButton = 0x02;
constexpr std::uint32_t cVkMButton = 0x04;
constexpr std::uint32_t cVkXButton1 = 0x05;
constexpr std::uint32_t cVkXButton2 = 0x06;

// Whether a virtual key is one of the mouse's buttons (which the key states hold too).
constexpr bool fIsMouseButtonKey(std::uint32_t virtualKey) noexcept
{
    return virtualKey == cVkLButton || virtualKey == cVkRButton || virtualKey == cVkMButton ||
           virtualKey == cVkXButton1 || virtualKey == cVkXButton2;
}

// Screen pixels.
void fGetCursorPos(std::int32_t& x, std::int32_t& y) noexcept;
void fSetCursorPos(std::int32_t x, std::int32_t y) noexcept;
void fScreenToClient(tWindow window, std::int32_t& x, std::int32_t& y) noexcept;
// Adds 1 (show) or -1 to the display counter and returns it; the cursor shows while it is at
// least 0.
std::int32_t fShowCursor(bool show) noexcept;
bool fCursorShowing() noexcept;
// Whether the user swapped the primary and secondary buttons (SM_SWAPBUTTON).
bool fMouseButtonsSwapped() noexcept;
void fSetMouseButtonsSwapped(bool swapped) noexcept;
// A physical mouse button's state as GetAsyncKeyState reports it: bit 15 while down.
std::uint16_t fMouseButtonState(std::uint32_t virtualKey) noexcept;
// Relative mode on or off (real windows only; headless the cursor is the program's anyway).
void fSetRelativeMouseMode(bool relative) noexcept;
bool fRelativeMouseMode() noexcept;
} // namespace Platform
