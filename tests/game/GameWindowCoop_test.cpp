// A person in the window game's front end finds the co-op games of this machine and the local
// network and joins one: hosts (`gavrolt --headless --fast --host PORT`) beside the test or on a
// machine of their own (a network namespace), and the window game on an X display of the test's
// own (Xvfb), whose front end the person clicks through with xdotool and whose co-op panel the
// saved frames show (its texts read against FreeType's own layout).

#include "CoopRuns.hpp"
#include "GameHud.hpp"
#include "GameTree.hpp"
#include "GameWindow.hpp"
#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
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

// How many lines of the text are that line, whole.
int fWholeLines(const std::string& text, const std::string& line)
{
    int count = 0;
    for (std::size_t start = 0; start < text.size();)
    {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        count += text.compare(start, end - start, line) == 0 ? 1 : 0;
        start = end + 1;
    }
    return count;
}

// The first word of the result line ("won" or "lost"), empty without one.
std::string fOutcome(const std::string& output)
{
    static const std::regex cResult("(won|lost) score [0-9]+ medal [a-z]+ time [0-9.]+ kills");
    std::smatch parts;
    return std::regex_search(output, parts, cResult) ? parts[1].str() : std::string();
}

// The wave units of the program's co-op line ("spawned 17 killed 9"), empty without one.
std::string fWaveUnits(const std::string& output)
{
    static const std::regex cCoop("Co-op (?:host|client): units spawned ([0-9]+) killed ([0-9]+) ");
    std::smatch parts;
    return std::regex_search(output, parts, cCoop) ? "spawned " + parts[1].str() + " killed " + parts[2].str()
                                                   : std::string();
}

// The dev level's line as a co-op game's fly-over ends, flown or skipped.
const std::string cFlyOverEnd = "Dev level: the fly-over dev_intro_0 is over";

