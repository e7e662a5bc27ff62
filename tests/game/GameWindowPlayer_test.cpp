// A new player's way through the game in its window, on an X display of its own (Xvfb; the test
// is skipped when it cannot start), on the sample tree as the build ships it and in real time,
// with input only from the display's xdotool, as a person gives it: a key brings the player in,
// a click on "Play" starts the level, two clicks on a build site buy its turret, E takes it over
// and a click fires it, the match ends by itself, "Front end" on the results screen goes back to
// the front end and "Quit" ends the game. Every saved frame looked at is read at points worked
// out from the movies' own layouts (their sources in the data tree) and the fit of their 1280 x
// 720 stage to the window, and from the level's camera. The same at full screen on a display
// without a window manager: the window covers the display and a button lights under the pointer.
// A person picks a level of the front end's level list, and that level loads; one who closes the
// list finds the menu as before, and "Play" starts what it did.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "StageFit.hpp"
#include "support/TableSource.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace GameTests;

// Each test on a display of its own.
using GameWindowPlayer = tWindowTest;

const std::string cTitle = "Gavrolt: Dellquist 1.0.0.104953";

// The window point of a stage object's middle.
int fMiddleX(const tStageFit& fit, const tMovieObject& o)
{
    return fit.fX(o.mX + o.mWidth / 2.0);
}
int fMiddleY(const tStageFit& fit, const tMovieObject& o)
{
    return fit.fY(o.mY + o.mHeight / 2.0);
}

// The saved frame's pixel at the window point; nothing when the frame cannot be read.
std::optional<tRgb> fPixelOf(const fs::path& path, int x, int y)
{
    tFrame frame;
    std::string error;
    if (path.empty() || !fReadPngFrame(path, frame, error) || x < 0 || y < 0 ||
        static_cast<std::uint32_t>(x) >= frame.mWidth || static_cast<std::uint32_t>(y) >= frame.mHeight)
    {
        return std::nullopt;
    }
    return frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

// Where a button's look is read: at its middle height, an eighth of its width in, clear of the
// label centred on it.
int fLookX(const tStageFit& fit, const tMovieObject& button)
{
    return fit.fX(button.mX + button.mWidth / 8.0);
}

// Whether the saved frame shows the button in that look (a few steps of 255 for the drawing's
// rounding).
bool fShowsLook(const fs::path& frame, const tStageFit& fit, const tMovieObject& button, const tRgb& look)
{
    const std::optional<tRgb> pixel = fPixelOf(frame, fLookX(fit, button), fMiddleY(fit, button));
    return pixel && fNear(*pixel, look, 6);
}

// The pixel a button's look is read at, for the messages.
std::string fAtMiddle(const fs::path& frame, const tStageFit& fit, const tMovieObject& button)
{
    std::ostringstream text;
    const std::optional<tRgb> pixel = fPixelOf(frame, fLookX(fit, button), fMiddleY(fit, button));
    text << frame << " at " << fLookX(fit, button) << "," << fMiddleY(fit, button) << ": ";
    if (pixel)
    {
        text << *pixel;
    }
    return text.str();
}

// The pixels of the saved frame within the stage rectangle that are near the colour.
int fPixelsNearIn(const fs::path& path, const tStageFit& fit, const tMovieObject& box, const tRgb& colour)
{
    tFrame frame;
    std::string error;
    if (path.empty() || !fReadPngFrame(path, frame, error))
    {
        return -1;
    }
    int count = 0;
    for (int y = std::max(0, fit.fY(box.mY)); y < std::min<int>(frame.mHeight, fit.fY(box.mY + box.mHeight));
         ++y)
    {
        for (int x = std::max(0, fit.fX(box.mX));
             x < std::min<int>(frame.mWidth, fit.fX(box.mX + box.mWidth)); ++x)
        {
            count +=
                fNear(frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), colour, 30)
                    ? 1
                    : 0;
        }
    }
    return count;
}

// The pixels of the crate's texture colours in the saved frame: the front end's crate is drawn
// full bright, so its view shows them as they are.
int fCratePixels(const fs::path& path)
{
    tFrame frame;
    std::string error;
    if (path.empty() || !fReadPngFrame(path, frame, error))
    {
        return -1;
    }
    int count = 0;
    for (const tRgb& colour : fCrateColours())
    {
        count += frame.fPixelsNear(colour, 2);
    }
    return count;
}

// The person at this program's window once it is there and has saved a frame.
std::optional<tAtTheWindow> fAtTheWindowOnceShown(const tXvfb& xvfb, const fs::path& folder,
                                                  std::optional<tWindowInfo>& window)
{
    return GameTests::fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
}

