// A person takes over the sample hero on the skirmish level in the game's window, on an X display
// of its own (Xvfb; the test is skipped when it cannot start), on the sample tree as the build
// ships it and in real time, with input only from the display's xdotool: a key brings the player
// in, a click on "Play" starts the level the command line names, the pointer on the hero and E
// take it over, W walks it north and the left button fires its rifle. What the program did is
// read from its log (the level's and the hero's lines) and from saved frames at points worked out
// from the level's placements, the shipped strategy camera and the results movie's layout.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace GameWindowHeroTests
{
using namespace GameTests;

using GameWindowHero = tWindowTest;

const std::string cTitle = "Gavrolt: Dellquist 1.0.0.104953";

// Where the skirmish level (data/levels/skirmish/skirmish.ekrml) places them: the hero's spawn
// point and the first rifleman, 22 north of it on the same line.
constexpr double cSpawnZ = -16.0;
constexpr double cRiflemanZ = 6.0;
// The hero's rifle (HERO_RIFLE) reaches 12 from its muzzle, which the hero holds 0.6 ahead of
// its feet: from 11 short of the rifleman the hero surely reaches him.
constexpr double cWithinReachZ = cRiflemanZ - 11.0;

// The players' strategy camera as the sample tree ships it, at rest on the skirmish level: it
// starts at the level's camera point (0, 14, -24), which looks 45 degrees down along +z, and
// takes the near placement of its defaults (the distance 32 behind the point it looks at, that
// point 10 above the ground and its eye 18 up), keeping the flat direction of the view and the
// point one metre along it, (0, -23.29). So it looks from (0, 18, -55.29) at (0, 10, -23.29),
// with a field of view of 60 degrees over the window's height, its right world -x. The window
// point of a world point seen so.
std::array<int, 2> fSeenOnTheSkirmishLevel(double x, double y, double z, int width, int height)
{
    const double lookZ = -24.0 + std::sqrt(0.5);
    const double eye[3] = {0.0, 18.0, lookZ - 32.0};
    const double along = std::hypot(32.0, 8.0);
    const double forward[3] = {0.0, -8.0 / along, 32.0 / along};
    const double up[3] = {0.0, 32.0 / along, 8.0 / along};
    const double to[3] = {x - eye[0], y - eye[1], z - eye[2]};
    const double depth = to[1] * forward[1] + to[2] * forward[2];
    const double right = -to[0];
    const double rise = to[1] * up[1] + to[2] * up[2];
    const double tangent = std::tan(30.0 * 3.14159265358979 / 180.0);
    const double aspect = static_cast<double>(width) / height;
    return {static_cast<int>(std::lround(width / 2.0 * (1.0 + right / (depth * tangent * aspect)))),
            static_cast<int>(std::lround(height / 2.0 * (1.0 - rise / (depth * tangent))))};
}

// What the run's log told, line by line as it came.
class tSkirmishLog
{
public:
    void fOnLine(const std::string& line)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        double x = 0.0;
        double z = 0.0;
        if (std::sscanf(line.c_str(), "Skirmish: hero 0 stands at %lf %lf", &x, &z) == 2)
        {
            mStands.push_back({x, z});
        }
        mSeen.push_back(line);
    }
    bool fSeen(const std::string& start) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mSeen)
        {
            if (line.starts_with(start))
            {
                return true;
            }
        }
        return false;
    }
    // Where the hero stood at the newest of the level's lines about it; nothing before the first.
    std::optional<std::array<double, 2>> fLastStand() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mStands.empty() ? std::nullopt : std::optional(mStands.back());
    }
    std::vector<std::array<double, 2>> fStands() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mStands;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mSeen;
    std::vector<std::array<double, 2>> mStands;
};