// The build's content packages beside a headless game's sample tree, as the window game's shipped
// tree has them: the join compares the machines' data, packages and all.
void fWithTheShippedPackages(const tGameTree& tree)
{
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(GAV_SAMPLE_PACKAGE).parent_path()))
    {
        if (entry.path().extension() == ".sacb")
        {
            fs::copy_file(entry.path(), tree.fRoot() / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
}

// A window game's option file over fPrepareTree's, which draws nothing: its window draws the front
// end, the co-op panel, the level's world and its HUD, without the view's post effects. Nothing
// these tests read of a frame (the panel's and the HUD's texts, the screens' buttons, the fly-in's
// hint) is changed by them, and they are most of a software-drawn frame's processor time.
void fDrawTheWindow(const tGameTree& tree)
{
    tree.fWrite("nodraw.ini", GameTests::cWithoutPostEffects);
}

// A window game's option file: its front end's co-op search and hosting on `port`, searching this
// machine alone (a search of the local network would go beyond the test's loopback), and `more`.
void fSearchThisMachineAt(const tGameTree& tree, int port, const std::string& more = "")
{
    tree.fWrite("coopport.ini", "Network_FrontEndCoopPort = " + std::to_string(port) +
                                    "\nNetwork_FrontEndCoopSearch = \"Machine\"\n" + more);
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

// The front end's person comes in from the line the program logs when the click brings him.
const std::string cJoinedLine = "Player 0 joined: ";

// The window game's run tells `joined` once the front end's person is in (chained before the run's
// own line handler, which must be set first).
std::shared_ptr<std::atomic<bool>> fHearTheJoin(TestSupport::tChildRun& run)
{
    const auto joined = std::make_shared<std::atomic<bool>>(false);
    run.mOnErrorLine = [joined, own = std::move(run.mOnErrorLine)](const std::string& line)
    {
        if (line.starts_with(cJoinedLine))
        {
            *joined = true;
        }
        if (own)
        {
            own(line);
        }
    };
    return joined;
}

// A person at the window game's front end presses "Co-op", as a person does: once the front end
// is drawn (its "Co-op" button in its up look: the load screen comes first, and a click while
// the front end loads may bring nobody in, so that the click on "Co-op" would only bring the
// player in), the click beside the buttons brings the player in (the window takes the focus:
// there is no window manager), which the program's line tells within 600 frames, and "Co-op" is
// clicked once it lights under the pointer (fClickOnceLit), `beforeTheClick` just before. Whether
// it was clicked; a step that did not come fails the test, named.
bool fPressCoop(const GameTests::tAtTheWindow& at, const std::atomic<bool>& joined,
                const std::function<void()>& beforeTheClick = {})
{
    const GameTests::tStageFit fit(at.fWindow().mWidth, at.fWindow().mHeight);
    const std::map<std::string, GameTests::tMovieObject> movie = GameTests::fMovieObjects("frontend");
    const GameTests::tMovieObject& coop = movie.at("coop");
    if (!GameTests::fWithinFrames(at, 3600,
                                  [&] {
                                      return GameTests::fShowsButtonIn(GameTests::fNewestFrame(at.fFolder()),
                                                                       fit, coop, coop.mUp);
                                  }))
    {
        ADD_FAILURE() << "the front end's \"Co-op\" never showed";
        return false;
    }
    at.fFocus();
    at.fMoveTo(at.fWindow().mWidth / 8, at.fWindow().mHeight / 9);
    at.fClick();
    if (!GameTests::fWithinFrames(at, 600, [&] { return joined.load(); }))
    {
        ADD_FAILURE() << "the click beside the front end's buttons brought nobody in";
        return false;
    }
    if (beforeTheClick)
    {
        beforeTheClick();
    }
    if (!GameTests::fClickOnceLit(at, fit, coop))
    {
        ADD_FAILURE() << "\"Co-op\" never lit under the pointer";
        return false;
    }
    return true;
}

// The window game's window once it has drawn (its first frames saved in `folder`); nothing when it
// never came.
std::optional<GameTests::tWindowInfo> fDrawnWindow(const GameTests::tXvfb& xvfb, const std::string& title,
                                                   const fs::path& folder)
{
    if (!GameTests::fAwaitWindow(xvfb.fDisplay(), title))
    {
        return std::nullopt;
    }
    GameTests::fWaitForFrameAfter(folder, GameTests::fWaitForFrameAfter(folder, {}));
    return GameTests::fFindWindow(xvfb.fDisplay(), title);
}

// The window game's front end once its window has drawn: the person presses "Co-op" (fPressCoop),
// then waits until `searchEnded` holds or the test's deadline. The window, or nothing when it
// never came or "Co-op" was not pressed.
std::optional<GameTests::tWindowInfo> fClickCoop(const GameTests::tXvfb& xvfb, const std::string& title,
                                                 const fs::path& folder, const std::atomic<bool>& joined,
                                                 const std::function<bool()>& searchEnded)
{
    const std::optional<GameTests::tWindowInfo> window = fDrawnWindow(xvfb, title, folder);
    if (!window || !fPressCoop(GameTests::tAtTheWindow(xvfb.fDisplay(), *window, folder), joined))
    {
        return std::nullopt;
    }
    const auto deadline = TestSupport::fTestDeadline();
    while (!searchEnded() && GameTests::tClock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return window;
}

// Where the host and the window game run: side by side on this machine, or each on a machine of
// its own (network namespaces).
using tPlace = std::function<TestSupport::tChildRun(int machine, TestSupport::tChildRun run)>;

// A host of the test's: the machine it runs on (0 or 1, the window game's), its arguments, and its
// address as the co-op panel shows it.
struct tCoopHost
{
    int mMachine = 0;
    std::vector<std::string> mArguments;
    std::string mShown;
};

// The front end's "Co-op" button (the stage's 640, 595) starts the multiplayer search (of
// `searched`, "this machine", "the local network" or both, on the port the option file names),
// which finds the hosts' games by LAN discovery; once its time is up the co-op panel lists them
// (their count, and one host on each game's button, in the order their answers came), the person
// clicks the button at `pick`, and the window game joins the game that button shows, plays its
// host's match (its hash lines end the window's run with the match) and ends with that host's
// outcome; no other host has a player. Before the click nothing is searched, and nothing is joined
// before the pick; "Play" is never clicked.
void fJoinAGameFromTheList(const GameTests::tXvfb& xvfb, const tPlace& place,
                           const std::vector<tCoopHost>& hosts, std::size_t pick, int port,
                           const std::string& searched, const std::string& options)
{
    ASSERT_LT(pick, hosts.size());
    std::vector<std::unique_ptr<tGameTree>> hostTrees;
    const tGameTree clientTree;
    GameTests::fPrepareTree(clientTree);
    fDrawTheWindow(clientTree);
    clientTree.fWrite("coopport.ini", "Network_FrontEndCoopPort = " + std::to_string(port) + "\n" + options);
    // Each host's process, which the test ends when the person did not pick its game (it would
    // wait for a player for minutes).
    std::vector<std::future<TestSupport::tChildResult>> hosting;
    std::vector<std::shared_ptr<std::atomic<pid_t>>> hostPids;
    for (const tCoopHost& host : hosts)
    {
        hostTrees.push_back(std::make_unique<tGameTree>());
        GameTests::fPrepareTree(*hostTrees.back());
        TestSupport::tChildRun run =
            place(host.mMachine, GameTests::fCoopRun(*hostTrees.back(), host.mArguments));
        const auto pid = std::make_shared<std::atomic<pid_t>>(0);
        run.mWhileRunning = [pid](pid_t running) { *pid = running; };
        hostPids.push_back(pid);
        hosting.push_back(GameTests::fHostBeside(std::move(run)));
    }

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
    // The host each game's button shows, by its index of `hosts`.
    std::vector<std::size_t> onButton;
    run.mOnErrorLine = [&](const std::string& line)
    {
        if (line.find("Joined the co-op game") != std::string::npos)
        {
            ++joinedLines;
        }
    };
    const std::shared_ptr<std::atomic<bool>> joined = fHearTheJoin(run);
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<GameTests::tWindowInfo> window = fDrawnWindow(xvfb, title, folder);
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(xvfb.fDisplay(), *window, folder);
        if (!fPressCoop(at, *joined, [&] { clicking = true; }))
        {
            return;
        }
        clicked = true;
        // The panel lists every game: each host on one game's button.
        const GameTests::tTextLayout layout;
        const std::map<std::string, GameTests::tMovieObject> movie = GameTests::fMovieObjects("frontend");
        const auto label = [&](std::size_t button)
        { return movie.at("coopPanel.rooms.room" + std::to_string(button) + ".label"); };
        fs::path last = GameTests::fNewestFrame(folder);
        const std::optional<GameTests::tFrame> list = fAwaitFrameThat(
            folder, last,
            [&](const GameTests::tFrame& frame)
            {
                // Each button shows the host its text matches best (addresses may differ in one
                // digit), and well; every host on one button.
                std::vector<std::size_t> shown;
                for (std::size_t button = 0; button < hosts.size(); ++button)
                {
                    double best = 0.0;
                    std::size_t bestHost = hosts.size();
                    for (std::size_t host = 0; host < hosts.size(); ++host)
                    {
                        if (const double match = layout.fMatch(frame, label(button), hosts[host].mShown, 70);
                            match > best)
                        {
                            best = match;
                            bestHost = host;
                        }
                    }
                    if (best < 0.85 || std::find(shown.begin(), shown.end(), bestHost) != shown.end())
                    {
                        return false;
                    }
                    shown.push_back(bestHost);
                }
                onButton = shown;
                return true;
            });
        if (!list)
        {
            return;
        }
        listed = true;
        countShown = fCountShown(layout, *list, movie.at("coopPanel.foundCount"));
        joinedBeforeThePick = joinedLines.load();
        // The game buttons lie 60 apart on the stage, the first at 1040, 386.
        const auto [x, y] = fOnStage(*window, 1040, 386 + 60 * static_cast<int>(pick));
        at.fMoveTo(x, y);
        at.fClick();
    };
    run.mNoticeWhen = "The front end searches " + searched + " for a co-op game";
    run.mOnNotice = [&] { searchStarted = clicking ? "after the click" : "before the click"; };
    const TestSupport::tChildResult client = TestSupport::fRunChild(run);
    const std::size_t picked = onButton.size() == hosts.size() ? onButton[pick] : hosts.size();
    std::vector<TestSupport::tChildResult> results;
    std::string logs;
    for (std::size_t i = 0; i < hosts.size(); ++i)
    {
        if (i != picked && *hostPids[i] > 0)
        {
            TestSupport::fSignalIfRunning(*hostPids[i], SIGTERM);
        }
        results.push_back(hosting[i].get());
        logs += "host " + hosts[i].mShown + ":\n" + results.back().mOutput + results.back().mErrors;
    }
    SCOPED_TRACE(logs + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_TRUE(clicked) << "the window or its frames never came";
    ASSERT_TRUE(listed) << "the co-op panel never listed each host's game once";
    EXPECT_EQ(countShown, std::to_string(hosts.size()));
    EXPECT_EQ(joinedBeforeThePick, 0);
    ASSERT_EQ(client.fExitCode(), 0);
    ASSERT_EQ(results[picked].fExitCode(), 0);
    const std::string& pickedText = hosts[picked].mShown;
    const std::string portText = std::to_string(port);
    EXPECT_EQ(GameTests::fLinesWith(
                  client.mErrors,
                  {("The front end searches " + searched + " for a co-op game on port " + portText).c_str()}),
              1);
    const std::string listing = "The front end lists " + std::to_string(hosts.size()) + " co-op game" +
                                (hosts.size() == 1 ? ": " : "s: ");
    ASSERT_EQ(GameTests::fLinesWith(client.mErrors, {listing.c_str()}), 1);
    const std::size_t listedAt = client.mErrors.find(listing);
    const std::string listLine =
        client.mErrors.substr(listedAt, client.mErrors.find('\n', listedAt) - listedAt);
    // The buttons in the list's order.
    std::string buttons = listing;
    for (std::size_t i = 0; i < onButton.size(); ++i)
    {
        buttons += (i == 0 ? "" : " ") + hosts[onButton[i]].mShown;
    }
    EXPECT_EQ(listLine, buttons);
    for (const tCoopHost& host : hosts)
    {
        // Each host once (its address and port, followed by the next host or the line's end).
        std::size_t count = 0;
        for (std::size_t at = listLine.find(" " + host.mShown); at != std::string::npos;
             at = listLine.find(" " + host.mShown, at + 1))
        {
            const std::size_t after = at + 1 + host.mShown.size();
            count += after == listLine.size() || listLine[after] == ' ';
        }
        EXPECT_EQ(count, 1u) << host.mShown << " in: " << listLine;
    }
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors,
                                    {("The front end joins the co-op game at " + pickedText).c_str()}),
              1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors,
                                    {("Joined the co-op game LAN discovery found at " + pickedText).c_str()}),
              1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Co-op client: the match runs"}), 1);
    for (std::size_t i = 0; i < hosts.size(); ++i)
    {
        EXPECT_EQ(GameTests::fLinesWith(results[i].mErrors, {"A player joined; the match starts"}),
                  i == picked ? 1 : 0)
            << hosts[i].mShown;
    }
    // The search started with the click on "Co-op", not before it.
    EXPECT_EQ(searchStarted, "after the click");
    const std::string outcome = fOutcome(results[picked].mOutput);
    ASSERT_FALSE(outcome.empty());
    EXPECT_EQ(fOutcome(client.mOutput), outcome);
    EXPECT_NE(client.mOutput.find("Co-op client: units spawned"), std::string::npos);
}

// With `Network_FrontEndCoopSearch = "Machine"` the front end searches this machine alone (a host
// on its loopback).
TEST_F(GameWindowCoop, APersonFindsTheHostsGameFromTheFrontEndAndJoinsIt)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    fJoinAGameFromTheList(
        fXvfb(), [](int, TestSupport::tChildRun run) { return run; },
        {{1, {"--host", std::to_string(port)}, "127.0.0.1:" + std::to_string(port)}}, 0, port, "this machine",
        "Network_FrontEndCoopSearch = \"Machine\"\n");
}

// With `Network_FrontEndCoopSearch = "Network"` the front end searches the local network by
// broadcast: a host on another machine (a network namespace of its own, joined to the window
// game's by a veth pair; root only) is listed by its address and joined.
TEST_F(GameWindowCoop, APersonFindsAGameOnAnotherMachineFromTheFrontEndByBroadcast)
{
    GameTests::tTwoMachines machines;
    if (std::string why; !machines.fMake(why))
    {
        GTEST_SKIP() << why;
    }
    const std::string host = std::string(GameTests::tTwoMachines::cHostAddress) + ":6210";
    fJoinAGameFromTheList(
        fXvfb(),
        [&](int machine, TestSupport::tChildRun run) { return machines.fOn(machine, std::move(run)); },
        {{0, {"--host", host}, host}}, 0, 6210, "the local network",
        "Network_FrontEndCoopSearch = \"Network\"\n");
}

// By default one search finds the games of this machine and of the local network: a host on the
// window game's loopback and one on another machine (root only, as above) are both listed, once
// each, and the person picks the second game of the list, which is joined, not the first.
TEST_F(GameWindowCoop, OneSearchListsTheGamesOfThisMachineAndTheNetworkAndThePersonPicksTheSecond)
{
    GameTests::tTwoMachines machines;
    if (std::string why; !machines.fMake(why))
    {
        GTEST_SKIP() << why;
    }
    const std::string other = std::string(GameTests::tTwoMachines::cHostAddress) + ":6210";
    fJoinAGameFromTheList(
        fXvfb(),
        [&](int machine, TestSupport::tChildRun run) { return machines.fOn(machine, std::move(run)); },
        {{1, {"--host", "6210"}, "127.0.0.1:6210"}, {0, {"--host", other}, other}}, 1, 6210,
        "this machine and the local network", "");
}

// A game hosted at this machine's network address answers the search both ways (its LAN socket
// takes the broadcast and the request to 127.0.0.1) and is listed once; the window game joins it
// from that address too (its own socket on another port). With a game of another machine beside
// it, the person picks the second.
TEST_F(GameWindowCoop, AGameAtThisMachinesNetworkAddressIsListedOnceAndJoined)
{
    GameTests::tTwoMachines machines;
    if (std::string why; !machines.fMake(why))
    {
        GTEST_SKIP() << why;
    }
    const std::string here = std::string(GameTests::tTwoMachines::cClientAddress) + ":6210";
    const std::string other = std::string(GameTests::tTwoMachines::cHostAddress) + ":6210";
    fJoinAGameFromTheList(
        fXvfb(),
        [&](int machine, TestSupport::tChildRun run) { return machines.fOn(machine, std::move(run)); },
        {{1, {"--host", here}, here}, {0, {"--host", other}, other}}, 1, 6210,
        "this machine and the local network", "");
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
    fDrawTheWindow(tree);
    fSearchThisMachineAt(tree, port);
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
    const std::shared_ptr<std::atomic<bool>> joined = fHearTheJoin(run);
    run.mWhileRunning = [&](pid_t pid)
    {
        const std::optional<GameTests::tWindowInfo> window =
            fClickCoop(fXvfb(), title, folder, *joined, [&] { return gaveUp != 0; });
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(fXvfb().fDisplay(), *window, folder);
        const auto deadline = TestSupport::fTestDeadline();
        // The panel says so, and its "Search again" (the stage's 947, 640) searches again.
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
        const auto [x, y] = fOnStage(*window, 947, 640);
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
// What a person's hosting from the co-op menu came to: the panel offered it, and said it hosts.
struct tHostedFromTheMenu
{
    bool mOffered = false;
    bool mShown = false;
};

// Whether a frame of the front end shows the co-op panel's list without a game: "No co-op game
// found", and "Host a game" beside "Search again".
bool fShowsNoGameAndHost(const GameTests::tFrame& frame)
{
    thread_local const GameTests::tTextLayout layout;
    thread_local const std::map<std::string, GameTests::tMovieObject> movie =
        GameTests::fMovieObjects("frontend");
    return layout.fMatch(frame, movie.at("coopPanel.rooms.none"), "No co-op game found", 70) >= 0.85 &&
           layout.fMatch(frame, movie.at("coopPanel.host.label"), "Host a game", 70) >= 0.85;
}

// The window game's co-op search has found nothing: its panel says so and offers "Host a game"
// (the stage's 1132, 640); the person clicks it, and once `hosting` holds (the log says so), with
// `awaitShown`, a frame shows "Hosting a co-op game". `last` is the last frame looked at.
tHostedFromTheMenu fHostFromTheMenu(const GameTests::tAtTheWindow& at, fs::path& last,
                                    const std::function<bool()>& hosting, bool awaitShown = true)
{
    tHostedFromTheMenu hosted;
    const fs::path& folder = at.fFolder();
    const GameTests::tTextLayout layout;
    const std::map<std::string, GameTests::tMovieObject> movie = GameTests::fMovieObjects("frontend");
    hosted.mOffered = fAwaitFrameThat(folder, last, fShowsNoGameAndHost).has_value();
    if (!hosted.mOffered)
    {
        return hosted;
    }
    // The pointer comes to the button from aside (it may rest where the button was before), and
    // the click comes once the button shows lit under it.
    at.fMoveTo(at.fWindow().mWidth / 8, at.fWindow().mHeight / 9);
    const GameTests::tStageFit fit(at.fWindow().mWidth, at.fWindow().mHeight);
    if (!GameTests::fClickOnceLit(at, fit, movie.at("coopPanel.host")))
    {
        return hosted;
    }
    const auto deadline = TestSupport::fTestDeadline();
    while (!hosting() && GameTests::tClock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!awaitShown)
    {
        hosted.mShown = hosting();
        return hosted;
    }
    hosted.mShown =
        hosting() && fAwaitFrameThat(folder, last,
                                     [&](const GameTests::tFrame& frame) {
                                         return layout.fMatch(frame, movie.at("coopPanel.hosting"),
                                                              "Hosting a co-op game", 70) >= 0.85;
                                     })
                         .has_value();
    return hosted;
}

// The heroes' lines of a co-op match played by a host and a client: a hero for each seat on both
// machines, at its seat's spawn point of the level file: the host's seat (0) at 5, -8, the
// joiner's (seat 1) at 7, -8.
void fExpectEachSeatsHero(const std::string& hostLog, const std::string& clientLog)
{
    const std::pair<const std::string*, const char*> heroes[] = {
        {&hostLog, "Co-op host: the hero of seat 0 comes in at 5.0 -8.0 (this machine's)"},
        {&hostLog, "Co-op host: the hero of seat 1 comes in at 7.0 -8.0 (the other machine's)"},
        {&clientLog, "Co-op client: the hero of seat 1 comes in at 7.0 -8.0 (this machine's)"},
        {&clientLog, "Co-op client: the hero of seat 0 comes in at 5.0 -8.0 (the other machine's)"}};
    for (const auto& [log, line] : heroes)
    {
        EXPECT_EQ(GameTests::fLinesWith(*log, {line}), 1) << line;
    }
}

// A person hosts from the co-op menu: on a machine of its own (a network namespace; root only)
// the window game's search finds nothing, its panel says so and offers "Host a game"; the click
// hosts a co-op game of the dev level where the window game's network runs, at the machine's
// address and the co-op port (6210, which nothing else of that machine has), and the panel says
// "Hosting a co-op game". A player of another machine joins it there as a player would, told the
// address and the co-op port (`gavrolt --join 10.77.0.2:6210`, headless, no search), and both
// play the match to the same outcome, the window game as its host, each seat's player with its
// hero. Both play in real time, as players do: the match lasts its game time however slowly a
// loaded machine draws (frames of fixed steps would take a loaded machine minutes). The window
// host ends once its end has reached the joiner (the joiner has left, or after its hold).
TEST_F(GameWindowCoop, APersonHostsFromTheCoopMenuAtTheCoopPortAndAPlayerOfAnotherMachineJoins)
{
    GameTests::tTwoMachines machines;
    if (std::string why; !machines.fMake(why))
    {
        GTEST_SKIP() << why;
    }
    const tGameTree hostTree;
    GameTests::fPrepareTree(hostTree);
    fDrawTheWindow(hostTree);
    const tGameTree joinTree;
    GameTests::fPrepareTree(joinTree);
    const fs::path joinLobbies = joinTree.fTree() / "lobbies";
    fs::create_directories(joinLobbies);
    const fs::path folder = hostTree.fTree() / "frames";
    const fs::path lobbies = hostTree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run =
        machines.fOn(1, hostTree.fProgramRun({"--window", "--size", "640x360", "--state-hash",
                                              "--save-frames", folder.string(), "--save-every", "5"},
                                             {"DISPLAY=" + fXvfb().fDisplay(),
                                              "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()}));
    const std::string where = std::string(GameTests::tTwoMachines::cClientAddress) + ":6210";
    std::atomic<int> nothingFound = 0;
    std::atomic<int> hostingLines = 0;
    tHostedFromTheMenu hosted;
    std::future<TestSupport::tChildResult> joining;
    run.mOnErrorLine = [&](const std::string& line)
    {
        nothingFound +=
            line.find("gavrolt: LAN discovery found no game hosted on port 6210") != std::string::npos;
        hostingLines += line.find("Hosting a co-op game on ") != std::string::npos;
    };
    const std::shared_ptr<std::atomic<bool>> joined = fHearTheJoin(run);
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<GameTests::tWindowInfo> window =
            fClickCoop(fXvfb(), title, folder, *joined, [&] { return nothingFound != 0; });
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(fXvfb().fDisplay(), *window, folder);
        fs::path last = GameTests::fNewestFrame(folder);
        hosted = fHostFromTheMenu(at, last, [&] { return hostingLines != 0; });
        if (hostingLines == 0)
        {
            return;
        }
        // The other machine's player joins the game at the address and port a player expects.
        joining = std::async(
            std::launch::async,
            [&]
            {
                return TestSupport::fRunChild(machines.fOn(
                    0, joinTree.fProgramRun({"--headless", "--join", where},
                                            {"GAVROLT_STEAM_LOBBY_FOLDER=" + joinLobbies.string()})));
            });
    };
    const TestSupport::tChildResult host = TestSupport::fRunChild(run);
    const bool joinerRan = joining.valid();
    const TestSupport::tChildResult joiner = joinerRan ? joining.get() : TestSupport::tChildResult{};
    SCOPED_TRACE("window:\n" + host.mOutput + host.mErrors + "joiner:\n" + joiner.mOutput + joiner.mErrors);
    ASSERT_TRUE(hosted.mOffered) << "the co-op panel never offered to host";
    EXPECT_TRUE(hosted.mShown) << "the co-op panel never said that it hosts";
    ASSERT_EQ(hostingLines.load(), 1);
    ASSERT_TRUE(joinerRan);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(joiner.fExitCode(), 0);
    // Where the window game hosts: the machine's address and the co-op port, where the joiner
    // joined it without a search.
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"is taken"}), 0);
    EXPECT_EQ(fWholeLines(host.mErrors, "The front end hosts a co-op game at " + where), 1);
    EXPECT_EQ(
        fWholeLines(host.mErrors, "Hosting a co-op game on " + where + "; waiting for a player to join"), 1);
    EXPECT_EQ(fWholeLines(joiner.mErrors, "Joined the co-op game at " + where), 1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"A player joined; the match starts"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Co-op host: the match runs"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(joiner.mErrors, {"Co-op client: the match runs"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"The front end joins"}), 0);
    fExpectEachSeatsHero(host.mErrors, joiner.mErrors);
    const std::string outcome = fOutcome(host.mOutput);
    ASSERT_FALSE(outcome.empty());
    EXPECT_EQ(fOutcome(joiner.mOutput), outcome);
    EXPECT_NE(host.mOutput.find("Co-op host: units spawned"), std::string::npos);
    EXPECT_NE(joiner.mOutput.find("Co-op client: units spawned"), std::string::npos);
    // The joiner's copy is the window's match: the level's 17 wave units (3, 5 and 8 soldiers
    // and the truck), each gone on both, with no wait at its end for the copy to catch up.
    EXPECT_EQ(fWaveUnits(host.mOutput).rfind("spawned 17 killed ", 0), 0u) << host.mOutput;
    EXPECT_EQ(fWaveUnits(joiner.mOutput), fWaveUnits(host.mOutput));
    EXPECT_EQ(GameTests::fLinesWith(joiner.mErrors, {"the owner's match end waited"}), 0);
}

// Two people's window games on one machine (a network namespace of its own, root only; each
// window on an X display of its own), with no platform account set up (the stand-in's user) and
// the voice chat's test devices: they play, and talk to, each other as two users would. The first
// one's co-op search takes the co-op port (6210) of the machine's address; the second's finds it
// taken, says so and takes another, and its search still works: it finds nothing (nobody hosts
// yet), and its person hosts, at that other port. The first person's "Search again" (the stage's
// 947, 640) lists that game, the click on it joins it, and both play the match, each seat's player
// with its hero on both, in real time, and each window flies the dev level's fly-over to its end
// (nobody skips it). Nobody builds, so nothing stops the waves and the goal box falls: the match is
// lost. Each program's run ends with the match (`--state-hash`), by itself (status 0), the
// client's with the host's outcome and the host's units, though its own copy may end first.
TEST_F(GameWindowCoop, TwoWindowGamesOfOneMachinePlayEachOther)
{
    GameTests::tTwoMachines machines;
    if (std::string why; !machines.fMake(why))
    {
        GTEST_SKIP() << why;
    }
    const GameTests::tXvfb secondDisplay;
    ASSERT_FALSE(secondDisplay.fDisplay().empty()) << "a second Xvfb did not start";
    ASSERT_TRUE(secondDisplay.fAnswers());
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    // A window game of the machine on a display, its log followed line by line: the shipped
    // program, which keeps its lobbies in a folder of its own whatever the variable names.
    struct tWindowGame
    {
        tGameTree mTree{true, GAV_SHIPPED_GAME_PROGRAM};
        fs::path mFrames;
        TestSupport::tChildRun mRun;
        std::atomic<int> mNothingFound = 0;
        std::atomic<int> mListed = 0;
        std::atomic<int> mHeroes = 0;
        // The fly-over's end.
        std::atomic<bool> mFlown = false;
        std::atomic<pid_t> mPid = 0;
        std::mutex mLock;
        // Where it hosts, as its log says.
        std::string mHostedAt;
        std::shared_ptr<std::atomic<bool>> mJoined;
    };
    const auto prepare = [&](tWindowGame& game, const GameTests::tXvfb& display)
    {
        GameTests::fPrepareTree(game.mTree);
        fDrawTheWindow(game.mTree);
        game.mTree.fWrite("voice.ini", "Network_VoiceDevices = \"Test\"\n");
        game.mFrames = game.mTree.fTree() / "frames";
        const fs::path lobbies = game.mTree.fTree() / "lobbies";
        fs::create_directories(lobbies);
        game.mRun = machines.fOn(
            1, game.mTree.fProgramRun(
                   {"--window", "--size", "640x360", "--state-hash", "--save-frames", game.mFrames.string(),
                    "--save-every", "5"},
                   {"DISPLAY=" + display.fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()}));
        game.mRun.mOnErrorLine = [&game](const std::string& line)
        {
            game.mNothingFound +=
                line.find("gavrolt: LAN discovery found no game hosted on port 6210") != std::string::npos;
            game.mListed += line.find("The front end lists 1 co-op game: ") != std::string::npos;
            game.mHeroes += line.find(": the hero of seat ") != std::string::npos;
            game.mFlown = game.mFlown || line == cFlyOverEnd;
            static const std::regex cHosting("Hosting a co-op game on ([0-9.]+:[0-9]+); waiting");
            if (std::smatch parts; std::regex_search(line, parts, cHosting))
            {
                const std::lock_guard lock(game.mLock);
                game.mHostedAt = parts[1].str();
            }
        };
        game.mJoined = fHearTheJoin(game.mRun);
    };
    const auto hostedAt = [](tWindowGame& game)
    {
        const std::lock_guard lock(game.mLock);
        return game.mHostedAt;
    };
    tWindowGame first;
    tWindowGame second;
    prepare(first, fXvfb());
    prepare(second, secondDisplay);

    // The second game starts once the first has searched; its person hosts, and says where (empty:
    // it did not); the first person searches again and joins that game from the list.
    std::promise<void> firstSearched;
    std::promise<std::string> secondHosts;
    std::shared_future<std::string> secondHostsAt = secondHosts.get_future().share();
    bool firstListed = false;
    tHostedFromTheMenu hosted;
    // Both machines have both heroes and each has flown its fly-over (by the test's deadline); the
    // match then runs to its end on its own (nobody builds: the goal box falls), and each program
    // ends by itself, as a co-op match's programs do.
    const auto bothPlay = [&]
    { return first.mHeroes >= 2 && second.mHeroes >= 2 && first.mFlown && second.mFlown; };
    const auto awaitBothHeroes = [&]
    {
        const auto deadline = TestSupport::fTestDeadline();
        while (!bothPlay() && GameTests::tClock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    first.mRun.mWhileRunning = [&](pid_t pid)
    {
        first.mPid = pid;
        const std::optional<GameTests::tWindowInfo> window = fClickCoop(
            fXvfb(), title, first.mFrames, *first.mJoined, [&] { return first.mNothingFound != 0; });
        firstSearched.set_value();
        const auto deadline = TestSupport::fTestDeadline();
        if (!window || first.mNothingFound == 0 ||
            secondHostsAt.wait_until(deadline) != std::future_status::ready || secondHostsAt.get().empty())
        {
            return;
        }
        const GameTests::tAtTheWindow at(fXvfb().fDisplay(), *window, first.mFrames);
        const auto [againX, againY] = fOnStage(*window, 947, 640);
        at.fMoveTo(againX, againY);
        at.fClick();
        while (first.mListed == 0 && GameTests::tClock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The list shows the second game's host on its first button, which the person clicks.
        const GameTests::tTextLayout layout;
        const std::map<std::string, GameTests::tMovieObject> movie = GameTests::fMovieObjects("frontend");
        fs::path last = GameTests::fNewestFrame(first.mFrames);
        firstListed = first.mListed != 0 &&
                      fAwaitFrameThat(first.mFrames, last,
                                      [&](const GameTests::tFrame& frame) {
                                          return layout.fMatch(frame, movie.at("coopPanel.rooms.room0.label"),
                                                               secondHostsAt.get(), 70) >= 0.85;
                                      })
                          .has_value();
        if (firstListed)
        {
            const auto [x, y] = fOnStage(*window, 1040, 386);
            at.fMoveTo(x, y);
            at.fClick();
            awaitBothHeroes();
        }
    };
    second.mRun.mWhileRunning = [&](pid_t pid)
    {
        second.mPid = pid;
        std::string where;
        const std::optional<GameTests::tWindowInfo> window = fClickCoop(
            secondDisplay, title, second.mFrames, *second.mJoined, [&] { return second.mNothingFound != 0; });
        if (window)
        {
            const GameTests::tAtTheWindow person(secondDisplay.fDisplay(), *window, second.mFrames);
            fs::path last = GameTests::fNewestFrame(second.mFrames);
            hosted = fHostFromTheMenu(person, last, [&] { return !hostedAt(second).empty(); });
            where = hostedAt(second);
        }
        secondHosts.set_value(where);
        if (window && !where.empty())
        {
            awaitBothHeroes();
        }
    };
    std::future<TestSupport::tChildResult> firstRun =
        std::async(std::launch::async, [&] { return TestSupport::fRunChild(first.mRun); });
    const bool firstDidSearch =
        firstSearched.get_future().wait_until(TestSupport::fTestDeadline()) == std::future_status::ready;
    TestSupport::tChildResult secondResult;
    if (firstDidSearch)
    {
        secondResult = TestSupport::fRunChild(second.mRun);
    }
    else
    {
        secondHosts.set_value("");
    }
    const TestSupport::tChildResult firstResult = firstRun.get();
    SCOPED_TRACE("first window:\n" + firstResult.mOutput + firstResult.mErrors + "second window:\n" +
                 secondResult.mOutput + secondResult.mErrors);
    ASSERT_TRUE(firstDidSearch) << "the first window's search never ended";
    ASSERT_TRUE(hosted.mOffered) << "the second window's co-op panel never offered to host";
    EXPECT_TRUE(hosted.mShown) << "the second window's co-op panel never said that it hosts";
    ASSERT_TRUE(firstListed) << "the first window's list never showed the second's game";
    EXPECT_TRUE(first.mHeroes >= 2 && second.mHeroes >= 2)
        << "the match did not run on both with both heroes";
    EXPECT_EQ(firstResult.fExitCode(), 0);
    EXPECT_EQ(secondResult.fExitCode(), 0);
    // Both end with the host's end: the end line on each, the client's outcome the host's.
    EXPECT_EQ(GameTests::fLinesWith(secondResult.mOutput, {"Co-op host: units spawned"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(firstResult.mOutput, {"Co-op client: units spawned"}), 1);
    const std::string outcome = fOutcome(secondResult.mOutput);
    EXPECT_EQ(outcome, "lost");
    EXPECT_EQ(fOutcome(firstResult.mOutput), outcome);
    // The copy is the host's match: the level's waves bring 3, 5 and 8 soldiers and the truck on
    // both, a unit that leaves (here at the goal box) is made again on neither, and the client's
    // end needs no wait for its copy to catch up.
    for (const std::string* output :
         std::initializer_list<const std::string*>{&secondResult.mOutput, &firstResult.mOutput})
    {
        EXPECT_EQ(GameTests::fLinesWith(*output, {"Co-op ", ": units spawned 17 killed "}), 1) << *output;
    }
    EXPECT_EQ(fWaveUnits(firstResult.mOutput), fWaveUnits(secondResult.mOutput));
    EXPECT_EQ(GameTests::fLinesWith(firstResult.mErrors, {"the owner's match end waited"}), 0);
    // The second game's port: the co-op port was the first's, so another one, logged.
    const std::string machine = GameTests::tTwoMachines::cClientAddress;
    EXPECT_EQ(GameTests::fLinesWith(firstResult.mErrors, {"is taken"}), 0);
    EXPECT_EQ(
        fWholeLines(secondResult.mErrors, "Port 6210 of " + machine +
                                              " is taken (another game of this machine has it): the front "
                                              "end's game (LAN discovery finds a game it hosts) takes "
                                              "another port"),
        1);
    const std::string where = hostedAt(second);
    ASSERT_EQ(where.rfind(machine + ":", 0), 0u) << where;
    EXPECT_NE(where, machine + ":6210");
    EXPECT_EQ(fWholeLines(secondResult.mErrors, "The front end hosts a co-op game at " + where), 1);
    EXPECT_EQ(fWholeLines(firstResult.mErrors, "The front end lists 1 co-op game: " + where), 1);
    EXPECT_EQ(fWholeLines(firstResult.mErrors, "Joined the co-op game LAN discovery found at " + where), 1);
    EXPECT_EQ(GameTests::fLinesWith(secondResult.mErrors, {"A player joined; the match starts"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(secondResult.mErrors, {"Co-op host: the match runs"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(firstResult.mErrors, {"Co-op client: the match runs"}), 1);
    fExpectEachSeatsHero(secondResult.mErrors, firstResult.mErrors);
    EXPECT_EQ(fWholeLines(firstResult.mErrors, cFlyOverEnd), 1);
    EXPECT_EQ(fWholeLines(secondResult.mErrors, cFlyOverEnd), 1);
    // The voices (the voice chat's test devices: each capture device's numbered pattern, checked
    // by the other's playback). Each hears the other in the lobby (talking, state 2), before the
    // match starts. The level's load mutes them (state 3), and each stays muted, neither silent
    // (1) nor talking, until its own fly-over has ended; after it each hears the other talking.
    const auto voice = [](const std::string& log, const std::string& side, const std::string& other)
    {
        SCOPED_TRACE(side);
        const std::string state = "Co-op " + side + ": the " + other + "'s voice state ";
        const std::size_t heard = log.find("Co-op " + side + ": the " + other + " is heard\n");
        const std::size_t runs = log.find("Co-op " + side + ": the match runs\n");
        ASSERT_NE(heard, std::string::npos);
        ASSERT_NE(runs, std::string::npos);
        EXPECT_LT(heard, runs);
        const std::size_t muted = log.find(state + "3\n", heard);
        const std::size_t flown = log.find(cFlyOverEnd + "\n", heard);
        ASSERT_NE(muted, std::string::npos);
        ASSERT_NE(flown, std::string::npos);
        ASSERT_LT(muted, flown);
        for (const char* before : {"1\n", "2\n"})
        {
            EXPECT_GT(log.find(state + before, muted), flown) << before;
        }
        EXPECT_NE(log.find(state + "2\n", flown), std::string::npos);
    };
    voice(secondResult.mErrors, "host", "client");
    voice(firstResult.mErrors, "client", "host");
}

// A game hosted from the co-op menu that nobody joins within the host's wait (2 s here, by the
// development option `Network_CoopJoinerWaitInSec`; 120 s as shipped) says so and leaves the person
// in the front end: the panel is back at its list ("No co-op game found", "Host a game"), and the
// person hosts again, which ends alike; the window stays open until it is closed, and the program
// ends as a closed window does (status 0), not with a failed session's status 3. This machine alone
// (`Network_FrontEndCoopSearch = "Machine"`): the window game hosts at 127.0.0.2 on the co-op port.
TEST_F(GameWindowCoop, AGameHostedFromTheMenuThatNobodyJoinsLeavesThePersonInTheFrontEnd)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    GameTests::fPrepareTree(tree);
    fDrawTheWindow(tree);
    fSearchThisMachineAt(tree, port, "Network_CoopJoinerWaitInSec = 2\n");
    const fs::path folder = tree.fTree() / "frames";
    const fs::path lobbies = tree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--fast", "--size", "640x360", "--save-frames", folder.string(), "--save-every", "5"},
        {"DISPLAY=" + fXvfb().fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
    std::atomic<int> nothingFound = 0;
    std::atomic<int> hostingLines = 0;
    std::atomic<int> nobodyJoined = 0;
    tHostedFromTheMenu hosted[2];
    bool backAtTheList = false;
    bool stillThere = false;
    bool closeSent = false;
    run.mOnErrorLine = [&](const std::string& line)
    {
        nothingFound += line.find("gavrolt: LAN discovery found no game hosted on port") != std::string::npos;
        hostingLines += line.find("Hosting a co-op game on ") != std::string::npos;
        nobodyJoined += line == "gavrolt: nobody joined within 2 s";
    };
    const std::shared_ptr<std::atomic<bool>> joined = fHearTheJoin(run);
    run.mWhileRunning = [&](pid_t pid)
    {
        const std::optional<GameTests::tWindowInfo> window =
            fClickCoop(fXvfb(), title, folder, *joined, [&] { return nothingFound != 0; });
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(fXvfb().fDisplay(), *window, folder);
        const auto deadline = TestSupport::fTestDeadline();
        fs::path last = GameTests::fNewestFrame(folder);
        for (int time = 0; time < 2; ++time)
        {
            // (The panel says it hosts only until the wait ends: a frame of it is not waited for.)
            hosted[time] = fHostFromTheMenu(
                at, last, [&] { return hostingLines > time; }, false);
            if (!hosted[time].mShown)
            {
                return;
            }
            while (nobodyJoined <= time && !fEnded(pid) && GameTests::tClock::now() < deadline)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        backAtTheList = fAwaitFrameThat(folder, last, fShowsNoGameAndHost).has_value();
        // The program goes on drawing its front end after the second wait ended (a program that
        // ended saves no more frames: the wait ends with it).
        const unsigned long until = GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder)) + 30;
        while (!stillThere && !fEnded(pid) && GameTests::tClock::now() < deadline)
        {
            stillThere = GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder)) >= until;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        closeSent = !fEnded(pid) && GameTests::fAskToClose(fXvfb().fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    SCOPED_TRACE(result.mOutput + result.mErrors);
    for (const tHostedFromTheMenu& time : hosted)
    {
        EXPECT_TRUE(time.mOffered) << "the co-op panel did not offer to host";
        EXPECT_TRUE(time.mShown) << "the click on \"Host a game\" did not host";
    }
    EXPECT_EQ(nobodyJoined.load(), 2);
    EXPECT_TRUE(backAtTheList) << "the co-op panel did not come back to its list";
    const std::string where = "127.0.0.2:" + std::to_string(port);
    EXPECT_EQ(fWholeLines(result.mErrors, "The front end hosts a co-op game at " + where), 2);
    EXPECT_EQ(
        fWholeLines(result.mErrors, "Hosting a co-op game on " + where + "; waiting for a player to join"),
        2);
    EXPECT_TRUE(stillThere);
    ASSERT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"Joined the co-op game"}), 0);
}

// What a program beside the test has said on its standard error, line by line as it comes: the
// test's person waits on it.
class tHeard
{
public:
    void fAdd(const std::string& line)
    {
        const std::lock_guard<std::mutex> hold(mMutex);
        mLines.push_back(line);
    }
    // The lines that hold `part`.
    int fCount(const std::string& part) const
    {
        const std::lock_guard<std::mutex> hold(mMutex);
        return static_cast<int>(std::count_if(mLines.begin(), mLines.end(),
                                              [&](const std::string& line)
                                              { return line.find(part) != std::string::npos; }));
    }
    // Until `times` lines hold `part`: false once `ended` holds first, or at the test's deadline.
    bool fAwait(const std::string& part, int times, const std::function<bool()>& ended) const
    {
        const auto deadline = TestSupport::fTestDeadline();
        while (fCount(part) < times)
        {
            if (ended() || GameTests::tClock::now() >= deadline)
            {
                return fCount(part) >= times;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

// A person who joined a co-op game from the front end's list plays his seat with the keys and
// the mouse, and what he does is made on the host (`gavrolt --headless --host PORT` beside the
// test, whose bot plays its seat; both in real time): the dev level flies its fly-over for him
// first; his strategy camera then takes the view the flight ended with, at its last point (5, 12,
// -32) looking at the build site dev_site (5, 0, -6), and comes to rest looking at that site's
// ground along +z (the window point worked out from it); two clicks on the road's first build site,
// dev_site_south (its pad's top at 12, 0.2, -6; the host's bot keeps to the other sites), buy its turret for
// 100 of the seat's 200. Once it has risen, in one match E takes it over, two clicks fire it and E leaves it;
// in another U upgrades it along its first track (one step, 60: he has 40 left). The host's log shows each:
// the turret built on that site, the other machine's player 1 taking that turret over at
// (12, -6), the shots he fired through it (as many as his window fired, each toward a point his
// machine sent for his barrel, none before any aim) and his use's end, or his upgrade of it there
// to step 1 with 40 left; nothing is refused. Both end alike. The person
// acts on what the host has said: each step waits for the host's line of the one before it, and
// the host (its development switch, a tool of the test's host alone: the window game runs the
// tree as it ships) keeps its first wave back until his last step has been made there, so that a
// loaded machine cannot end the match before him.
TEST_F(GameWindowCoop, APersonWhoJoinedBuildsTakesOverFiresAndUpgradesATurretOnTheHost)
{
    for (const bool upgrading : {false, true})
    {
        SCOPED_TRACE(upgrading ? "U upgrades the turret" : "E takes the turret over, a click fires it");
        const int port = GameTests::fFreeGamePort();
        ASSERT_NE(port, 0);
        const tGameTree hostTree;
        GameTests::fPrepareTree(hostTree);
        fWithTheShippedPackages(hostTree);
        // The host plays in real time, as the person does; its waves wait while the file is there.
        const fs::path hostLobbies = hostTree.fTree() / "lobbies";
        fs::create_directories(hostLobbies);
        const fs::path hold = hostTree.fTree() / "hold";
        std::ofstream(hold).put('\n');
        hostTree.fWrite("hold.ini", "Debug_Headless_HoldWavesWhileFileExists = \"" + hold.string() + "\"\n");
        tHeard hostHeard;
        TestSupport::tChildRun hostRun =
            hostTree.fProgramRun({"--headless", "--host", std::to_string(port), "--log", "Network"},
                                 {"GAVROLT_STEAM_LOBBY_FOLDER=" + hostLobbies.string()});
        hostRun.mOnErrorLine = [&](const std::string& line) { hostHeard.fAdd(line); };
        std::future<TestSupport::tChildResult> hosting = GameTests::fHostBeside(std::move(hostRun));
        // The window game: the sample tree as the build ships it; it searches this machine, on
        // the host's port, and draws without the view's post effects (the checks read the panel,
        // the HUD and the log).
        const tGameTree clientTree;
        fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), clientTree.fRoot(), fs::copy_options::recursive);
        fSearchThisMachineAt(clientTree, port, GameTests::cWithoutPostEffects);
        const fs::path folder = clientTree.fTree() / "frames";
        const fs::path lobbies = clientTree.fTree() / "lobbies";
        fs::create_directories(lobbies);
        const int width = 640;
        const int height = 360;
        const GameTests::tWindowPoint site = GameTests::fSeenByTheStrategyCameraAt(
            5.0, -6.0, 5.0 - 5.0, -6.0 - -32.0, 12.0, 0.2, -6.0, width, height);
        const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
        const std::string shown = "127.0.0.1:" + std::to_string(port);
        TestSupport::tChildRun run = clientTree.fProgramRun(
            {"--window", "--size", std::to_string(width) + "x" + std::to_string(height), "--state-hash",
             "--log", "Input,Network", "--save-frames", folder.string(), "--save-every", "5"},
            {"DISPLAY=" + fXvfb().fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
        tHeard heard;
        std::atomic<bool> listed = false;
        run.mOnErrorLine = [&](const std::string& line)
        {
            heard.fAdd(line);
            listed = listed || line.find("The front end lists 1 co-op game: " + shown) != std::string::npos;
        };
        const std::shared_ptr<std::atomic<bool>> joined = fHearTheJoin(run);
        const std::string fired = "Turret DEV_SITE_TURRET fired by a player";
        bool picked = false;
        std::optional<fs::path> level;
        // The host's lines of each step the person took, as far as he came.
        std::vector<std::string> steps;
        run.mWhileRunning = [&](pid_t pid)
        {
            // However far the person comes, the host's waves go on at the end: the match ends.
            const std::shared_ptr<void> release(nullptr, [&](void*) { fs::remove(hold); });
            const auto ended = [&] { return fEnded(pid); };
            const std::optional<GameTests::tWindowInfo> window =
                fClickCoop(fXvfb(), title, folder, *joined, [&] { return listed.load(); });
            if (!window || !listed)
            {
                return;
            }
            const GameTests::tAtTheWindow at(fXvfb().fDisplay(), *window, folder);
            // The window's own frames, or until it ended.
            const auto frames = [&](unsigned long count)
            {
                const unsigned long until =
                    GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder)) + count;
                while (GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder)) < until && !ended())
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return !ended();
            };
            const GameTests::tTextLayout layout;
            const std::map<std::string, GameTests::tMovieObject> movie = GameTests::fMovieObjects("frontend");
            fs::path last = GameTests::fNewestFrame(folder);
            if (!fAwaitFrameThat(folder, last,
                                 [&](const GameTests::tFrame& frame) {
                                     return layout.fMatch(frame, movie.at("coopPanel.rooms.room0.label"),
                                                          shown, 70) >= 0.85;
                                 }))
            {
                return;
            }
            // The first game's button (the stage's 1040, 386).
            const auto [x, y] = fOnStage(*window, 1040, 386);
            at.fMoveTo(x, y);
            at.fClick();
            picked = true;
            // The fly-over ends (the level's line), then the level's HUD shows.
            if (!heard.fAwait(cFlyOverEnd, 1, ended))
            {
                return;
            }
            level = GameTests::fFrameWhere(
                at, 3600, [](const fs::path& frame) { return GameTests::fShowsTheLevelsHud(frame); });
            // The camera comes to rest; the pointer goes about the level, away from the edges.
            if (!level || !frames(120))
            {
                return;
            }
            at.fMoveTo(width / 4, height / 3);
            at.fMoveTo(width * 3 / 4, height * 2 / 3);
            at.fMoveTo(site.mX, site.mY);
            frames(10);
            at.fClick();
            frames(10);
            GameTests::fClickThePurchaseChoice(at, site.mX, site.mY);
            if (!hostHeard.fAwait("Turret DEV_SITE_TURRET built on dev_site_south", 1, ended))
            {
                return;
            }
            steps.push_back("built");
            // The turret rises for a second.
            if (!frames(90))
            {
                return;
            }
            if (upgrading)
            {
                at.fKey("u");
                if (hostHeard.fAwait("The other machine's player 1 upgrades turret ", 1, ended))
                {
                    steps.push_back("upgraded");
                }
                return;
            }
            at.fKey("e");
            if (!hostHeard.fAwait("The other machine's player 1 takes over turret ", 1, ended))
            {
                return;
            }
            steps.push_back("taken over");
            // The pointer up raises the barrel a little.
            for (int step = 0; step < 3; ++step)
            {
                frames(5);
                at.fMoveBy(0, -60);
            }
            frames(10);
            at.fClick();
            if (!heard.fAwait(fired, 1, ended) || !hostHeard.fAwait(fired, 1, ended))
            {
                return;
            }
            steps.push_back("fired");
            // Another shot a moment later; then he leaves.
            frames(30);
            at.fClick();
            frames(30);
            at.fKey("e");
            if (hostHeard.fAwait("Player 1's use of turret ", 1, ended))
            {
                steps.push_back("left");
            }
        };
        const TestSupport::tChildResult client = TestSupport::fRunChild(run);
        const TestSupport::tChildResult host = hosting.get();
        SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "window:\n" + client.mOutput + client.mErrors);
        ASSERT_TRUE(listed) << "the front end never listed the host's game";
        ASSERT_TRUE(picked) << "the co-op panel never showed the host's game";
        ASSERT_TRUE(level) << "the level's HUD never showed";
        const std::vector<std::string> expected =
            upgrading ? std::vector<std::string>{"built", "upgraded"}
                      : std::vector<std::string>{"built", "taken over", "fired", "left"};
        EXPECT_EQ(steps, expected) << "the steps the host said it made";
        ASSERT_EQ(client.fExitCode(), 0);
        ASSERT_EQ(host.fExitCode(), 0);
        EXPECT_EQ(GameTests::fLinesWith(client.mErrors,
                                        {("Joined the co-op game LAN discovery found at " + shown).c_str()}),
                  1);
        // The host held its waves until then, and let them go once.
        EXPECT_EQ(
            GameTests::fLinesWith(host.mErrors, {("The waves are held while " + hold.string()).c_str()}), 1);
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {("The waves go on: " + hold.string()).c_str()}), 1);
        // The person's own machine: each step, with his money after it.
        const std::string step = upgrading ? "Turret upgraded by a player; the player's money: 40"
                                           : "Turret taken over by a player; the player's money: 100";
        for (const std::string& line :
             {std::string("Turret DEV_SITE_TURRET built on dev_site_south; the players' money: 100"), step})
        {
            EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {line.c_str()}), 1) << line;
        }
        // The host: his turret on that site (the turret his machine numbered), and his take-over
        // of it there, his shots and the end of his use, or his upgrade of it.
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Turret DEV_SITE_TURRET built on dev_site_south"}), 1);
        std::smatch own;
        ASSERT_TRUE(std::regex_search(
            client.mErrors, own,
            std::regex(
                "Turret DEV_SITE_TURRET joins the replicated state: net id (-?[0-9]+), tree [0-9]+ below "
                "[0-9]+ \\(authority\\)")));
        const std::string turret = own[1];
        if (upgrading)
        {
            EXPECT_EQ(GameTests::fLinesWith(host.mErrors,
                                            {("The other machine's player 1 upgrades turret " + turret +
                                              " at (12, -6): track 2 at step 1; his money 40.")
                                                 .c_str()}),
                      1);
        }
        else
        {
            EXPECT_EQ(
                GameTests::fLinesWith(
                    host.mErrors,
                    {("The other machine's player 1 takes over turret " + turret + " at (12, -6).").c_str()}),
                1);
            EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {("Player 1's use of turret " + turret +
                                                            " at (12, -6) ends as on the other machine.")
                                                               .c_str()}),
                      1);
            // The host's own turrets stay with its bot: every shot a player fired there is his,
            // and each of his reached it (his use ended long before the match).
            const int shots = GameTests::fLinesWith(client.mErrors, {fired.c_str()});
            EXPECT_GE(shots, 1);
            EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {fired.c_str()}), shots);
            // While he held it, the host's copy was sent where his barrel pointed (its first shot
            // waited for that): each shot it replayed went toward a point his machine sent, none
            // from its unturned heading before any aim.
            const std::size_t from = host.mErrors.find("The other machine's player 1 takes over turret ");
            const std::size_t to = host.mErrors.find("Player 1's use of turret ");
            ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
            const std::string held = host.mErrors.substr(from, to - from);
            const std::string point = "\\((-?[0-9]+\\.[0-9]+, -?[0-9]+\\.[0-9]+, -?[0-9]+\\.[0-9]+)\\)";
            std::set<std::string> sent;
            const std::regex sends("Turret " + turret + " sends its aim at " + point);
            for (std::sregex_iterator it(client.mErrors.begin(), client.mErrors.end(), sends), end; it != end;
                 ++it)
            {
                sent.insert((*it)[1]);
            }
            const std::regex replays("Unit " + turret + " replays a shot of bank 0 weapon 0 at [^(]*" +
                                     point);
            int replayed = 0;
            for (std::sregex_iterator it(held.begin(), held.end(), replays), end; it != end; ++it)
            {
                EXPECT_EQ(sent.count((*it)[1]), 1u) << it->str();
                ++replayed;
            }
            EXPECT_EQ(replayed, shots);
        }
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"refused"}), 0);
        const std::string outcome = fOutcome(host.mOutput);
        ASSERT_FALSE(outcome.empty());
        EXPECT_EQ(fOutcome(client.mOutput), outcome);
    }
}

