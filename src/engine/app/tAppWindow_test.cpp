/*
 * Drives tAppWindow on the platform layer's headless display and checks geometry, clean-up after
 * failures, message routing and attaching to host windows. Posted messages wait until
 * fPumpMessages dispatches them, while sent ones go straight to the window procedure and return
 * its answer, which is how the host tests see who handled a message. The resize hook, the message
 * sink and the recorded host messages outlive a single window, so the tests clear them before use
 * or put them back at the end.
 */
#include "engine/app/tAppWindow.hpp"

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
// None of the engine's cases matches this number, so it stands for a message the engine has no
// interest in.
constexpr u32 cUserMessage = 0x0400;

struct tSizes
{
    std::vector<std::pair<u32, u32>> mSeen;
    // Static, because the hook is a plain function pointer. The object to write to comes back
    // through the context.
    static void fOnResize(void* context, u32 width, u32 height)
    {
        static_cast<tSizes*>(context)->mSeen.emplace_back(width, height);
    }
};

// The display size is set for each test, as the expected positions are worked out from 1920 x
// 1080. The hook is removed afterwards because it would otherwise still point to a local of the
// finished test.
class AppWindow : public ::testing::Test
{
protected:
    AppWindow() { Platform::fSetHeadlessDisplay(1920, 1080, 0); }
    ~AppWindow() override { tAppWindow::fSetResizeHook(nullptr, nullptr); }
};
} // namespace

TEST_F(AppWindow, ACentredWindowSitsInTheMiddleOfTheFullScreenArea)
{
    tAppWindow window;
    ASSERT_TRUE(window.fCreate("GavroltCentred", 1280, 720));
    const Platform::tRect frame = Platform::fWindowRect(window.fWindow());
    // 1280 x 720 inside an 8-pixel frame and a 23-pixel caption: 1296 x 759.
    EXPECT_EQ(frame.mLeft, 960 - 648);
    // Half of 759 is rounded down to 379, which puts the top at 161.
    EXPECT_EQ(frame.mTop, 540 - 379);
    EXPECT_EQ(Platform::fClientRect(window.fWindow()).fWidth(), 1280);
    EXPECT_EQ(Platform::fClientRect(window.fWindow()).fHeight(), 720);
    EXPECT_TRUE(Platform::fIsWindowVisible(window.fWindow()));

    // Larger than the screen: the frame is 2576 x 1479, so centring would give -328 and -199, and
    // both become 0.
    window.fSetClientSize(2560, 1440, tAppWindow::cCentred, tAppWindow::cCentred);
    EXPECT_EQ(Platform::fWindowRect(window.fWindow()).mLeft, 0);
    EXPECT_EQ(Platform::fWindowRect(window.fWindow()).mTop, 0);
}

TEST_F(AppWindow, AFailedCreationLeavesTheObjectEmpty)
{
    tAppWindow first, second;
    ASSERT_TRUE(first.fCreate("GavroltTwice", 64, 64));
    EXPECT_FALSE(second.fCreate("GavroltTwice", 64, 64)); // the class exists
    EXPECT_EQ(second.fWindow(), nullptr);
    EXPECT_TRUE(second.fClassName().empty());

    // Registration succeeds this time and the window itself fails, which is the path that has to
    // take the class back.
    Platform::fInjectWindowCreateFailures(1);
    tAppWindow third;
    EXPECT_FALSE(third.fCreate("GavroltFailing", 64, 64));
    EXPECT_TRUE(third.fClassName().empty());
    EXPECT_TRUE(third.fCreate("GavroltFailing", 64, 64)) << "the class of the failed window was unregistered";
}

TEST_F(AppWindow, AClosedWindowEndsThePump)
{
    tAppWindow window;
    ASSERT_TRUE(window.fCreate("GavroltPump", 320, 200));
    Platform::fPostMessage(window.fWindow(), cUserMessage, 0, 0);
    EXPECT_TRUE(window.fPumpMessages());
    Platform::fPostMessage(window.fWindow(), Platform::cWmClose, 0, 0);
    // Handling the close posts the quit message, and the same loop goes on to read it, so a single
    // call is enough to report the end.
    EXPECT_FALSE(window.fPumpMessages());
    EXPECT_TRUE(Platform::fIsWindow(window.fWindow())) << "closing only asks the run loop to end";
    // The quit message was used up by the call before, so the pump reports true again.
    EXPECT_TRUE(window.fPumpMessages());
}

