// A test program that XDisplay_test runs as a child: tests on X displays of their own that meet
// what ends a window test program, each telling the display's server on its standard error
// ("probe: Xvfb <pid> on <display>") so that the parent can check it ended with them. Some of
// these tests fail on purpose; CTest never runs this program itself.

#include "support/XDisplay.hpp"

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros name words that GoogleTest's headers use.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace TestSupport
{
namespace
{
class XDisplayProbe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mXvfb.fDisplay().empty()) << "Xvfb did not start";
        ASSERT_TRUE(mXvfb.fAnswers());
        std::fprintf(stderr, "probe: Xvfb %d on %s\n", static_cast<int>(mXvfb.fPid()),
                     mXvfb.fDisplay().c_str());
        std::fflush(stderr);
    }
    tXvfb mXvfb;
};

// The window is gone before the message to close it is sent (as a game's window is when the
// game ended first): the X error fails this test alone.
TEST_F(XDisplayProbe, AWindowThatVanishes)
{
    Window window = 0;
    const std::string made = fTalkToDisplay(
        mXvfb.fDisplay(),
        [&](Display* connection)
        {
            window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 16, 16, 0, 0, 0);
            XMapWindow(connection, window);
            XSync(connection, False);
            XDestroyWindow(connection, window);
        });
    ASSERT_EQ(made, "");
    ASSERT_NE(window, 0u);
    fAskToClose(mXvfb.fDisplay(), window);
    std::fprintf(stderr, "probe: went on after the X error\n");
}

// The server goes while the test talks to it.
TEST_F(XDisplayProbe, LosesItsDisplay)
{
    const std::string failure = fTalkToDisplay(mXvfb.fDisplay(),
                                               [&](Display* connection)
                                               {
                                                   ::kill(mXvfb.fPid(), SIGKILL);
                                                   XSync(connection, False);
                                                   XInternAtom(connection, "WM_PROTOCOLS", False);
                                               });
    EXPECT_EQ(failure, "");
    std::fprintf(stderr, "probe: went on after the connection was lost\n");
}

TEST_F(XDisplayProbe, TheNextTestRuns)
{
    EXPECT_EQ(fTalkToDisplay(mXvfb.fDisplay(), [](Display* connection) { XSync(connection, False); }), "");
    EXPECT_EQ(fOnDisplay(mXvfb.fDisplay(), "xwininfo", {"-root"}).fExitCode(), 0);
}

// The program ends in the middle of a test, as GAV_PROBE_END says: "exit" as Xlib ends a program
// (exit(1)), "wait" until it is killed.
TEST_F(XDisplayProbe, EndsWhileItsDisplayRuns)
{
    const char* end = std::getenv("GAV_PROBE_END");
    if (end == nullptr)
    {
        GTEST_SKIP() << "GAV_PROBE_END is not set";
    }
    if (std::strcmp(end, "exit") == 0)
    {
        std::exit(1);
    }
    for (;;)
    {
        ::pause();
    }
}
} // namespace
} // namespace TestSupport
