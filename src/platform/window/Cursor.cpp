#include "platform/window/Cursor.hpp"

#ifdef GAV_WITH_SDL2
#include <SDL.h>
#endif

namespace Platform
{
namespace
{
std::int32_t gCursorX = 0;
std::int32_t gCursorY = 0;
std::int32_t gShowCount = 0;
bool gSwapped = false;

bool fSdlCursor() noexcept
{
#ifdef GAV_WITH_SDL2
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
#else
    return false;
#endif
}
} // namespace

void fGetCursorPos(std::int32_t& x, std::int32_t& y) noexcept
{
#ifdef GAV_WITH_SDL2
    if (fSdlCursor())
    {
        int sdlX = 0;
        int sdlY = 0;
        SDL_GetGlobalMouseState(&sdlX, &sdlY);
        x = sdlX;
        y = sdlY;
        return;
    }
#endif
    x = gCursorX;
    y = gCursorY;
}

void fSetCursorPos(std::int32_t x, std::int32_t y) noexcept
{
#ifdef GAV_WITH_SDL2
    if (fSdlCursor())
    {
        SDL_WarpMouseGlobal(x, y);
        return;
    }
#endif
    gCursorX = x;
    gCursorY = y;
}

void fScreenToClient(tWindow window, std::int32_t& x, std::int32_t& y) noexcept
{
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    fClientToScreen(window, originX, originY);
    x -= originX;
    y -= originY;
}

std::int32_t fShowCursor(bool show) noexcept
{
    gShowCount += show ? 1 : -1;
#ifdef GAV_WITH_SDL2
    if (fSdlCursor())
    {
        SDL_ShowCursor(gShowCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
#endif
    return gShowCount;
}

bool fCursorShowing() noexcept
{
    return gShowCount >= 0;
}

bool fMouseButtonsSwapped() noexcept
{
    return gSwapped && !fSdlCursor();
}

void fSetMouseButtonsSwapped(bool swapped) noexcept
{
    gSwapped = swapped;
}

std::uint16_t fMouseButtonState(std::uint32_t virtualKey) noexcept
{
#ifdef GAV_WITH_SDL2
    if (fSdlCursor())
    {
        const std::uint32_t buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
        const std::uint32_t mask = virtualKey == cVkLButton   ? SDL_BUTTON_LMASK
                                   : virtualKey == cVkRButton ? SDL_BUTTON_RMASK
                                   : virtualKey == cVkMButton ? SDL_BUTTON_MMASK
                                                              : 0;
        return (buttons & mask) != 0 ? 0x8000 : 0;
    }
#endif
    return fAsyncKeyState(virtualKey);
}
} // namespace Platform
