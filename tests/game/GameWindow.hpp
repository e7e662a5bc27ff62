#pragma once

// What the window tests of the game program share: an X display of their own (Xvfb,
// support/XDisplay.hpp), the game's window found by its title, the frames the program saves
// waited for, and a person's input given between them.

#include "GameHud.hpp"
#include "GameTree.hpp"
#include "StageFit.hpp"
#include "support/TestTime.hpp"
#include "support/XDisplay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace GameTests
{
using tClock = std::chrono::steady_clock;

using TestSupport::fAskToClose;
using TestSupport::fOnDisplay;
using TestSupport::tXvfb;

// A window test on a display of its own: skipped where the program has no windows or Xvfb
// cannot start, failed when the display never answers. A window is kept inside its display: a
// test whose window is larger than 640 x 480 asks for a screen that holds it.
class tWindowTest : public ::testing::Test
{
protected:
    explicit tWindowTest(int width = 640, int height = 480) : mWidth(width), mHeight(height) {}
    void SetUp() override
    {
#ifndef GAV_WITH_SDL2
        GTEST_SKIP() << "the program is built without SDL2: it has no windows";
#endif
        mXvfb.emplace(mWidth, mHeight);
        if (mXvfb->fDisplay().empty())
        {
            GTEST_SKIP() << "Xvfb cannot start here (scripts/setup installs it): no window test";
        }
        ASSERT_TRUE(mXvfb->fAnswers()) << "the display " << mXvfb->fDisplay() << " never answered";
    }
    const tXvfb& fXvfb() const
    {
        return *mXvfb;
    }

private:
    int mWidth;
    int mHeight;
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
    const auto deadline = TestSupport::fTestDeadline();
    std::optional<tWindowInfo> window;
    while (!(window = fFindWindow(display, title)) && tClock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return window;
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
    const auto deadline = TestSupport::fTestDeadline();
    fs::path newest = fNewestFrame(folder);
    while (newest.filename() <= after.filename() && tClock::now() < deadline)
    {
        // Short: the program's frames run on meanwhile, and each wait here lets the level play on.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        newest = fNewestFrame(folder);
    }
    // The program renames each frame into place once it is written whole.
    return newest.filename() > after.filename() ? newest : fs::path();
}

// The frame number of a saved frame ("frame-NNNNNN.png"); 0 for none.
inline unsigned long fSavedFrameNumber(const fs::path& frame)
{
    return frame.empty() ? 0ul : std::stoul(frame.filename().string().substr(6, 6));
}

// The saved frame of that number in the folder.
inline fs::path fFrameNumbered(const fs::path& folder, unsigned long number)
{
    std::string digits = std::to_string(number);
    digits.insert(0, 6 - std::min<std::size_t>(6, digits.size()), '0');
    return folder / ("frame-" + digits + ".png");
}

// The first frame of the stretch of saved frames that passes the test and ends at the given one,
// with every frame saved: the frames before it, down to the first that fails or is not there. A
// search through saved frames (fFrameWhere) looks at the newest frame each time, so a test process
// that fell behind the program finds a frame after the stretch's first.
template <typename tTest>
fs::path fFirstOfStretch(const fs::path& frame, const tTest& test)
{
    fs::path first = frame;
    for (unsigned long number = fSavedFrameNumber(frame); number > 0;)
    {
        const fs::path before = fFrameNumbered(frame.parent_path(), --number);
        if (!fs::exists(before) || !test(before))
        {
            break;
        }
        first = before;
    }
    return first;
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
    // Runs the xdotool command, then waits until the program has read the input it gave: until the
    // second frame saved after it. The first may be of a frame that had read its input just before
    // the command (its file comes at the frame's end); the frame after it reads the input only
    // once that file is there, and the next saved frame comes later still. On a loaded machine
    // the program's frames can stall for longer than the wait's polling, and the next command then
    // landed in the frame after the one that read this command's, or even in the same frame.
    void fDo(const std::vector<std::string>& command) const
    {
        EXPECT_EQ(fOnDisplay(mDisplay, "xdotool", command).fExitCode(), 0) << command[0];
        fWaitForFrameAfter(mFolder, fWaitForFrameAfter(mFolder, fNewestFrame(mFolder)));
    }
    void fFocus() const { fDo({"windowfocus", "--sync", std::to_string(mWindow.mId)}); }
    // A move is followed by a question for the pointer's place on the same connection: the
    // display answers it only once it has made the move (and sent the window its motion). Not
    // xdotool's --sync: it polls until the pointer has left the place it had before the move,
    // which never happens on a move to where the pointer already is; it gives up after 15 s,
    // while the program's frames (and its match) run on.
    void fMoveTo(int x, int y) const
    {
        fDo({"mousemove", std::to_string(mWindow.mX + x), std::to_string(mWindow.mY + y),
             "getmouselocation"});
    }
    void fClick() const { fDo({"click", "1"}); }
    // The pointer moved by (dx, dy) from where it is, in one step.
    void fMoveBy(int dx, int dy) const
    {
        // A negative step would read as an option: "--" ends them.
        fDo({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy), "getmouselocation"});
    }
    // The left button pressed and kept down, and let go.
    void fPress() const { fDo({"mousedown", "1"}); }
    void fRelease() const { fDo({"mouseup", "1"}); }
    void fKey(const std::string& key) const { fDo({"key", "--delay", "0", key}); }
    // Waits until the program has saved the frame `frames` after its newest saved one now
    // (false when that took until the test's deadline).
    bool fWaitFrames(unsigned long frames) const
    {
        const auto deadline = TestSupport::fTestDeadline();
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

// The person at the program's window once it is there and has saved a frame; nothing when no
// window came. `window` is the window as xwininfo tells it then.
inline std::optional<tAtTheWindow> fAtTheWindowOnceShown(const tXvfb& xvfb, const fs::path& folder,
                                                         std::optional<tWindowInfo>& window,
                                                         const std::string& title)
{
    window = fAwaitWindow(xvfb.fDisplay(), title);
    if (!window)
    {
        return std::nullopt;
    }
    fWaitForFrameAfter(folder, {});
    window = fFindWindow(xvfb.fDisplay(), title);
    if (!window)
    {
        return std::nullopt;
    }
    return tAtTheWindow(xvfb.fDisplay(), *window, folder);
}

// Waits, looking at the program's saved frames, until the test holds or `frames` more frames
// have been saved (counted in the program's frames, not in wall time); whether it held.
template <typename tTest>
bool fWithinFrames(const tAtTheWindow& at, unsigned long frames, const tTest& test)
{
    fs::path frame = fNewestFrame(at.fFolder());
    const unsigned long last = fSavedFrameNumber(frame) + frames;
    while (!test())
    {
        if (frame.empty() || fSavedFrameNumber(frame) > last)
        {
            return false;
        }
        frame = fWaitForFrameAfter(at.fFolder(), frame);
    }
    return true;
}

// Whether the saved frame shows the movie's button (its place on the 1280 x 720 stage fitted to
// the frame) in the look over a quarter of its area at least (its label and the edges' rounding
// take the rest).
inline bool fShowsButtonIn(const fs::path& frame, const tStageFit& fit, const tMovieObject& button,
                           const tRgb& look)
{
    tFrame pixels;
    std::string error;
    if (frame.empty() || !fReadPngFrame(frame, pixels, error))
    {
        return false;
    }
    const int left = fit.fX(button.mX);
    const int top = fit.fY(button.mY);
    const int right = fit.fX(button.mX + button.mWidth);
    const int bottom = fit.fY(button.mY + button.mHeight);
    const int count =
        fCountIn(pixels, left, top, right, bottom, [&](const tRgb& pixel) { return fNear(pixel, look, 6); });
    return count * 4 >= (right - left) * (bottom - top);
}

// A person's click on a movie's button: the pointer goes to the button's middle, and the click
// comes once a saved frame shows the button lit (its over look), so that the press lands in a
// frame where the movie has the pointer over the button (not while a screen is still coming, nor
// before the movie has heard where the pointer is). Whether it was clicked; no click when no
// frame showed it lit within `frames` frames.
inline bool fClickOnceLit(const tAtTheWindow& at, const tStageFit& fit, const tMovieObject& button,
                          unsigned long frames = 600)
{
    at.fMoveTo(fit.fX(button.mX + button.mWidth / 2.0), fit.fY(button.mY + button.mHeight / 2.0));
    if (!fWithinFrames(at, frames,
                       [&] { return fShowsButtonIn(fNewestFrame(at.fFolder()), fit, button, button.mOver); }))
    {
        return false;
    }
    at.fClick();
    return true;
}

// The run's lines watched for the first player's join ("Player 0 joined: ..."), which sets
// `joined` (read by the test's thread while the program runs).
inline void fWatchForTheFirstJoin(TestSupport::tChildRun& run, std::atomic<bool>& joined)
{
    run.mOnErrorLine = [&joined](const std::string& line)
    {
        if (line.starts_with("Player 0 joined: "))
        {
            joined = true;
        }
    };
}

// How far a person came from the front end into a level (fJoinWithSpaceAndPlay), in that order.
enum class tFrontEndWay
{
    cNoFrontEnd,   // its "Play" button was never drawn
    cNobodyJoined, // space brought nobody in
    cPlayNotLit,   // a player is in, but "Play" never lit under the pointer
    cPlayClicked,
};

// A person's way from the front end into a level with the keyboard: once the front end shows (its
// "Play" button drawn; the load screen comes first) the window takes the focus and space brings a
// player in, which `joined` tells (from the program's lines, within 600 frames): fJoinWithSpace,
// cPlayNotLit once the player is in; then "Play" is clicked once it lights (fClickOnceLit). How
// far the person came.
template <typename tJoined>
tFrontEndWay fJoinWithSpace(const tAtTheWindow& at, const tStageFit& fit, const tMovieObject& play,
                            const tJoined& joined)
{
    if (!fWithinFrames(at, 3600,
                       [&] { return fShowsButtonIn(fNewestFrame(at.fFolder()), fit, play, play.mUp); }))
    {
        return tFrontEndWay::cNoFrontEnd;
    }
    at.fFocus();
    at.fKey("space");
    return fWithinFrames(at, 600, joined) ? tFrontEndWay::cPlayNotLit : tFrontEndWay::cNobodyJoined;
}
template <typename tJoined>
tFrontEndWay fJoinWithSpaceAndPlay(const tAtTheWindow& at, const tStageFit& fit, const tMovieObject& play,
                                   const tJoined& joined)
{
    const tFrontEndWay way = fJoinWithSpace(at, fit, play, joined);
    if (way != tFrontEndWay::cPlayNotLit)
    {
        return way;
    }
    return fClickOnceLit(at, fit, play) ? tFrontEndWay::cPlayClicked : tFrontEndWay::cPlayNotLit;
}

// A site's purchase ring, open at the view's middle, bought from: a click on its one choice, at
// the ring's top (96 HUD units above its middle, the HUD's stage fitted to the window); then the
// pointer goes to (x, y) of the window (back onto the site, where the turret stands).
inline void fClickThePurchaseChoice(const tAtTheWindow& at, int x, int y)
{
    const tStageFit fit(at.fWindow().mWidth, at.fWindow().mHeight);
    at.fMoveTo(fit.fX(640.0), fit.fY(360.0 - 96.0));
    at.fWaitFrames(5);
    at.fClick();
    at.fMoveTo(x, y);
}

// A person builds on the free site at (x, y) of the window and takes its turret over: a click opens
// the site's menu, one on its choice buys its turret, which rises for a second (90 frames), and E
// takes it over (40 frames for the view to come into the turret).
inline void fBuildAndTakeOver(const tAtTheWindow& at, int x, int y)
{
    at.fMoveTo(x, y);
    at.fWaitFrames(10);
    at.fClick();
    at.fWaitFrames(10);
    fClickThePurchaseChoice(at, x, y);
    at.fWaitFrames(90);
    at.fKey("e");
    at.fWaitFrames(40);
}

// Whether the saved frame shows the level's HUD: the money's gold digits in their field (#ffd75a,
// at 24..268 by 32..72 of the HUD's 1280 x 720 stage), which every level's HUD shows, or the goal
// box's health bar (#5ad25a, at 36..272 by 116..128), shown on a level with a goal box: colours
// the front end and the load screen do not show there, nor the results screen, which dims the
// HUD. Read in the frame's top-left corner at the frame's scale.
inline bool fShowsTheLevelsHud(const fs::path& frame)
{
    tFrame pixels;
    std::string error;
    if (frame.empty() || !fReadPngFrame(frame, pixels, error) || pixels.mWidth == 0)
    {
        return false;
    }
    const double scale = pixels.mWidth / 1280.0;
    const auto count = [&](int left, int top, int right, int bottom, auto&& test)
    {
        int found = 0;
        for (auto y = static_cast<std::uint32_t>(top * scale); y < static_cast<std::uint32_t>(bottom * scale);
             ++y)
        {
            for (auto x = static_cast<std::uint32_t>(left * scale);
                 x < static_cast<std::uint32_t>(right * scale); ++x)
            {
                found += test(pixels.fAt(x, y)) ? 1 : 0;
            }
        }
        return found;
    };
    const int gold = count(24, 32, 268, 72,
                           [](const tRgb& p)
                           { return p.mRed >= 200 && p.mGreen >= 170 && p.mGreen <= 235 && p.mBlue <= 140; });
    const int green = count(36, 116, 272, 128,
                            [](const tRgb& p) { return p.mGreen > 150 && p.mRed < 130 && p.mBlue < 130; });
    return gold >= static_cast<int>(150 * scale * scale) || green >= static_cast<int>(600 * scale * scale);
}

// Saved frames from the newest on until one passes the test, at most `frames` frames on (counted
// in the program's frames, not in wall time); that frame, or nothing.
template <typename tTest>
std::optional<fs::path> fFrameWhere(const tAtTheWindow& at, unsigned long frames, const tTest& test)
{
    fs::path frame = fNewestFrame(at.fFolder());
    const unsigned long last = fSavedFrameNumber(frame) + frames;
    while (!frame.empty() && fSavedFrameNumber(frame) <= last)
    {
        if (test(frame))
        {
            return frame;
        }
        frame = fWaitForFrameAfter(at.fFolder(), frame);
    }
    return std::nullopt;
}

// A placement of the players' strategy camera at rest on the dev level (the level has no camera
// ground, so the ground is at 0): the point it looks at lies `mLookAtHeight` above the ground,
// its eye `mEyeHeight` up and `mBack` behind that point along the flat view direction. By
// default its start view, the near placement at zoom 0 (Cameras_RTSCam_DistanceMin,
// _LookAtHeightMin and _EyeHeightMin: 32, 10 and 18).
struct tStrategyPlacement
{
    double mBack = 32.0;
    double mLookAtHeight = 10.0;
    double mEyeHeight = 18.0;
};
// Its nearest, a notch of the mouse wheel in from the start view: Cameras_RTSCam_DistanceNear,
// _LookAtHeightNear and _EyeHeightNear.
constexpr tStrategyPlacement cNearestStrategyPlacement{12.0, 4.0, 12.0};

// The window point of a world point seen by the players' strategy camera in that placement,
// looking at the ground point (lookX, lookZ) along the flat direction (dirX, dirZ), with a field
// of view of 60 degrees over the window's height (Cameras_Defaults_RTSFOV), its right the flat
// direction turned a quarter to the left of world up (world -x when it looks along +z).
struct tWindowPoint
{
    int mX = 0;
    int mY = 0;
};
inline tWindowPoint fSeenByTheStrategyCameraAt(double lookX, double lookZ, double dirX, double dirZ, double x,
                                               double y, double z, int width, int height,
                                               const tStrategyPlacement& placement = {})
{
    const double flat = std::hypot(dirX, dirZ);
    const double fx = dirX / flat;
    const double fz = dirZ / flat;
    const double back = placement.mBack;
    const double drop = placement.mEyeHeight - placement.mLookAtHeight;
    const double eye[3] = {lookX - back * fx, placement.mEyeHeight, lookZ - back * fz};
    const double along = std::hypot(back, drop);
    const double forward[3] = {back * fx / along, -drop / along, back * fz / along};
    const double up[3] = {drop * fx / along, back / along, drop * fz / along};
    const double rightAxis[3] = {-fz, 0.0, fx};
    const double to[3] = {x - eye[0], y - eye[1], z - eye[2]};
    const auto dot = [&](const double(&axis)[3])
    { return to[0] * axis[0] + to[1] * axis[1] + to[2] * axis[2]; };
    const double depth = dot(forward);
    const double right = dot(rightAxis);
    const double rise = dot(up);
    const double tangent = std::tan(30.0 * 3.14159265358979 / 180.0);
    const double aspect = static_cast<double>(width) / height;
    return {static_cast<int>(std::lround(width / 2.0 * (1.0 + right / (depth * tangent * aspect)))),
            static_cast<int>(std::lround(height / 2.0 * (1.0 - rise / (depth * tangent))))};
}

// The same camera as a single player meets it: it starts at the level's camera point (5, 8, -8),
// which looks 45 degrees down along +z, keeping the flat direction of the view and the point one
// metre along it, (5, -7.29). So it looks from (5, 18, -39.29) at (5, 10, -7.29) in its start
// view.
inline tWindowPoint fSeenByTheStrategyCamera(double x, double y, double z, int width, int height,
                                             const tStrategyPlacement& placement = {})
{
    return fSeenByTheStrategyCameraAt(5.0, -8.0 + std::sqrt(0.5), 0.0, 1.0, x, y, z, width, height,
                                      placement);
}

// What a person's run of the dev level in the game's window gave.
struct tWindowedDevLevel
{
    TestSupport::tChildResult mResult;
    std::optional<tWindowInfo> mWindow;
    // The level's HUD showed; the window's close was asked for at the end.
    bool mHud = false;
    bool mCloseSent = false;
};

// What every person's run of the dev level should have ended with: the window came, the HUD
// showed, the run ended with status 0 once the close was asked for, and no line of the log tells
// an error.
inline void fExpectACleanRun(const tWindowedDevLevel& match)
{
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_TRUE(match.mCloseSent);
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
}

// A person plays the dev level in a window of that size on the display (frames back to back, every
// `saveEvery`-th saved in "<tree>/frames"), on a tree whose front end stays
// (tGameTree::fCopySampleTreeStayingInTheFrontEnd) and whose option files the caller wrote. Once
// the front end shows, the person clicks beside its buttons (the window takes the focus: there is
// no window manager; the click brings the player in where nobody is yet), and once the player is
// in, "Play" as soon as it lights under the pointer (fClickOnceLit); once the level's HUD shows and
// the players' camera has come to rest (45 frames), the person goes on as `person` says, and the
// window is then closed. The run logs the input it sees. With `pointWhileLoading` the person puts
// the pointer there as soon as "Play" is clicked (a pointer away from the window's edges leaves the
// camera where it rests). The run ends after `timeoutMs` at the latest (by default shortly before
// the test's time limit). `environment` adds variables to the program's (the display's is given).
// `inTheFrontEnd`, when given, is what the person does in the front end once in, before "Play".
inline tWindowedDevLevel
fPlayTheDevLevelInAWindow(const tXvfb& xvfb, const tGameTree& tree, int width, int height, unsigned saveEvery,
                          const std::function<void(const tAtTheWindow&)>& person,
                          std::optional<std::pair<int, int>> pointWhileLoading = {},
                          int timeoutMs = TestSupport::cUntilTestLimit,
                          const std::vector<std::string>& environment = {},
                          const std::function<void(const tAtTheWindow&)>& inTheFrontEnd = {})
{
    tWindowedDevLevel match;
    const fs::path folder = tree.fTree() / "frames";
    const std::string title = "Gavrolt: Dellquist 1.0.0.104953";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--fast", "--size", std::to_string(width) + "x" + std::to_string(height), "--log",
         "Input", "--save-frames", folder.string(), "--save-every", std::to_string(saveEvery)},
        [&]
        {
            std::vector<std::string> variables = environment;
            variables.push_back("DISPLAY=" + xvfb.fDisplay());
            return variables;
        }());
    run.mTimeoutMs = timeoutMs;
    const tStageFit fit(width, height);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const tMovieObject play = frontEnd.count("play") != 0 ? frontEnd.at("play") : tMovieObject();
    // The player is in (by the click, or at the start on a tree whose options join them).
    std::atomic<bool> joined{false};
    fWatchForTheFirstJoin(run, joined);
    run.mWhileRunning = [&](pid_t)
    {
        match.mWindow = fAwaitWindow(xvfb.fDisplay(), title);
        if (!match.mWindow)
        {
            return;
        }
        fWaitForFrameAfter(folder, fWaitForFrameAfter(folder, {}));
        match.mWindow = fFindWindow(xvfb.fDisplay(), title);
        if (!match.mWindow)
        {
            return;
        }
        const tAtTheWindow at(xvfb.fDisplay(), *match.mWindow, folder);
        // The front end once it is drawn (the load screen comes first): its "Play" plain, or lit
        // where a player joined at the start has its focus.
        if (!fWithinFrames(at, 3600,
                           [&]
                           {
                               const fs::path newest = fNewestFrame(folder);
                               return fShowsButtonIn(newest, fit, play, play.mUp) ||
                                      fShowsButtonIn(newest, fit, play, play.mOver);
                           }))
        {
            return;
        }
        at.fFocus();
        at.fMoveTo(width / 8, height / 9);
        at.fClick();
        if (!fWithinFrames(at, 600, [&] { return joined.load(); }))
        {
            return;
        }
        if (inTheFrontEnd)
        {
            inTheFrontEnd(at);
        }
        if (!fClickOnceLit(at, fit, play))
        {
            return;
        }
        if (pointWhileLoading)
        {
            at.fMoveTo(pointWhileLoading->first, pointWhileLoading->second);
        }
        const auto deadline = TestSupport::fTestDeadline();
        fs::path frame = fNewestFrame(folder);
        while (!(match.mHud = fShowsTheLevelsHud(frame)) && tClock::now() < deadline)
        {
            frame = fWaitForFrameAfter(folder, frame);
        }
        if (!match.mHud)
        {
            return;
        }
        at.fWaitFrames(45);
        person(at);
        match.mCloseSent = fAskToClose(xvfb.fDisplay(), match.mWindow->mId);
    };
    match.mResult = TestSupport::fRunChild(run);
    return match;
}

// The audio layer's lines of the skip sound started (Debug_Audio_Spam_HandleEvent tells each post:
// "Sound event 0x... (Play_UI_Button_Skip) on 'Player': started").
inline int fSkipSoundsStarted(const std::string& log)
{
    int started = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        started += line.starts_with("Sound event ") &&
                   line.find("(Play_UI_Button_Skip)") != std::string::npos && line.ends_with(": started");
    }
    return started;
}
} // namespace GameTests