// A person who joined a headless host's co-op game of the dev level from the front end's list
// meets the level's fly-over first: a saved frame shows the fly-in screen's skip hint ("Skip", at
// its place in the movie's source). Space skips it: the level's script hears that the fly-over
// dev_intro_0 is over within 60 frames of the key, the skip sounds once (the audio layer tells it
// started), and a frame shows the level's HUD. The host's bot flies nothing.
TEST_F(GameWindowCoop, APersonWhoJoinedSkipsTheDevLevelsFlyOver)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const std::map<std::string, GameTests::tMovieObject> screen = GameTests::fMovieObjects("ingameflyinroot");
    const std::map<std::string, std::string> english = GameTests::fEnglishTexts();
    const GameTests::tTextLayout layout;
    ASSERT_TRUE(screen.count("skip.label") != 0 && english.count("FlyIn_Skip") != 0 && layout.fReady());
    const tGameTree hostTree;
    GameTests::fPrepareTree(hostTree);
    fWithTheShippedPackages(hostTree);
    const auto hostPid = std::make_shared<std::atomic<pid_t>>(0);
    TestSupport::tChildRun hostRun = GameTests::fCoopRun(hostTree, {"--host", std::to_string(port)});
    hostRun.mWhileRunning = [hostPid](pid_t running) { *hostPid = running; };
    std::future<TestSupport::tChildResult> hosting = GameTests::fHostBeside(std::move(hostRun));
    // The window game: the sample tree as the build ships it, searching this machine on the host's
    // port, the audio layer telling each sound it starts, drawn without the view's post effects
    // (the checks read the panel, the fly-in's hint and the HUD).
    const tGameTree clientTree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), clientTree.fRoot(), fs::copy_options::recursive);
    fSearchThisMachineAt(clientTree, port,
                         "Debug_Audio_Spam_HandleEvent = 1\n" + GameTests::cWithoutPostEffects);
    const fs::path folder = clientTree.fTree() / "frames";
    const fs::path lobbies = clientTree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    const std::string shown = "127.0.0.1:" + std::to_string(port);
    const std::string& overLine = cFlyOverEnd;
    TestSupport::tChildRun run = clientTree.fProgramRun(
        {"--window", "--fast", "--size", "640x360", "--log", "Input", "--save-frames", folder.string(),
         "--save-every", "1"},
        {"DISPLAY=" + fXvfb().fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
    std::atomic<bool> listed = false;
    std::atomic<bool> over = false;
    run.mOnErrorLine = [&](const std::string& line)
    {
        listed = listed || line.find("The front end lists 1 co-op game: " + shown) != std::string::npos;
        over = over || line.find(overLine) != std::string::npos;
    };
    const std::shared_ptr<std::atomic<bool>> joined = fHearTheJoin(run);
    bool picked = false;
    std::optional<fs::path> skipShown;
    unsigned long keyAt = 0;
    bool heard = false;
    unsigned long searchedFrom = 0;
    std::optional<fs::path> hud;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<GameTests::tWindowInfo> window =
            fClickCoop(fXvfb(), title, folder, *joined, [&] { return listed.load(); });
        if (!window || !listed)
        {
            return;
        }
        const GameTests::tAtTheWindow at(fXvfb().fDisplay(), *window, folder);
        const std::map<std::string, GameTests::tMovieObject> movie = GameTests::fMovieObjects("frontend");
        fs::path last = GameTests::fNewestFrame(folder);
        if (!fAwaitFrameThat(folder, last,
                             [&](const GameTests::tFrame& frame) {
                                 return layout.fMatch(frame, movie.at("coopPanel.rooms.room0.label"), shown,
                                                      70) >= 0.85;
                             }))
        {
            return;
        }
        // The first game's button (the stage's 1040, 386).
        const auto [x, y] = fOnStage(*window, 1040, 386);
        at.fMoveTo(x, y);
        at.fClick();
        picked = true;
        skipShown = GameTests::fFrameWhere(
            at, 3600,
            [&](const fs::path& frame)
            {
                GameTests::tFrame pixels;
                std::string error;
                return GameTests::fReadPngFrame(frame, pixels, error) &&
                       layout.fBest(pixels, screen.at("skip.label"), {english.at("FlyIn_Skip")}, 70)
                           .has_value();
            });
        if (!skipShown)
        {
            return;
        }
        keyAt = GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder));
        at.fKey("space");
        heard = GameTests::fWithinFrames(at, 60, [&] { return over.load(); });
        // Until a frame with the HUD; the first of them is read back after the run.
        searchedFrom = GameTests::fSavedFrameNumber(GameTests::fNewestFrame(folder));
        hud = GameTests::fFrameWhere(
            at, 3600, [](const fs::path& frame) { return GameTests::fShowsTheLevelsHud(frame); });
        closeSent = GameTests::fAskToClose(fXvfb().fDisplay(), window->mId);
    };
    const TestSupport::tChildResult client = TestSupport::fRunChild(run);
    // The host, left alone, would play its match to the end.
    if (*hostPid > 0)
    {
        TestSupport::fSignalIfRunning(*hostPid, SIGTERM);
    }
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "window:\n" + client.mOutput + client.mErrors);
    ASSERT_TRUE(listed) << "the front end never listed the host's game";
    ASSERT_TRUE(picked) << "the co-op panel never showed the host's game";
    ASSERT_TRUE(skipShown) << "no frame showed the fly-over's skip hint";
    EXPECT_TRUE(heard) << "the skip input did not end the fly-over";
    EXPECT_TRUE(hud) << "no frame showed the level's HUD after the skip";
    if (hud)
    {
        EXPECT_LE(GameTests::fSavedFrameNumber(GameTests::fFirstOfStretch(
                      *hud, [](const fs::path& frame) { return GameTests::fShowsTheLevelsHud(frame); })),
                  searchedFrom + 120)
            << "no frame showed the level's HUD within 120 frames of the skip heard";
    }
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {overLine.c_str()}), 1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Dev level: the fly-over"}), 0);
    EXPECT_EQ(GameTests::fSkipSoundsStarted(client.mErrors), 1);
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(client.fExitCode(), 0);
}

