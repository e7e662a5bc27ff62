#include "platform/window/Window.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

#ifdef GAV_WITH_SDL2
#include <SDL.h>
#endif

namespace Platform
{
namespace
{
std::vector<tMessage> gSeen;

tLResult fRecordingProcedure(tWindow window, std::uint32_t message, tWParam wParam, tLParam lParam)
{
    gSeen.push_back({window, message, wParam, lParam});
    return fDefWindowProc(window, message, wParam, lParam);
}

// A registered class and one window of it, both gone at the end.
class Window : public ::testing::Test
{
protected:
    Window()
    {
        Platform::Test::fUseHeadlessWindows();
        gSeen.clear();
        tWindowClass windowClass;
        windowClass.mName = "PlatformWindowTest";
        windowClass.mProcedure = &fRecordingProcedure;
        fRegisterWindowClass(windowClass);
        mWindow = fCreateWindow("PlatformWindowTest", "Test", cWsOverlappedWindow, 0);
    }
    ~Window() override
    {
        fDestroyWindow(mWindow);
        fUnregisterWindowClass("PlatformWindowTest");
    }

    // Dispatches everything waiting; the messages that were not for a window come back.
    std::vector<tMessage> fDrain()
    {
        std::vector<tMessage> threadMessages;
        tMessage message;
        while (fPeekMessage(message))
        {
            if (message.mWindow == nullptr)
            {
                threadMessages.push_back(message);
            }
            fDispatchMessage(message);
        }
        return threadMessages;
    }

    tWindow mWindow = nullptr;
};
} // namespace

TEST_F(Window, MessagesArriveInOrderAndAClosedWindowIsGone)
{
    ASSERT_NE(mWindow, nullptr);
    EXPECT_FALSE(fRegisterWindowClass({"PlatformWindowTest", &fRecordingProcedure}));
    EXPECT_FALSE(fUnregisterWindowClass("PlatformWindowTest")) << "a window of it exists";
    fPostMessage(mWindow, cWmChar, 'a', 0);
    fPostQuitMessage(3);
    fPostMessage(mWindow, cWmClose, 0, 0);
    fPostMessage(mWindow, cWmChar, 'b', 0); // its window is gone by then
    const std::vector<tMessage> quit = fDrain();
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0].mMessage, cWmQuit);
    EXPECT_EQ(quit[0].mWParam, 3u);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].mWParam, static_cast<tWParam>('a'));
    EXPECT_EQ(gSeen[1].mMessage, cWmClose);
    EXPECT_FALSE(fIsWindow(mWindow));
}

TEST_F(Window, FramesAndSizes)
{
    tRect rect{0, 0, 100, 50};
    fAdjustWindowRect(rect, cWsOverlappedWindow, true, 0);
    EXPECT_EQ(rect.mLeft, -8);
    EXPECT_EQ(rect.mTop, -8 - 23 - 20);
    EXPECT_EQ(rect.mRight, 108);
    EXPECT_EQ(rect.mBottom, 58);
    tRect popup{0, 0, 100, 50};
    fAdjustWindowRect(popup, cWsPopup, false, 0);
    EXPECT_EQ(popup.fWidth(), 100);

    fMoveWindow(mWindow, 10, 20, 116, 89);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].mMessage, cWmSize);
    EXPECT_EQ(gSeen[0].mLParam, (50 << 16) | 100); // 89 less the caption and the frame
    fMoveWindow(mWindow, 30, 40, 116, 89);
    EXPECT_EQ(gSeen.size(), 1u) << "a move alone sends no size";
    std::int32_t x = 1, y = 2;
    fClientToScreen(mWindow, x, y);
    EXPECT_EQ(x, 30 + 8 + 1);
    EXPECT_EQ(y, 40 + 31 + 2);
}

TEST(HeadlessDisplay, PointsOnItAndItsAreas)
{
    Platform::Test::fUseHeadlessWindows();
    fSetHeadlessDisplay(800, 600, 40);
    EXPECT_TRUE(fIsPointOnMonitor(0, 0));
    EXPECT_TRUE(fIsPointOnMonitor(799, 599));
    EXPECT_FALSE(fIsPointOnMonitor(800, 10));
    EXPECT_FALSE(fIsPointOnMonitor(10, 600));
    EXPECT_FALSE(fIsPointOnMonitor(-1, 10));
    const tRect area = fWorkArea();
    EXPECT_EQ(area.fWidth(), 800);
    EXPECT_EQ(area.fHeight(), 560);
    fSetHeadlessDisplay(1920, 1080, 40);
}

