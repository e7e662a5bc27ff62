// Real windows through SDL2: built only with GAV_WITH_SDL2. SDL's events become the window
// layer's messages and state, so the engine sees a real window exactly as a headless one.

#include "platform/window/WindowBackend.hpp"

#include "platform/kernel/CodePage.hpp"
#include "platform/kernel/Environment.hpp"
#include "platform/window/Cursor.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace Platform
{
namespace
{
std::unordered_map<Uint32, tNativeWindow*> gWindows;
// The place and size of each full-screen window before it went full screen.
std::unordered_map<Uint32, SDL_Rect> gWindowedPlaces;
std::uint32_t gFingersDown = 0;
// Keys and mouse buttons (virtual keys) that went down during the current frame's pumps, and
// those let go in the same frame after going down: their release waits for the next frame, so
// that a press shorter than a frame is still seen by one frame's poll.
std::vector<std::uint32_t> gPressedThisFrame;
std::vector<std::uint32_t> gReleaseNextFrame;

SDL_Window* fReal(const tNativeWindow& window) noexcept
{
    return static_cast<SDL_Window*>(window.mReal);
}

tNativeWindow* fFind(Uint32 id) noexcept
{
    const auto found = gWindows.find(id);
    return found != gWindows.end() ? found->second : nullptr;
}

bool fCreate(tNativeWindow& window)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ((window.mStyle & cWsThickFrame) != 0)
    {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if ((window.mStyle & cWsCaption) != cWsCaption)
    {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    // OpenGL draws on the window where the driver has it (SDL's dummy driver has not).
    SDL_Window* real = SDL_CreateWindow(window.mTitle.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 1, 1, flags | SDL_WINDOW_OPENGL);
    if (real == nullptr)
    {
        real = SDL_CreateWindow(window.mTitle.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                flags);
    }
    if (real == nullptr)
    {
        return false;
    }
    window.mReal = real;
    gWindows[SDL_GetWindowID(real)] = &window;
    SDL_SetWindowData(real, cSdlNativeWindow, &window);
    return true;
}

void fDestroy(tNativeWindow& window)
{
    gWindowedPlaces.erase(SDL_GetWindowID(fReal(window)));
    gWindows.erase(SDL_GetWindowID(fReal(window)));
    SDL_DestroyWindow(fReal(window));
    window.mReal = nullptr;
}

void fMove(tNativeWindow& window)
{
    // SDL places and sizes the client area; the frame is the window manager's.
    SDL_Window* const real = fReal(window);
    const tRect frame = fFrameFor(window.mStyle, false);
    int x = window.mRect.mLeft + frame.mLeft;
    int y = window.mRect.mTop + frame.mTop;
    int width = std::max(1, window.mRect.fWidth() - frame.mLeft - frame.mRight);
    int height = std::max(1, window.mRect.fHeight() - frame.mTop - frame.mBottom);
    // Where no window manager places the window, the client area lands where it is asked for: a
    // window as large as its display, put below the frame the engine allows for, would hang off
    // the display's bottom by the caption. It is kept on its display, and no larger than it.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(real)), &bounds) == 0 && bounds.w > 0 &&
        bounds.h > 0)
    {
        width = std::min(width, bounds.w);
        height = std::min(height, bounds.h);
        x = std::clamp(x, bounds.x, bounds.x + bounds.w - width);
        y = std::clamp(y, bounds.y, bounds.y + bounds.h - height);
    }
    SDL_SetWindowPosition(real, x, y);
    SDL_SetWindowSize(real, width, height);
    // The window keeps the place and size it was given, so that what is laid out on its client
    // area (the screen's buffers, the view) follows the window it has, not the one asked for.
    window.mRect = {x - frame.mLeft, y - frame.mTop, x + width + frame.mRight, y + height + frame.mBottom};
}

void fShow(tNativeWindow& window)
{
    if (!window.mVisible)
    {
        SDL_HideWindow(fReal(window));
        return;
    }
    SDL_ShowWindow(fReal(window));
    if (window.mMaximised)
    {
        SDL_MaximizeWindow(fReal(window));
    }
}

void fSetTitle(tNativeWindow& window)
{
    SDL_SetWindowTitle(fReal(window), window.mTitle.c_str());
}

void fSetFullScreen(tNativeWindow& window, bool fullScreen)
{
    SDL_Window* const real = fReal(window);
    const Uint32 id = SDL_GetWindowID(real);
    const bool wasFullScreen = (SDL_GetWindowFlags(real) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullScreen && !wasFullScreen)
    {
        // A window manager moves a window that asks for full screen onto its display; without
        // one the request changes nothing, so the window is first put where its display is, at
        // its size. Its windowed place comes back when it leaves full screen.
        SDL_Rect windowed{};
        SDL_GetWindowPosition(real, &windowed.x, &windowed.y);
        SDL_GetWindowSize(real, &windowed.w, &windowed.h);
        gWindowedPlaces[id] = windowed;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(real));
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        {
            SDL_SetWindowPosition(real, bounds.x, bounds.y);
            SDL_SetWindowSize(real, bounds.w, bounds.h);
        }
    }
    SDL_SetWindowFullscreen(real, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const auto place = gWindowedPlaces.find(id);
    if (!fullScreen && wasFullScreen && place != gWindowedPlaces.end())
    {
        SDL_SetWindowSize(real, place->second.w, place->second.h);
        SDL_SetWindowPosition(real, place->second.x, place->second.y);
        gWindowedPlaces.erase(place);
    }
}

void fDisplay(std::int32_t& width, std::int32_t& height, tRect& workArea)
{
    SDL_Rect bounds{0, 0, 1920, 1080};
    SDL_GetDisplayBounds(0, &bounds);
    width = bounds.w;
    height = bounds.h;
    SDL_Rect usable = bounds;
    SDL_GetDisplayUsableBounds(0, &usable);
    workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
}

// The Windows virtual-key code of an SDL key; 0 for keys the engine does not name.
std::uint32_t fVirtualKey(SDL_Keycode key) noexcept
{
    if (key >= SDLK_a && key <= SDLK_z)
    {
        return static_cast<std::uint32_t>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9)
    {
        return static_cast<std::uint32_t>(key);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12)
    {
        return 0x70 + static_cast<std::uint32_t>(key - SDLK_F1);
    }
    if (key >= SDLK_F13 && key <= SDLK_F15)
    {
        return 0x7C + static_cast<std::uint32_t>(key - SDLK_F13);
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
    {
        return 97 + static_cast<std::uint32_t>(key - SDLK_KP_1);
    }
    switch (key)
    {
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        case SDLK_RETURN:
            return 13;
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_PAUSE:
            return 19;
        case SDLK_CAPSLOCK:
            return 20;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_SPACE:
            return 32;
        case SDLK_PAGEUP:
            return 33;
        case SDLK_PAGEDOWN:
            return 34;
        case SDLK_END:
            return 35;
        case SDLK_HOME:
            return 36;
        case SDLK_LEFT:
            return 37;
        case SDLK_UP:
            return 38;
        case SDLK_RIGHT:
            return 39;
        case SDLK_DOWN:
            return 40;
        case SDLK_INSERT:
            return 45;
        case SDLK_DELETE:
            return 46;
        case SDLK_LGUI:
            return 91;
        case SDLK_RGUI:
            return 92;
        case SDLK_KP_0:
            return 96;
        case SDLK_KP_MULTIPLY:
            return 106;
        case SDLK_KP_PLUS:
            return 107;
        case SDLK_KP_MINUS:
            return 109;
        case SDLK_KP_PERIOD:
            return 110;
        case SDLK_KP_DIVIDE:
            return 111;
        case SDLK_NUMLOCKCLEAR:
            return 144;
        case SDLK_SCROLLLOCK:
            return 145;
        case SDLK_LSHIFT:
            return 160;
        case SDLK_RSHIFT:
            return 161;
        case SDLK_LCTRL:
            return 162;
        case SDLK_RCTRL:
            return 163;
        case SDLK_LALT:
            return 164;
        case SDLK_RALT:
            return 165;
        case SDLK_SEMICOLON:
            return 186;
        case SDLK_EQUALS:
            return 187;
        case SDLK_COMMA:
            return 188;
        case SDLK_MINUS:
            return 189;
        case SDLK_PERIOD:
            return 190;
        case SDLK_SLASH:
            return 191;
        case SDLK_BACKQUOTE:
            return 192;
        case SDLK_LEFTBRACKET:
            return 219;
        case SDLK_BACKSLASH:
            return 220;
        case SDLK_RIGHTBRACKET:
            return 221;
        case SDLK_QUOTE:
            return 222;
        default:
            return 0;
    }
}

// A key or button goes down at once; it goes up at once too unless it went down in this frame.
void fPress(std::uint32_t virtualKey, bool down) noexcept
{
    if (down)
    {
        fSetKeyDown(virtualKey, true);
        gPressedThisFrame.push_back(virtualKey);
        std::erase(gReleaseNextFrame, virtualKey);
        return;
    }
    if (std::find(gPressedThisFrame.begin(), gPressedThisFrame.end(), virtualKey) != gPressedThisFrame.end())
    {
        gReleaseNextFrame.push_back(virtualKey);
        return;
    }
    fSetKeyDown(virtualKey, false);
}

void fOnKey(SDL_Keycode key, bool down) noexcept
{
    const std::uint32_t virtualKey = fVirtualKey(key);
    if (virtualKey == 0)
    {
        return;
    }
    fPress(virtualKey, down);
    // Either side also reads as the plain shift, control or alt key.
    if (virtualKey >= 160 && virtualKey <= 165)
    {
        const std::uint32_t either = 16 + (virtualKey - 160) / 2;
        const std::uint32_t other = virtualKey ^ 1;
        fPress(either, down || (fAsyncKeyState(other) & 0x8000) != 0);
    }
}

// The virtual key of an SDL mouse button; 0 for buttons the engine does not name.
std::uint32_t fButtonKey(Uint8 button) noexcept
{
    switch (button)
    {
        case SDL_BUTTON_LEFT:
            return cVkLButton;
        case SDL_BUTTON_RIGHT:
            return cVkRButton;
        case SDL_BUTTON_MIDDLE:
            return cVkMButton;
        case SDL_BUTTON_X1:
            return cVkXButton1;
        case SDL_BUTTON_X2:
            return cVkXButton2;
        default:
            return 0;
    }
}

// Without the focus nothing is held: the window system sends no release for keys let go
// elsewhere.
void fReleaseAll() noexcept
{
    for (std::uint32_t key = 0; key < 256; ++key)
    {
        fSetKeyDown(key, false);
    }
    gPressedThisFrame.clear();
    gReleaseNextFrame.clear();
}

// Typed text arrives as UTF-8; each UTF-16 unit becomes one character message.
void fOnText(tNativeWindow* window, const char* text) noexcept
{
    char16_t units[sizeof(SDL_TextInputEvent::text)];
    const std::size_t count = fUtf8ToUtf16(text, std::strlen(text), units, std::size(units));
    for (std::size_t i = 0; i < count && i < std::size(units); ++i)
    {
        fPostMessage(window, cWmChar, units[i], 0);
    }
}

void fOnFinger(const SDL_TouchFingerEvent& finger) noexcept
{
    tNativeWindow* window = fFind(finger.windowID);
    if (window == nullptr && !gWindows.empty())
    {
        window = gWindows.begin()->second;
    }
    if (window == nullptr)
    {
        return;
    }
    const tRect client = fClientRect(window);
    std::int32_t x = static_cast<std::int32_t>(finger.x * static_cast<float>(client.fWidth()) * 100.0f);
    std::int32_t y = static_cast<std::int32_t>(finger.y * static_cast<float>(client.fHeight()) * 100.0f);
    std::int32_t left = 0, top = 0;
    fClientToScreen(window, left, top);
    tTouchInput input{x + left * 100, y + top * 100, static_cast<std::uint32_t>(finger.fingerId) + 1, 0};
    if (finger.type == SDL_FINGERDOWN)
    {
        input.mFlags = cTouchEventDown | (gFingersDown == 0 ? cTouchEventPrimary : 0);
        ++gFingersDown;
    }
    else if (finger.type == SDL_FINGERUP)
    {
        input.mFlags = cTouchEventUp | (gFingersDown == 1 ? cTouchEventPrimary : 0);
        gFingersDown = gFingersDown > 0 ? gFingersDown - 1 : 0;
    }
    else
    {
        input.mFlags = cTouchEventMove | (gFingersDown == 1 ? cTouchEventPrimary : 0);
    }
    if (fIsTouchWindow(window))
    {
        fPostTouchInput(window, &input, 1);
    }
}

void fOnWindowEvent(const SDL_WindowEvent& event) noexcept
{
    tNativeWindow* window = fFind(event.windowID);
    if (window == nullptr)
    {
        return;
    }
    switch (event.event)
    {
        case SDL_WINDOWEVENT_CLOSE:
            fPostMessage(window, cWmClose, 0, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            fOnRealResize(*window, event.data1, event.data2);
            break;
        case SDL_WINDOWEVENT_MOVED:
            fOnRealMove(*window, event.data1, event.data2);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            ++window->mExposures;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            fSetForegroundWindow(window);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (fForegroundWindow() == window)
            {
                fSetForegroundWindow(nullptr);
            }
            fReleaseAll();
            break;
        default:
            break;
    }
}

void fPump(bool frameStart)
{
    if (frameStart)
    {
        for (const std::uint32_t key : gReleaseNextFrame)
        {
            fSetKeyDown(key, false);
        }
        gReleaseNextFrame.clear();
        gPressedThisFrame.clear();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        switch (event.type)
        {
            case SDL_QUIT:
                fPostCloseOfMainWindow();
                break;
            case SDL_WINDOWEVENT:
                fOnWindowEvent(event.window);
                break;
            case SDL_TEXTINPUT:
                fOnText(fFind(event.text.windowID), event.text.text);
                break;
            case SDL_MOUSEWHEEL:
            {
                const std::int32_t notches =
                    event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
                const auto delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(notches * 120));
                fPostMessage(fFind(event.wheel.windowID), cWmMouseWheel, tWParam(delta) << 16, 0);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Held keys repeat; the key state needs the first press only.
                if (event.key.repeat == 0)
                {
                    fOnKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (const std::uint32_t key = fButtonKey(event.button.button); key != 0)
                {
                    fPress(key, event.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                fOnFinger(event.tfinger);
                break;
            default:
                break;
        }
    }
}
} // namespace

const tWindowBackend* fSdlBackend(std::string& why) noexcept
{
    static std::string found;
    static const bool ready = []
    {
        // Termination signals are the window layer's (fCloseOnTerminationSignals), not SDL's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            found = std::string("no display: ") + SDL_GetError();
            return false;
        }
        const std::string driver = SDL_GetCurrentVideoDriver();
        std::string asked;
        fEnvironmentVariable("SDL_VIDEODRIVER", asked);
        // Without a display SDL falls back to drivers that show nothing; those count only when
        // the user named them.
        if ((driver == "dummy" || driver == "offscreen") && asked != driver)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            found = "no display: SDL found only its " + driver + " driver";
            return false;
        }
        std::string display;
        if (driver == "x11")
        {
            fEnvironmentVariable("DISPLAY", display);
        }
        else if (driver == "wayland")
        {
            fEnvironmentVariable("WAYLAND_DISPLAY", display);
        }
        found = "SDL's " + driver + " driver" + (display.empty() ? "" : " on display " + display);
        // The default framebuffer of a GL window only receives the presented back buffer.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_StartTextInput();
        return true;
    }();
    static const tWindowBackend backend{&fCreate,   &fDestroy,       &fMove, &fShow,
                                        &fSetTitle, &fSetFullScreen, &fPump, &fDisplay};
    why = found;
    return ready ? &backend : nullptr;
}
} // namespace Platform
