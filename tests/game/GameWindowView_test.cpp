// What a person sees of the dev level in the game's window on an X display of its own (Xvfb;
// the test is skipped when it cannot start), driven by input injected through the display: the
// players' strategy camera panned with the movement keys and zoomed with the mouse wheel, the
// HUD's money after a turret is bought and its wave number, and the results screen at the
// match's end, whose "Front end" button ends the level.

#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace GameTests;

// Each test on a display of its own.
using GameWindowView = tWindowTest;

// The players' strategy camera as the option file fixes it: near (zoom 0) it looks at its
// point on the ground from 10 back along its look direction (+z) and 14 up; far (zoom 1) from
// 20 back and 28 up, the same line of sight twice as far. The field of view is 60 degrees over
// the window's height.
const std::string cCameraOptions = "Cameras_RTSCam_DistanceMin = 10\n"
                                   "Cameras_RTSCam_LookAtHeightMin = 0\n"
                                   "Cameras_RTSCam_EyeHeightMin = 14\n"
                                   "Cameras_RTSCam_Distance = 20\n"
                                   "Cameras_RTSCam_LookAtHeight = 0\n"
                                   "Cameras_RTSCam_EyeHeight = 28\n"
                                   "Cameras_Defaults_RTSFOV = 60\n";

struct tWorldPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
tWorldPoint operator-(const tWorldPoint& a, const tWorldPoint& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double fWorldDot(const tWorldPoint& a, const tWorldPoint& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
tWorldPoint fWorldUnit(const tWorldPoint& v)
{
    const double length = std::sqrt(fWorldDot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

// A box on the screen: its columns and rows, the last ones included.
struct tScreenBox
{
    double mLeft = 0.0;
    double mRight = 0.0;
    double mTop = 0.0;
    double mBottom = 0.0;
    double fMiddleX() const { return (mLeft + mRight) / 2.0; }
    double fMiddleY() const { return (mTop + mBottom) / 2.0; }
    double fWidth() const { return mRight - mLeft; }
};

// Where the level's crate (a unit cube on the ground at 5, 0, 0) shows in a window of 320 x 180
// seen from the camera looking at the ground point (x, 0, z) from `back` behind it and `up`
// above: the bounds of its eight corners, projected with world up as the camera's up (the
// camera's right is world -x when it looks along +z).
tScreenBox fCrateOnScreen(double x, double z, double back, double up)
{
    const tWorldPoint eye{x, up, z - back};
    const tWorldPoint forward = fWorldUnit(tWorldPoint{x, 0.0, z} - eye);
    const tWorldPoint right = fWorldUnit(tWorldPoint{-forward.z, 0.0, forward.x});
    const tWorldPoint cameraUp{right.y * forward.z - right.z * forward.y,
                               right.z * forward.x - right.x * forward.z,
                               right.x * forward.y - right.y * forward.x};
    const double tangent = std::tan(30.0 * 3.14159265358979 / 180.0);
    tScreenBox box{1e9, -1e9, 1e9, -1e9};
    for (const double cx : {4.5, 5.5})
    {
        for (const double cy : {0.0, 1.0})
        {
            for (const double cz : {-0.5, 0.5})
            {
                const tWorldPoint to = tWorldPoint{cx, cy, cz} - eye;
                const double depth = fWorldDot(to, forward);
                const double sx = 160.0 * (1.0 + fWorldDot(to, right) / (depth * tangent * 320.0 / 180.0));
                const double sy = 90.0 * (1.0 - fWorldDot(to, cameraUp) / (depth * tangent));
                box = {std::min(box.mLeft, sx), std::max(box.mRight, sx), std::min(box.mTop, sy),
                       std::max(box.mBottom, sy)};
            }
        }
    }
    return box;
}

// The pixels of the saved frame within the search box that differ from the ground (the colour
// at the search box's top-left corner, or a shade of it) by more than 24 in a channel: the
// bounds of their largest patch, nothing without any.
std::optional<tScreenBox> fThingOnTheGround(const fs::path& path, int left, int right, int top, int bottom)
{
    tFrame frame;
    std::string error;
    if (path.empty() || !fReadPngFrame(path, frame, error) || frame.mWidth != 320 || frame.mHeight != 180)
    {
        return std::nullopt;
    }
    // Neighbours across sides and corners make one patch: the crate's, and not a soldier's that
    // walks into the searched rectangle beside it.
    // The ground's colour: the one most of the rectangle's border is near (a soldier or a smoke
    // puff over one corner would otherwise pass for the ground and the rest for the thing).
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    std::vector<tRgb> border;
    for (int x = left; x <= right; ++x)
    {
        border.push_back(frame.fAt(x, top));
        border.push_back(frame.fAt(x, bottom));
    }
    for (int y = top + 1; y < bottom; ++y)
    {
        border.push_back(frame.fAt(left, y));
        border.push_back(frame.fAt(right, y));
    }
    tRgb ground = border.front();
    size_t groundNear = 0;
    for (const tRgb& candidate : border)
    {
        const size_t near = size_t(std::count_if(
            border.begin(), border.end(), [&](const tRgb& other) { return fNear(other, candidate, 24); }));
        if (near > groundNear)
        {
            ground = candidate;
            groundNear = near;
        }
    }
    std::vector<char> seen(size_t(width) * size_t(height), 0);
    // The ground's road is a darker shade of its sand (about 0.65 of it, and 0.8 at its edge), and
    // the border may lie more along the road than on the sand: a pixel that is the ground's colour
    // times 0.6 to 1, or whose colour times 0.6 to 1 is the ground's, is ground too.
    const auto fShade = [](const tRgb& dark, const tRgb& light)
    {
        for (int step = 0; step <= 8; ++step)
        {
            const double k = 0.6 + 0.05 * step;
            if (fNear(dark, tRgb{int(light.mRed * k), int(light.mGreen * k), int(light.mBlue * k)}, 24))
            {
                return true;
            }
        }
        return false;
    };
    const auto fShadeOfGround = [&](const tRgb& pixel)
    { return fShade(pixel, ground) || fShade(ground, pixel); };
    const auto fOffGround = [&](int x, int y) { return !fShadeOfGround(frame.fAt(x, y)); };
    std::optional<tScreenBox> found;
    size_t foundPixels = 0;
    std::vector<std::pair<int, int>> open;
    for (int y = top; y <= bottom; ++y)
    {
        for (int x = left; x <= right; ++x)
        {
            if (seen[size_t(y - top) * size_t(width) + size_t(x - left)] || !fOffGround(x, y))
            {
                continue;
            }
            tScreenBox patch{double(x), double(x), double(y), double(y)};
            size_t pixels = 0;
            open.assign(1, {x, y});
            seen[size_t(y - top) * size_t(width) + size_t(x - left)] = 1;
            while (!open.empty())
            {
                const auto [px, py] = open.back();
                open.pop_back();
                ++pixels;
                patch = {std::min(patch.mLeft, double(px)), std::max(patch.mRight, double(px)),
                         std::min(patch.mTop, double(py)), std::max(patch.mBottom, double(py))};
                for (int dy = -1; dy <= 1; ++dy)
                {
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = px + dx;
                        const int ny = py + dy;
                        if (nx < left || nx > right || ny < top || ny > bottom)
                        {
                            continue;
                        }
                        char& mark = seen[size_t(ny - top) * size_t(width) + size_t(nx - left)];
                        if (!mark && fOffGround(nx, ny))
                        {
                            mark = 1;
                            open.emplace_back(nx, ny);
                        }
                    }
                }
            }
            if (pixels > foundPixels)
            {
                foundPixels = pixels;
                found = patch;
            }
        }
    }
    return found;
}

// A tap of a movement key lasts one frame: the pan's impulse of (0.67 zoom + 0.33) 2000 for
// that frame's 1/60 s gives a velocity of 660 / 60 (1 - 0.25) at zoom 0, which loses a quarter a
// frame, so the camera moves 11 0.75 / 60 / (1 - 0.75) = 0.55 in all. A press whose release the
// program only sees a frame later counts twice; at most two of six taps are let count so.
constexpr double cTapPan = 0.55;
constexpr int cTaps = 6;

// The player's camera starts looking at the level's camera point on the ground (5, 0, -8). With
// the pointer where its ground point passes no unit or site (a unit coming under the pointer
// stops the pan for a moment), six taps of D pan it to the screen's right (world -x: the crate
// moves left by 7.3 pixels a metre at its depth of 21.4), then six taps of W forward (+z: the
// crate moves down the screen); four notches of the wheel down (a quarter of the zoom each)
// zoom the camera out to its far placement, where the crate shows half as wide nearer the
// middle, and four up bring it back where it was. Each step's move of the crate's bounds is worked out from
// the camera's placement before and after (the projection above), within 2.5 pixels.
TEST_F(GameWindowView, TheStrategyCameraPansWithTheMovementKeysAndZoomsWithTheWheel)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects + cCameraOptions);
    fs::path start;
    fs::path panned;
    fs::path forward;
    fs::path far;
    fs::path near;
    const tWindowedDevLevel match =
        fPlayTheDevLevelInAWindow(xvfb, tree, 320, 180, 5,
                                  [&](const tAtTheWindow& person)
                                  {
                                      person.fMoveTo(250, 100);
                                      person.fWaitFrames(10);
                                      start = fNewestFrame(person.fFolder());
                                      for (const char* key : {"d", "w"})
                                      {
                                          for (int tap = 0; tap < cTaps; ++tap)
                                          {
                                              person.fKey(key);
                                              person.fWaitFrames(2);
                                          }
                                          // The pan's velocity has died away.
                                          person.fWaitFrames(60);
                                          (key[0] == 'd' ? panned : forward) = fNewestFrame(person.fFolder());
                                      }
                                      // The springs of distance and heights settle within two seconds.
                                      for (const char* button : {"5", "4"})
                                      {
                                          for (int notch = 0; notch < 4; ++notch)
                                          {
                                              person.fDo({"click", button});
                                          }
                                          person.fWaitFrames(120);
                                          (button[0] == '5' ? far : near) = fNewestFrame(person.fFolder());
                                      }
                                  });
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_NO_FATAL_FAILURE(fExpectACleanRun(match));
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: key 68 (D) down"}), cTaps) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: key 87 (W) down"}), cTaps) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse wheel -120 at 250,100"}), 4) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse wheel +120 at 250,100"}), 4) << result.mErrors;

    // Searched for about its worked-out place, clear of the HUD, the road and the goal box.
    const std::optional<tScreenBox> atStart = fThingOnTheGround(start, 140, 180, 26, 60);
    const std::optional<tScreenBox> afterD = fThingOnTheGround(panned, 105, 150, 26, 60);
    const std::optional<tScreenBox> afterW = fThingOnTheGround(forward, 100, 150, 45, 90);
    const std::optional<tScreenBox> zoomedOut = fThingOnTheGround(far, 128, 160, 67, 92);
    const std::optional<tScreenBox> zoomedIn = fThingOnTheGround(near, 100, 150, 45, 90);
    ASSERT_TRUE(atStart && afterD && afterW && zoomedOut && zoomedIn)
        << start << " " << panned << " " << forward << " " << far << " " << near;

    // The pans' lengths the taps allow, and what each step moves the crate by for them.
    std::vector<double> pans;
    for (int doubled = 0; doubled <= 2; ++doubled)
    {
        pans.push_back((cTaps + doubled) * cTapPan);
    }
    const auto fExpectWithin = [](double measured, const std::vector<double>& worked, const char* what)
    {
        const auto [low, high] = std::minmax_element(worked.begin(), worked.end());
        EXPECT_GE(measured, *low - 2.5) << what;
        EXPECT_LE(measured, *high + 2.5) << what;
    };
    const tScreenBox begin = fCrateOnScreen(5.0, -8.0, 10.0, 14.0);
    std::vector<double> sideways;
    std::vector<double> down;
    std::vector<double> outX;
    std::vector<double> outY;
    std::vector<double> halved;
    for (const double d : pans)
    {
        const tScreenBox afterTheSidePan = fCrateOnScreen(5.0 - d, -8.0, 10.0, 14.0);
        sideways.push_back(afterTheSidePan.fMiddleX() - begin.fMiddleX());
        for (const double w : pans)
        {
            const tScreenBox nearView = fCrateOnScreen(5.0 - d, -8.0 + w, 10.0, 14.0);
            const tScreenBox farView = fCrateOnScreen(5.0 - d, -8.0 + w, 20.0, 28.0);
            down.push_back(nearView.fMiddleY() - afterTheSidePan.fMiddleY());
            outX.push_back(farView.fMiddleX() - nearView.fMiddleX());
            outY.push_back(farView.fMiddleY() - nearView.fMiddleY());
            halved.push_back(farView.fWidth() - nearView.fWidth());
        }
    }
    fExpectWithin(afterD->fMiddleX() - atStart->fMiddleX(), sideways, "D pans the view to the right");
    EXPECT_NEAR(afterD->fMiddleY(), atStart->fMiddleY(), 1.0) << "D pans sideways only";
    fExpectWithin(afterW->fMiddleY() - afterD->fMiddleY(), down, "W pans the view forward");
    fExpectWithin(zoomedOut->fMiddleX() - afterW->fMiddleX(), outX, "the wheel down zooms out");
    fExpectWithin(zoomedOut->fMiddleY() - afterW->fMiddleY(), outY, "the wheel down zooms out");
    fExpectWithin(zoomedOut->fWidth() - afterW->fWidth(), halved, "the crate shows smaller zoomed out");
    // Back where it was.
    EXPECT_NEAR(zoomedIn->mLeft, afterW->mLeft, 1.0);
    EXPECT_NEAR(zoomedIn->mRight, afterW->mRight, 1.0);
    EXPECT_NEAR(zoomedIn->mTop, afterW->mTop, 1.0);
    EXPECT_NEAR(zoomedIn->mBottom, afterW->mBottom, 1.0);
}
// The pixels of the saved frame in the rectangle (its last column and row included) that show
// the HUD's gold text (#ffd75a over the panel's grey: red above blue by 60 or more, as a pixel a
// glyph covers by a third or more has), or its white text (every channel 150 or more).
int fPixelsIn(const tFrame& frame, int left, int right, int top, int bottom, bool gold)
{
    int count = 0;
    for (int y = top; y <= bottom; ++y)
    {
        for (int x = left; x <= right; ++x)
        {
            const tRgb& pixel = frame.fAt(x, y);
            count += gold ? (pixel.mRed - pixel.mBlue >= 60 ? 1 : 0)
                          : (std::min({pixel.mRed, pixel.mGreen, pixel.mBlue}) >= 150 ? 1 : 0);
        }
    }
    return count;
}

