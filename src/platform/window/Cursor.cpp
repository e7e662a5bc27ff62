#include "platform/window/Cursor.hpp"

#include "platform/window/WindowBackend.hpp"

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
bool gRelative = false;

bool fSdlCursor() noexcept
{
#ifdef GAV_WITH_SDL2
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
#else
    return false;
#endif
}

#ifdef GAV_WITH_SDL2
// The screen point where this layer has the client area of the game's window under the pointer
// begin; false when the pointer is over none of its windows. SDL's own idea of a window's place
// is where it asked the window to be, which is not where the window is when nobody (no window
// manager) granted the request: a full-screen window stays where it was.
bool fClientOriginUnderPointer(SDL_Window*& over, std::int32_t& left, std::int32_t& top) noexcept
{
    over = SDL_GetMouseFocus();
    const auto* window =
        over != nullptr ? static_cast<tNativeWindow*>(SDL_GetWindowData(over, cSdlNativeWindow)) : nullptr;
    if (window == nullptr)
    {
        return false;
    }
    left = 0;
    top = 0;
    fClientToScreen(const_cast<tNativeWindow*>(window), left, top);
    return true;
}

// Where the pointer is in this layer's screen pixels: over one of the game's windows, where
// that window's pointer events last put it in its client area. The global state alone lags
// there: SDL refreshes it only on the server's raw motion, which a warped pointer (a remote
// desktop, an input tool) never brings.
void fRealPointer(std::int32_t& x, std::int32_t& y) noexcept
{
    SDL_Window* over = nullptr;
    std::int32_t left = 0;
    std::int32_t top = 0;
    if (fClientOriginUnderPointer(over, left, top))
    {
        int inX = 0;
        int inY = 0;
        SDL_GetMouseState(&inX, &inY);
        x = left + inX;
        y = top + inY;
        return;
    }
    int sdlX = 0;
    int sdlY = 0;
    SDL_GetGlobalMouseState(&sdlX, &sdlY);
    x = sdlX;
    y = sdlY;
}

// The real pointer to a point of this layer's screen: within the window under the pointer as
// this layer has its client area, else where SDL has the screen.
void fWarpRealPointer(std::int32_t x, std::int32_t y) noexcept
{
    SDL_Window* over = nullptr;
    std::int32_t left = 0;
    std::int32_t top = 0;
    if (fClientOriginUnderPointer(over, left, top))
    {
        SDL_WarpMouseInWindow(over, x - left, y - top);
        return;
    }
    SDL_WarpMouseGlobal(x, y);
}
#endif
} // namespace

void fGetCursorPos(std::int32_t& x, std::int32_t& y) noexcept
{
#ifdef GAV_WITH_SDL2
    if (fSdlCursor() && gRelative)
    {
        // The movement since the last reading pushes this layer's own cursor.
        int moveX = 0;
        int moveY = 0;
        SDL_GetRelativeMouseState(&moveX, &moveY);
        gCursorX += moveX;
        gCursorY += moveY;
        x = gCursorX;
        y = gCursorY;
        return;
    }
    if (fSdlCursor())
    {
        fRealPointer(x, y);
        return;
    }
#endif
    x = gCursorX;
    y = gCursorY;
}

void fSetCursorPos(std::int32_t x, std::int32_t y) noexcept
{
#ifdef GAV_WITH_SDL2
    if (fSdlCursor() && !gRelative)
    {
        fWarpRealPointer(x, y);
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
    return fAsyncKeyState(virtualKey);
}

void fSetRelativeMouseMode(bool relative) noexcept
{
    if (relative == gRelative)
    {
        return;
    }
#ifdef GAV_WITH_SDL2
    if (fSdlCursor())
    {
        if (relative)
        {
            // This layer's cursor starts where the real one is; movement before now is dropped.
            fRealPointer(gCursorX, gCursorY);
            SDL_GetRelativeMouseState(nullptr, nullptr);
        }
        if (SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE) != 0)
        {
            return;
        }
        gRelative = relative;
        if (!relative)
        {
            // The real cursor comes back where the game last put its own.
            fWarpRealPointer(gCursorX, gCursorY);
        }
    }
#else
    (void)relative;
#endif
}

bool fRelativeMouseMode() noexcept
{
    return gRelative;
}
} // namespace Platform