// Waits until the flag is set (by the run's notice of a log line), until shortly before the
// test's limit; whether it was.
bool fAwaitNotice(const std::atomic<bool>& noticed)
{
    const auto deadline = TestSupport::fTestDeadline();
    while (!noticed && tClock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return noticed;
}

// The log's lines in order: the position of each part's first line after the one before; npos
// for one not found.
std::vector<std::size_t> fInOrder(const std::string& log, const std::vector<std::string>& parts)
{
    std::vector<std::size_t> at;
    std::size_t from = 0;
    for (const std::string& part : parts)
    {
        const std::size_t found = from == std::string::npos ? std::string::npos : log.find(part, from);
        at.push_back(found);
        from = found == std::string::npos ? found : found + part.size();
    }
    return at;
}

// The whole way, in a 320 x 180 window of the shipped tree with the user's graphics settings of
// the tests' trees (no shadows, no ambient occlusion), drawn whole, in real time.
//
// - The front end comes up and stays, its Play and Quit buttons in their up looks and its crate
//   before the camera. A key (space) brings in the first player: one log line names it. The
//   pointer on Play then lights Play, the player's pointer reaching the movie.
// - A click on Play starts the dev level (its HUD shows). The pointer moved about over the level
//   away from the window's edges leaves the camera where it rests: the road's first build site,
//   dev_site_south (its pad's top at 12, 0.2, -6), stays where the camera shows it, and a click
//   there opens its menu, one on the menu's one choice (at the ring's top) buys it: the turret,
//   100 of the 200 the player starts with (the dev level's money in the level table; the hero's
//   loadout's price).
// - Once it has risen, E takes it over, a click fires it (the turret says so on the log) and E
//   leaves it.
// - The match ends by its outcome: the results screen's title shows, "Defeat" or "Victory". The
//   pointer on its "Front end" lights the button and a click goes back to the front end (row 1
//   of its table), seen as the first time: its crate before the camera.
// - The pointer on Quit lights it and a click ends the game with status 0.
TEST_F(GameWindowPlayer, APersonJoinsPlaysTheMatchAndLeavesWithKeysAndClicks)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    const int width = 320;
    const int height = 180;
    const tStageFit fit(width, height);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const std::map<std::string, tMovieObject> results = fMovieObjects("endgameroot");
    ASSERT_TRUE(frontEnd.count("play") && frontEnd.count("quit") && frontEnd.count("title"));
    ASSERT_TRUE(results.count("leave") && results.count("outcome") && results.count("outcome.defeat") &&
                results.count("outcome.victory"));
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& quit = frontEnd.at("quit");
    const tMovieObject& leave = results.at("leave");
    const tWindowPoint site = fSeenByTheStrategyCamera(12.0, 0.2, -6.0, width, height);

    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--size", std::to_string(width) + "x" + std::to_string(height), "--log",
                          "Input", "--save-frames", folder.string(), "--save-every", "5"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    std::atomic<bool> joined{false};
    run.mNoticeWhen = "Player 0 joined: ";
    run.mOnNotice = [&joined] { joined = true; };
    std::optional<tWindowInfo> window;
    // The frames of each step.
    fs::path first;
    fs::path lit;
    std::optional<fs::path> level;
    std::optional<fs::path> ended;
    fs::path leaveLit;
    std::optional<fs::path> back;
    fs::path quitLit;
    bool joinSeen = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        // The front end once it is drawn (the load screen comes first).
        const std::optional<fs::path> shown = fFrameWhere(
            at, 3600, [&](const fs::path& frame) { return fShowsLook(frame, fit, play, play.mUp); });
        if (!shown)
        {
            return;
        }
        first = *shown;
        at.fFocus();
        at.fKey("space");
        joinSeen = fAwaitNotice(joined);
        if (!joinSeen)
        {
            return;
        }
        at.fMoveTo(fMiddleX(fit, play), fMiddleY(fit, play));
        at.fWaitFrames(10);
        lit = fNewestFrame(folder);
        at.fClick();
        level = fFrameWhere(at, 3600, [](const fs::path& frame) { return fShowsTheLevelsHud(frame); });
        if (!level)
        {
            return;
        }
        // The camera comes to rest; the pointer goes about the level, away from the edges.
        at.fWaitFrames(120);
        at.fMoveTo(width / 4, height / 3);
        at.fMoveTo(width * 3 / 4, height * 2 / 3);
        fBuildAndTakeOver(at, site.mX, site.mY);
        at.fClick();
        at.fWaitFrames(40);
        at.fKey("e");
        // The match lasts some forty seconds of game time; a frame is at least 1/60 s of it.
        ended = fFrameWhere(at, 6000,
                            [&](const fs::path& frame)
                            {
                                return fPixelsNearIn(frame, fit, results.at("outcome"),
                                                     results.at("outcome.defeat").mColour) +
                                           fPixelsNearIn(frame, fit, results.at("outcome"),
                                                         results.at("outcome.victory").mColour) >=
                                       100;
                            });
        if (!ended)
        {
            return;
        }
        at.fMoveTo(fMiddleX(fit, leave), fMiddleY(fit, leave));
        at.fWaitFrames(10);
        leaveLit = fNewestFrame(folder);
        at.fClick();
        back = fFrameWhere(at, 3600,
                           [&](const fs::path& frame)
                           {
                               return fShowsLook(frame, fit, play, play.mUp) && fCratePixels(frame) >= 20 &&
                                      fPixelsNearIn(frame, fit, results.at("outcome"),
                                                    results.at("outcome.defeat").mColour) == 0;
                           });
        if (!back)
        {
            return;
        }
        at.fMoveTo(fMiddleX(fit, quit), fMiddleY(fit, quit));
        at.fWaitFrames(10);
        quitLit = fNewestFrame(folder);
        // The game ends at the click: no frame comes after it.
        EXPECT_EQ(fOnDisplay(xvfb.fDisplay(), "xdotool", {"click", "1"}).fExitCode(), 0);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;

    ASSERT_TRUE(window) << "no window\n" << log;
    // The first front end, before anybody joined.
    EXPECT_TRUE(fShowsLook(first, fit, play, play.mUp)) << first << " " << fAtMiddle(first, fit, play);
    EXPECT_TRUE(fShowsLook(first, fit, quit, quit.mUp)) << first << " " << fAtMiddle(first, fit, quit);
    EXPECT_GE(fCratePixels(first), 20) << first;
    ASSERT_TRUE(joinSeen) << "the key brought nobody in\n" << log;
    EXPECT_EQ(fLinesWith(log, {"Player 0 joined: local user 0 (the keyboard and mouse)"}), 1) << log;
    EXPECT_EQ(fLinesWith(log, {" joined: "}), 1) << log;
    EXPECT_TRUE(fShowsLook(lit, fit, play, play.mOver))
        << "Play under the pointer " << lit << " " << fAtMiddle(lit, fit, play);
    ASSERT_TRUE(level) << "the level's HUD never showed\n" << log;
    ASSERT_TRUE(ended) << "no results screen\n" << log;
    EXPECT_TRUE(fShowsLook(leaveLit, fit, leave, leave.mOver))
        << "Front end under the pointer " << leaveLit << " " << fAtMiddle(leaveLit, fit, leave);
    ASSERT_TRUE(back) << "the front end did not come back\n" << log;
    EXPECT_TRUE(fShowsLook(quitLit, fit, quit, quit.mOver))
        << "Quit under the pointer " << quitLit << " " << fAtMiddle(quitLit, fit, quit);
    EXPECT_EQ(result.fExitCode(), 0) << log;
    EXPECT_GT(fStoppedAfter(log), 0.0) << log;
    EXPECT_EQ(fLinesWith(log, {"rror"}), 0) << log;

    // The way, in the log's order.
    const std::string playAt =
        std::to_string(fMiddleX(fit, play)) + "," + std::to_string(fMiddleY(fit, play));
    const std::string siteAt = std::to_string(site.mX) + "," + std::to_string(site.mY);
    // The purchase menu's choice, 96 HUD units above the view's middle.
    const std::string choiceAt = std::to_string(fit.fX(640.0)) + "," + std::to_string(fit.fY(360.0 - 96.0));
    const std::vector<std::string> steps = {
        "Front end gui/flash/frontend.swf: ",
        "Player 0 joined: local user 0 (the keyboard and mouse)",
        "Input: mouse L down at " + playAt,
        "Level levels\\dev\\dev.ekrml (map type 5, row 0) running",
        "Input: mouse L down at " + siteAt,
        "Input: mouse L down at " + choiceAt,
        "Turret DEV_SITE_TURRET built on dev_site_south; the players' money: 100",
        "Input: key 69 (E) down",
        // What the turret earned on its own before the key came depends on how long that took.
        "Turret taken over by a player; the player's money: ",
        "Input: mouse L down",
        "Turret DEV_SITE_TURRET fired by a player",
        "Input: key 69 (E) down",
        "Level levels\\frontend\\frontend.ekrml (map type 0, row 1) running",
        "Gavrolt: Dellquist stopped after ",
    };
    const std::vector<std::size_t> at = fInOrder(log, steps);
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_NE(at[i], std::string::npos) << "step " << i << ": " << steps[i];
    }
    if (std::find(at.begin(), at.end(), std::string::npos) != at.end())
    {
        ADD_FAILURE() << log;
    }
    EXPECT_EQ(fLinesWith(log, {"Turret DEV_SITE_TURRET built on "}), 1) << log;
    EXPECT_EQ(fLinesWith(log, {"Level levels\\dev\\dev.ekrml"}), 1) << "the level ran once\n" << log;
    // Taking the turret over costs nothing: the 100 the build left, and any kill's pay since.
    std::smatch money;
    ASSERT_TRUE(std::regex_search(log, money,
                                  std::regex("Turret taken over by a player; the player's money: ([0-9]+)")))
        << log;
    EXPECT_GE(std::stoi(money[1].str()), 100) << log;
}