// What a window game that hosted from the co-op menu gave, and the player who joined it.
struct tHostedForAJoiner
{
    tHostedFromTheMenu mHosted;
    bool mJoinerRan = false;
    bool mCloseSent = false;
    TestSupport::tChildResult mWindow;
    TestSupport::tChildResult mJoiner;
};

// The window game of `tree` (its option file searching this machine at `port`:
// fSearchThisMachineAt) runs with `arguments`, its frames saved; its person presses "Co-op", the
// search finds nothing, and he hosts from the co-op menu (fHostFromTheMenu), which hosts at
// 127.0.0.2 on that port. `joiner` (which joins there) then runs to its end; with `close` the
// window is then closed, as a window game without `--state-hash` runs until it is.
tHostedForAJoiner fHostForAJoiner(const GameTests::tXvfb& xvfb, const tGameTree& tree, int port,
                                  std::vector<std::string> arguments, const TestSupport::tChildRun& joiner,
                                  bool close)
{
    tHostedForAJoiner game;
    const fs::path folder = tree.fTree() / "frames";
    const fs::path lobbies = tree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    const std::string where = "127.0.0.2:" + std::to_string(port);
    arguments.insert(arguments.end(), {"--save-frames", folder.string(), "--save-every", "5"});
    TestSupport::tChildRun run = tree.fProgramRun(
        arguments, {"DISPLAY=" + xvfb.fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
    std::atomic<int> nothingFound = 0;
    std::atomic<int> hostingLines = 0;
    run.mOnErrorLine = [&](const std::string& line)
    {
        nothingFound += line.find("gavrolt: LAN discovery found no game hosted on port") != std::string::npos;
        hostingLines += line.find("Hosting a co-op game on " + where) != std::string::npos;
    };
    const std::shared_ptr<std::atomic<bool>> joined = fHearTheJoin(run);
    run.mWhileRunning = [&](pid_t pid)
    {
        const std::optional<GameTests::tWindowInfo> window =
            fClickCoop(xvfb, title, folder, *joined, [&] { return nothingFound != 0; });
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(xvfb.fDisplay(), *window, folder);
        fs::path last = GameTests::fNewestFrame(folder);
        game.mHosted = fHostFromTheMenu(at, last, [&] { return hostingLines != 0; });
        if (!game.mHosted.mShown)
        {
            return;
        }
        game.mJoinerRan = true;
        game.mJoiner = TestSupport::fRunChild(joiner);
        game.mCloseSent = close && !fEnded(pid) && GameTests::fAskToClose(xvfb.fDisplay(), window->mId);
    };
    game.mWindow = TestSupport::fRunChild(run);
    return game;
}

// A person whose front end has the skirmish level chosen (`--level skirmish_level`, the first
// choice of its level list) hosts from the co-op menu (this machine alone, at 127.0.0.2 on the
// test's port): the game plays that level, not the dev level. A headless `--join` at that
// address plays it with him: it loads the skirmish level (row 1 of the table Dev), each seat's
// hero comes in at its seat's spawn point of the level's file (the window's seat 0 at 0, -16, the
// joiner's 1 at 2, -16), and the level's script ends the match 20 s in, on both: lost, as
// neither seat's hero shot a rifleman.
TEST_F(GameWindowCoop, AGameHostedFromTheMenuPlaysTheLevelTheFrontEndChose)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    GameTests::fPrepareTree(tree);
    fDrawTheWindow(tree);
    fSearchThisMachineAt(tree, port);
    const tGameTree clientTree;
    GameTests::fPrepareTree(clientTree);
    const tHostedForAJoiner game = fHostForAJoiner(
        fXvfb(), tree, port, {"--window", "--fast", "--size", "640x360", "--level", "skirmish_level"},
        GameTests::fCoopRun(clientTree, {"--join", "127.0.0.2:" + std::to_string(port)}), true);
    const TestSupport::tChildResult& result = game.mWindow;
    const TestSupport::tChildResult& client = game.mJoiner;
    SCOPED_TRACE("window:\n" + result.mOutput + result.mErrors + "joiner:\n" + client.mOutput +
                 client.mErrors);
    ASSERT_TRUE(game.mHosted.mShown) << "the click on \"Host a game\" did not host";
    EXPECT_EQ(fWholeLines(result.mErrors, "The co-op game plays the level skirmish_level"), 1);
    EXPECT_EQ(client.fExitCode(), 0);
    const std::string loaded = "Level levels\\skirmish\\skirmish.ekrml (map type 5, row 1) running";
    for (const std::string* log : std::initializer_list<const std::string*>{&result.mErrors, &client.mErrors})
    {
        EXPECT_EQ(GameTests::fLinesWith(*log, {loaded.c_str()}), 1);
        EXPECT_EQ(GameTests::fLinesWith(*log, {"Level levels\\dev\\dev.ekrml"}), 0);
    }
    EXPECT_EQ(fWholeLines(client.mErrors,
                          "Co-op client: the hero of seat 0 comes in at 0.0 -16.0 (the other machine's)"),
              1);
    EXPECT_EQ(fWholeLines(client.mErrors,
                          "Co-op client: the hero of seat 1 comes in at 2.0 -16.0 (this machine's)"),
              1);
    EXPECT_EQ(fOutcome(client.mOutput), "lost");
    EXPECT_TRUE(game.mCloseSent);
    EXPECT_EQ(result.fExitCode(), 0);
}

// The graphics layer's line for a frame that has run 2 s without ending (its frame watch).
const char* const cStalledFrame = "a frame has not ended after ";

// How many runs each frame test below plays: GAVROLT_WINDOW_FRAME_RUNS="D,C" asks for D dev
// matches and C co-op games (the whole check is "20,10", some 20 minutes); one of each by default.
int fFrameRuns(int which)
{
    int counts[2] = {1, 1};
    if (const char* text = std::getenv("GAVROLT_WINDOW_FRAME_RUNS"))
    {
        std::sscanf(text, "%d,%d", &counts[0], &counts[1]);
    }
    return std::max(0, counts[which]);
}

// The tree as the build ships it, started for the first time: the graphics settings the program
// picks for the machine's software rasteriser (shadows and all), not the test trees' small ones.
void fShippedTreeOnItsFirstStart(const tGameTree& tree)
{
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    fs::remove(tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" / "gfxSettings.xml");
}

class GameWindowDevMatchFrames : public GameTests::tWindowTest, public ::testing::WithParamInterface<int>
{
};
class GameWindowCoopFrames : public GameTests::tWindowTest, public ::testing::WithParamInterface<int>
{
};

// A person plays the dev match in a window on the software rasteriser, in real time, on the
// shipped tree's first start: space brings him in and "Play" starts the match; once the level's
// HUD shows and the camera has come to rest, a click on the road's first build site
// (dev_site_south, its pad's top at 12, 0.2, -6) opens its ring and one on the ring's choice buys
// its turret, and two seconds of frames later
// he closes the window. No frame of the run took 2 s, and the run ends with the close.
TEST_P(GameWindowDevMatchFrames, NoFrameOfADevMatchInAWindowTakesTwoSeconds)
{
    const tGameTree tree;
    fShippedTreeOnItsFirstStart(tree);
    const fs::path folder = tree.fTree() / "frames";
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    const int width = 640;
    const int height = 360;
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--size", "640x360", "--save-frames", folder.string(), "--save-every", "5"},
        {"DISPLAY=" + fXvfb().fDisplay()});
    std::atomic<bool> joined = false;
    std::atomic<bool> built = false;
    run.mOnErrorLine = [&](const std::string& line)
    {
        joined = joined || line.starts_with(cJoinedLine);
        built = built || line.starts_with("Turret DEV_SITE_TURRET built on dev_site_south");
    };
    std::optional<GameTests::tWindowInfo> window;
    GameTests::tFrontEndWay way = GameTests::tFrontEndWay::cNoFrontEnd;
    bool inTheLevel = false;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t pid)
    {
        const std::optional<GameTests::tAtTheWindow> person =
            GameTests::fAtTheWindowOnceShown(fXvfb(), folder, window, title);
        if (!person)
        {
            return;
        }
        const GameTests::tAtTheWindow& at = *person;
        const GameTests::tStageFit fit(width, height);
        way = GameTests::fJoinWithSpaceAndPlay(at, fit, GameTests::fMovieObjects("frontend").at("play"),
                                               [&] { return joined.load(); });
        if (way != GameTests::tFrontEndWay::cPlayClicked ||
            !(inTheLevel = GameTests::fWithinFrames(
                  at, 3600, [&] { return GameTests::fShowsTheLevelsHud(GameTests::fNewestFrame(folder)); })))
        {
            return;
        }
        at.fWaitFrames(120);
        const GameTests::tWindowPoint site =
            GameTests::fSeenByTheStrategyCamera(12.0, 0.2, -6.0, width, height);
        at.fMoveTo(site.mX, site.mY);
        at.fWaitFrames(10);
        at.fClick();
        at.fWaitFrames(10);
        GameTests::fClickThePurchaseChoice(at, site.mX, site.mY);
        GameTests::fWithinFrames(at, 600, [&] { return built.load(); });
        at.fWaitFrames(120);
        closeSent = !fEnded(pid) && GameTests::fAskToClose(fXvfb().fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    SCOPED_TRACE(result.mOutput + result.mErrors);
    ASSERT_TRUE(window) << "no window";
    ASSERT_EQ(way, GameTests::tFrontEndWay::cPlayClicked) << "the front end's way, as far as it came";
    ASSERT_TRUE(inTheLevel) << "the level's HUD never showed";
    EXPECT_TRUE(built) << "the clicks on the site and its ring bought no turret";
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {cStalledFrame}), 0);
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0);
}

