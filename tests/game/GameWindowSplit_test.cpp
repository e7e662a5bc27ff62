// Split screen as two people at one window meet it, on an X display of its own (Xvfb; the test
// is skipped when it cannot start): the first plays the dev level with the keyboard and mouse,
// and during the level a second plugs in a gamepad of his own and presses its start button. The
// pad is one of SDL's virtual game controllers, which the program plugs in and drives as the test
// appends commands to the file GAVROLT_TEST_PADS names (XInput.hpp): the program reads it through
// SDL's game-controller layer as it reads a real pad. The sample tree as shipped: its game
// root's own option file, localplayers.ini, gives room for two people on the machine
// (Gameplay_MaxLocalUsers = 2; the engine's default is 1).

#include "GameHud.hpp"
#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Named apart from the other window tests, which the build compiles together.
namespace GameWindowSplitTests
{
using namespace GameTests;

// Each test on a display of its own.
using GameWindowSplit = tWindowTest;

constexpr int cWidth = 640;
constexpr int cHeight = 360;
// Side by side, each half 320 x 360: the split-screen movie's 640 x 720 stage at half scale, the
// second half 320 pixels to the right.
constexpr int cHalf = cWidth / 2;
constexpr double cStageScale = 0.5;

// A pad command appended to the file the program reads them from.
void fPadCommand(const fs::path& file, const std::string& line)
{
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line << "\n";
}

std::optional<tFrame> fRead(const fs::path& path)
{
    tFrame frame;
    std::string error;
    if (path.empty() || !fReadPngFrame(path, frame, error) || frame.mWidth != cWidth ||
        frame.mHeight != static_cast<std::uint32_t>(cHeight))
    {
        return std::nullopt;
    }
    return frame;
}

// The share of the goal box's bar (its full width: the bar's green and the red of its empty part
// behind it, however much the box has taken) that the half of the frame shows where the split
// movie puts it in that half.
double fGoalBarShare(const tFrame& frame, int half, const tMovieObject& bar, const tMovieObject& empty)
{
    const double left = half * cHalf + bar.mX * cStageScale;
    const double top = bar.mY * cStageScale;
    const double right = left + bar.mWidth * cStageScale;
    const double bottom = top + bar.mHeight * cStageScale;
    // Inside by a pixel: the edges' pixels are blends.
    const int count =
        fCountIn(frame, left + 1, top + 1, right - 1, bottom - 1,
                 [&](const tRgb& p) { return fNear(p, bar.mColour, 30) || fNear(p, empty.mColour, 30); });
    return count / ((right - left - 2) * (bottom - top - 2));
}

// The sample tree as shipped, in a tree of its own, with the file the test pads' commands go to,
// and the split movie's goal-box bar (its green and the red of its empty part).
struct tSplitRun
{
    tSplitRun()
    {
        fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), mTree.fRoot(), fs::copy_options::recursive);
        std::ofstream(mPads).flush();
        const std::map<std::string, tMovieObject> split = fMovieObjects("ingamesplitscreenroot");
        if (split.count("hud.goalBox.goalBar") != 0 && split.count("hud.goalBox.goalEmpty") != 0)
        {
            mBar = split.at("hud.goalBox.goalBar");
            mEmpty = split.at("hud.goalBox.goalEmpty");
        }
    }
    const tGameTree mTree;
    const fs::path mPads = mTree.fTree() / "pads";
    std::optional<tMovieObject> mBar;
    std::optional<tMovieObject> mEmpty;
};

// Rows of the world in a half clear of the HUD's panels above and its bottom bar below.
constexpr int cWorldTop = 150;
constexpr int cWorldBottom = 300;

// Rows of the far world in a half (the towers, the windmill, the ground's far edge), above the
// cursors' rings.
constexpr int cFarTop = 150;
constexpr int cFarBottom = 235;