// A person who rests the pointer on Play before they join, and joins with a key, has it lit once
// they are in and starts the level with a click, moving the pointer no more: the movie takes the
// pointer where it is when it starts taking a player's input, not only where it moves to (the
// press of a click that comes without a move would find no button under the pointer).
TEST_F(GameWindowPlayer, APointerRestingOnPlayAsThePersonJoinsLightsItAndAClickStartsTheLevel)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    const tStageFit fit(320, 180);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_TRUE(frontEnd.count("play"));
    const tMovieObject& play = frontEnd.at("play");
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "320x180", "--log", "Input", "--save-frames",
                          folder.string(), "--save-every", "2"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    std::atomic<bool> joined{false};
    std::atomic<bool> running{false};
    run.mOnErrorLine = [&](const std::string& line)
    {
        joined = joined || line.starts_with("Player 0 joined: ");
        running = running || line.starts_with("Level levels\\dev\\dev.ekrml (map type 5, row 0) running");
    };
    std::optional<tWindowInfo> window;
    fs::path lit;
    bool started = false;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (!fFrameWhere(at, 3600,
                         [&](const fs::path& frame) { return fShowsLook(frame, fit, play, play.mUp); }))
        {
            return;
        }
        at.fFocus();
        at.fMoveTo(fMiddleX(fit, play), fMiddleY(fit, play));
        at.fWaitFrames(10);
        at.fKey("space");
        if (!fWithinFrames(at, 600, [&] { return joined.load(); }))
        {
            return;
        }
        at.fWaitFrames(10);
        lit = fNewestFrame(folder);
        at.fClick();
        started = fWithinFrames(at, 3600, [&] { return running.load(); });
        at.fWaitFrames(10);
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    ASSERT_TRUE(joined) << "the key brought nobody in\n" << log;
    EXPECT_TRUE(fShowsLook(lit, fit, play, play.mOver))
        << "Play under the resting pointer " << fAtMiddle(lit, fit, play);
    const std::string playAt =
        std::to_string(fMiddleX(fit, play)) + "," + std::to_string(fMiddleY(fit, play));
    EXPECT_EQ(fLinesWith(log, {("Input: mouse L down at " + playAt).c_str()}), 1) << log;
    EXPECT_TRUE(started) << "the click on Play started no level\n" << log;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << log;
}

// A window nobody joined can still be left: on a tree whose first front end starts the dev level
// at once and never looks for players, with every hit ten times its damage (the first soldier to
// reach the undefended goal box fells it), the results screen shows, and the shared keyboard
// drives it: the first right arrow shows the focus on its first button ("Play again", lit),
// two more move it to "Front end" (lit) past "Next level", and Return there goes back to the
// front end (row 1 of its table), which then stays.
TEST_F(GameWindowPlayer, TheResultsScreenOfAWindowNobodyJoinedTakesTheKeys)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd(
        "if (GameApp.CurrentLevelLoadInfo().LevelIndex == 0) GameApp.LoadLevel(MapType.Dev, 0)");
    tree.fWrite("damage.ini", "AAACheats_DamageTimes = 10\n");
    const tStageFit fit(320, 180);
    const std::map<std::string, tMovieObject> results = fMovieObjects("endgameroot");
    ASSERT_TRUE(results.count("retry") && results.count("next") && results.count("leave") &&
                results.count("outcome") && results.count("outcome.defeat"));
    const tMovieObject& retry = results.at("retry");
    const tMovieObject& next = results.at("next");
    const tMovieObject& leave = results.at("leave");
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run = tree.fProgramRun({"--window", "--size", "320x180", "--log", "Input",
                                                   "--save-frames", folder.string(), "--save-every", "5"},
                                                  {"DISPLAY=" + xvfb.fDisplay()});
    std::optional<tWindowInfo> window;
    std::optional<fs::path> ended;
    fs::path retryLit;
    fs::path leaveLit;
    std::optional<fs::path> back;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        at.fFocus();
        ended = fFrameWhere(at, 6000,
                            [&](const fs::path& frame) {
                                return fPixelsNearIn(frame, fit, results.at("outcome"),
                                                     results.at("outcome.defeat").mColour) >= 100;
                            });
        if (!ended)
        {
            return;
        }
        // A key reaches the movie a frame or more after it is sent, and the frames are saved
        // every fifth: each look is waited for, then the frame it shows in is checked whole.
        const auto lit = [&](const tMovieObject& button)
        {
            const std::optional<fs::path> frame = fFrameWhere(
                at, 600, [&](const fs::path& saved) { return fShowsLook(saved, fit, button, button.mOver); });
            return frame ? *frame : fNewestFrame(folder);
        };
        at.fKey("Right");
        retryLit = lit(retry);
        at.fKey("Right");
        at.fKey("Right");
        leaveLit = lit(leave);
        at.fKey("Return");
        back = fFrameWhere(at, 3600,
                           [&](const fs::path& frame)
                           {
                               return fCratePixels(frame) >= 20 &&
                                      fPixelsNearIn(frame, fit, results.at("outcome"),
                                                    results.at("outcome.defeat").mColour) == 0;
                           });
        at.fWaitFrames(150);
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    ASSERT_TRUE(ended) << "no results screen\n" << log;
    EXPECT_EQ(fLinesWith(log, {" joined: "}), 0) << log;
    EXPECT_TRUE(fShowsLook(retryLit, fit, retry, retry.mOver)) << fAtMiddle(retryLit, fit, retry);
    EXPECT_TRUE(fShowsLook(retryLit, fit, leave, leave.mUp)) << fAtMiddle(retryLit, fit, leave);
    EXPECT_TRUE(fShowsLook(leaveLit, fit, leave, leave.mOver)) << fAtMiddle(leaveLit, fit, leave);
    EXPECT_TRUE(fShowsLook(leaveLit, fit, next, next.mUp)) << fAtMiddle(leaveLit, fit, next);
    ASSERT_TRUE(back) << "the front end did not come back\n" << log;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << log;
    const std::vector<std::size_t> at = fInOrder(
        log, {"Level levels\\dev\\dev.ekrml (map type 5, row 0) running", "Input: key 13 (RETURN) down",
              "Level levels\\frontend\\frontend.ekrml (map type 0, row 1) running"});
    EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0) << log;
    EXPECT_EQ(fLinesWith(log, {"Level levels\\dev\\dev.ekrml"}), 1) << log;
}

// At full screen (the user's graphics settings say so) on a display of 640 x 480 without a
// window manager, the window covers the display, and each of the front end's buttons, fitted to
// its 16:9 area (640 x 360 from row 60), lights where it is drawn under the pointer put at its
// middle (the other one stays up); a click on Quit then ends the game with status 0.
TEST_F(GameWindowPlayer, AtFullScreenTheButtonUnderThePointerLights)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    std::ofstream(tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" /
                      "gfxSettings.xml",
                  std::ios::binary)
        << "<Settings><display xres=\"640\" yres=\"480\" fullscreen=\"1\" vsync=\"0\"/>"
           "<rendering shadowQuality=\"0\" ssao=\"0\"/></Settings>\n";
    const tStageFit fit(640, 480);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_TRUE(frontEnd.count("play") && frontEnd.count("quit"));
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& quit = frontEnd.at("quit");
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--log", "Input", "--save-frames", folder.string(), "--save-every", "5"},
        {"DISPLAY=" + xvfb.fDisplay()});
    std::atomic<bool> joined{false};
    run.mNoticeWhen = "Player 0 joined: ";
    run.mOnNotice = [&joined] { joined = true; };
    std::optional<tWindowInfo> window;
    fs::path playLit;
    fs::path quitLit;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (!fFrameWhere(at, 3600,
                         [&](const fs::path& frame) { return fShowsLook(frame, fit, play, play.mUp); }))
        {
            return;
        }
        at.fFocus();
        at.fKey("space");
        fAwaitNotice(joined);
        for (const auto& [button, frame] : {std::pair{&play, &playLit}, std::pair{&quit, &quitLit}})
        {
            at.fMoveTo(fMiddleX(fit, *button), fMiddleY(fit, *button));
            at.fWaitFrames(10);
            *frame = fNewestFrame(folder);
        }
        EXPECT_EQ(fOnDisplay(xvfb.fDisplay(), "xdotool", {"click", "1"}).fExitCode(), 0);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    EXPECT_EQ(fLinesWith(log, {"window 640x480 full screen (SDL's x11 driver on display "}), 1) << log;
    EXPECT_EQ(window->mX, 0);
    EXPECT_EQ(window->mY, 0);
    EXPECT_EQ(window->mWidth, 640);
    EXPECT_EQ(window->mHeight, 480);
    EXPECT_TRUE(joined) << log;
    EXPECT_TRUE(fShowsLook(playLit, fit, play, play.mOver))
        << playLit << " " << fAtMiddle(playLit, fit, play);
    EXPECT_TRUE(fShowsLook(playLit, fit, quit, quit.mUp)) << playLit << " " << fAtMiddle(playLit, fit, quit);
    EXPECT_TRUE(fShowsLook(quitLit, fit, quit, quit.mOver))
        << quitLit << " " << fAtMiddle(quitLit, fit, quit);
    EXPECT_TRUE(fShowsLook(quitLit, fit, play, play.mUp)) << quitLit << " " << fAtMiddle(quitLit, fit, play);
    const std::string quitAt =
        std::to_string(fMiddleX(fit, quit)) + "," + std::to_string(fMiddleY(fit, quit));
    EXPECT_EQ(fLinesWith(log, {("Input: mouse L down at " + quitAt).c_str()}), 1) << log;
    EXPECT_EQ(result.fExitCode(), 0) << log;
}