// A sink sees every message first; answering 0 takes it from the engine (the close below
// never asks the run loop to end), answering 1 lets it go on.
TEST_F(AppWindow, TheMessageSinkSeesMessagesFirstAndMayTakeThem)
{
    struct tTakingSink : tAppMessageSink
    {
        u32 fOnMessage(Platform::tWindow, u32 message, Platform::tWParam, Platform::tLParam) override
        {
            mSeen.push_back(message);
            // Reads as (close and mTakeClose) ? 0 : 1, so any other message goes on.
            return message == Platform::cWmClose && mTakeClose ? 0 : 1;
        }
        std::vector<u32> mSeen;
        bool mTakeClose = true;
    } sink;
    tAppWindow window;
    ASSERT_TRUE(window.fCreate("GavroltSink", 320, 200));
    // Installed after fCreate, which already causes size messages. They would otherwise appear in
    // the exact list compared below.
    tAppWindow::fSetMessageSink(&sink);
    Platform::fPostMessage(window.fWindow(), cUserMessage, 0, 0);
    Platform::fPostMessage(window.fWindow(), Platform::cWmClose, 0, 0);
    EXPECT_TRUE(window.fPumpMessages());
    EXPECT_EQ(sink.mSeen, (std::vector<u32>{cUserMessage, Platform::cWmClose}));

    sink.mTakeClose = false;
    Platform::fPostMessage(window.fWindow(), Platform::cWmClose, 0, 0);
    EXPECT_FALSE(window.fPumpMessages());

    // The application's own sink takes nothing.
    tAppMessageSink plain;
    tAppWindow::fSetMessageSink(&plain);
    Platform::fPostMessage(window.fWindow(), Platform::cWmClose, 0, 0);
    // Each pump uses up its own quit message, so this false comes from the close posted just
    // before.
    EXPECT_FALSE(window.fPumpMessages());
    // The sink is a local declared after the window and so is gone before the window is destroyed.
    // Messages sent during that destruction must not reach it.
    tAppWindow::fSetMessageSink(nullptr);
}

TEST_F(AppWindow, SizeMessagesReachTheScreen)
{
    tSizes sizes;
    // Set before the window is made, so that the size given by fCreate is recorded too.
    tAppWindow::fSetResizeHook(&tSizes::fOnResize, &sizes);
    tAppWindow window;
    ASSERT_TRUE(window.fCreate("GavroltSizes", 640, 480));
    window.fSetClientSize(800, 600, 10, 10);
    Platform::fPostMessage(window.fWindow(), Platform::cWmSize, Platform::cSizeRestored, 0);
    EXPECT_TRUE(window.fPumpMessages());
    // The first size comes from fCreate and the second from fSetClientSize. The third comes from
    // the posted message, whose parameter is 0, yet the hook receives 800 x 600 because the size
    // is read from the window.
    const std::vector<std::pair<u32, u32>> expected{{640, 480}, {800, 600}, {800, 600}};
    EXPECT_EQ(sizes.mSeen, expected);
}

TEST_F(AppWindow, WheelAndCharactersAreSeenAndPassedOn)
{
    tAppWindow window;
    ASSERT_TRUE(window.fCreate("GavroltInput", 64, 64));
    std::vector<u32> typed;
    tCallbackListener<u32> listener(&typed, [](void* list, u32 c)
                                    { static_cast<std::vector<u32>*>(list)->push_back(c); });
    tKeyboard::fCharBroadcast().fConnect(&listener);
    // The total is shared and runs on between tests, so only the difference is compared.
    const s32 wheel = tMouse::fWheelTotal();
    // The wheel movement is the signed upper half of the low 32 bits: 0xFF88 is 65416, and 65416 -
    // 65536 = -120.
    Platform::fPostMessage(window.fWindow(), Platform::cWmMouseWheel, Platform::tWParam(0xFF88) << 16, 0);
    // A character above 0xFF shows that the whole 16-bit unit comes through and is not cut to a
    // byte.
    Platform::fPostMessage(window.fWindow(), Platform::cWmChar, 0x263A, 0);
    Platform::fPostMessage(window.fWindow(), Platform::cWmChar, u'a', 0);
    EXPECT_TRUE(window.fPumpMessages());
    EXPECT_EQ(tMouse::fWheelTotal(), wheel - 120);
    EXPECT_EQ(typed, (std::vector<u32>{0x263A, u'a'}));
}

namespace
{
// Global because a window procedure gets no context to record into.
std::vector<u32> gHostMessages;

Platform::tLResult fHostProcedure(Platform::tWindow, u32 message, Platform::tWParam, Platform::tLParam)
{
    gHostMessages.push_back(message);
    // Differs from the engine's 0 and from its gesture answer, so a 7 proves that the host's
    // procedure replied.
    return 7;
}

// A tool's window: a class of its own with the tool's procedure, and one window of it.
Platform::tWindow fMakeHostWindow(const char* className, Platform::tWindowProcedure procedure,
                                  const char* menu = nullptr)
{
    Platform::tWindowClass hostClass;
    hostClass.mName = className;
    hostClass.mProcedure = procedure;
    hostClass.mMenuName = menu;
    if (!Platform::fRegisterWindowClass(hostClass))
    {
        return nullptr;
    }
    return Platform::fCreateWindow(className, "Tool", Platform::cWsOverlappedWindow, 0);
}
} // namespace

