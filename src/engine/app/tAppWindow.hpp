#pragma once

// The window the game renders into: a window of its own, made at start-up, or a host window
// supplied by a tool, which the engine attaches to by replacing the host's window procedure.
// The window procedure offers each message to the application's message sink first, then routes
// the few messages the engine consumes (mouse wheel, typed characters, touch, close, resize) and
// leaves the rest to the host or the default handling;
// `fPumpMessages` is the once-a-frame message loop that reports the quit message ending the
// run loop. Main thread only.

#include "engine/app/tAppMessageSink.hpp"
#include "engine/base/core/Types.hpp"
#include "platform/window/Window.hpp"

#include <string>

namespace Ekr
{
class tAppWindow
{
public:
    // As x or y: centre the window on that axis of the full-screen area.
    static constexpr s32 cCentred = static_cast<s32>(0x80000000u);
    // The answer to the tablet's gesture query: press-and-hold and flicks off, multi-touch
    // data on.
    static constexpr Platform::tLResult cGestureStatus = 0x01010001;

    tAppWindow() noexcept = default;
    ~tAppWindow() { fDestroy(); }
    tAppWindow(const tAppWindow&) = delete;
    tAppWindow& operator=(const tAppWindow&) = delete;

    // A window of its own; the name is its class name and title. Icon and brush -1 mean the
    // defaults. False, leaving the object empty, when the class or the window cannot be made.
    bool fCreate(const char* name, s32 clientWidth, s32 clientHeight, s32 iconId = -1, s32 brush = -1,
                 u32 style = Platform::cWsOverlappedWindow | Platform::cWsVisible, u32 exStyle = 0,
                 s32 x = cCentred, s32 y = cCentred);
    void fAttach(Platform::tWindow hostWindow);
    // Destroys an own window and its class; an attached host window is let go and gets its
    // own window procedure back.
    void fDestroy();

    // Sizes the window so that its client area has the given size, at (x, y); off-screen
    // positions become 0.
    void fSetClientSize(s32 clientWidth, s32 clientHeight, s32 x, s32 y);
    void fShow(bool maximised, bool visible);
    // Handles every waiting message; false once the quit message arrived.
    bool fPumpMessages();

    static Platform::tLResult fWndProc(Platform::tWindow window, u32 message, Platform::tWParam wParam,
                                       Platform::tLParam lParam);

    // The screen's handler of a new client size (the application installs it once the screen
    // exists).
    using tResizeHook = void (*)(void* context, u32 clientWidth, u32 clientHeight);
    static void fSetResizeHook(tResizeHook hook, void* context) noexcept;
    // Removes the hook when it was installed with that context (its owner is going).
    static void fClearResizeHook(const void* context) noexcept;
    // The sink offered every message first (the application's); null offers them to nobody.
    static void fSetMessageSink(tAppMessageSink* sink) noexcept;
    static tAppMessageSink* fMessageSink() noexcept;

    Platform::tWindow fWindow() const noexcept { return mWindow; }
    bool fIsAttached() const noexcept { return mAttached != 0; }
    const std::string& fClassName() const noexcept { return mClassName; }

private:
    std::string mClassName;
    u32 mStyle = 0;
    u32 mExStyle = 0;
    u32 mHasMenu = 0;
    u32 mAttached = 0;
    Platform::tWindow mWindow = nullptr;
    void* mInstance = nullptr;
};
} // namespace Ekr