// The front end's buttons the level-list tests use, from the movie's source: "Play", "Levels",
// the list's "Back" and its row buttons in order.
struct tLevelListButtons
{
    tLevelListButtons() : mObjects(fMovieObjects("frontend"))
    {
        for (std::size_t k = 0; mObjects.count("levelPanel.level" + std::to_string(k)) != 0; ++k)
        {
            mRows.push_back(mObjects.at("levelPanel.level" + std::to_string(k)));
        }
    }
    bool fComplete() const
    {
        return mObjects.count("play") != 0 && mObjects.count("levels") != 0 &&
               mObjects.count("levelPanel.back") != 0 && !mRows.empty();
    }
    std::map<std::string, tMovieObject> mObjects;
    std::vector<tMovieObject> mRows;
};

// The log lines the level-list tests wait for: the front end's level running, the first player
// in, and the level a test expects to load.
struct tFrontEndLines
{
    explicit tFrontEndLines(std::string loaded) : mLoaded(std::move(loaded)) {}
    void fHear(const std::string& line)
    {
        mFrontEnd = mFrontEnd || line.starts_with("Level levels\\frontend\\frontend.ekrml (map type 0");
        mJoined = mJoined || line.starts_with("Player 0 joined: ");
        mRunning = mRunning || line.starts_with(mLoaded);
    }
    const std::string mLoaded;
    std::atomic<bool> mFrontEnd{false};
    std::atomic<bool> mJoined{false};
    std::atomic<bool> mRunning{false};
};

// The level-list tests' run: the shipped tree in a 640 x 360 window, frames saved every second
// one, its log lines heard.
TestSupport::tChildRun fLevelListRun(const tGameTree& tree, const tXvfb& xvfb, const fs::path& folder,
                                     tFrontEndLines& lines)
{
    TestSupport::tChildRun run = tree.fProgramRun({"--window", "--size", "640x360", "--log", "Input",
                                                   "--save-frames", folder.string(), "--save-every", "2"},
                                                  {"DISPLAY=" + xvfb.fDisplay()});
    run.mOnErrorLine = [&lines](const std::string& line) { lines.fHear(line); };
    return run;
}

// A person at the front end: its level runs (its movie takes the pointer from then on) and shows
// "Play". The frame that shows it, if one did.
std::optional<fs::path> fFrontEndShown(const tAtTheWindow& at, const tStageFit& fit, const tMovieObject& play,
                                       const tFrontEndLines& lines)
{
    if (!fWithinFrames(at, 3600, [&] { return lines.mFrontEnd.load(); }))
    {
        return std::nullopt;
    }
    return fFrameWhere(at, 3600,
                       [&](const fs::path& frame) { return fShowsLook(frame, fit, play, play.mUp); });
}

// The front end shown, and a key brings the first player in. Whether he is in.
bool fInTheFrontEnd(const tAtTheWindow& at, const tStageFit& fit, const tMovieObject& play,
                    const tFrontEndLines& lines)
{
    if (!fFrontEndShown(at, fit, play, lines))
    {
        return false;
    }
    at.fFocus();
    at.fKey("space");
    return fWithinFrames(at, 600, [&] { return lines.mJoined.load(); });
}

// A person meets the front end of the shipped tree with a fresh user folder, in a 640 x 360
// window: until someone has joined, its prompt says how ("Press a key or click to join", in its
// field's colour, read against FreeType's layout of the movie's text). A click beside the buttons
// brings the first player in and presses nothing; the press is seen to join: the prompt says
// "Player 1 has joined" (the join text gone), and "Play" shows lit as the focus, the pointer
// resting over no button. No level loads until Return then presses the focused "Play", which
// starts the development level.
TEST_F(GameWindowPlayer, TheFrontEndSaysHowToJoinAndAJoiningClickIsSeenToJoin)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    const tStageFit fit(640, 360);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    for (const char* name : {"play", "joinPrompt.join", "joinPrompt.joined"})
    {
        ASSERT_EQ(frontEnd.count(name), 1u) << name;
    }
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& join = frontEnd.at("joinPrompt.join");
    const tMovieObject& joinedText = frontEnd.at("joinPrompt.joined");
    const tTextLayout layout;
    ASSERT_TRUE(layout.fReady()) << "no DejaVu Sans to read the texts with";
    const auto shows = [&](const fs::path& path, const tMovieObject& field)
    {
        tFrame frame;
        std::string error;
        return !path.empty() && fReadPngFrame(path, frame, error) &&
               layout.fBest(frame, field, {field.mText}, 70).has_value();
    };
    const fs::path folder = tree.fTree() / "frames";
    tFrontEndLines lines("Level levels\\dev\\dev.ekrml (map type 5, row 0) running");
    TestSupport::tChildRun run = fLevelListRun(tree, xvfb, folder, lines);
    std::optional<tWindowInfo> window;
    std::optional<fs::path> before;
    fs::path after;
    bool loadedBeforeReturn = true;
    bool started = false;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (!(before = fFrontEndShown(at, fit, play, lines)))
        {
            return;
        }
        at.fFocus();
        at.fMoveTo(80, 40);
        at.fClick();
        if (!fWithinFrames(at, 600, [&] { return lines.mJoined.load(); }))
        {
            return;
        }
        at.fWaitFrames(30);
        after = fNewestFrame(folder);
        loadedBeforeReturn = lines.mRunning.load();
        at.fKey("Return");
        started = fWithinFrames(at, 3600, [&] { return lines.mRunning.load(); });
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    ASSERT_TRUE(before) << "the front end never showed\n" << log;
    EXPECT_TRUE(shows(*before, join)) << *before << ": the prompt to join";
    ASSERT_TRUE(lines.mJoined) << "the click brought nobody in\n" << log;
    EXPECT_FALSE(shows(after, join)) << after << ": the prompt to join once joined";
    EXPECT_TRUE(shows(after, joinedText)) << after << ": the join seen";
    EXPECT_TRUE(fShowsLook(after, fit, play, play.mOver))
        << "Play lit as the focus " << fAtMiddle(after, fit, play);
    EXPECT_FALSE(loadedBeforeReturn) << "the joining click pressed a button\n" << log;
    EXPECT_TRUE(started) << "Return on the focused Play started no level\n" << log;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << log;
}