TEST_F(AppWindow, AnAttachedHostSeesAllButTheGestureQuery)
{
    Platform::tWindow host = fMakeHostWindow("GavroltHostTool", &fHostProcedure, "ToolMenu");
    ASSERT_NE(host, nullptr);
    // Drops what making the window or an earlier test may have recorded.
    gHostMessages.clear();
    {
        tAppWindow window;
        window.fAttach(host);
        EXPECT_TRUE(window.fIsAttached());
        EXPECT_EQ(window.fClassName(), "GavroltHostTool");
        EXPECT_EQ(Platform::fSendMessage(host, Platform::cWmTabletQuerySystemGestureStatus, 0, 0),
                  tAppWindow::cGestureStatus);
        EXPECT_EQ(Platform::fSendMessage(host, Platform::cWmChar, 'x', 0), 7);
        // The engine's own close handling would have answered 0 and posted a quit message.
        EXPECT_EQ(Platform::fSendMessage(host, Platform::cWmClose, 0, 0), 7);
        EXPECT_TRUE(window.fPumpMessages()) << "the host handles its own close";
        // The gesture query is absent: the engine answered it without asking the host.
        EXPECT_EQ(gHostMessages, (std::vector<u32>{Platform::cWmChar, Platform::cWmClose}));
    }
    // Let go, the host has its own procedure back.
    EXPECT_TRUE(Platform::fIsWindow(host));
    EXPECT_EQ(Platform::fWindowProcedure(host), &fHostProcedure);
    EXPECT_EQ(Platform::fSendMessage(host, Platform::cWmClose, 0, 0), 7);
    // The message loop uses no window of its own, so an empty object can look for a stray quit
    // message.
    tAppWindow pump;
    EXPECT_TRUE(pump.fPumpMessages()) << "no quit message from the engine";
    // Letting go leaves the host's window and class in place, so the test removes them, the window
    // first.
    Platform::fDestroyWindow(host);
    EXPECT_TRUE(Platform::fUnregisterWindowClass("GavroltHostTool"));
}

namespace
{
std::vector<u32> gOtherHostMessages;

Platform::tLResult fOtherHostProcedure(Platform::tWindow, u32 message, Platform::tWParam, Platform::tLParam)
{
    gOtherHostMessages.push_back(message);
    // Not the other host's 7, so a mix-up of the two procedures would show in the answer.
    return 9;
}
} // namespace

TEST_F(AppWindow, EachAttachedHostKeepsItsOwnProcedure)
{
    Platform::tWindow first = fMakeHostWindow("GavroltHostFirst", &fHostProcedure);
    Platform::tWindow second = fMakeHostWindow("GavroltHostSecond", &fOtherHostProcedure);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    gHostMessages.clear();
    gOtherHostMessages.clear();
    {
        tAppWindow one;
        one.fAttach(first);
        {
            tAppWindow two;
            two.fAttach(second);
            // Both hosts now share the engine's procedure, and the window handle alone decides
            // which host is called.
            EXPECT_EQ(Platform::fSendMessage(first, Platform::cWmChar, 'a', 0), 7);
            EXPECT_EQ(Platform::fSendMessage(second, Platform::cWmChar, 'b', 0), 9);
        }
        EXPECT_EQ(Platform::fWindowProcedure(second), &fOtherHostProcedure);
        EXPECT_EQ(Platform::fWindowProcedure(first), &tAppWindow::fWndProc) << "still attached";
        // Detaching the second host removed its entry only, and the first is still found.
        EXPECT_EQ(Platform::fSendMessage(first, Platform::cWmClose, 0, 0), 7);
    }
    EXPECT_EQ(Platform::fWindowProcedure(first), &fHostProcedure);
    EXPECT_EQ(gHostMessages, (std::vector<u32>{Platform::cWmChar, Platform::cWmClose}));
    // Only 'b' was sent to the second window, so a single entry shows that nothing meant for the
    // first reached it.
    EXPECT_EQ(gOtherHostMessages, (std::vector<u32>{Platform::cWmChar}));
    Platform::fDestroyWindow(first);
    Platform::fDestroyWindow(second);
    EXPECT_TRUE(Platform::fUnregisterWindowClass("GavroltHostFirst"));
    EXPECT_TRUE(Platform::fUnregisterWindowClass("GavroltHostSecond"));
}
} // namespace Ekr
