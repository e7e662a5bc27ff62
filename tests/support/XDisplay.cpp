#include "support/XDisplay.hpp"

#include "support/TestTime.hpp"

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros name words that GoogleTest's headers use.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include <pthread.h>
#include <signal.h>

namespace TestSupport
{
namespace
{
// What the handlers found in the calls now running: Xlib's handlers are the process's, so one
// talk to a display runs at a time.
std::mutex gTalking;
std::string gFailure;

int fOnXError(Display* connection, XErrorEvent* error)
{
    if (gFailure.empty())
    {
        char text[256] = {};
        XGetErrorText(connection, error->error_code, text, sizeof(text));
        char request[128] = {};
        const std::string number = std::to_string(error->request_code);
        XGetErrorDatabaseText(connection, "XRequest", number.c_str(), number.c_str(), request,
                              sizeof(request));
        std::ostringstream failure;
        failure << "X error " << text << " on " << request << " (resource 0x" << std::hex << error->resourceid
                << ")";
        gFailure = failure.str();
    }
    return 0;
}

int fOnConnectionLost(Display*)
{
    gFailure = "the connection to the X server was lost";
    return 0;
}

// In place of Xlib's exit once the connection is lost: the calls return, and the connection is
// not used again.
void fStayAfterConnectionLost(Display*, void*) {}
} // namespace

tChildResult fOnDisplay(const std::string& display, const std::string& program,
                        std::vector<std::string> arguments)
{
    tChildRun run;
    run.mProgram = program;
    run.mArguments = std::move(arguments);
    run.mEnvironment = {"DISPLAY=" + display};
    return fRunChild(run);
}

tXvfb::tXvfb(int width, int height)
{
    tChildRun run;
    run.mProgram = "Xvfb";
    // A white root under the windows: what a window shows that nobody drew stands out from the
    // black the game clears to. The server prints its display number once it listens; it does not
    // reset when its last client leaves, so that one program run after another finds it as the
    // first did.
    run.mArguments = {"-displayfd",
                      "1",
                      "-screen",
                      "0",
                      std::to_string(width) + "x" + std::to_string(height) + "x24",
                      "-wr",
                      "-nolisten",
                      "tcp",
                      "-noreset"};
    if (!mServer.fStart(run))
    {
        return;
    }
    mDisplay = ":" + mServer.fFirstLine();
    // The display counts once a client gets its answer.
    const auto deadline = fTestDeadline();
    while (!(mAnswers = fOnDisplay(mDisplay, "xwininfo", {"-root"}).fExitCode() == 0) &&
           std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string fTalkToDisplay(const std::string& display, const std::function<void(_XDisplay*)>& calls)
{
    const std::lock_guard<std::mutex> one(gTalking);
    gFailure.clear();
    const XErrorHandler errors = XSetErrorHandler(fOnXError);
    const XIOErrorHandler lost = XSetIOErrorHandler(fOnConnectionLost);
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
    {
        gFailure = "the X display " + display + " could not be opened";
    }
    else
    {
        // A write to a server that is gone raises SIGPIPE, which would end this program: on this
        // thread it waits blocked and is taken back before the thread goes on.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
        XSetIOErrorExitHandler(connection, fStayAfterConnectionLost, nullptr);
        calls(connection);
        // The errors of requests not answered yet come in now.
        XSync(connection, False);
        XCloseDisplay(connection);
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&before, SIGPIPE) == 0)
        {
            const timespec now{0, 0};
            sigtimedwait(&pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    XSetIOErrorHandler(lost);
    XSetErrorHandler(errors);
    return gFailure;
}

bool fAskToClose(const std::string& display, unsigned long window)
{
    bool sent = false;
    const std::string failure =
        fTalkToDisplay(display,
                       [&](Display* connection)
                       {
                           XEvent event;
                           std::memset(&event, 0, sizeof(event));
                           event.xclient.type = ClientMessage;
                           event.xclient.window = window;
                           event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
                           event.xclient.format = 32;
                           event.xclient.data.l[0] =
                               static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
                           event.xclient.data.l[1] = CurrentTime;
                           sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
                       });
    if (!failure.empty())
    {
        ADD_FAILURE() << "the window 0x" << std::hex << window << " of the display " << display
                      << " was not asked to close: " << failure;
        return false;
    }
    return sent;
}
} // namespace TestSupport
