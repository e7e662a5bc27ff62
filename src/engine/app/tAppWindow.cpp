/*
 * Creates or adopts a platform window and routes its messages. The window procedure is a plain
 * static function that is given a window handle but no object, so the host procedures, the resize
 * hook and the message sink live in file-level state shared by all tAppWindow objects. Creating
 * and attaching both begin with fDestroy, so an object holds at most one window and can be used
 * again. A message passes the sink, then the input devices, then either the host's own procedure
 * or the engine's close and resize handling.
 */
#include "engine/app/tAppWindow.hpp"

#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/input/tTouchDevice.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr
{
namespace
{
// The own procedure of each host window the engine is attached to, given back on detach.
struct tHostProcedure
{
    Platform::tWindow mWindow;
    Platform::tWindowProcedure mProcedure;
};

tGrowableArray<tHostProcedure>& fHostProcedures()
{
    static tNeverDestroyed<tGrowableArray<tHostProcedure>> procedures;
    return procedures.fGet();
}

// Gives null for a window of the engine's own. The result points into the array, so it must not be
// kept across a push or an erase.
tHostProcedure* fFindHostProcedure(Platform::tWindow window)
{
    for (tHostProcedure& entry : fHostProcedures())
    {
        if (entry.mWindow == window)
        {
            return &entry;
        }
    }
    return nullptr;
}

tAppWindow::tResizeHook gResizeHook = nullptr;
void* gResizeContext = nullptr;
tAppMessageSink* gMessageSink = nullptr;

constexpr u32 cClassStyle = 0x0008 | 0x0002 | 0x0001; // double clicks, redraw on resize
constexpr std::size_t cMaxClassName = 259;
} // namespace

bool tAppWindow::fCreate(const char* name, s32 clientWidth, s32 clientHeight, s32 iconId, s32 brush,
                         u32 style, u32 exStyle, s32 x, s32 y)
{
    fDestroy();
    // The name is stored first because the window class below points into this string.
    mClassName = name != nullptr ? name : "";
    mInstance = Platform::fModuleInstance();

    Platform::tWindowClass windowClass;
    windowClass.mName = mClassName.c_str();
    windowClass.mProcedure = &fWndProc;
    windowClass.mStyle = cClassStyle;
    windowClass.mIcon = iconId;
    windowClass.mBrush = brush;
    windowClass.mInstance = mInstance;
    const bool registered = Platform::fRegisterWindowClass(windowClass);
    mWindow = registered ? Platform::fCreateWindow(mClassName.c_str(), mClassName.c_str(), style, exStyle)
                         : nullptr;
    if (mWindow == nullptr)
    {
        // The class is removed only if this call registered it. When registration failed because
        // the name was taken, the class belongs to another window and must stay.
        if (registered)
        {
            Platform::fUnregisterWindowClass(mClassName.c_str());
        }
        mClassName.clear();
        mInstance = nullptr;
        return false;
    }
    // Both styles must be set before fSetClientSize, which works out the frame from them.
    mStyle = style;
    mExStyle = exStyle;
    mHasMenu = 0;
    fSetClientSize(clientWidth, clientHeight, x, y);
    Platform::fShowWindow(mWindow, (style & Platform::cWsVisible) != 0, false);
    return true;
}

void tAppWindow::fAttach(Platform::tWindow hostWindow)
{
    fDestroy();
    mAttached = 1;
    mWindow = hostWindow;
    mInstance = Platform::fWindowInstance(hostWindow);
    const Platform::tWindowProcedure previous = Platform::fWindowProcedure(hostWindow);
    // A window that already has the engine's procedure must not be recorded with it, or fWndProc
    // would call itself without end. The second check keeps a single entry per window, holding the
    // procedure found first.
    if (previous != &fWndProc && fFindHostProcedure(hostWindow) == nullptr)
    {
        fHostProcedures().fPushBack(tHostProcedure{hostWindow, previous});
    }
    mStyle = Platform::fWindowStyle(hostWindow);
    mExStyle = Platform::fWindowExStyle(hostWindow);
    // Swapped in only after the host's procedure is recorded, so that the first message to arrive
    // here can already be passed on.
    Platform::fSetWindowProcedure(hostWindow, &fWndProc);
    mClassName = Platform::fWindowClassName(hostWindow).substr(0, cMaxClassName);
    mHasMenu = Platform::fWindowClassHasMenu(hostWindow) ? 1 : 0;
}

void tAppWindow::fDestroy()
{
    if (mWindow == nullptr)
    {
        return;
    }
    if (mAttached == 0)
    {
        // The window goes before its class, since a class cannot be unregistered while a window of
        // it exists.
        Platform::fDestroyWindow(mWindow);
        Platform::fUnregisterWindowClass(mClassName.c_str());
    }
    else if (tHostProcedure* host = fFindHostProcedure(mWindow))
    {
        // The host gets its own procedure back.
        Platform::fSetWindowProcedure(mWindow, host->mProcedure);
        // Erased last, because the pointer is of no use afterwards. The index is the entry's
        // distance from the start of the array.
        fHostProcedures().fErase(static_cast<u32>(host - fHostProcedures().begin()));
    }
    // Back to the empty state. The null window makes a second call, such as the one from the
    // destructor, do nothing.
    mClassName.clear();
    mStyle = 0;
    mExStyle = 0;
    mHasMenu = 0;
    mAttached = 0;
    mWindow = nullptr;
    mInstance = nullptr;
}

void tAppWindow::fSetClientSize(s32 clientWidth, s32 clientHeight, s32 x, s32 y)
{
    Platform::tRect rect{0, 0, clientWidth, clientHeight};
    // Grows the client rectangle by frame, caption and menu. Its left and top may become negative,
    // so only width and height are used.
    Platform::fAdjustWindowRect(rect, mStyle, mHasMenu != 0, mExStyle);
    const s32 width = rect.fWidth();
    const s32 height = rect.fHeight();
    if (x == cCentred || y == cCentred)
    {
        s32 screenWidth = 0, screenHeight = 0;
        Platform::fFullScreenClientSize(screenWidth, screenHeight);
        if (x == cCentred)
        {
            // For a 1296 pixel wide frame on a 1920 pixel wide screen: 960 - 648 = 312.
            x = screenWidth / 2 - width / 2;
        }
        if (y == cCentred)
        {
            y = screenHeight / 2 - height / 2;
        }
    }
    // A frame wider than the screen gives a negative centred position, for example 960 - 1288 =
    // -328, and is placed at 0 so that its caption can be reached.
    Platform::fMoveWindow(mWindow, x < 0 ? 0 : x, y < 0 ? 0 : y, width, height);
}

void tAppWindow::fShow(bool maximised, bool visible)
{
    Platform::fShowWindow(mWindow, visible, maximised);
}

bool tAppWindow::fPumpMessages()
{
    Platform::tMessage message;
    while (Platform::fPeekMessage(message))
    {
        if (message.mMessage == Platform::cWmQuit)
        {
            // Messages behind the quit message stay queued. The quit message itself has been
            // removed, so a later call can return true again.
            return false;
        }
        Platform::fTranslateMessage(message);
        Platform::fDispatchMessage(message);
    }
    return true;
}

Platform::tLResult tAppWindow::fWndProc(Platform::tWindow window, u32 message, Platform::tWParam wParam,
                                        Platform::tLParam lParam)
{
    if (gMessageSink != nullptr && gMessageSink->fOnMessage(window, message, wParam, lParam) == 0)
    {
        return 0;
    }
    // The engine looks at these and passes them on.
    switch (message)
    {
        case Platform::cWmMouseWheel:
            tMouse::fOnWheelMessage(window, wParam, lParam);
            break;
        case Platform::cWmChar:
            tKeyboard::fOnCharMessage(window, wParam, lParam);
            break;
        case Platform::cWmTouch:
            tTouchDevice::fOnTouchMessage(window, wParam, lParam);
            break;
        case Platform::cWmTabletQuerySystemGestureStatus:
            // Answered here, so an attached host never sees this query.
            return cGestureStatus;
        default:
            break;
    }
    if (const tHostProcedure* host = fFindHostProcedure(window);
        host != nullptr && host->mProcedure != nullptr)
    {
        // A host decides about its own close and size messages: the engine neither posts a quit
        // message nor calls the resize hook for it.
        return host->mProcedure(window, message, wParam, lParam);
    }
    if (message == Platform::cWmClose)
    {
        // The close is not passed to the default handling, which would destroy the window. It
        // stays alive until fDestroy.
        Platform::fPostQuitMessage(0);
        return 0;
    }
    if (message == Platform::cWmSize && gResizeHook != nullptr)
    {
        // The size is read from the window, not unpacked from the message's parameters.
        const Platform::tRect client = Platform::fClientRect(window);
        gResizeHook(gResizeContext, static_cast<u32>(client.fWidth()), static_cast<u32>(client.fHeight()));
    }
    return Platform::fDefWindowProc(window, message, wParam, lParam);
}

void tAppWindow::fSetResizeHook(tResizeHook hook, void* context) noexcept
{
    gResizeHook = hook;
    gResizeContext = context;
}

void tAppWindow::fClearResizeHook(const void* context) noexcept
{
    // If another owner has installed its hook in the meantime, the context differs and the newer
    // hook stays.
    if (gResizeContext == context)
    {
        gResizeHook = nullptr;
        gResizeContext = nullptr;
    }
}

void tAppWindow::fSetMessageSink(tAppMessageSink* sink) noexcept
{
    // Only the pointer is kept, so the sink must outlive its use here or be replaced by null
    // first.
    gMessageSink = sink;
}

tAppMessageSink* tAppWindow::fMessageSink() noexcept
{
    return gMessageSink;
}
} // namespace Ekr