// The HUD in a 640 x 360 window shows its 1280 x 720 stage at half scale: the money's field
// (gold, 16 pixels, from display column 20) and the wave number's (white, right-aligned to
// column 574), both with their baseline at row 30.85 (the field's top, 16, and DejaVu Sans's
// ascender, 0.928 of the size). A digit advances 10.18 pixels. Of DejaVu Sans's digits drawn
// at that size only the 1 leaves the stretch of its cell 7 to 10 pixels from the pen empty
// between 6 and 10 pixels above the baseline (rows 20 to 26 here): the 1 is a stem 4.5 to 6
// pixels from the pen with a flag to its left and a foot below, while the 2's bowl covers five
// pixels' worth of that stretch and every other digit more than half a pixel's (from the
// font's outlines).
struct tHudFigures
{
    // Ink right of the first money digit's stem, on the stem, and in the next two digits' cells
    // and past them.
    int mMoneyRight = 0;
    int mMoneyStem = 0;
    int mMoneyTail = 0;
    int mMoneyPast = 0;
    // Ink right of the wave number's last digit's stem, and on that stem.
    int mWaveRight = 0;
    int mWaveStem = 0;
};
std::optional<tHudFigures> fReadTheHud(const fs::path& path)
{
    tFrame frame;
    std::string error;
    if (path.empty() || !fReadPngFrame(path, frame, error) || frame.mWidth != 640 || frame.mHeight != 360)
    {
        return std::nullopt;
    }
    tHudFigures figures;
    figures.mMoneyRight = fPixelsIn(frame, 27, 30, 20, 26, true);
    figures.mMoneyStem = fPixelsIn(frame, 24, 25, 20, 26, true);
    figures.mMoneyTail = fPixelsIn(frame, 31, 50, 20, 26, true);
    figures.mMoneyPast = fPixelsIn(frame, 52, 133, 16, 35, true);
    // The last digit's pen is 574 - 10.18 = 563.8.
    figures.mWaveRight = fPixelsIn(frame, 571, 573, 20, 26, false);
    figures.mWaveStem = fPixelsIn(frame, 568, 569, 20, 26, false);
    return figures;
}

