#pragma once

// An X display of a test's own (Xvfb), the display's tools run on it, and X calls made from the
// test program itself. Xlib ends a program that meets an X error (a window that went away before
// a message reached it) or loses its connection (the server gone); here such a failure becomes
// the failure of the running test, and the next test runs.

#include "support/ChildProcess.hpp"

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

// Xlib's connection, without Xlib's header (its macros name common words).
struct _XDisplay;

namespace TestSupport
{
// A tool of the display's (xwininfo, xwd, xdotool) run to its end on the display.
tChildResult fOnDisplay(const std::string& display, const std::string& program,
                        std::vector<std::string> arguments);

// An X display of our own for the test's life, ended with it, its screen of the size given.
class tXvfb
{
public:
    explicit tXvfb(int width = 640, int height = 480);
    // Empty when the server did not start.
    const std::string& fDisplay() const noexcept { return mDisplay; }
    // Whether a client got an answer on the display before the program's run.
    bool fAnswers() const noexcept { return mAnswers; }
    // The server's process (0 when it did not start).
    pid_t fPid() const noexcept { return mServer.fPid(); }

private:
    tServerProcess mServer;
    std::string mDisplay;
    bool mAnswers = false;
};

// Runs the calls on a connection to the display of their own, opened for them and closed after
// (a connection that was lost is never used again). What went wrong, for a message: the X error
// the calls met first (its name and request), the connection lost or never opened; empty when
// nothing did.
std::string fTalkToDisplay(const std::string& display, const std::function<void(_XDisplay*)>& calls);

// Asks the window to close as a window manager's close button does: the WM_DELETE_WINDOW
// message of the window's protocols. Whether it was sent; when not (the window went away, the
// display did), the running test fails with what went wrong.
bool fAskToClose(const std::string& display, unsigned long window);
} // namespace TestSupport