TEST_F(Window, TouchRecordsAreReadOnceThroughTheirHandle)
{
    const tTouchInput inputs[2] = {{100, 200, 1, cTouchEventDown}, {300, 400, 2, cTouchEventMove}};
    ASSERT_TRUE(fPostTouchInput(mWindow, inputs, 2));
    tMessage message;
    ASSERT_TRUE(fPeekMessage(message));
    EXPECT_EQ(message.mMessage, cWmTouch);
    EXPECT_EQ(message.mWParam, 2u);
    tTouchInput read[2];
    EXPECT_FALSE(fGetTouchInputInfo(message.mLParam, 3, read));
    fInjectTouchReadFailures(1);
    EXPECT_FALSE(fGetTouchInputInfo(message.mLParam, 2, read));
    ASSERT_TRUE(fGetTouchInputInfo(message.mLParam, 2, read));
    EXPECT_EQ(read[1].mY, 400);
    fCloseTouchInputHandle(message.mLParam);
    EXPECT_FALSE(fGetTouchInputInfo(message.mLParam, 1, read));
}

// A frame is a pump drained to empty: with three frames asked for, the close message is what
// the third pump finds, addressed to the oldest window.
TEST_F(Window, HeadlessCloseComesOnTheAskedFrame)
{
    tWindow later = fCreateWindow("PlatformWindowTest", "Later", cWsOverlappedWindow, 0);
    fSetHeadlessCloseAfterFrames(3);
    tMessage message;
    EXPECT_FALSE(fPeekMessage(message));
    fPostMessage(mWindow, cWmSize, 0, 0);
    ASSERT_TRUE(fPeekMessage(message));
    EXPECT_EQ(message.mMessage, cWmSize);
    EXPECT_FALSE(fPeekMessage(message));
    ASSERT_TRUE(fPeekMessage(message));
    EXPECT_EQ(message.mMessage, cWmClose);
    EXPECT_EQ(message.mWindow, mWindow);
    // Asked once only.
    for (int frame = 0; frame < 5; ++frame)
    {
        EXPECT_FALSE(fPeekMessage(message));
    }
    fDestroyWindow(later);
}

// A termination signal during frames that all take that long, and then in a frame that takes
// the second time, waiting or spinning on the processor: the program's frame loop as the message
// pump sees it, in a process of its own (the signal's watchdog lives as long as the process).
// Each frame drains the queue and then works for its time; a frame that drains a quit message
// ends the process with status 0.
namespace
{
[[noreturn]] void fFramesWithASignal(std::chrono::milliseconds frames,
                                     std::chrono::milliseconds signalledFrame, bool spins)
{
    fCloseOnTerminationSignals();
    for (int frame = 0;; ++frame)
    {
        tMessage message;
        while (fPeekMessage(message))
        {
            if (message.mMessage == cWmQuit)
            {
                std::exit(0);
            }
        }
        if (frame == 6)
        {
            std::raise(SIGTERM);
            const auto until = std::chrono::steady_clock::now() + signalledFrame;
            while (spins && std::chrono::steady_clock::now() < until)
            {
            }
            std::this_thread::sleep_until(until);
        }
        else
        {
            std::this_thread::sleep_for(frames);
        }
    }
}
} // namespace

// Frames of 0.6 s each, the one that takes the signal ending 0.9 s after it, and frames of 10 ms
// whose signalled frame waits 3 s (as a frame does on a loaded machine): the pump takes the
// close in order after the frame, however long it took. A frame that spins for an hour, and one
// that waits for an hour (its wait given half a second here), are stopped by the signal,
// saying so.
TEST(TerminationSignal, FramesEndInOrderWhateverTheyTakeAndAFrameThatNeverEndsIsStopped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using std::chrono::milliseconds;
    EXPECT_EXIT(fFramesWithASignal(milliseconds(600), milliseconds(900), false), ::testing::ExitedWithCode(0),
                "");
    EXPECT_EXIT(fFramesWithASignal(milliseconds(10), milliseconds(3000), false), ::testing::ExitedWithCode(0),
                "");
    EXPECT_EXIT(fFramesWithASignal(milliseconds(10), milliseconds(3600000), true),
                ::testing::KilledBySignal(SIGTERM),
                "the running frame did not end after a termination signal");
    EXPECT_EXIT(
        {
            Platform::Test::fSetBlockedFrameGrace(milliseconds(500));
            fFramesWithASignal(milliseconds(10), milliseconds(3600000), false);
        },
        ::testing::KilledBySignal(SIGTERM), "the running frame did not end after a termination signal");
}

#ifdef GAV_WITH_SDL2
// A window of a class of its own through SDL's dummy driver, which makes windows without a
// display (it counts as real windows because SDL_VIDEODRIVER names it); null when either fails.
namespace
{
tWindow fDummySdlWindow(const char* className)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    tWindowClass windowClass;
    windowClass.mName = className;
    windowClass.mProcedure = &fRecordingProcedure;
    return fUseRealWindows() && fRegisterWindowClass(windowClass)
               ? fCreateWindow(className, className, cWsOverlappedWindow, 0)
               : nullptr;
}
} // namespace

