#pragma once

// Windows, their message queue, keyboard state and touch input: our stand-in for the parts of
// the Windows user interface the engine uses, with the same message numbers and parameters.
//
// By default every window is headless: it exists only in this layer, messages reach its
// procedure only through the queue (posted) or a direct send, and the display, the focus, the
// key state and touch input are what the program (or a test) sets. A program built with SDL2
// may switch to real windows at start-up (`fUseRealWindows`), which OpenGL can draw on; their
// events then arrive as the same messages: close, size, typed characters as UTF-16 units, wheel
// and touch, with the key state (keyboard and mouse buttons) and the focus following the
// window system. A key or button pressed and let go within one frame (one pump drained to
// empty) reads as held until the next frame, so that no press is lost between frames; losing
// the focus lets go of every held key.
//
// Windows and messages belong to the thread that made them (the main thread).

#include <chrono>
#include <cstdint>
#include <string>

namespace Platform
{
struct tNativeWindow;
using tWindow = tNativeWindow*;
using tWParam = std::uintptr_t;
using tLParam = std::intptr_t;
using tLResult = std::intptr_t;
using tWindowProcedure = tLResult (*)(tWindow window, std::uint32_t message, tWParam wParam, tLParam lParam);

// Message numbers.
constexpr std::uint32_t cWmSize = 0x0005;
constexpr std::uint32_t cWmSetFocus = 0x0007;
constexpr std::uint32_t cWmKillFocus = 0x0008;
constexpr std::uint32_t cWmClose = 0x0010;
constexpr std::uint32_t cWmQuit = 0x0012;
constexpr std::uint32_t cWmChar = 0x0102;
constexpr std::uint32_t cWmMouseWheel = 0x020A;
constexpr std::uint32_t cWmTouch = 0x0240;
constexpr std::uint32_t cWmTabletQuerySystemGestureStatus = 0x02CC;

// Window styles.
constexpr std::uint32_t cWsPopup = 0x80000000;
constexpr std::uint32_t cWsVisible = 0x10000000;
constexpr std::uint32_t cWsCaption = 0x00C00000;
constexpr std::uint32_t cWsSysMenu = 0x00080000;
constexpr std::uint32_t cWsThickFrame = 0x00040000;
constexpr std::uint32_t cWsMinimizeBox = 0x00020000;
constexpr std::uint32_t cWsMaximizeBox = 0x00010000;
constexpr std::uint32_t cWsOverlappedWindow =
    cWsCaption | cWsSysMenu | cWsThickFrame | cWsMinimizeBox | cWsMaximizeBox;

// Size-message kinds (wParam of cWmSize).
constexpr tWParam cSizeRestored = 0;
constexpr tWParam cSizeMinimized = 1;
constexpr tWParam cSizeMaximized = 2;

struct tRect
{
    std::int32_t mLeft = 0;
    std::int32_t mTop = 0;
    std::int32_t mRight = 0;
    std::int32_t mBottom = 0;