// The mean difference of a channel between the pixels of one half of a frame and another's
// (the same half, or the other), over the world's rows; columns at `shift` pixels to the right in
// the second, those that fall outside either half left out.
double fMeanDifference(const tFrame& a, int halfA, const tFrame& b, int halfB, int shift = 0,
                       int top = cWorldTop, int bottom = cWorldBottom)
{
    double sum = 0.0;
    int count = 0;
    for (int y = top; y < bottom; ++y)
    {
        for (int x = std::max(0, -shift); x < std::min(cHalf, cHalf - shift); ++x)
        {
            const tRgb& p =
                a.fAt(static_cast<std::uint32_t>(halfA * cHalf + x), static_cast<std::uint32_t>(y));
            const tRgb& q =
                b.fAt(static_cast<std::uint32_t>(halfB * cHalf + x + shift), static_cast<std::uint32_t>(y));
            sum += std::abs(p.mRed - q.mRed) + std::abs(p.mGreen - q.mGreen) + std::abs(p.mBlue - q.mBlue);
            count += 3;
        }
    }
    return count != 0 ? sum / count : std::numeric_limits<double>::infinity();
}

// How far a half's picture moved sideways from one frame to the next over the rows given: the
// shift (pixels to the right, -limit to limit) at which the second matches the first best.
int fSidewaysShift(const tFrame& before, const tFrame& after, int half, int top, int bottom, int limit)
{
    int best = 0;
    double bestDifference = std::numeric_limits<double>::infinity();
    for (int shift = -limit; shift <= limit; ++shift)
    {
        const double difference = fMeanDifference(before, half, after, half, shift, top, bottom);
        if (difference < bestDifference)
        {
            bestDifference = difference;
            best = shift;
        }
    }
    return best;
}

// The dev level's strategy camera as the sample tree ships it, at rest: from the level's camera
// point (5, 8, -8) it takes its near placement (Cameras_RTSCam_DistanceMin 32 behind the point
// it looks at, that point 10 above the ground (LookAtHeightMin), its eye 18 up (EyeHeightMin)),
// keeping the view's flat direction (+z) and the point one metre along it, (5, -7.29): it looks
// from (5, 18, -39.29) at (5, 10, -7.29). The ground's depth along the view at the crate's foot,
// (5, 0, 0), and the row it shows at in a half: in split screen the lens is 60 degrees
// (Cameras_Defaults_RTSFOV) scaled by Cameras_Defaults_SplitScreenScale 0.8, 48 degrees over the
// half's 360 rows.
struct tNearView
{
    double mDepth = 0.0;
    double mRow = 0.0;
    double mFocal = 0.0;
};
tNearView fCrateFootInAHalf()
{
    const double lookZ = -8.0 + std::sqrt(0.5);
    const double along = std::hypot(32.0, 8.0);
    const double to[2] = {0.0 - 18.0, 0.0 - (lookZ - 32.0)};
    const double depth = (to[0] * -8.0 + to[1] * 32.0) / along;
    const double rise = (to[0] * 32.0 + to[1] * 8.0) / along;
    const double tangent = std::tan(0.8 * 30.0 * 3.14159265358979 / 180.0);
    return {depth, cHeight / 2.0 * (1.0 - rise / (depth * tangent)), cHeight / 2.0 / tangent};
}

// A tap of a movement key pans the first player's camera 0.55 (see GameWindowView: the pan's
// impulse at zoom 0 for one frame of 1/60 s, and its velocity dying away at a quarter a frame); a
// press whose release the program sees a frame later counts twice, at most two of the six. A
// unit the pointer comes to hover as the view moves stops the pan for a quarter of a second
// (Cameras_RTSCam_SpeedBumpTime): the taps come further apart than that.
constexpr double cTapPan = 0.55;
constexpr int cTaps = 6;

