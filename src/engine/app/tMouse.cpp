#include "engine/app/tMouse.hpp"

namespace Ekr
{
namespace
{
s32 gWheelTotal = 0;
} // namespace

void tMouse::fOnWheelMessage(void*, std::uintptr_t wParam, std::intptr_t) noexcept
{
    // Wrapping on overflow, as the 16-bit deltas taken from the total expect.
    gWheelTotal =
        static_cast<s32>(static_cast<u32>(gWheelTotal) +
                         static_cast<u32>(static_cast<s32>(static_cast<s16>((wParam >> 16) & 0xFFFF))));
}

s32 tMouse::fWheelTotal() noexcept
{
    return gWheelTotal;
}
} // namespace Ekr