// Events pushed into SDL's queue come out as the same messages as headless ones.
TEST(SdlWindow, EventsBecomeMessages)
{
    tWindow window = fDummySdlWindow("PlatformSdlTest");
    ASSERT_NE(window, nullptr);
    fRegisterTouchWindow(window);
    tMessage message;
    while (fPeekMessage(message))
    {
    }

    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, "a\xF0\x9F\x98\x80", sizeof(event.text.text));
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -1;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_LSHIFT;
    SDL_PushEvent(&event);

    std::vector<tMessage> messages;
    while (fPeekMessage(message))
    {
        messages.push_back(message);
    }
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].mWParam, static_cast<tWParam>('a'));
    EXPECT_EQ(messages[1].mWParam, 0xD83Du);
    EXPECT_EQ(messages[2].mWParam, 0xDE00u);
    EXPECT_EQ(messages[3].mMessage, cWmMouseWheel);
    EXPECT_EQ(messages[3].mWParam >> 16, 0xFF88u);
    EXPECT_NE(fAsyncKeyState(160) & 0x8000, 0);
    EXPECT_NE(fAsyncKeyState(16) & 0x8000, 0);
    fDestroyWindow(window);
    fUnregisterWindowClass("PlatformSdlTest");
}

// The key state a frame's poll reads (the poll comes once the pump drained the queue):
// a key pressed and let go within one frame is held for that frame and let go at the next, also
// when other events make the frame take several peeks; a mouse button is a key state as it is
// headless; losing the focus lets go of everything held; the window system's quit closes the
// main window; and the close-after-frames count holds for real windows too.
TEST(SdlWindow, APressWithinAFrameIsSeenOnceAndTheFocusLetsGoOfKeys)
{
    tWindow window = fDummySdlWindow("PlatformSdlKeys");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(fMainWindow(), window);
    auto* const real = static_cast<SDL_Window*>(fRealWindowHandle(window));
    ASSERT_NE(real, nullptr);
    gSeen.clear();
    const auto frame = []
    {
        std::vector<tMessage> messages;
        tMessage message;
        while (fPeekMessage(message))
        {
            messages.push_back(message);
        }
        return messages;
    };
    const auto push = [](Uint32 type, auto fill)
    {
        SDL_Event event{};
        event.type = type;
        fill(event);
        SDL_PushEvent(&event);
    };
    const auto key = [&](Uint32 type, SDL_Keycode sym)
    { push(type, [sym](SDL_Event& e) { e.key.keysym.sym = sym; }); };
    frame();

    // Down and up in one frame, with typed text between them (a second peek of the frame).
    key(SDL_KEYDOWN, SDLK_a);
    push(SDL_TEXTINPUT, [](SDL_Event& e) { SDL_strlcpy(e.text.text, "a", sizeof(e.text.text)); });
    key(SDL_KEYUP, SDLK_a);
    push(SDL_MOUSEBUTTONDOWN, [](SDL_Event& e) { e.button.button = SDL_BUTTON_RIGHT; });
    push(SDL_MOUSEBUTTONUP, [](SDL_Event& e) { e.button.button = SDL_BUTTON_RIGHT; });
    EXPECT_EQ(frame().size(), 1u) << "the typed character";
    EXPECT_NE(fAsyncKeyState('A') & 0x8000, 0);
    EXPECT_NE(fAsyncKeyState(0x02) & 0x8000, 0) << "the right button";
    frame();
    EXPECT_EQ(fAsyncKeyState('A') & 0x8000, 0);
    EXPECT_EQ(fAsyncKeyState(0x02) & 0x8000, 0);

    // Held over frames until the focus goes: the release of a key let go elsewhere never comes.
    key(SDL_KEYDOWN, SDLK_LEFT);
    push(SDL_MOUSEBUTTONDOWN, [](SDL_Event& e) { e.button.button = SDL_BUTTON_LEFT; });
    frame();
    frame();
    EXPECT_NE(fAsyncKeyState(37) & 0x8000, 0);
    EXPECT_NE(fAsyncKeyState(0x01) & 0x8000, 0);
    push(SDL_WINDOWEVENT,
         [real](SDL_Event& e)
         {
             e.window.windowID = SDL_GetWindowID(real);
             e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
         });
    frame();
    EXPECT_EQ(fAsyncKeyState(37) & 0x8000, 0);
    EXPECT_EQ(fAsyncKeyState(0x01) & 0x8000, 0);

    // The window system's quit is the main window's close.
    push(SDL_QUIT, [](SDL_Event&) {});
    std::vector<tMessage> messages = frame();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mMessage, cWmClose);
    EXPECT_EQ(messages[0].mWindow, window);

    // The frame after the asked count closes it too.
    fSetHeadlessCloseAfterFrames(2);
    EXPECT_TRUE(frame().empty());
    messages = frame();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mMessage, cWmClose);

    fDestroyWindow(window);
    fUnregisterWindowClass("PlatformSdlKeys");
}
#endif
} // namespace Platform