// The front end's level list, in a 640 x 360 window of the shipped tree, in real time: once the
// first player is in (a key), the pointer on "Levels" lights it and a click shows a button for
// each level of the table the sample hero's campaign names (heros.tab's "CampaignKey", the
// development table: its rows read from the tree's table sources), in row order, and none past
// them, each button under the level's English name (the tree's text source, read against
// FreeType's layout of it). The pointer on the button of "range_level" lights it and a click
// loads that level, not the dev level "Play" would have started: the log names the map and row
// the table source gives.
TEST_F(GameWindowPlayer, APersonPicksALevelFromTheFrontEndsListAndThatLevelLoads)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    const std::string tables = std::string(GAV_SAMPLE_DATA_SOURCE) + "/datatables/";
    const std::vector<TestSupport::tTableSourceRow> heroes =
        TestSupport::fTableSourceRows(tables + "heros.tab", "Heros");
    ASSERT_FALSE(heroes.empty());
    const std::vector<TestSupport::tTableSourceRow> levels =
        TestSupport::fTableSourceRows(tables + "levelresources.tab", heroes[0].at("CampaignKey"));
    std::size_t range = levels.size();
    for (std::size_t k = 0; k < levels.size(); ++k)
    {
        range = levels[k].at("row") == "range_level" ? k : range;
    }
    ASSERT_LT(range, levels.size());
    ASSERT_NE(range, 0u) << "another level than the one Play starts";
    std::string map = levels[range].at("Map");
    std::replace(map.begin(), map.end(), '/', '\\');
    const std::string loaded = "Level " + map + " (map type 5, row " + std::to_string(range) + ") running";
    const tStageFit fit(640, 360);
    const tLevelListButtons movie;
    ASSERT_TRUE(movie.fComplete());
    const std::map<std::string, tMovieObject>& frontEnd = movie.mObjects;
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& list = frontEnd.at("levels");
    const std::vector<tMovieObject>& buttons = movie.mRows;
    const std::map<std::string, std::string> english = fEnglishTexts();
    std::vector<std::string> names;
    for (const TestSupport::tTableSourceRow& level : levels)
    {
        names.push_back(english.at(level.at("Name")));
    }
    ASSERT_GT(buttons.size(), levels.size()) << "a button for each level and one past them";
    const fs::path folder = tree.fTree() / "frames";
    tFrontEndLines lines(loaded);
    TestSupport::tChildRun run = fLevelListRun(tree, xvfb, folder, lines);
    std::optional<tWindowInfo> window;
    bool listLit = false;
    std::optional<fs::path> listed;
    bool picked = false;
    bool started = false;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (!fInTheFrontEnd(at, fit, play, lines) || !(listLit = fClickOnceLit(at, fit, list)))
        {
            return;
        }
        listed = fFrameWhere(at, 600,
                             [&](const fs::path& frame)
                             { return fShowsButtonIn(frame, fit, buttons[range], buttons[range].mUp); });
        if (!listed || !(picked = fClickOnceLit(at, fit, buttons[range])))
        {
            return;
        }
        started = fWithinFrames(at, 3600, [&] { return lines.mRunning.load(); });
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    ASSERT_TRUE(lines.mJoined) << "the key brought nobody in\n" << log;
    ASSERT_TRUE(listLit) << "\"Levels\" never lit under the pointer\n" << log;
    ASSERT_TRUE(listed) << "no button of the level list showed\n" << log;
    tFrame frame;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(*listed, frame, error)) << error;
    const tTextLayout layout;
    ASSERT_TRUE(layout.fReady()) << "no DejaVu Sans to read the names with";
    for (std::size_t k = 0; k < levels.size(); ++k)
    {
        EXPECT_TRUE(fShowsButtonIn(*listed, fit, buttons[k], buttons[k].mUp)) << *listed << " level " << k;
        const std::string label = "levelPanel.level" + std::to_string(k) + ".label";
        EXPECT_EQ(layout.fBest(frame, frontEnd.at(label), names, 70), names[k]) << *listed << " level " << k;
    }
    EXPECT_EQ(fPixelsNearIn(*listed, fit, buttons[levels.size()], buttons[levels.size()].mUp), 0)
        << *listed << ": a button past the levels";
    EXPECT_TRUE(picked) << "the level's button never lit under the pointer\n" << log;
    EXPECT_TRUE(started) << "the click on the level's button started no " << loaded << "\n" << log;
    EXPECT_EQ(fLinesWith(log, {"Level levels\\dev\\dev.ekrml"}), 0) << log;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << log;
}

// A person who opens the level list and changes his mind: with the list open, "Back" stands
// where "Levels" was and lights under the pointer, which stays there; a click on it closes the
// list, and a saved frame shows "Play" in its up look and "Levels" lit at their places again and
// no button of the list. "Play" then starts the level it starts when no list was ever opened (the
// command line's default, dev_level: its map and row from the hero's table source), and only it.
TEST_F(GameWindowPlayer, APersonClosesTheLevelListAndPlayStartsTheLevelItDidBefore)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    const std::string tables = std::string(GAV_SAMPLE_DATA_SOURCE) + "/datatables/";
    const std::vector<TestSupport::tTableSourceRow> heroes =
        TestSupport::fTableSourceRows(tables + "heros.tab", "Heros");
    ASSERT_FALSE(heroes.empty());
    const std::vector<TestSupport::tTableSourceRow> levels =
        TestSupport::fTableSourceRows(tables + "levelresources.tab", heroes[0].at("CampaignKey"));
    std::size_t dev = levels.size();
    for (std::size_t k = 0; k < levels.size(); ++k)
    {
        dev = levels[k].at("row") == "dev_level" ? k : dev;
    }
    ASSERT_LT(dev, levels.size());
    std::string map = levels[dev].at("Map");
    std::replace(map.begin(), map.end(), '/', '\\');
    const std::string loaded = "Level " + map + " (map type 5, row " + std::to_string(dev) + ") running";
    const tStageFit fit(640, 360);
    const tLevelListButtons movie;
    ASSERT_TRUE(movie.fComplete());
    const tMovieObject& play = movie.mObjects.at("play");
    const tMovieObject& list = movie.mObjects.at("levels");
    const tMovieObject& back = movie.mObjects.at("levelPanel.back");
    const fs::path folder = tree.fTree() / "frames";
    tFrontEndLines lines(loaded);
    TestSupport::tChildRun run = fLevelListRun(tree, xvfb, folder, lines);
    std::optional<tWindowInfo> window;
    bool listLit = false;
    std::optional<fs::path> listed;
    bool backLit = false;
    std::optional<fs::path> closed;
    bool playLit = false;
    bool started = false;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (!fInTheFrontEnd(at, fit, play, lines) || !(listLit = fClickOnceLit(at, fit, list)))
        {
            return;
        }
        listed = fFrameWhere(at, 600,
                             [&](const fs::path& frame)
                             { return fShowsButtonIn(frame, fit, movie.mRows[0], movie.mRows[0].mUp); });
        if (!listed || !(backLit = fClickOnceLit(at, fit, back)))
        {
            return;
        }
        closed = fFrameWhere(
            at, 600, [&](const fs::path& frame) { return fShowsButtonIn(frame, fit, list, list.mOver); });
        if (!closed || !(playLit = fClickOnceLit(at, fit, play)))
        {
            return;
        }
        started = fWithinFrames(at, 3600, [&] { return lines.mRunning.load(); });
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    ASSERT_TRUE(lines.mJoined) << "the key brought nobody in\n" << log;
    ASSERT_TRUE(listLit) << "\"Levels\" never lit under the pointer\n" << log;
    ASSERT_TRUE(listed) << "no button of the level list showed\n" << log;
    ASSERT_TRUE(backLit) << *listed << ": \"Back\" never lit where \"Levels\" was\n" << log;
    ASSERT_TRUE(closed) << "\"Levels\" never came back after \"Back\"\n" << log;
    EXPECT_TRUE(fShowsButtonIn(*closed, fit, play, play.mUp)) << *closed;
    for (std::size_t k = 0; k < movie.mRows.size(); ++k)
    {
        EXPECT_FALSE(fShowsButtonIn(*closed, fit, movie.mRows[k], movie.mRows[k].mUp))
            << *closed << " level " << k;
    }
    EXPECT_TRUE(playLit) << "\"Play\" never lit under the pointer after the list closed\n" << log;
    EXPECT_TRUE(started) << "\"Play\" started no " << loaded << "\n" << log;
    EXPECT_EQ(fLinesWith(log, {" (map type 5, row "}), 1) << "one level, the one Play started\n" << log;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << log;
}