// The person at the keyboard plays the dev level in a 640 x 360 window; during the level a second
// person plugs in a pad and presses its start button (the join button of a further person's pad):
// he joins as player 1 with that pad (local user 1, a guest of the machine) and the window splits
// side by side.
//
// - Before, the window is one view: the full-screen HUD's goal-box bar at its top left, none
//   where the second half's would be. Then each half shows its own HUD, the split movie's bar at
//   its place in the half (its 640 x 720 stage at half scale, the second 320 to the right).
// - The guest's camera holds the level's camera-point view until his first input; a touch of his
//   panning stick (the right) too slight to pan (9000 of 32767: 0.05 past the dead zone, its
//   fourth power below the pan's threshold) lets it take the near placement, the first player's:
//   both halves then show the same world, at the same lens (48 degrees over 360 rows, 320 wide).
// - That stick pushed right pans his view right: his half's picture moves to the left, the first
//   player's stays.
// - The first player's six taps of D pan his view right by 6 to 8 x 0.55: in his half the ground
//   at the crate's foot (at the depth worked out above) moves left by that times the focal length
//   over the depth; the guest's half stays.
TEST_F(GameWindowSplit, ASecondPersonJoinsDuringTheLevelWithHisOwnPadAndEachViewFollowsItsPlayer)
{
    const tXvfb& xvfb = fXvfb();
    const tSplitRun run;
    ASSERT_TRUE(run.mBar && run.mEmpty);
    const tGameTree& tree = run.mTree;
    const fs::path& pads = run.mPads;
    const tMovieObject& bar = *run.mBar;
    const tMovieObject& empty = *run.mEmpty;
    const tNearView foot = fCrateFootInAHalf();

    fs::path alone;
    std::optional<fs::path> splitFrame;
    fs::path woken;
    fs::path beforePad;
    fs::path afterPad;
    fs::path afterKeys;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        xvfb, tree, cWidth, cHeight, 5,
        [&](const tAtTheWindow& person)
        {
            alone = fNewestFrame(person.fFolder());
            fPadCommand(pads, "plug");
            person.fWaitFrames(10);
            fPadCommand(pads, "button 0 start 1");
            // Split once a saved frame shows the second half's HUD.
            fWithinFrames(person, 600,
                          [&]
                          {
                              const fs::path newest = fNewestFrame(person.fFolder());
                              const std::optional<tFrame> frame = fRead(newest);
                              if (frame && fGoalBarShare(*frame, 1, bar, empty) > 0.9)
                              {
                                  splitFrame = newest;
                              }
                              return splitFrame.has_value();
                          });
            fPadCommand(pads, "button 0 start 0");
            if (!splitFrame)
            {
                return;
            }
            person.fWaitFrames(10);
            fPadCommand(pads, "axis 0 rightx 9000");
            person.fWaitFrames(10);
            fPadCommand(pads, "axis 0 rightx 0");
            // The springs of the placement settle within two seconds.
            person.fWaitFrames(150);
            woken = fNewestFrame(person.fFolder());
            beforePad = woken;
            fPadCommand(pads, "axis 0 rightx 32767");
            person.fWaitFrames(4);
            fPadCommand(pads, "axis 0 rightx 0");
            // The pan's velocity has died away.
            person.fWaitFrames(60);
            afterPad = fNewestFrame(person.fFolder());
            for (int tap = 0; tap < cTaps; ++tap)
            {
                person.fKey("d");
                person.fWaitFrames(20);
            }
            person.fWaitFrames(60);
            afterKeys = fNewestFrame(person.fFolder());
        },
        std::pair<int, int>{cHalf / 2, cHeight / 3}, TestSupport::cUntilTestLimit,
        {"GAVROLT_TEST_PADS=" + pads.string()});
    fExpectACleanRun(match);
    if (HasFatalFailure())
    {
        return;
    }
    const TestSupport::tChildResult& result = match.mResult;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Test pads: "}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Test pad 0 plugged in"}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Player 0 joined: local user 0 (the keyboard and mouse)"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Player 1 joined: local user 1 (gamepad 0)"}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Profile_Guest_Name"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: key 68 (D) down"}), cTaps) << result.mErrors;
    ASSERT_TRUE(splitFrame) << "the window never split\n" << result.mErrors;

    const std::optional<tFrame> one = fRead(alone);
    const std::optional<tFrame> two = fRead(*splitFrame);
    const std::optional<tFrame> same = fRead(woken);
    const std::optional<tFrame> panned = fRead(afterPad);
    const std::optional<tFrame> keyed = fRead(afterKeys);
    ASSERT_TRUE(one && two && same && panned && keyed)
        << alone << " " << *splitFrame << " " << woken << " " << afterPad << " " << afterKeys;

    // One view, then two HUDs.
    EXPECT_GT(fGoalBarShare(*one, 0, bar, empty), 0.9) << alone;
    EXPECT_LT(fGoalBarShare(*one, 1, bar, empty), 0.2) << alone;
    EXPECT_GT(fGoalBarShare(*two, 0, bar, empty), 0.9) << *splitFrame;
    EXPECT_GT(fGoalBarShare(*two, 1, bar, empty), 0.9) << *splitFrame;

    // Both halves the same world from the same placement (the units walking in it, the cursors
    // and the hover texts aside).
    const double halvesAlike = fMeanDifference(*same, 0, *same, 1);
    EXPECT_LT(halvesAlike, 6.0) << woken;

    // The guest's stick: his half's picture moves left, the first player's stays. Read above the
    // cursors' rings (at the middle of the guest's half, and about the crate in the first
    // player's) and below the HUD's panels: the towers, the windmill and the ground's far edge.
    const double guestMoved = fMeanDifference(*same, 1, *panned, 1, 0, cFarTop, cFarBottom);
    const double firstMoved = fMeanDifference(*same, 0, *panned, 0, 0, cFarTop, cFarBottom);
    EXPECT_GT(guestMoved, 3.0 * std::max(firstMoved, 1.0)) << woken << " " << afterPad;
    const int guestShift = fSidewaysShift(*same, *panned, 1, cFarTop, cFarBottom, 120);
    EXPECT_LT(guestShift, -3) << woken << " " << afterPad;
    EXPECT_EQ(fSidewaysShift(*same, *panned, 0, cFarTop, cFarBottom, 120), 0) << woken << " " << afterPad;

    // The first player's keys: his half's ground at the crate's foot moves left by the pan's
    // length over its depth; the guest's half stays.
    const int row = static_cast<int>(std::lround(foot.mRow));
    const int firstShift = fSidewaysShift(*panned, *keyed, 0, row - 12, row + 12, 120);
    const double fewest = cTaps * cTapPan * foot.mFocal / foot.mDepth;
    const double most = (cTaps + 2) * cTapPan * foot.mFocal / foot.mDepth;
    EXPECT_GE(-firstShift, fewest * 0.95 - 3.0) << afterPad << " " << afterKeys;
    EXPECT_LE(-firstShift, most * 1.05 + 3.0) << afterPad << " " << afterKeys;
    EXPECT_EQ(fSidewaysShift(*panned, *keyed, 1, cFarTop, cFarBottom, 120), 0)
        << afterPad << " " << afterKeys;
}