// A person hosts co-op from the co-op menu in a window on the software rasteriser, in real time,
// on the shipped tree's first start (this machine alone: the window game hosts at 127.0.0.2 on the
// test's port), a headless player joins there in real time, and both play the dev match to its
// end, the window's person flying its fly-over first (where a frame once froze for minutes, the
// joiner leaving after its silence limit); the match's end ends both runs with one outcome. No
// frame of the window's run took 2 s.
TEST_P(GameWindowCoopFrames, NoFrameOfACoopGameHostedFromTheMenuTakesTwoSeconds)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    fShippedTreeOnItsFirstStart(tree);
    fSearchThisMachineAt(tree, port);
    const tGameTree joinTree;
    GameTests::fPrepareTree(joinTree);
    fWithTheShippedPackages(joinTree);
    const fs::path joinLobbies = joinTree.fTree() / "lobbies";
    fs::create_directories(joinLobbies);
    const tHostedForAJoiner game =
        fHostForAJoiner(fXvfb(), tree, port, {"--window", "--size", "640x360", "--state-hash"},
                        joinTree.fProgramRun({"--headless", "--join", "127.0.0.2:" + std::to_string(port)},
                                             {"GAVROLT_STEAM_LOBBY_FOLDER=" + joinLobbies.string()}),
                        false);
    const TestSupport::tChildResult& host = game.mWindow;
    const TestSupport::tChildResult& joiner = game.mJoiner;
    SCOPED_TRACE("window:\n" + host.mOutput + host.mErrors + "joiner:\n" + joiner.mOutput + joiner.mErrors);
    ASSERT_TRUE(game.mHosted.mShown) << "the click on \"Host a game\" did not host";
    ASSERT_TRUE(game.mJoinerRan);
    EXPECT_EQ(fWholeLines(host.mErrors, cFlyOverEnd), 1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {cStalledFrame}), 0);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(joiner.fExitCode(), 0);
    const std::string outcome = fOutcome(host.mOutput);
    ASSERT_FALSE(outcome.empty());
    EXPECT_EQ(fOutcome(joiner.mOutput), outcome);
}