// The person buys the turret on the road's first build site (its pad's top at window 200, 150 of
// the 640 x 360 window, worked out as in the 320 x 180 window) with a click there and one on the
// menu's choice: the money the HUD shows goes from the level's starting 200 to 100, the turret's
// price in the hero's loadout (its first digit a 2, then a 1; the two 0s stay), while the wave
// number shows the first wave (1). Twenty-five seconds later the wave list has launched its next wave
// (the first readies for 15 s, the second for 6 s after the first is out, less once its
// soldiers have fallen), and the number is no longer a 1.
TEST_F(GameWindowView, TheHudShowsTheMoneyLessTheTurretsPriceOnceItIsBought)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects + cCameraOptions);
    fs::path before;
    fs::path after;
    fs::path later;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(xvfb, tree, 640, 360, 5,
                                                              [&](const tAtTheWindow& person)
                                                              {
                                                                  person.fMoveTo(200, 150);
                                                                  person.fWaitFrames(10);
                                                                  before = fNewestFrame(person.fFolder());
                                                                  person.fClick();
                                                                  fClickThePurchaseChoice(person, 200, 150);
                                                                  person.fWaitFrames(30);
                                                                  after = fNewestFrame(person.fFolder());
                                                                  person.fWaitFrames(1500);
                                                                  later = fNewestFrame(person.fFolder());
                                                              });
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_NO_FATAL_FAILURE(fExpectACleanRun(match));
    EXPECT_EQ(fLinesWith(result.mErrors,
                         {"Turret DEV_SITE_TURRET built on dev_site_south; the players' money: 100"}),
              1)
        << result.mErrors;
    const std::optional<tHudFigures> shown = fReadTheHud(before);
    const std::optional<tHudFigures> paid = fReadTheHud(after);
    const std::optional<tHudFigures> on = fReadTheHud(later);
    ASSERT_TRUE(shown && paid && on) << before << " " << after << " " << later;
    // 200: a 2, two 0s and nothing after them.
    EXPECT_GE(shown->mMoneyRight, 3);
    EXPECT_GE(shown->mMoneyTail, 20);
    EXPECT_EQ(shown->mMoneyPast, 0);
    // 100: a 1 before the same two 0s.
    EXPECT_EQ(paid->mMoneyRight, 0);
    EXPECT_GE(paid->mMoneyStem, 6);
    EXPECT_EQ(paid->mMoneyTail, shown->mMoneyTail);
    EXPECT_EQ(paid->mMoneyPast, 0);
    // The first wave (1), then a later one.
    for (const tHudFigures* figures : {&*shown, &*paid})
    {
        EXPECT_EQ(figures->mWaveRight, 0) << "the wave number shows a 1";
        EXPECT_GE(figures->mWaveStem, 3) << "the wave number shows a 1";
    }
    EXPECT_GE(on->mWaveRight, 1) << "the wave number has gone past the first";
}