// Two people at the window's front end, as the sample tree ships: the first joins with a click,
// the second plugs in a pad and presses its start button there (the join button of a further
// person's pad), then the first clicks Play. Both are in the level from its start: the second
// joined before the level was asked for, and its first frame with the HUD shows both halves,
// each with its own goal-box bar where the split movie puts it.
TEST_F(GameWindowSplit, TwoPeopleJoinInTheFrontEndAndTheLevelOpensSplit)
{
    const tSplitRun run;
    ASSERT_TRUE(run.mBar && run.mEmpty);

    fs::path first;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        fXvfb(), run.mTree, cWidth, cHeight, 5,
        [&](const tAtTheWindow& person) { first = fNewestFrame(person.fFolder()); }, std::nullopt,
        TestSupport::cUntilTestLimit, {"GAVROLT_TEST_PADS=" + run.mPads.string()},
        [&](const tAtTheWindow& person)
        {
            fPadCommand(run.mPads, "plug");
            person.fWaitFrames(10);
            fPadCommand(run.mPads, "button 0 start 1");
            person.fWaitFrames(10);
            fPadCommand(run.mPads, "button 0 start 0");
            person.fWaitFrames(10);
        });
    fExpectACleanRun(match);
    if (HasFatalFailure())
    {
        return;
    }
    const std::string& log = match.mResult.mErrors;
    EXPECT_EQ(fLinesWith(log, {"Player 0 joined: local user 0 (the keyboard and mouse)"}), 1) << log;
    EXPECT_EQ(fLinesWith(log, {"Player 1 joined: local user 1 (gamepad 0)"}), 1) << log;
    EXPECT_EQ(fLinesWith(log, {"Profile_Guest_Name"}), 0) << "the guest's name is in the texts\n" << log;
    const std::size_t joinedAt = log.find("Player 1 joined: ");
    const std::size_t levelAt = log.find("Level levels\\dev\\dev.ekrml");
    ASSERT_NE(levelAt, std::string::npos) << log;
    EXPECT_LT(joinedAt, levelAt) << "he joined in the front end";
    // A frame of the level once its HUD showed, 45 frames on.
    const std::optional<tFrame> frame = fRead(first);
    ASSERT_TRUE(frame) << first;
    EXPECT_GT(fGoalBarShare(*frame, 0, *run.mBar, *run.mEmpty), 0.9) << first;
    EXPECT_GT(fGoalBarShare(*frame, 1, *run.mBar, *run.mEmpty), 0.9) << first;
}
} // namespace GameWindowSplitTests
