// A person in the window game's front end finds a co-op game on this machine and joins it: a
// host (`gavrolt --headless --fast --host PORT`) beside the test, and the window game on an X
// display of the test's own (Xvfb), whose front end the person clicks through with xdotool and
// whose co-op panel the saved frames show (its texts read against FreeType's own layout).

#include "CoopRuns.hpp"
#include "GameHud.hpp"
#include "GameTree.hpp"
#include "GameWindow.hpp"
#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// The first frame saved after `after` in which `shows` holds (read whole), or nothing by the
// test's deadline; `after` becomes the last frame looked at.
std::optional<GameTests::tFrame> fAwaitFrameThat(const fs::path& folder, fs::path& after,
                                                 const std::function<bool(const GameTests::tFrame&)>& shows)
{
    const auto deadline = TestSupport::fTestDeadline();
    while (GameTests::tClock::now() < deadline)
    {
        const fs::path next = GameTests::fWaitForFrameAfter(folder, after);
        if (next.empty())
        {
            return std::nullopt;
        }
        // The newest frame may still be being written: the one before it is whole.
        GameTests::tFrame frame;
        std::string error;
        if (GameTests::fReadPngFrame(next, frame, error) && frame.mWidth != 0)
        {
            after = next;
            if (shows(frame))
            {
                return frame;
            }
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return std::nullopt;
}

// The count a number field shows, of 0 to 4: the digit the frame matches best, when it matches
// well (a thin digit such as "1" covers few pixels whole: 0.75) and clearly better than the
// others (by 0.2); "none" otherwise.
std::string fCountShown(const GameTests::tTextLayout& layout, const GameTests::tFrame& frame,
                        const GameTests::tMovieObject& field)
{
    std::vector<std::pair<double, std::string>> matches;
    for (const char* digit : {"0", "1", "2", "3", "4"})
    {
        matches.emplace_back(layout.fMatch(frame, field, digit, 70), digit);
    }
    std::sort(matches.rbegin(), matches.rend());
    return matches[0].first >= 0.75 && matches[0].first - matches[1].first >= 0.2 ? matches[0].second
                                                                                  : "none";
}

// A point of the front end's stage (1280 x 720) in the window.
std::pair<int, int> fOnStage(const GameTests::tWindowInfo& window, int x, int y)
{
    return {window.mWidth * x / 1280, window.mHeight * y / 720};
}

// Where the host and the window game run: side by side on this machine, or each on a machine of
// its own (network namespaces).
using tPlace = std::function<TestSupport::tChildRun(int machine, TestSupport::tChildRun run)>;

// The front end's "Co-op" button (the stage's 640, 595) starts the multiplayer search (of
// `searched`, "this machine" or "the local network", on the port the option file names), which
// finds the host's game by LAN discovery; once its time is up the co-op panel lists it (its count
// and `hostText` on the first game's button), the person clicks it, and the window game joins it,
// plays the host's match (its hash lines end the window's run with the match) and ends with the
// host's outcome. Before the click nothing is searched, and nothing is joined before the pick;
// "Play" is never clicked.
void fJoinTheHostsGameFromTheList(const GameTests::tXvfb& xvfb, const tPlace& place,
                                  const std::vector<std::string>& hostArguments, int port,
                                  const std::string& searched, const std::string& options,
                                  const std::string& hostText)
{
    const tGameTree hostTree;
    const tGameTree clientTree;
    GameTests::fPrepareTree(hostTree);
    GameTests::fPrepareTree(clientTree);
    // The window draws (its frames show the co-op panel).
    clientTree.fWrite("nodraw.ini", "");
    clientTree.fWrite("coopport.ini", "Network_FrontEndCoopPort = " + std::to_string(port) + "\n" + options);
    std::future<TestSupport::tChildResult> hosting =
        GameTests::fHostBeside(place(0, GameTests::fCoopRun(hostTree, hostArguments)));

    const fs::path folder = clientTree.fTree() / "frames";
    const fs::path lobbies = clientTree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run =
        place(1, clientTree.fProgramRun(
                     {"--window", "--fast", "--size", "640x360", "--state-hash", "--save-frames",
                      folder.string(), "--save-every", "5"},
                     {"DISPLAY=" + xvfb.fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()}));
    std::atomic<bool> clicking = false;
    bool clicked = false;
    bool listed = false;
    std::string countShown = "never";
    std::atomic<int> joinedLines = 0;
    int joinedBeforeThePick = -1;
    std::string searchStarted = "never";
    run.mWhileRunning = [&](pid_t)
    {
        std::optional<GameTests::tWindowInfo> window = GameTests::fAwaitWindow(xvfb.fDisplay(), title);
        if (!window)
        {
            return;
        }
        GameTests::fWaitForFrameAfter(folder, GameTests::fWaitForFrameAfter(folder, {}));
        window = GameTests::fFindWindow(xvfb.fDisplay(), title);
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(xvfb.fDisplay(), *window, folder);
        at.fFocus();
        // Beside the buttons: the window takes the focus (there is no window manager).
        at.fMoveTo(window->mWidth / 8, window->mHeight / 9);
        at.fClick();
        at.fWaitFrames(30);
        at.fMoveTo(window->mWidth / 2, window->mHeight * 595 / 720);
        clicking = true;
        at.fClick();
        clicked = true;
        // The panel lists one game: its count, and its host on the first game's button.
        const GameTests::tTextLayout layout;
        const std::map<std::string, GameTests::tMovieObject> movie = GameTests::fMovieObjects("frontend");
        fs::path last = GameTests::fNewestFrame(folder);
        const std::optional<GameTests::tFrame> list = fAwaitFrameThat(
            folder, last,
            [&](const GameTests::tFrame& frame)
            { return layout.fMatch(frame, movie.at("coopPanel.rooms.room0.label"), hostText, 70) >= 0.85; });
        if (!list)
        {
            return;
        }
        listed = true;
        countShown = fCountShown(layout, *list, movie.at("coopPanel.foundCount"));
        joinedBeforeThePick = joinedLines.load();
        const auto [x, y] = fOnStage(*window, 1040, 386);
        at.fMoveTo(x, y);
        at.fClick();
    };
    run.mNoticeWhen = "The front end searches " + searched + " for a co-op game";
    run.mOnNotice = [&] { searchStarted = clicking ? "after the click" : "before the click"; };
    run.mOnErrorLine = [&](const std::string& line)
    {
        if (line.find("Joined the co-op game") != std::string::npos)
        {
            ++joinedLines;
        }
    };
    const TestSupport::tChildResult client = TestSupport::fRunChild(run);
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_TRUE(clicked) << "the window or its frames never came";
    ASSERT_TRUE(listed) << "the co-op panel never listed the host's game";
    EXPECT_EQ(countShown, "1");
    EXPECT_EQ(joinedBeforeThePick, 0);
    ASSERT_EQ(client.fExitCode(), 0);
    ASSERT_EQ(host.fExitCode(), 0);
    const std::string portText = std::to_string(port);
    EXPECT_EQ(GameTests::fLinesWith(
                  client.mErrors,
                  {("The front end searches " + searched + " for a co-op game on port " + portText).c_str()}),
              1);
    EXPECT_EQ(
        GameTests::fLinesWith(client.mErrors, {("The front end lists 1 co-op game: " + hostText).c_str()}),
        1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors,
                                    {("The front end joins the co-op game at " + hostText).c_str()}),
              1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors,
                                    {("Joined the co-op game LAN discovery found at " + hostText).c_str()}),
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

TEST_F(GameWindowCoop, APersonFindsTheHostsGameFromTheFrontEndAndJoinsIt)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    fJoinTheHostsGameFromTheList(
        fXvfb(), [](int, TestSupport::tChildRun run) { return run; }, {"--host", std::to_string(port)}, port,
        "this machine", "", "127.0.0.1:" + std::to_string(port));
}

// With `Network_FrontEndCoopSearch = "Network"` the front end searches the local network by
// broadcast: a host on another machine (a network namespace of its own, joined to the window
// game's by a veth pair; root only) is listed by its address and joined.
TEST_F(GameWindowCoop, APersonFindsAGameOnAnotherMachineFromTheFrontEndByBroadcast)
{
    GameTests::tTwoMachines machines;
    std::string why;
    if (!machines.fMake(why))
    {
        GTEST_SKIP() << why;
    }
    const std::string host = std::string(GameTests::tTwoMachines::cHostAddress) + ":6210";
    fJoinTheHostsGameFromTheList(
        fXvfb(),
        [&](int machine, TestSupport::tChildRun run) { return machines.fOn(machine, std::move(run)); },
        {"--host", host}, 6210, "the local network", "Network_FrontEndCoopSearch = \"Network\"\n", host);
}

// A search that finds nobody says so, in its log and in the co-op panel ("No co-op game found",
// a count of 0), and leaves the person in the front end, who searches again with "Search again"
// (the same again); the window stays open until it is closed, and the program ends as a closed
// window does (status 0), not with a failed session's status 3.
TEST_F(GameWindowCoop, ASearchThatFindsNobodyLeavesThePersonInTheFrontEnd)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    GameTests::fPrepareTree(tree);
    tree.fWrite("nodraw.ini", "");
    tree.fWrite("coopport.ini", "Network_FrontEndCoopPort = " + std::to_string(port) + "\n");
    const fs::path folder = tree.fTree() / "frames";
    const fs::path lobbies = tree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--fast", "--size", "640x360", "--save-frames", folder.string(), "--save-every", "5"},
        {"DISPLAY=" + fXvfb().fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
    std::atomic<int> gaveUp = 0;
    bool stillThere = false;
    bool closeSent = false;
    bool noneShown = false;
    std::string countShown = "never";
    const std::string noGame = "gavrolt: LAN discovery found no game hosted on port " + std::to_string(port);
    run.mOnErrorLine = [&](const std::string& line)
    {
        if (line.find(noGame) != std::string::npos)
        {
            ++gaveUp;
        }
    };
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
        while (gaveUp == 0 && GameTests::tClock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The panel says so, and its "Search again" (the stage's 1040, 640) searches again.
        const GameTests::tTextLayout layout;
        const std::map<std::string, GameTests::tMovieObject> movie = GameTests::fMovieObjects("frontend");
        fs::path last = GameTests::fNewestFrame(folder);
        const std::optional<GameTests::tFrame> none =
            fAwaitFrameThat(folder, last,
                            [&](const GameTests::tFrame& frame) {
                                return layout.fMatch(frame, movie.at("coopPanel.rooms.none"),
                                                     "No co-op game found", 70) >= 0.85;
                            });
        if (!none)
        {
            return;
        }
        noneShown = true;
        countShown = fCountShown(layout, *none, movie.at("coopPanel.foundCount"));
        const auto [x, y] = fOnStage(*window, 1040, 640);
        at.fMoveTo(x, y);
        at.fClick();
        while (gaveUp < 2 && GameTests::tClock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The program goes on drawing its front end after the search gave up (a program that
        // ended saves no more frames: the wait ends with it).
        const unsigned long until = GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder)) + 30;
        while (gaveUp == 2 && !stillThere && !fEnded(pid) && GameTests::tClock::now() < deadline)
        {
            stillThere = GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder)) >= until;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // (The window of a program that ended is gone: Xlib would end the test on the error.)
        closeSent = !fEnded(pid) && GameTests::fAskToClose(fXvfb().fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    SCOPED_TRACE(result.mOutput + result.mErrors);
    ASSERT_TRUE(noneShown) << "the co-op panel never said that no game was found";
    EXPECT_EQ(countShown, "0");
    ASSERT_EQ(gaveUp.load(), 2) << "the second search never came or never ended";
    EXPECT_EQ(GameTests::fLinesWith(
                  result.mErrors,
                  {("The front end searches this machine for a co-op game on port " + std::to_string(port))
                       .c_str()}),
              2);
    EXPECT_TRUE(stillThere);
    ASSERT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"Joined the co-op game"}), 0);
}
} // namespace