// The hover panel of the sample tree (gui/scripts/hud/rtshovertext.nut), in the HUD's 1280 x
// 720 units from its control's point, which stands 15 below where the hero's feet show (the
// hero has no selection shapes: no radius to stand off by): a dark panel 120 wide from 64 to 36
// above it and, in it, the health bar, 112 wide (full) from 44 to 40 above. At half scale in a
// 640 x 360 window. Over the ground the panel darkens what it covers to 0.4 of it; the name's
// text (11 characters 8 wide, centred) leaves the panel's two ends dark. With the pointer away
// from the hero neither shows there.
void fExpectTheHoverPanel(const fs::path& away, const fs::path& hovered, int width, int height)
{
    const auto [feetX, feetY] = fSeenOnTheSkirmishLevel(0.0, 0.0, cSpawnZ, width, height);
    const double x = feetX;
    const double y = feetY + 15.0 * cStageScale;
    const auto dark = [](const tRgb& p) { return std::max({p.mRed, p.mGreen, p.mBlue}) < 100; };
    const auto green = [](const tRgb& p) { return fNear(p, tRgb{89, 209, 89}, 30); };
    const auto ends = [&](const tFrame& frame)
    {
        const double top = y - 62.0 * cStageScale;
        const double bottom = y - 46.0 * cStageScale;
        return fCountIn(frame, x - 58.0 * cStageScale, top, x - 46.0 * cStageScale, bottom, dark) +
               fCountIn(frame, x + 46.0 * cStageScale, top, x + 58.0 * cStageScale, bottom, dark);
    };
    const auto bar = [&](const tFrame& frame)
    {
        return fCountIn(frame, x - 54.0 * cStageScale, y - 45.0 * cStageScale, x + 54.0 * cStageScale,
                        y - 39.0 * cStageScale, green);
    };
    tFrame before;
    tFrame over;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(away, before, error)) << away << ": " << error;
    ASSERT_TRUE(fReadPngFrame(hovered, over, error)) << hovered << ": " << error;
    // The two ends: 2 x 6 by 8 pixels.
    EXPECT_GE(ends(over), 80) << hovered << ": the panel's ends by " << x << "," << y;
    EXPECT_LE(ends(before), 8) << away;
    EXPECT_GE(bar(over), 60) << hovered << ": the health bar";
    EXPECT_LE(bar(before), 8) << away;
}