// The options screen's rows: the key of each graphics setting's name and of its options, in the
// order of the settings' indexes (the brightness, 3, is a number and has none).
const std::vector<std::pair<std::string, std::vector<std::string>>> cGraphicsSettings = {
    {"Graphics_Resolution", {}},
    {"Graphics_Fullscreen", {"Graphics_Off", "Graphics_On"}},
    {"Graphics_Vsync", {"Graphics_Vsync_Off", "Graphics_Vsync_60", "Graphics_Vsync_30"}},
    {"Graphics_Brightness", {}},
    {"Graphics_TextureDetail", {"Graphics_Low", "Graphics_Medium", "Graphics_High"}},
    {"Graphics_ShadowQuality",
     {"Graphics_ShadowQuality_Off", "Graphics_ShadowQuality_Low", "Graphics_ShadowQuality_Medium",
      "Graphics_ShadowQuality_High"}},
    {"Graphics_AntiAliasing", {"Graphics_AntiAliasing_Off", "Graphics_AntiAliasing_On"}},
    {"Graphics_Grass", {"Graphics_Grass_Off", "Graphics_Grass_On"}},
    {"Graphics_GrassDistance",
     {"Graphics_GrassDistance_Disabled", "Graphics_GrassDistance_Short", "Graphics_GrassDistance_Medium",
      "Graphics_GrassDistance_Far"}},
    {"Graphics_Ssao", {"Graphics_Ssao_Disabled", "Graphics_Ssao_Enabled"}},
    {"Graphics_PostEffects",
     {"Graphics_PostEffects_Low", "Graphics_PostEffects_Medium", "Graphics_PostEffects_High"}},
};

// Every setting's English name and option names fit the options screen's fields at the stage's
// size and in the smallest window (the texts are filled in as the screen opens, so the labels'
// own check does not see them).
TEST(GameOptionsScreen, EverySettingsNameAndOptionFitsItsField)
{
    const tTextLayout layout;
    if (!layout.fReady())
    {
        GTEST_SKIP() << "no DejaVu Sans installed: the texts cannot be laid out";
    }
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const std::map<std::string, std::string> english = fEnglishTexts();
    for (std::size_t k = 0; k < cGraphicsSettings.size(); ++k)
    {
        const std::string row = std::to_string(k);
        ASSERT_TRUE(frontEnd.count("optionsPanel.name" + row) && frontEnd.count("optionsPanel.value" + row))
            << k;
        std::vector<std::pair<std::string, const tMovieObject*>> texts = {
            {cGraphicsSettings[k].first, &frontEnd.at("optionsPanel.name" + row)}};
        for (const std::string& option : cGraphicsSettings[k].second)
        {
            texts.push_back({option, &frontEnd.at("optionsPanel.value" + row)});
        }
        for (const auto& [key, field] : texts)
        {
            ASSERT_EQ(english.count(key), 1u) << "no English text for " << key;
            for (const double scale : {1.0, cStageScale})
            {
                const auto [width, height] =
                    layout.fExtent(english.at(key), static_cast<unsigned>(std::lround(field->mSize * scale)));
                EXPECT_LE(width, field->mWidth * scale)
                    << key << " \"" << english.at(key) << "\" at " << scale;
                EXPECT_LE(height, field->mHeight * scale + 1.0) << key << " at " << scale;
            }
        }
    }
}

// The attribute's value in the XML text ("" when it has none).
std::string fAttribute(const std::string& xml, const std::string& name)
{
    const std::size_t at = xml.find(" " + name + "=\"");
    if (at == std::string::npos)
    {
        return "";
    }
    const std::size_t from = at + name.size() + 3;
    return xml.substr(from, xml.find('"', from) - from);
}

