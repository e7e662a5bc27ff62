// A person in the window game's front end finds a co-op game on this machine and joins it: a
// host (`gavrolt --headless --fast --host PORT`) beside the test, and the window game on an X
// display of the test's own (Xvfb), whose front end the person clicks through with xdotool.

#include "CoopRuns.hpp"
#include "GameTree.hpp"
#include "GameWindow.hpp"
#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <future>
#include <regex>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

class GameWindowCoop : public GameTests::tWindowTest
{
};

// Whether the program has ended (it is left for its run to collect).
bool fEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
}

// The first word of the result line ("won" or "lost"), empty without one.
std::string fOutcome(const std::string& output)
{
    static const std::regex cResult("(won|lost) score [0-9]+ medal [a-z]+ time [0-9.]+ kills");
    std::smatch parts;
    return std::regex_search(output, parts, cResult) ? parts[1].str() : std::string();
}

// The front end's "Co-op" button (the stage's 640, 595) starts the multiplayer search, which
// finds the host's game by LAN discovery on the port the option file names; the window game
// joins it, plays the host's match (its hash lines end the window's run with the match) and
// ends with the host's outcome. Before the click nothing is searched; "Play" is never clicked.
TEST_F(GameWindowCoop, APersonFindsTheHostsGameFromTheFrontEndAndJoinsIt)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    GameTests::fPrepareTree(hostTree);
    GameTests::fPrepareTree(clientTree);
    clientTree.fWrite("coopport.ini", "Network_FrontEndCoopPort = " + std::to_string(port) + "\n");
    std::future<TestSupport::tChildResult> hosting =
        GameTests::fHostBeside(GameTests::fCoopRun(hostTree, {"--host", std::to_string(port)}));

    const fs::path folder = clientTree.fTree() / "frames";
    const fs::path lobbies = clientTree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = clientTree.fProgramRun(
        {"--window", "--fast", "--size", "640x360", "--state-hash", "--save-frames", folder.string(),
         "--save-every", "5"},
        {"DISPLAY=" + fXvfb().fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
    std::atomic<bool> clicking = false;
    bool clicked = false;
    std::string searchStarted = "never";
    run.mWhileRunning = [&](pid_t)
    {
        std::optional<GameTests::tWindowInfo> window = GameTests::fAwaitWindow(fXvfb().fDisplay(), title);
        if (!window)
        {
            return;
        }
        GameTests::fWaitForFrameAfter(folder, GameTests::fWaitForFrameAfter(folder, {}));
        window = GameTests::fFindWindow(fXvfb().fDisplay(), title);
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(fXvfb().fDisplay(), *window, folder);
        at.fFocus();
        // Beside the buttons: the window takes the focus (there is no window manager).
        at.fMoveTo(window->mWidth / 8, window->mHeight / 9);
        at.fClick();
        at.fWaitFrames(30);
        at.fMoveTo(window->mWidth / 2, window->mHeight * 595 / 720);
        clicking = true;
        at.fClick();
        clicked = true;
    };
    run.mNoticeWhen = "The front end searches this machine for a co-op game";
    run.mOnNotice = [&] { searchStarted = clicking ? "after the click" : "before the click"; };
    const TestSupport::tChildResult client = TestSupport::fRunChild(run);
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_TRUE(clicked) << "the window or its frames never came";
    ASSERT_EQ(client.fExitCode(), 0);
    ASSERT_EQ(host.fExitCode(), 0);
    const std::string portText = std::to_string(port);
    EXPECT_EQ(GameTests::fLinesWith(
                  client.mErrors,
                  {("The front end searches this machine for a co-op game on port " + portText).c_str()}),
              1);
    EXPECT_EQ(
        GameTests::fLinesWith(
            client.mErrors, {("Joined the co-op game LAN discovery found at 127.0.0.1:" + portText).c_str()}),
        1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Co-op client: the match runs"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"A player joined; the match starts"}), 1);
    // The search started with the click on "Co-op", not before it.
    EXPECT_EQ(searchStarted, "after the click");
    const std::string outcome = fOutcome(host.mOutput);
    ASSERT_FALSE(outcome.empty());
    EXPECT_EQ(fOutcome(client.mOutput), outcome);
    EXPECT_NE(client.mOutput.find("Co-op client: units spawned"), std::string::npos);
}
// A search that finds nobody within its 15 s says so and leaves the person in the front end: the
// window stays open until it is closed, and the program ends as a closed window does (status 0),
// not with the failed session's status 3.
TEST_F(GameWindowCoop, ASearchThatFindsNobodyLeavesThePersonInTheFrontEnd)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    GameTests::fPrepareTree(tree);
    tree.fWrite("coopport.ini", "Network_FrontEndCoopPort = " + std::to_string(port) + "\n");
    const fs::path folder = tree.fTree() / "frames";
    const fs::path lobbies = tree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--fast", "--size", "640x360", "--save-frames", folder.string(), "--save-every", "5"},
        {"DISPLAY=" + fXvfb().fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
    std::atomic<bool> gaveUp = false;
    bool stillThere = false;
    bool closeSent = false;
    run.mNoticeWhen = "gavrolt: LAN discovery found no game hosted on port " + std::to_string(port);
    run.mOnNotice = [&] { gaveUp = true; };
    run.mWhileRunning = [&](pid_t pid)
    {
        std::optional<GameTests::tWindowInfo> window = GameTests::fAwaitWindow(fXvfb().fDisplay(), title);
        if (!window)
        {
            return;
        }
        GameTests::fWaitForFrameAfter(folder, GameTests::fWaitForFrameAfter(folder, {}));
        window = GameTests::fFindWindow(fXvfb().fDisplay(), title);
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(fXvfb().fDisplay(), *window, folder);
        at.fFocus();
        at.fMoveTo(window->mWidth / 8, window->mHeight / 9);
        at.fClick();
        at.fWaitFrames(30);
        at.fMoveTo(window->mWidth / 2, window->mHeight * 595 / 720);
        at.fClick();
        const auto deadline = TestSupport::fTestDeadline();
        while (!gaveUp && GameTests::tClock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The program goes on drawing its front end after the search gave up (a program that
        // ended saves no more frames: the wait ends with it).
        const unsigned long until = GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder)) + 30;
        while (gaveUp && !stillThere && !fEnded(pid) && GameTests::tClock::now() < deadline)
        {
            stillThere = GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder)) >= until;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // (The window of a program that ended is gone: Xlib would end the test on the error.)
        closeSent = !fEnded(pid) && GameTests::fAskToClose(fXvfb().fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    SCOPED_TRACE(result.mOutput + result.mErrors);
    ASSERT_TRUE(gaveUp.load());
    EXPECT_TRUE(stillThere);
    ASSERT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"Joined the co-op game"}), 0);
}
} // namespace