    std::int32_t fWidth() const noexcept { return mRight - mLeft; }
    std::int32_t fHeight() const noexcept { return mBottom - mTop; }
};

struct tMessage
{
    tWindow mWindow = nullptr;
    std::uint32_t mMessage = 0;
    tWParam mWParam = 0;
    tLParam mLParam = 0;
};

struct tWindowClass
{
    const char* mName = nullptr;
    tWindowProcedure mProcedure = nullptr;
    std::uint32_t mStyle = 0;
    // -1: the default application icon and the stock white brush.
    std::int32_t mIcon = -1;
    std::int32_t mBrush = -1;
    const char* mMenuName = nullptr;
    void* mInstance = nullptr;
};

// The handle of the running program's module.
void* fModuleInstance() noexcept;

// False when the name is empty or already registered.
bool fRegisterWindowClass(const tWindowClass& windowClass) noexcept;
// False when no such class is registered or a window of it still exists.
bool fUnregisterWindowClass(const char* name) noexcept;

// A hidden window of a registered class at the default position; null when the class is not
// registered, the window system refuses it (or, for tests, when a failure was injected).
tWindow fCreateWindow(const char* className, const char* title, std::uint32_t style,
                      std::uint32_t exStyle) noexcept;
void fInjectWindowCreateFailures(std::uint32_t count) noexcept;
void fDestroyWindow(tWindow window) noexcept;
bool fIsWindow(tWindow window) noexcept;

// The program's main window: the oldest one still alive (null when there is none).
tWindow fMainWindow() noexcept;
// The window system's own window behind a real window (an SDL_Window*); null for a headless one.
void* fRealWindowHandle(tWindow window) noexcept;
// How many times the window system said that the window lost what it showed and must be shown
// again (an exposure: shown, uncovered); 0 for a headless window.
std::uint32_t fExposures(tWindow window) noexcept;
// The title (a real window's caption).
void fSetWindowText(tWindow window, const char* title) noexcept;
std::string fWindowText(tWindow window);

tWindowProcedure fWindowProcedure(tWindow window) noexcept;
// Returns the procedure it replaces.
tWindowProcedure fSetWindowProcedure(tWindow window, tWindowProcedure procedure) noexcept;
std::uint32_t fWindowStyle(tWindow window) noexcept;
std::uint32_t fWindowExStyle(tWindow window) noexcept;
void* fWindowInstance(tWindow window) noexcept;
std::string fWindowClassName(tWindow window);
// Whether the window's class names a menu.
bool fWindowClassHasMenu(tWindow window) noexcept;

// The window rectangle for a client rectangle: the headless frame is 8 pixels wide, the
// caption 23 pixels high and a menu bar 20 pixels.
void fAdjustWindowRect(tRect& rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle) noexcept;
// Moves and sizes the window (screen pixels, frame included); a change of its client size
// sends it cWmSize at once. A real window is kept on its display, its client area no larger
// than the display: its rectangle then says the place and size it was given.
void fMoveWindow(tWindow window, std::int32_t x, std::int32_t y, std::int32_t width,
                 std::int32_t height) noexcept;
// Asks for a client size, the position kept: a headless window takes it at once (as fMoveWindow,
// cWmSize sent); a real one has the size it was given (kept on its display, as fMoveWindow) at
// once, and cWmSize is posted once the window system grants it.
void fSetClientSize(tWindow window, std::int32_t clientWidth, std::int32_t clientHeight) noexcept;
// A real window fills its display (full screen on the desktop's mode) or goes back to its own
// size; the new size arrives as cWmSize. Headless windows keep theirs.
void fSetWindowFullScreen(tWindow window, bool fullScreen) noexcept;
tRect fWindowRect(tWindow window) noexcept;
// (0, 0, client width, client height).
tRect fClientRect(tWindow window) noexcept;
void fClientToScreen(tWindow window, std::int32_t& x, std::int32_t& y) noexcept;
void fShowWindow(tWindow window, bool visible, bool maximised) noexcept;
bool fIsWindowVisible(tWindow window) noexcept;

// The client area of a full-screen window and the desktop's work area (the display less the
// task bar); headless, a 1920 x 1080 display with a 40-pixel task bar unless set otherwise.
void fFullScreenClientSize(std::int32_t& width, std::int32_t& height) noexcept;
tRect fWorkArea() noexcept;
// The primary display's whole size in pixels, task bar included.
void fPrimaryScreenSize(std::int32_t& width, std::int32_t& height) noexcept;
void fSetHeadlessDisplay(std::int32_t width, std::int32_t height, std::int32_t taskBarHeight) noexcept;
// Whether a point (screen pixels) lies on the display, which begins at (0, 0).
bool fIsPointOnMonitor(std::int32_t x, std::int32_t y) noexcept;

// The calling thread's message queue.
bool fPostMessage(tWindow window, std::uint32_t message, tWParam wParam, tLParam lParam) noexcept;
void fPostQuitMessage(std::int32_t exitCode) noexcept;
// Takes the oldest waiting message (real windows' events are gathered first); false when none.
bool fPeekMessage(tMessage& message) noexcept;
void fTranslateMessage(const tMessage& message) noexcept;
// Hands the message to its window's procedure; 0 for a message without a live window.
tLResult fDispatchMessage(const tMessage& message) noexcept;
tLResult fSendMessage(tWindow window, std::uint32_t message, tWParam wParam, tLParam lParam) noexcept;
// What a window does with a message nobody handled (closing a window destroys it).
tLResult fDefWindowProc(tWindow window, std::uint32_t message, tWParam wParam, tLParam lParam) noexcept;

// The window with the keyboard focus (null: another program has it).
tWindow fForegroundWindow() noexcept;
void fSetForegroundWindow(tWindow window) noexcept;

// A virtual key's state as GetAsyncKeyState reports it: bit 15 while the key is down.
std::uint16_t fAsyncKeyState(std::uint32_t virtualKey) noexcept;
void fSetKeyDown(std::uint32_t virtualKey, bool down) noexcept;

// Touch input, positions in hundredths of a screen pixel.
constexpr std::uint32_t cTouchEventMove = 0x1;
constexpr std::uint32_t cTouchEventDown = 0x2;
constexpr std::uint32_t cTouchEventUp = 0x4;
constexpr std::uint32_t cTouchEventPrimary = 0x10;

struct tTouchInput
{
    std::int32_t mX = 0;
    std::int32_t mY = 0;
    std::uint32_t mId = 0;
    std::uint32_t mFlags = 0;
};

bool fRegisterTouchWindow(tWindow window) noexcept;
bool fIsTouchWindow(tWindow window) noexcept;
// Posts cWmTouch with the count in wParam's low word and a handle to the records in lParam.
bool fPostTouchInput(tWindow window, const tTouchInput* inputs, std::uint32_t count) noexcept;
// Copies `count` records of a touch message; false for an unknown handle, too many records,
// or an injected failure.
bool fGetTouchInputInfo(tLParam handle, std::uint32_t count, tTouchInput* inputs) noexcept;
void fCloseTouchInputHandle(tLParam handle) noexcept;
void fInjectTouchReadFailures(std::uint32_t count) noexcept;

// Closing without a user. A headless window has no close button, so the layer closes the main
// window on two stand-in requests, which hold for real windows too: after a number of frames
// (one frame is one message pump drained to empty; the environment variable
// GAVROLT_HEADLESS_CLOSE_FRAMES gives the number, read at the first pump; 0 or unset is never),
// and when the process receives SIGINT or SIGTERM once `fCloseOnTerminationSignals` has been
// called. Either way the oldest live window is posted cWmClose (a quit message when there is
// none), as a user closing it would, after the running frame however long it takes. A signal
// whose close no message pump takes because the running frame does not end (it spins for two
// seconds of its thread's processor time, or eight times what frames take, or waits a minute on
// the clock) ends the process by that signal, as does a second signal.
void fSetHeadlessCloseAfterFrames(std::uint32_t frames) noexcept;
void fCloseOnTerminationSignals() noexcept;
namespace Test
{
// How long a frame that waits without spinning is given after a signal (a minute by default).
void fSetBlockedFrameGrace(std::chrono::milliseconds grace) noexcept;
// Headless windows again, as before fUseRealWindows, whatever a test before this one used; no
// window may be open.
void fUseHeadlessWindows() noexcept;
} // namespace Test

// Switches to real windows when the program was built with SDL2 and SDL opens a display (X11 or
// Wayland; SDL's dummy and off-screen drivers show nothing and do not count); false, staying
// headless, otherwise. Called before the first window is made. Either way `why` (when not null)
// says what was found: the driver and display, or why there is none.
bool fUseRealWindows(std::string* why = nullptr) noexcept;
bool fRealWindowsInUse() noexcept;
} // namespace Platform