std::string fFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A person changes the graphics settings from the front end, in a 640 x 360 window of the shipped
// tree, whose user folder's gfxSettings.xml has the shadows off and says nothing of the texture
// detail (low by default). Once he is in, "Options" lights under the pointer and a click opens
// the options screen: a saved frame shows its eleven rows, each setting's English name (the
// tree's text source read against FreeType's layout), the resolution at the window's own size
// ("640x360", a size the display has no mode of), the texture detail at "Low" and the shadow
// quality at "Off", and "Play" and "Levels" gone from under and beside it. The texture detail's
// ">" shows "Medium"; "Try", then "Keep" close the screen ("Play" back in its place) and the user
// folder's gfxSettings.xml says textureDetail="1". Opened again, the screen shows "Medium"; the
// shadow quality's ">" shows "Low", and "Revert" leaves the file's shadowQuality="0": opened a
// third time, the shadows show "Off" and the texture detail still "Medium", and Escape closes
// the screen ("Levels" back). No level loads.
TEST_F(GameWindowPlayer, APersonChangesAGraphicsSettingInTheOptionsScreenAndKeepsIt)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    const fs::path settingsFile =
        tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" / "gfxSettings.xml";
    ASSERT_EQ(fAttribute(fFileText(settingsFile), "textureDetail"), "") << "the tree's file names no detail";
    const tStageFit fit(640, 360);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    for (const char* name :
         {"play", "options", "optionsPanel.try", "optionsPanel.keep", "optionsPanel.revert",
          "optionsPanel.more4", "optionsPanel.more5", "optionsPanel.optionsBack"})
    {
        ASSERT_EQ(frontEnd.count(name), 1u) << name;
    }
    const tMovieObject& play = frontEnd.at("play");
    ASSERT_EQ(frontEnd.count("levels"), 1u);
    const tMovieObject& levels = frontEnd.at("levels");
    const tMovieObject& options = frontEnd.at("options");
    const tMovieObject& tryButton = frontEnd.at("optionsPanel.try");
    const tMovieObject& keep = frontEnd.at("optionsPanel.keep");
    const tMovieObject& revert = frontEnd.at("optionsPanel.revert");
    const std::map<std::string, std::string> english = fEnglishTexts();
    const auto optionTexts = [&](std::size_t setting)
    {
        std::vector<std::string> texts;
        for (const std::string& key : cGraphicsSettings[setting].second)
        {
            texts.push_back(english.at(key));
        }
        return texts;
    };
    const tTextLayout layout;
    ASSERT_TRUE(layout.fReady()) << "no DejaVu Sans to read the texts with";
    // The option the saved frame shows in a row, read against that setting's option names.
    const auto shownOption = [&](const fs::path& path, std::size_t setting) -> std::optional<std::string>
    {
        tFrame frame;
        std::string error;
        if (path.empty() || !fReadPngFrame(path, frame, error))
        {
            return std::nullopt;
        }
        return layout.fBest(frame, frontEnd.at("optionsPanel.value" + std::to_string(setting)),
                            optionTexts(setting), 70);
    };
    const fs::path folder = tree.fTree() / "frames";
    tFrontEndLines lines("Level levels\\dev\\");
    TestSupport::tChildRun run = fLevelListRun(tree, xvfb, folder, lines);
    std::optional<tWindowInfo> window;
    std::optional<fs::path> opened;
    std::optional<fs::path> stepped;
    std::optional<fs::path> closed;
    std::string kept;
    std::optional<fs::path> reopened;
    std::optional<fs::path> shadowStepped;
    std::optional<fs::path> reverted;
    std::string afterRevert;
    std::optional<fs::path> third;
    std::optional<fs::path> escaped;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        const auto panelShows = [&](const fs::path& frame)
        { return fShowsButtonIn(frame, fit, tryButton, tryButton.mUp); };
        const auto playShows = [&](const fs::path& frame) { return fShowsLook(frame, fit, play, play.mUp); };
        const auto open = [&]
        { return fClickOnceLit(at, fit, options) ? fFrameWhere(at, 600, panelShows) : std::nullopt; };
        const auto step = [&](std::size_t setting, const std::string& expected)
        {
            return fClickOnceLit(at, fit, frontEnd.at("optionsPanel.more" + std::to_string(setting)))
                       ? fFrameWhere(at, 600,
                                     [&](const fs::path& frame)
                                     { return shownOption(frame, setting) == expected; })
                       : std::nullopt;
        };
        if (!fInTheFrontEnd(at, fit, play, lines) || !(opened = open()) || !(stepped = step(4, "Medium")) ||
            !fClickOnceLit(at, fit, tryButton) || !fClickOnceLit(at, fit, keep) ||
            !(closed = fFrameWhere(at, 600, playShows)))
        {
            return;
        }
        kept = fFileText(settingsFile);
        if (!(reopened = open()) || !(shadowStepped = step(5, "Low")) || !fClickOnceLit(at, fit, revert) ||
            !(reverted = fFrameWhere(at, 600, playShows)))
        {
            return;
        }
        afterRevert = fFileText(settingsFile);
        if ((third = open()))
        {
            at.fKey("Escape");
            escaped = fFrameWhere(at, 600, playShows);
        }
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    ASSERT_TRUE(lines.mJoined) << "the key brought nobody in\n" << log;
    ASSERT_TRUE(opened) << "no saved frame showed the options screen\n" << log;
    tFrame frame;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(*opened, frame, error)) << error;
    std::vector<std::string> names;
    for (const auto& setting : cGraphicsSettings)
    {
        names.push_back(english.at(setting.first));
    }
    for (std::size_t k = 0; k < cGraphicsSettings.size(); ++k)
    {
        EXPECT_EQ(layout.fBest(frame, frontEnd.at("optionsPanel.name" + std::to_string(k)), names, 70),
                  names[k])
            << *opened << " row " << k;
    }
    EXPECT_EQ(layout.fBest(frame, frontEnd.at("optionsPanel.value0"),
                           {"640x360", "1280x720", "1920x1080", "640x480"}, 70),
              "640x360")
        << *opened << ": the window's size";
    EXPECT_EQ(shownOption(*opened, 4), "Low") << *opened;
    EXPECT_EQ(shownOption(*opened, 5), "Off") << *opened;
    EXPECT_EQ(fPixelsNearIn(*opened, fit, play, play.mUp), 0) << *opened << ": Play stays under the screen";
    EXPECT_EQ(fPixelsNearIn(*opened, fit, levels, levels.mUp), 0) << *opened << ": the screen stands alone";
    ASSERT_TRUE(stepped) << "the texture detail's > never showed Medium\n" << log;
    ASSERT_TRUE(closed) << "Keep never closed the screen\n" << log;
    EXPECT_EQ(fAttribute(kept, "textureDetail"), "1") << kept;
    EXPECT_EQ(fAttribute(kept, "shadowQuality"), "0") << kept;
    ASSERT_TRUE(reopened) << log;
    EXPECT_EQ(shownOption(*reopened, 4), "Medium") << *reopened;
    ASSERT_TRUE(shadowStepped) << "the shadows' > never showed Low\n" << log;
    ASSERT_TRUE(reverted) << "Revert never closed the screen\n" << log;
    EXPECT_EQ(fAttribute(afterRevert, "shadowQuality"), "0") << afterRevert;
    EXPECT_EQ(fAttribute(afterRevert, "textureDetail"), "1") << afterRevert;
    ASSERT_TRUE(third) << log;
    EXPECT_EQ(shownOption(*third, 5), "Off") << *third;
    EXPECT_EQ(shownOption(*third, 4), "Medium") << *third;
    ASSERT_TRUE(escaped) << "Escape never closed the screen\n" << log;
    EXPECT_TRUE(fShowsLook(*escaped, fit, levels, levels.mUp)) << fAtMiddle(*escaped, fit, levels);
    EXPECT_FALSE(lines.mRunning) << "no level loads\n" << log;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << log;
}
// The air field's fly-in as the sample tree ships it: its map and row in the development table
// (its source), its English name (the caption's title), the fly-in screen's caption title and
// skip label (their places from the movie's source) and the log line its script says at the
// flight's end.
struct tAirFieldFlyIn
{
    tAirFieldFlyIn() : mScreen(fMovieObjects("ingameflyinroot")), mEnglish(fEnglishTexts())
    {
        const std::string tables = std::string(GAV_SAMPLE_DATA_SOURCE) + "/datatables/";
        const std::vector<TestSupport::tTableSourceRow> heroes =
            TestSupport::fTableSourceRows(tables + "heros.tab", "Heros");
        if (heroes.empty())
        {
            return;
        }
        const std::vector<TestSupport::tTableSourceRow> levels =
            TestSupport::fTableSourceRows(tables + "levelresources.tab", heroes[0].at("CampaignKey"));
        for (std::size_t k = 0; k < levels.size(); ++k)
        {
            mNames.push_back(mEnglish.at(levels[k].at("Name")));
            if (levels[k].at("row") == "proving_flight")
            {
                mRow = k;
                std::string map = levels[k].at("Map");
                std::replace(map.begin(), map.end(), '/', '\\');
                mLoaded = "Level " + map + " (map type 5, row " + std::to_string(k) + ") running";
            }
        }
    }
    bool fComplete() const
    {
        return mRow < mNames.size() && mScreen.count("caption.title") != 0 &&
               mScreen.count("skip.label") != 0 && mEnglish.count("FlyIn_Skip") != 0 && mLayout.fReady();
    }
    // Whether the frame shows the caption with the air field's name, and the skip hint.
    bool fTitleShown(const fs::path& frame) const
    {
        tFrame pixels;
        std::string error;
        return fReadPngFrame(frame, pixels, error) &&
               mLayout.fBest(pixels, mScreen.at("caption.title"), mNames, 70) == mNames[mRow];
    }
    bool fSkipShown(const fs::path& frame) const
    {
        tFrame pixels;
        std::string error;
        return fReadPngFrame(frame, pixels, error) &&
               mLayout.fBest(pixels, mScreen.at("skip.label"), {mEnglish.at("FlyIn_Skip")}, 70).has_value();
    }
    bool fCaptionShown(const fs::path& frame) const { return fTitleShown(frame) && fSkipShown(frame); }
    // The flight is over: the level's HUD shows, the caption and the skip hint are gone.
    bool fOver(const fs::path& frame) const
    {
        return fShowsTheLevelsHud(frame) && !fTitleShown(frame) && !fSkipShown(frame);
    }
    std::map<std::string, tMovieObject> mScreen;
    std::map<std::string, std::string> mEnglish;
    std::vector<std::string> mNames;
    std::size_t mRow = static_cast<std::size_t>(-1);
    std::string mLoaded;
    tTextLayout mLayout;
    const std::string mOverLine = "Proving flight: tick 0 the fly-in proving_flight_intro_0 is over";
};

// The fly-in's shortest length in frames of a run with `--fast` (1/60 s each): its three points
// (the level file) are two straight legs of sqrt(30^2 + 4^2 + 6^2) = 30.85 each, a curve through
// them is no shorter, and the way-point camera flies no faster than the points' speed of 10.
constexpr double cFlyInLeastFrames = 2.0 * 30.854497 / 10.0 * 60.0;

