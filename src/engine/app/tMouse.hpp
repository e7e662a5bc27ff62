#pragma once

// The mouse's share of the window messages: the wheel. The window procedure hands every wheel
// message to `tMouse::fOnWheelMessage`, which adds its delta (120 per notch) to a running
// total; the mouse's per-frame sample reads the total. Main thread only.

#include "engine/base/core/Types.hpp"

#include <cstdint>

namespace Ekr
{
class tMouse
{
public:
    // Adds the signed high word of wParam to the wheel total.
    static void fOnWheelMessage(void* window, std::uintptr_t wParam, std::intptr_t lParam) noexcept;
    static s32 fWheelTotal() noexcept;
};
} // namespace Ekr
