#pragma once

// Inside the window layer: what a window is, and the hooks through which a back end with real
// windows (SDL2) takes part. Not for use outside src/platform/window.

#include "platform/window/Window.hpp"

namespace Platform
{
struct tNativeWindow
{
    std::string mClassName;
    std::string mTitle;
    tWindowProcedure mProcedure = nullptr;
    std::uint32_t mStyle = 0;
    std::uint32_t mExStyle = 0;
    void* mInstance = nullptr;
    tRect mRect;
    bool mVisible = false;
    bool mMaximised = false;
    bool mTouch = false;
    // The back end's own window.
    void* mReal = nullptr;
    // The times the back end said the window lost its picture (see fExposures).
    std::uint32_t mExposures = 0;
};

struct tWindowBackend
{
    bool (*mCreate)(tNativeWindow& window);
    void (*mDestroy)(tNativeWindow& window);
    // Places and sizes the back end's window as `mRect` says; a window the display cannot hold
    // is given less, and `mRect` then says what it was given.
    void (*mMove)(tNativeWindow& window);
    void (*mShow)(tNativeWindow& window);
    void (*mSetTitle)(tNativeWindow& window);
    void (*mSetFullScreen)(tNativeWindow& window, bool fullScreen);
    // Turns the back end's waiting events into messages and state; `frameStart` for the first
    // pump after the queue was last drained (a new frame).
    void (*mPump)(bool frameStart);
    void (*mDisplay)(std::int32_t& width, std::int32_t& height, tRect& workArea);
};

// The window's frame around a client rectangle, and the client size inside a window.
tRect fFrameFor(std::uint32_t style, bool hasMenu) noexcept;
// A real window was resized by its user: records it and queues the size message.
void fOnRealResize(tNativeWindow& window, std::int32_t clientWidth, std::int32_t clientHeight) noexcept;
// A real window was moved: its client area now begins at that screen point.
void fOnRealMove(tNativeWindow& window, std::int32_t clientX, std::int32_t clientY) noexcept;
// Closes the main window as a user closing it would (the window system asked the program to quit).
void fPostCloseOfMainWindow() noexcept;

#ifdef GAV_WITH_SDL2
// The name under which an SDL window keeps its tNativeWindow (SDL_SetWindowData).
inline constexpr const char* cSdlNativeWindow = "Platform::tNativeWindow";
// The SDL2 back end, or null when SDL cannot show windows here; `why` says which display it
// opened or why none.
const tWindowBackend* fSdlBackend(std::string& why) noexcept;
#endif
} // namespace Platform