// The person, in a 640 x 360 window of the shipped tree started with `--level skirmish_level`
// (the level "Play" starts), with the user's graphics settings of the tests' trees:
// - A key (space) brings in the first player; a click on "Play" starts the skirmish level.
// - Once the level's sentry has fallen to the first rifleman (from then on nobody stands between
//   the hero and him), the pointer goes on the hero where the strategy camera shows it: the RTS
//   cursor hovers it, selecting it for the player, and its hover panel shows over it. E then
//   takes the hero over: the hero's line says so.
// - W held walks the hero north from its spawn point along its line toward the rifleman, until
//   the level's line puts it within its rifle's sure reach of him, and is let go.
// - The left button then fires the rifle, once at each click, until the rifleman falls (at most
//   six clicks): the hero's line says each shot the trigger asked for, the level's the fall.
// - The match ends by the level's script: the results screen's title shows "Victory" and its
//   kills "1", the rifleman counted as the player's kill. The window is closed then.
TEST_F(GameWindowHero, APersonTakesOverTheHeroWalksItNorthAndShootsTheRifleman)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    // Drawn without the view's post effects: the checks read the hover panel, the results screen
    // and the log.
    tree.fWrite("look.ini", cWithoutPostEffects);
    const int width = 640;
    const int height = 360;
    const tStageFit fit(width, height);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const std::map<std::string, tMovieObject> results = fMovieObjects("endgameroot");
    ASSERT_TRUE(frontEnd.count("play"));
    ASSERT_TRUE(results.count("outcome") && results.count("outcome.victory") && results.count("killsText"));
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& outcome = results.at("outcome");
    const tRgb victory = results.at("outcome.victory").mColour;
    // The hero's middle, 0.9 above its spawn point.
    const std::array<int, 2> hero = fSeenOnTheSkirmishLevel(0.0, 0.9, cSpawnZ, width, height);

    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--size", "640x360", "--level", "skirmish_level", "--log", "Input",
                          "--save-frames", folder.string(), "--save-every", "5"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    tSkirmishLog log;
    run.mOnErrorLine = [&log](const std::string& line) { log.fOnLine(line); };
    std::optional<tWindowInfo> window;
    bool joined = false;
    bool playLit = false;
    bool level = false;
    bool sentryFell = false;
    bool takenOver = false;
    bool withinReach = false;
    bool riflemanFell = false;
    int clicks = 0;
    fs::path away;
    fs::path hovered;
    std::optional<fs::path> ended;
    fs::path kills;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        const auto frameShows = [&](const tMovieObject& object, const tRgb& colour, int least)
        {
            tFrame frame;
            std::string error;
            const fs::path newest = fNewestFrame(folder);
            if (newest.empty() || !fReadPngFrame(newest, frame, error))
            {
                return false;
            }
            return fCountIn(frame, fit.fX(object.mX), fit.fY(object.mY), fit.fX(object.mX + object.mWidth),
                            fit.fY(object.mY + object.mHeight),
                            [&](const tRgb& pixel) { return fNear(pixel, colour, 6); }) >= least;
        };
        // The front end once it is drawn (the load screen comes first).
        if (!fWithinFrames(at, 3600, [&] { return frameShows(play, play.mUp, 100); }))
        {
            return;
        }
        at.fFocus();
        at.fKey("space");
        joined = fWithinFrames(at, 600, [&] { return log.fSeen("Player 0 joined: "); });
        if (!joined)
        {
            return;
        }
        playLit = fClickOnceLit(at, fit, play);
        if (!playLit)
        {
            return;
        }
        level = fWithinFrames(at, 3600, [&] { return fShowsTheLevelsHud(fNewestFrame(folder)); });
        sentryFell = level && fWithinFrames(at, 3600,
                                            [&] { return log.fSeen("Skirmish: skirmish_sentry destroyed"); });
        if (!sentryFell)
        {
            return;
        }
        at.fWaitFrames(5);
        away = fNewestFrame(folder);
        at.fMoveTo(hero[0], hero[1]);
        at.fWaitFrames(10);
        hovered = fNewestFrame(folder);
        at.fKey("e");
        takenOver =
            fWithinFrames(at, 600, [&] { return log.fSeen("Hero SAMPLE_HERO taken over by a player"); });
        if (!takenOver)
        {
            return;
        }
        at.fDo({"keydown", "w"});
        withinReach = fWithinFrames(at, 3600,
                                    [&]
                                    {
                                        const auto stand = log.fLastStand();
                                        return stand && (*stand)[1] >= cWithinReachZ;
                                    });
        at.fDo({"keyup", "w"});
        if (!withinReach)
        {
            return;
        }
        for (; clicks < 6 && !riflemanFell; ++clicks)
        {
            at.fClick();
            riflemanFell =
                fWithinFrames(at, 60, [&] { return log.fSeen("Skirmish: skirmish_rifleman_0 destroyed"); });
        }
        // The match lasts twenty seconds of game time; a frame is at most 1/15 s of it.
        if (fWithinFrames(at, 6000, [&] { return frameShows(outcome, victory, 100); }))
        {
            ended = fNewestFrame(folder);
            at.fWaitFrames(10);
            kills = fNewestFrame(folder);
        }
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& errors = result.mErrors;

    ASSERT_TRUE(window) << "no window\n" << errors;
    ASSERT_TRUE(joined) << "the key brought nobody in\n" << errors;
    ASSERT_TRUE(playLit) << "Play never lit under the pointer\n" << errors;
    ASSERT_TRUE(level) << "the level's HUD never showed\n" << errors;
    EXPECT_EQ(fLinesWith(errors, {"Level levels\\skirmish\\skirmish.ekrml (map type 5, row 1) running"}), 1)
        << errors;
    ASSERT_TRUE(sentryFell) << errors;
    ASSERT_TRUE(takenOver) << "E over the hero at " << hero[0] << "," << hero[1] << " took nothing over\n"
                           << errors;
    EXPECT_EQ(fLinesWith(errors, {"Hero SAMPLE_HERO taken over by a player"}), 1) << errors;
    // The unit menu's hot key that took it says what it took: the hero, no turret.
    EXPECT_EQ(fLinesWith(errors, {"Hero taken over by a player; the player's money: "}), 1) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Turret taken over"}), 0) << errors;
    fExpectTheHoverPanel(away, hovered, width, height);
    ASSERT_TRUE(withinReach) << "W never walked the hero within reach\n" << errors;

    // The hero walked from its spawn point north along its line: each of the level's lines finds
    // it further north, none off the line by more than a step's sway.
    const std::vector<std::array<double, 2>> stands = log.fStands();
    ASSERT_GE(stands.size(), 2u) << errors;
    EXPECT_NEAR(stands.front()[0], 0.0, 0.01) << "it stood at its spawn point until taken over";
    EXPECT_NEAR(stands.front()[1], cSpawnZ, 0.01) << "it stood at its spawn point until taken over";
    double furthest = cSpawnZ;
    for (const auto& [x, z] : stands)
    {
        EXPECT_NEAR(x, 0.0, 0.5) << "off its line at " << x << " " << z;
        EXPECT_GE(z, furthest - 0.01) << "walked back to " << z;
        furthest = std::max(furthest, z);
    }
    EXPECT_GE(furthest, cWithinReachZ);

    // Each click asked for one shot; one of them felled the rifleman, and none the others, who
    // stood to the side.
    ASSERT_TRUE(riflemanFell) << clicks << " clicks felled nobody\n" << errors;
    const int shots = fLinesWith(errors, {"Hero SAMPLE_HERO fires at its player's trigger"});
    EXPECT_GE(shots, 1) << errors;
    EXPECT_LE(shots, clicks) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Skirmish: skirmish_rifleman_0 destroyed"}), 1) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Skirmish: skirmish_rifleman_1 destroyed"}), 0) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Skirmish: skirmish_rifleman_2 destroyed"}), 0) << errors;

    // The results screen: "Victory", and the one kill the player's.
    ASSERT_TRUE(ended) << "no results screen\n" << errors;
    tFrame frame;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(kills, frame, error)) << kills << ": " << error;
    const tTextLayout layout;
    ASSERT_TRUE(layout.fReady()) << "the font the movies draw in is missing";
    const std::optional<std::string> shown =
        layout.fBest(frame, results.at("killsText"), {"0", "1", "2", "3", "4"}, 40);
    EXPECT_EQ(shown.value_or("nothing"), "1") << kills;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << errors;
    EXPECT_EQ(fLinesWith(errors, {"rror"}), 0) << errors;
}

