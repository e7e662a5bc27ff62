#pragma once

// What the window tests of the game program share: an X display of their own (Xvfb), the
// display's tools run on it, the game's window found by its title, its close asked for as a
// window manager asks, the frames the program saves waited for, and a person's input given
// between them.

#include "GameTree.hpp"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace GameTests
{
using tClock = std::chrono::steady_clock;

// How long anything the test waits for may take (a software-drawn window under the sanitizers
// is slow to come up).
inline constexpr std::chrono::seconds cPatience{60};

// A tool of the display's (xwininfo, xwd, xdotool) run to its end on the display.
inline TestSupport::tChildResult fOnDisplay(const std::string& display, const std::string& program,
                                            std::vector<std::string> arguments)
{
    TestSupport::tChildRun run;
    run.mProgram = program;
    run.mArguments = std::move(arguments);
    run.mEnvironment = {"DISPLAY=" + display};
    run.mTimeoutMs = 20000;
    return TestSupport::fRunChild(run);
}

// An X display of our own for the test's life.
class tXvfb
{
public:
    tXvfb()
    {
        TestSupport::tChildRun run;
        run.mProgram = "Xvfb";
        // A white root under the windows: what a window shows that nobody drew stands out from
        // the black the game clears to. The server prints its display number once it listens;
        // it does not reset when its last client leaves, so that one program run after another
        // finds it as the first did.
        run.mArguments = {"-displayfd", "1",         "-screen", "0",       "640x480x24",
                          "-wr",        "-nolisten", "tcp",     "-noreset"};
        run.mTimeoutMs = 20000;
        if (!mServer.fStart(run))
        {
            return;
        }
        mDisplay = ":" + mServer.fFirstLine();
        // The display counts once a client gets its answer.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(mAnswers = fOnDisplay(mDisplay, "xwininfo", {"-root"}).fExitCode() == 0) &&
               std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Empty when the server did not start.
    const std::string& fDisplay() const noexcept { return mDisplay; }
    // Whether a client got an answer on the display before the program's run.
    bool fAnswers() const noexcept { return mAnswers; }

private:
    TestSupport::tServerProcess mServer;
    std::string mDisplay;
    bool mAnswers = false;
};

// A window test on a display of its own: skipped where the program has no windows or Xvfb
// cannot start, failed when the display never answers.
class tWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifndef GAV_WITH_SDL2
        GTEST_SKIP() << "the program is built without SDL2: it has no windows";
#endif
        mXvfb.emplace();
        if (mXvfb->fDisplay().empty())
        {
            GTEST_SKIP() << "Xvfb cannot start here (scripts/setup installs it): no window test";
        }
        ASSERT_TRUE(mXvfb->fAnswers()) << "the display " << mXvfb->fDisplay() << " never answered";
    }
    const tXvfb& fXvfb() const { return *mXvfb; }

private:
    std::optional<tXvfb> mXvfb;
};

struct tWindowInfo
{
    unsigned long mId = 0;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

// The window of that title as xwininfo tells it; nothing while there is none.
inline std::optional<tWindowInfo> fFindWindow(const std::string& display, const std::string& title)
{
    const TestSupport::tChildResult found = fOnDisplay(display, "xwininfo", {"-name", title});
    if (found.fExitCode() != 0)
    {
        return std::nullopt;
    }
    tWindowInfo info;
    std::istringstream lines(found.mOutput);
    for (std::string line; std::getline(lines, line);)
    {
        std::sscanf(line.c_str(), "xwininfo: Window id: %lx", &info.mId);
        std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &info.mX);
        std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &info.mY);
        std::sscanf(line.c_str(), "  Width: %d", &info.mWidth);
        std::sscanf(line.c_str(), "  Height: %d", &info.mHeight);
    }
    return info;
}

// The window of that title once it is there; nothing when it has not come in time.
inline std::optional<tWindowInfo> fAwaitWindow(const std::string& display, const std::string& title)
{
    const auto deadline = tClock::now() + cPatience;
    std::optional<tWindowInfo> window;
    while (!(window = fFindWindow(display, title)) && tClock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return window;
}

// Asks the window to close as a window manager's close button does: the WM_DELETE_WINDOW
// message of the window's protocols.
inline bool fAskToClose(const std::string& display, unsigned long window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
    {
        return false;
    }
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

// The newest frame the program saved in the folder, by its number; empty before the first.
inline fs::path fNewestFrame(const fs::path& folder)
{
    fs::path newest;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        if (entry.path().extension() == ".png" && entry.path().filename() > newest.filename())
        {
            newest = entry.path();
        }
    }
    return newest;
}

// Waits for a frame saved after the given one (the program has run the frames between).
inline fs::path fWaitForFrameAfter(const fs::path& folder, const fs::path& after)
{
    const auto deadline = tClock::now() + cPatience;
    fs::path newest = fNewestFrame(folder);
    while (newest.filename() <= after.filename() && tClock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        newest = fNewestFrame(folder);
    }
    // A frame is written whole before the next exists; the newest may still be being written.
    return newest.filename() > after.filename() ? newest : fs::path();
}

// The frame number of a saved frame ("frame-NNNNNN.png"); 0 for none.
inline unsigned long fSavedFrameNumber(const fs::path& frame)
{
    return frame.empty() ? 0ul : std::stoul(frame.filename().string().substr(6, 6));
}

// A person at the program's window, giving input through the display's xdotool: each move,
// click or key is followed by a saved frame or more, so that the program sees each in frames of
// its own. Window points are relative to the window's upper-left corner.
class tAtTheWindow
{
public:
    tAtTheWindow(std::string display, const tWindowInfo& window, fs::path folder)
        : mDisplay(std::move(display)), mWindow(window), mFolder(std::move(folder))
    {
    }
    // Runs the xdotool command, then waits for a frame saved after it.
    void fDo(const std::vector<std::string>& command) const
    {
        EXPECT_EQ(fOnDisplay(mDisplay, "xdotool", command).fExitCode(), 0) << command[0];
        fWaitForFrameAfter(mFolder, fNewestFrame(mFolder));
    }
    void fFocus() const { fDo({"windowfocus", "--sync", std::to_string(mWindow.mId)}); }
    void fMoveTo(int x, int y) const
    {
        fDo({"mousemove", "--sync", std::to_string(mWindow.mX + x), std::to_string(mWindow.mY + y)});
    }
    void fClick() const { fDo({"click", "1"}); }
    // The pointer moved by (dx, dy) from where it is, in one step.
    void fMoveBy(int dx, int dy) const
    {
        // A negative step would read as an option: "--" ends them.
        fDo({"mousemove_relative", "--sync", "--", std::to_string(dx), std::to_string(dy)});
    }
    // The left button pressed and kept down, and let go.
    void fPress() const { fDo({"mousedown", "1"}); }
    void fRelease() const { fDo({"mouseup", "1"}); }
    void fKey(const std::string& key) const { fDo({"key", "--delay", "0", key}); }
    // Waits until the program has saved the frame `frames` after its newest saved one now
    // (false when that took longer than the patience allows).
    bool fWaitFrames(unsigned long frames) const
    {
        const auto deadline = tClock::now() + cPatience;
        const unsigned long until = fSavedFrameNumber(fNewestFrame(mFolder)) + frames;
        while (fSavedFrameNumber(fNewestFrame(mFolder)) < until)
        {
            if (tClock::now() >= deadline)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    const tWindowInfo& fWindow() const noexcept { return mWindow; }
    const fs::path& fFolder() const noexcept { return mFolder; }

private:
    std::string mDisplay;
    tWindowInfo mWindow;
    fs::path mFolder;
};
} // namespace GameTests
