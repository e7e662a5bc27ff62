#pragma once

// The mouse cursor as the Windows calls report it: its position on the screen, conversion to a
// window's client area, moving it, the show counter, and the physical state of the mouse
// buttons.
//
// Headless, the cursor is where the program (or a test) puts it, the buttons are the key
// states of the three mouse virtual keys (fSetKeyDown), and the system setting that swaps the
// buttons is a flag. With real SDL2 windows the cursor and buttons are SDL's; SDL already
// reports the buttons as the user's setting names them, so the swap flag then reads false.

#include "platform/window/Window.hpp"

#include <cstdint>

namespace Platform
{
constexpr std::uint32_t cVkLButton = 0x01;
constexpr std::uint32_t cVkRButton = 0x02;
constexpr std::uint32_t cVkMButton = 0x04;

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
} // namespace Platform