// A person picks the air field from the front end's level list (its English name's button, in
// a 640 x 360 window of the shipped tree with `--fast`, every frame saved). The level flies its
// fly-in first: a saved frame shows the fly-in screen's caption with the level's name and the
// skip hint ("Skip") at their places in the movie's source. The skip input (space) ends the
// flight long before it could end by itself: the level's script hears its end within 60 frames
// of the key, the skip sounds once (the audio layer tells it started), and a saved frame shows the
// level's HUD with the caption and the hint gone.
TEST_F(GameWindowPlayer, APersonSkipsTheAirFieldsFlyInAndTheHudShows)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("audiolog.ini", "Debug_Audio_Spam_HandleEvent = 1\n");
    const tAirFieldFlyIn flyIn;
    ASSERT_TRUE(flyIn.fComplete()) << "the level's row, the fly-in screen's fields, its texts or DejaVu Sans";
    const tStageFit fit(640, 360);
    const tLevelListButtons movie;
    ASSERT_TRUE(movie.fComplete());
    const tMovieObject& play = movie.mObjects.at("play");
    const tMovieObject& list = movie.mObjects.at("levels");
    const tMovieObject& button = movie.mRows.at(flyIn.mRow);
    const fs::path folder = tree.fTree() / "frames";
    tFrontEndLines lines(flyIn.mLoaded);
    std::atomic<bool> over{false};
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "640x360", "--log", "Input", "--save-frames",
                          folder.string(), "--save-every", "1"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    run.mOnErrorLine = [&](const std::string& line)
    {
        lines.fHear(line);
        over = over || line.find(flyIn.mOverLine) != std::string::npos;
    };
    std::optional<tWindowInfo> window;
    bool picked = false;
    std::optional<fs::path> captioned;
    unsigned long keyAt = 0;
    bool heard = false;
    unsigned long searchedFrom = 0;
    std::optional<fs::path> ended;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (!fInTheFrontEnd(at, fit, play, lines) || !fClickOnceLit(at, fit, list) ||
            !fFrameWhere(at, 600,
                         [&](const fs::path& frame)
                         { return fShowsButtonIn(frame, fit, button, button.mUp); }) ||
            !(picked = fClickOnceLit(at, fit, button)) ||
            !fWithinFrames(at, 3600, [&] { return lines.mRunning.load(); }))
        {
            return;
        }
        captioned = fFrameWhere(at, 600, [&](const fs::path& frame) { return flyIn.fCaptionShown(frame); });
        if (!captioned)
        {
            return;
        }
        keyAt = fSavedFrameNumber(fNewestFrame(folder));
        at.fKey("space");
        heard = fWithinFrames(at, 60, [&] { return over.load(); });
        // Until a frame after the flight; which frame it ended on is read back after the run.
        searchedFrom = fSavedFrameNumber(fNewestFrame(folder));
        ended = fFrameWhere(at, 3600, [&](const fs::path& frame) { return flyIn.fOver(frame); });
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    ASSERT_TRUE(picked) << "the air field's button never lit under the pointer\n" << log;
    ASSERT_TRUE(lines.mRunning) << "no " << flyIn.mLoaded << "\n" << log;
    ASSERT_TRUE(captioned) << "no frame showed the caption and the skip hint\n" << log;
    // Where the flight began: the caption's first frame.
    const unsigned long first = fSavedFrameNumber(
        fFirstOfStretch(*captioned, [&](const fs::path& frame) { return flyIn.fCaptionShown(frame); }));
    EXPECT_LT(keyAt - first, cFlyInLeastFrames / 2) << "the key came late";
    EXPECT_TRUE(heard) << "the skip input did not end the flight\n" << log;
    ASSERT_TRUE(ended) << "no frame showed the HUD without the caption after the skip\n" << log;
    const unsigned long end =
        fSavedFrameNumber(fFirstOfStretch(*ended, [&](const fs::path& frame) { return flyIn.fOver(frame); }));
    EXPECT_LE(end, searchedFrom + 120) << "no frame showed the HUD within 120 frames of the skip heard";
    EXPECT_LT(end - first, cFlyInLeastFrames) << "the flight ended no sooner than by itself";
    EXPECT_EQ(fLinesWith(log, {flyIn.mOverLine.c_str()}), 1) << log;
    EXPECT_EQ(fSkipSoundsStarted(log), 1) << log;
    EXPECT_EQ(fLinesWith(log, {"Squirrel Error"}), 0) << log;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << log;
}

// A person who lets the air field's fly-in fly (the level started with `--level proving_flight
// --fast` and "Play", every frame saved, no key in the level): the caption shows with the
// level's name and the skip hint, still shows the flight's shortest length on (in frames, from
// the points' legs and speed), and the flight ends by itself within half as long again: a frame
// shows the HUD with the caption gone, and the level's script says the fly-in is over once; no
// skip sounds.
TEST_F(GameWindowPlayer, TheAirFieldsFlyInEndsByItselfWithinItsLength)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("audiolog.ini", "Debug_Audio_Spam_HandleEvent = 1\n");
    // Drawn without the view's post effects: the checks read the caption, the HUD and the log.
    tree.fWrite("look.ini", cWithoutPostEffects);
    const tAirFieldFlyIn flyIn;
    ASSERT_TRUE(flyIn.fComplete()) << "the level's row, the fly-in screen's fields, its texts or DejaVu Sans";
    const tStageFit fit(640, 360);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_TRUE(frontEnd.count("play"));
    const tMovieObject& play = frontEnd.at("play");
    const fs::path folder = tree.fTree() / "frames";
    tFrontEndLines lines(flyIn.mLoaded);
    std::atomic<bool> over{false};
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "640x360", "--level", "proving_flight", "--log",
                          "Input", "--save-frames", folder.string(), "--save-every", "1"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    run.mOnErrorLine = [&](const std::string& line)
    {
        lines.fHear(line);
        over = over || line.find(flyIn.mOverLine) != std::string::npos;
    };
    std::optional<tWindowInfo> window;
    bool played = false;
    std::optional<fs::path> captioned;
    std::optional<fs::path> ended;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (!fInTheFrontEnd(at, fit, play, lines) || !(played = fClickOnceLit(at, fit, play)) ||
            !fWithinFrames(at, 3600, [&] { return lines.mRunning.load(); }))
        {
            return;
        }
        captioned = fFrameWhere(at, 600, [&](const fs::path& frame) { return flyIn.fCaptionShown(frame); });
        if (!captioned)
        {
            return;
        }
        // Until a frame after the flight; which frame it ended on is read back after the run.
        ended = fFrameWhere(at, 3600, [&](const fs::path& frame) { return flyIn.fOver(frame); });
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& log = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << log;
    ASSERT_TRUE(played) << "Play never lit under the pointer\n" << log;
    ASSERT_TRUE(lines.mRunning) << "no " << flyIn.mLoaded << "\n" << log;
    ASSERT_TRUE(captioned) << "no frame showed the caption and the skip hint\n" << log;
    ASSERT_TRUE(ended) << "the flight did not end by itself\n" << log;
    const unsigned long first = fSavedFrameNumber(
        fFirstOfStretch(*captioned, [&](const fs::path& frame) { return flyIn.fCaptionShown(frame); }));
    const unsigned long end =
        fSavedFrameNumber(fFirstOfStretch(*ended, [&](const fs::path& frame) { return flyIn.fOver(frame); }));
    EXPECT_LE(static_cast<double>(end - first), cFlyInLeastFrames * 1.5)
        << "the flight did not end by itself within its length";
    // A few frames' slack for the caption's first frame coming after the flight's.
    const fs::path later = fFrameNumbered(folder, first + static_cast<unsigned long>(cFlyInLeastFrames) - 10);
    EXPECT_TRUE(flyIn.fTitleShown(later) && flyIn.fSkipShown(later)) << later << ": the flight ended early";
    EXPECT_TRUE(over) << log;
    EXPECT_EQ(fLinesWith(log, {flyIn.mOverLine.c_str()}), 1) << log;
    EXPECT_EQ(fSkipSoundsStarted(log), 0) << log;
    EXPECT_EQ(fLinesWith(log, {"Squirrel Error"}), 0) << log;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << log;
}

} // namespace