// Two people at one window meet the proving level, its launch field and the range as the sample
// tree ships them (its game root's own option file gives room for two people on the machine):
// the first brings himself in with space, the second plugs in a gamepad (one of SDL's virtual game
// controllers, driven through the file GAVROLT_TEST_PADS names) and presses its start button in
// the front end, and the first clicks "Play", which starts the level the command line names. As
// the level starts each is given the hero of his seat (the second's at the level's second spawn
// point: its files put it 4 south of the first's on the proving level and the launch field, 3
// east on the range) and put into it as the first is: the level says each one leading his, and
// the hero's line of its taking over comes for both.
TEST_F(GameWindowHero, OnTheFieldsAndTheRangeEachOfTwoPeopleAtTheWindowLeadsHisOwnHero)
{
    struct tCase
    {
        const char* mLevel;
        const char* mSecond;
    };
    const tCase cCases[] = {{"proving_level", "Seat hero: player 1 at 0 -20"},
                            {"proving_launch", "Seat hero: player 1 at -16 12"},
                            {"range_level", "Seat hero: player 1 at 17 -16"}};
    const tXvfb& xvfb = fXvfb();
    const tStageFit fit(640, 360);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_TRUE(frontEnd.count("play"));
    const tMovieObject& play = frontEnd.at("play");
    for (const tCase& level : cCases)
    {
        SCOPED_TRACE(level.mLevel);
        const tGameTree tree;
        fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
        const fs::path pads = tree.fTree() / "pads";
        std::ofstream(pads).flush();
        const auto fPadCommand = [&pads](const char* line)
        { std::ofstream(pads, std::ios::app) << line << "\n"; };
        const fs::path folder = tree.fTree() / "frames";
        TestSupport::tChildRun run =
            tree.fProgramRun({"--window", "--fast", "--size", "640x360", "--level", level.mLevel, "--log",
                              "Input", "--save-frames", folder.string(), "--save-every", "5"},
                             {"DISPLAY=" + xvfb.fDisplay(), "GAVROLT_TEST_PADS=" + pads.string()});
        tSkirmishLog log;
        run.mOnErrorLine = [&log](const std::string& line) { log.fOnLine(line); };
        std::optional<tWindowInfo> window;
        bool guest = false;
        bool playClicked = false;
        bool led = false;
        bool closeSent = false;
        run.mWhileRunning = [&](pid_t)
        {
            const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
            if (!person)
            {
                return;
            }
            const tAtTheWindow& at = *person;
            if (!fWithinFrames(at, 3600,
                               [&] { return fShowsButtonIn(fNewestFrame(folder), fit, play, play.mUp); }))
            {
                return;
            }
            at.fFocus();
            at.fKey("space");
            if (!fWithinFrames(at, 600, [&] { return log.fSeen("Player 0 joined: "); }))
            {
                return;
            }
            fPadCommand("plug");
            at.fWaitFrames(10);
            fPadCommand("button 0 start 1");
            guest = fWithinFrames(at, 600, [&] { return log.fSeen("Player 1 joined: "); });
            fPadCommand("button 0 start 0");
            if (!guest)
            {
                return;
            }
            playClicked = fClickOnceLit(at, fit, play);
            if (!playClicked)
            {
                return;
            }
            // Both lines, in whichever order the two come.
            led = fWithinFrames(at, 3600,
                                [&]
                                {
                                    return log.fSeen("Seat hero: player 0 leads his hero") &&
                                           log.fSeen("Seat hero: player 1 leads his hero");
                                });
            closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
        };
        const TestSupport::tChildResult result = TestSupport::fRunChild(run);
        const std::string& errors = result.mErrors;
        ASSERT_TRUE(window) << "no window\n" << errors;
        ASSERT_TRUE(guest) << "the pad's start button brought nobody in\n" << errors;
        EXPECT_EQ(fLinesWith(errors, {"Player 1 joined: local user 1 (gamepad 0)"}), 1) << errors;
        ASSERT_TRUE(playClicked) << "Play never lit under the pointer\n" << errors;
        EXPECT_EQ(fLinesWith(errors, {level.mSecond}), 1) << errors;
        EXPECT_TRUE(led) << "the second person never led his hero\n" << errors;
        EXPECT_EQ(fLinesWith(errors, {"Seat hero: player 1 leads his hero"}), 1) << errors;
        EXPECT_EQ(fLinesWith(errors, {"Hero SAMPLE_HERO taken over by a player"}), 2) << errors;
        EXPECT_TRUE(closeSent);
        EXPECT_EQ(result.fExitCode(), 0) << errors;
        EXPECT_EQ(fLinesWith(errors, {"rror"}), 0) << errors;
    }
}
} // namespace GameWindowHeroTests