// A person hosts from the co-op menu on this machine alone (its window game searched from
// 127.0.0.2, and hosts there) and a search of this machine by LAN discovery (`--join PORT`, which
// asks 127.0.0.1, as a second window's search of this machine does) finds the game and joins it
// there: the host's LAN module hears the searches on 127.0.0.1 too while it hosts. They play the
// host's match, the joiner to its end (the window is closed then).
TEST_F(GameWindowCoop, AGameHostedFromTheMenuOnALoopbackAddressIsFoundByASearchOfThisMachine)
{
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    GameTests::fPrepareTree(tree);
    fDrawTheWindow(tree);
    fSearchThisMachineAt(tree, port);
    const tGameTree clientTree;
    GameTests::fPrepareTree(clientTree);
    const tHostedForAJoiner game =
        fHostForAJoiner(fXvfb(), tree, port, {"--window", "--fast", "--size", "640x360"},
                        GameTests::fCoopRun(clientTree, {"--join", std::to_string(port)}), true);
    const TestSupport::tChildResult& result = game.mWindow;
    const TestSupport::tChildResult& client = game.mJoiner;
    SCOPED_TRACE("window:\n" + result.mOutput + result.mErrors + "joiner:\n" + client.mOutput +
                 client.mErrors);
    ASSERT_TRUE(game.mHosted.mShown) << "the click on \"Host a game\" did not host";
    EXPECT_EQ(fWholeLines(client.mErrors,
                          "Joined the co-op game LAN discovery found at 127.0.0.2:" + std::to_string(port)),
              1);
    EXPECT_EQ(client.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"A player joined; the match starts"}), 1);
    EXPECT_EQ(fWholeLines(result.mErrors, "Co-op host: the match runs"), 1);
    EXPECT_EQ(fWholeLines(client.mErrors, "Co-op client: the match runs"), 1);
    EXPECT_EQ(GameTests::fLinesWith(client.mOutput, {"Co-op client: units spawned "}), 1);
    EXPECT_FALSE(fOutcome(client.mOutput).empty());
    EXPECT_TRUE(game.mCloseSent);
    EXPECT_EQ(result.fExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, GameWindowDevMatchFrames, ::testing::Range(0, fFrameRuns(0)));