// The results screen's title in a 320 x 180 window: "Defeat" in #e07060, 18 pixels high, centred
// on the stage's 110..210 (window rows 27 to 52); the pixels of that red there.
int fDefeatTitlePixels(const fs::path& path)
{
    tFrame frame;
    std::string error;
    if (path.empty() || !fReadPngFrame(path, frame, error) || frame.mWidth != 320 || frame.mHeight != 180)
    {
        return -1;
    }
    int count = 0;
    for (std::uint32_t y = 27; y <= 52; ++y)
    {
        for (std::uint32_t x = 100; x < 220; ++x)
        {
            count += fNear(frame.fAt(x, y), tRgb{0xe0, 0x70, 0x60}, 30) ? 1 : 0;
        }
    }
    return count;
}

// A click during play where the hidden results screen has a button does nothing to the level.
// With every hit ten times its damage (the cheat's dev variable), the first soldier of the first
// wave to reach the goal box nobody defends takes its 100 hit points with the 10 it scores, and
// the match is lost (the level says so): the results screen shows "Defeat" over the level once the match's
// end has played out, and its "Front end" button (stage 820..1100 by 460..524: window 205..275 by 115..131)
// ends the level; the front end runs again (as its second start, row 1), the results screen gone from the
// window.
TEST_F(GameWindowView, TheResultsScreenShowsTheDefeatAndItsButtonLeavesForTheFrontEnd)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n"
                            "AAACheats_DamageTimes = 10\n"
                            "Debug_Log_Flags_WaveList = 1\n" +
                                cWithoutPostEffects);
    fs::path playing;
    fs::path results;
    fs::path left;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        xvfb, tree, 320, 180, 5,
        [&](const tAtTheWindow& person)
        {
            playing = fNewestFrame(person.fFolder());
            // A click during play where the hidden results screen has
            // its "Play again" button
            // does not restart the level.
            person.fMoveTo(100, 115);
            person.fWaitFrames(5);
            person.fClick();
            person.fWaitFrames(10);
            // The match ends about ten seconds of game time in; the
            // wait is counted in the program's frames (a minute of
            // them), not in wall time, which a loaded machine and the
            // sanitizers stretch several times over.
            const unsigned long last = fSavedFrameNumber(playing) + 3600;
            fs::path frame = playing;
            while (!frame.empty() && fDefeatTitlePixels(frame) < 100 && fSavedFrameNumber(frame) < last)
            {
                frame = fWaitForFrameAfter(person.fFolder(), frame);
            }
            results = frame;
            person.fMoveTo(240, 123);
            person.fWaitFrames(10);
            person.fClick();
            person.fWaitFrames(120);
            left = fNewestFrame(person.fFolder());
        });
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_NO_FATAL_FAILURE(fExpectACleanRun(match));
    EXPECT_EQ(fDefeatTitlePixels(playing), 0) << playing;
    EXPECT_GE(fDefeatTitlePixels(results), 100) << "no results screen " << results << "\n" << result.mErrors;
    EXPECT_EQ(fDefeatTitlePixels(left), 0) << left;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Goal box dev_goalbox destroyed: the match ends"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse L down at 240,123"}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse L down at 100,115"}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Level levels\\dev\\dev.ekrml"}), 1)
        << "the level ran once: a click on the hidden results screen restarted it\n"
        << result.mErrors;
    const std::size_t level = result.mErrors.find("Level levels\\dev\\dev.ekrml (map type 5, row 0) running");
    const std::size_t end = result.mErrors.find("Goal box dev_goalbox destroyed: the match ends", level);
    const std::size_t click = result.mErrors.find("Input: mouse L down at 240,123", end);
    const std::size_t frontEnd =
        result.mErrors.find("Level levels\\frontend\\frontend.ekrml (map type 0, row 1)", click);
    EXPECT_TRUE(level != std::string::npos && end != std::string::npos && click != std::string::npos &&
                frontEnd != std::string::npos)
        << result.mErrors;
}
} // namespace