INSTANTIATE_TEST_SUITE_P(Runs, GameWindowCoopFrames, ::testing::Range(0, fFrameRuns(1)));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GameWindowDevMatchFrames);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GameWindowCoopFrames);

// The co-op match's results screen takes its person back to the front end: a person who joined a
// host's game from the front end's list plays its match to the end (nobody builds: the goal box
// falls), and the results screen's "Front end" (gui/flash/endgameroot.swfml's button "leave"),
// clicked once it lights, loads the front end (its row 1, the one a person comes back to), which
// the window then shows with its "Co-op" button; the window closed, the program ends with status 0.
// The screen offers no "Play again" (its button "retry" is not drawn beside "Front end"), and a
// click where it would be starts nothing: the level would load on this machine alone while the
// host stays on its results. The dev level is loaded once only.
TEST_F(GameWindowCoop, TheResultsScreensFrontEndTakesACoopPlayerBackToTheFrontEnd)
{
    const GameTests::tXvfb& xvfb = fXvfb();
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    // The host stays after its match until the test ends it: a host that leaves puts its notice
    // over the client's results screen, which is not what this test is about.
    const tGameTree hostTree;
    GameTests::fPrepareTree(hostTree);
    hostTree.fWrite("stay.ini", "Debug_Headless_FramesAfterTheEnd = 1000000\n");
    TestSupport::tChildRun hostRun = GameTests::fCoopRun(hostTree, {"--host", std::to_string(port)});
    const auto hostPid = std::make_shared<std::atomic<pid_t>>(0);
    hostRun.mWhileRunning = [hostPid](pid_t running) { *hostPid = running; };
    std::future<TestSupport::tChildResult> hosting = GameTests::fHostBeside(std::move(hostRun));

    const tGameTree clientTree;
    GameTests::fPrepareTree(clientTree);
    fDrawTheWindow(clientTree);
    fSearchThisMachineAt(clientTree, port);
    const fs::path folder = clientTree.fTree() / "frames";
    const fs::path lobbies = clientTree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = clientTree.fProgramRun(
        {"--window", "--fast", "--size", "640x360", "--save-frames", folder.string(), "--save-every", "5"},
        {"DISPLAY=" + xvfb.fDisplay(), "GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
    const std::string cBackInTheFrontEnd =
        "Level levels\\frontend\\frontend.ekrml (map type 0, row 1) running";
    std::atomic<bool> back = false;
    run.mOnErrorLine = [&](const std::string& line)
    {
        if (line.starts_with(cBackInTheFrontEnd))
        {
            back = true;
        }
    };
    const std::shared_ptr<std::atomic<bool>> joined = fHearTheJoin(run);
    std::string reached = "no window";
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<GameTests::tWindowInfo> window = fDrawnWindow(xvfb, title, folder);
        if (!window)
        {
            return;
        }
        const GameTests::tAtTheWindow at(xvfb.fDisplay(), *window, folder);
        const GameTests::tStageFit fit(window->mWidth, window->mHeight);
        // Whether the button shows in its up look within that many frames.
        const auto fShownWithin = [&](const GameTests::tMovieObject& button, unsigned long frames)
        {
            return GameTests::fWithinFrames(at, frames,
                                            [&] {
                                                return GameTests::fShowsButtonIn(
                                                    GameTests::fNewestFrame(folder), fit, button, button.mUp);
                                            });
        };
        // The person's steps, up to the first that does not come; the window is closed after them.
        const auto play = [&]
        {
            reached = "\"Co-op\" not pressed";
            if (!fPressCoop(at, *joined))
            {
                return;
            }
            // The first game button (the stage's 1040, 386) once the search has listed the host's game.
            const std::map<std::string, GameTests::tMovieObject> frontEnd =
                GameTests::fMovieObjects("frontend");
            const GameTests::tMovieObject& room = frontEnd.at("coopPanel.rooms.room0");
            reached = "the host's game never listed";
            if (!fShownWithin(room, 3600))
            {
                return;
            }
            const auto [x, y] = fOnStage(*window, 1040, 386);
            at.fMoveTo(x, y);
            at.fClick();
            // The match: its waves' game time, a little over a minute at most, and the level's loads.
            const std::map<std::string, GameTests::tMovieObject> results =
                GameTests::fMovieObjects("endgameroot");
            const GameTests::tMovieObject& leave = results.at("leave");
            reached = "no results screen with its \"Front end\"";
            if (!fShownWithin(leave, 9000))
            {
                return;
            }
            const GameTests::tMovieObject& retry = results.at("retry");
            reached = "the co-op client's results offer \"Play again\"";
            if (GameTests::fShowsButtonIn(GameTests::fNewestFrame(folder), fit, retry, retry.mUp) ||
                GameTests::fShowsButtonIn(GameTests::fNewestFrame(folder), fit, retry, retry.mOver))
            {
                return;
            }
            at.fMoveTo(fit.fX(retry.mX + retry.mWidth / 2.0), fit.fY(retry.mY + retry.mHeight / 2.0));
            at.fWaitFrames(30);
            at.fClick();
            // A level requested here would fade the results away within a second of its frames.
            at.fWaitFrames(90);
            reached = "\"Front end\" never lit under the pointer";
            if (!GameTests::fClickOnceLit(at, fit, leave))
            {
                return;
            }
            at.fMoveTo(window->mWidth / 8, window->mHeight / 9);
            reached = "the click on \"Front end\" loaded no front end";
            if (!GameTests::fWithinFrames(at, 1800, [&] { return back.load(); }))
            {
                return;
            }
            const GameTests::tMovieObject& coop = frontEnd.at("coop");
            reached = "the front end's \"Co-op\" never showed again";
            if (!fShownWithin(coop, 1800))
            {
                return;
            }
            reached = "back in the front end";
        };
        play();
        closeSent = TestSupport::fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult client = TestSupport::fRunChild(run);
    if (*hostPid > 0)
    {
        TestSupport::fSignalIfRunning(*hostPid, SIGTERM);
    }
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(reached, "back in the front end");
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(client.fExitCode(), 0);
    EXPECT_EQ(host.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Co-op client: the match runs"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {cBackInTheFrontEnd.c_str()}), 1);
    EXPECT_EQ(
        GameTests::fLinesWith(client.mErrors, {"Level levels\\dev\\dev.ekrml (map type 5, row 0) running"}),
        1);
}
} // namespace