// A window of 1280 x 720 on a display of its own.
struct GameWindowViewLarge : tWindowTest
{
    GameWindowViewLarge() : tWindowTest(1280, 720) {}
};

// A notch of the mouse wheel up from the start view zooms the strategy camera in to its nearest
// placement (the sample tree's camera settings, as it ships them), where a soldier of the first
// wave stands more than 40 pixels tall at 1280 x 720. The soldiers walk the road's first leg
// from the generator's spawn points (15, 0, -12.7 to -12) to (15, 0, -4) within a metre of its
// middle (levels/dev/dev.ekrml). A soldier (units/soldier: 1.72 tall) is drawn with a red
// torso, a box 0.86 to 1.45 up, 0.44 wide and 0.26 deep, between his head and dark legs: at a
// place on the leg, in the columns of his middle, the torso's red fills the rows the box's
// corners project to through the nearest placement (within 3 pixels, for his bob and his turn)
// and no red lies just above or below them, so the soldier there is drawn as tall as he
// projects: 40 rows or more at every place of the leg.
TEST_F(GameWindowViewLarge, TheWheelZoomsInUntilASoldierStandsFortyPixelsTall)
{
    constexpr int cWidth = 1280;
    constexpr int cHeight = 720;
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\nRenderer_Settings_RenderShadowmaps = 0\n" +
                                cWithoutPostEffects);
    const auto seen = [&](double x, double y, double z)
    { return fSeenByTheStrategyCamera(x, y, z, cWidth, cHeight, cNearestStrategyPlacement); };
    struct tPlace
    {
        int mColumn = 0;
        int mTorsoTop = 0;
        int mTorsoBottom = 0;
    };
    std::vector<tPlace> places;
    for (double z = -12.7; z <= -4.0; z += 0.1)
    {
        for (double x = 14.0; x <= 16.0; x += 0.1)
        {
            tPlace place{seen(x, 1.15, z).mX, cHeight, 0};
            for (const double cx : {-0.22, 0.22})
            {
                for (const double cy : {0.86, 1.45})
                {
                    for (const double cz : {-0.13, 0.13})
                    {
                        const int row = seen(x + cx, cy, z + cz).mY;
                        place.mTorsoTop = std::min(place.mTorsoTop, row);
                        place.mTorsoBottom = std::max(place.mTorsoBottom, row);
                    }
                }
            }
            const int tall = seen(x, 0.0, z).mY - seen(x, 1.72, z).mY;
            ASSERT_GE(tall, 40) << "a soldier at " << x << ", " << z << " projects " << tall << " rows tall";
            ASSERT_TRUE(place.mColumn > 3 && place.mColumn < cWidth - 3) << x << ", " << z;
            places.push_back(place);
        }
    }
    const auto red = [](const tRgb& p)
    { return p.mRed >= 50 && p.mRed > 2 * p.mGreen && p.mRed > 2 * p.mBlue; };
    const auto showsASoldierAtAPlace = [&](const fs::path& path)
    {
        tFrame frame;
        std::string error;
        if (!fReadPngFrame(path, frame, error) || frame.mWidth != static_cast<std::uint32_t>(cWidth))
        {
            return false;
        }
        const auto redInRow = [&](const tPlace& place, int y)
        {
            if (y < 0 || y >= cHeight)
            {
                return false;
            }
            for (int x = place.mColumn - 2; x <= place.mColumn + 2; ++x)
            {
                if (red(frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))))
                {
                    return true;
                }
            }
            return false;
        };
        return std::any_of(places.begin(), places.end(),
                           [&](const tPlace& place)
                           {
                               if (place.mTorsoBottom + 9 >= cHeight)
                               {
                                   return false;
                               }
                               for (int y = place.mTorsoTop + 3; y <= place.mTorsoBottom - 3; ++y)
                               {
                                   if (!redInRow(place, y))
                                   {
                                       return false;
                                   }
                               }
                               for (int step = 4; step <= 9; ++step)
                               {
                                   if (redInRow(place, place.mTorsoTop - step) ||
                                       redInRow(place, place.mTorsoBottom + step))
                                   {
                                       return false;
                                   }
                               }
                               return true;
                           });
    };
    std::optional<fs::path> tall;
    const tWindowedDevLevel match =
        fPlayTheDevLevelInAWindow(xvfb, tree, cWidth, cHeight, 3,
                                  [&](const tAtTheWindow& person)
                                  {
                                      // Over open ground right of the road, clear of the window's edges.
                                      person.fMoveTo(1000, 300);
                                      person.fWaitFrames(10);
                                      person.fDo({"click", "4"});
                                      // The first wave readies for 15 s; its soldiers are on the leg some
                                      // seconds later.
                                      tall = fFrameWhere(person, 3000, showsASoldierAtAPlace);
                                  });
    fExpectACleanRun(match);
    EXPECT_EQ(fLinesWith(match.mResult.mErrors, {"Input: mouse wheel +120 at 1000,300"}), 1)
        << match.mResult.mErrors;
    EXPECT_TRUE(tall) << "no saved frame shows a soldier's torso where it projects on the road's first leg "
                         "through the nearest placement\n"
                      << match.mResult.mErrors;
}
