// A person meets the boss of the proving level's boss field in the game's window, on an X display
// of its own (Xvfb; the test is skipped when it cannot start), on the sample tree as the build
// ships it, with input only from the display's xdotool: a key brings the player in and a click on
// "Play" starts the level the command line names. The level's wave brings the warlord, a unit of
// type BOSS in two stages whose scene marks him as the level's boss; the artillery the level gives
// the player wears him down round by round until he dies. His bar on the HUD (the in-game movie's
// "bossBar", gui/flash/ingameroot.swfml) is read in the saved frames where the movie's layout puts
// it on the 1280 x 720 stage, shown at half scale in the 640 x 360 window: his icon, his stage,
// and the fill, scaled from its left edge to the share of his stage left, in the fill's colour and
// the rest in the empty bar's. Then the same field with a second person joining on a pad of his
// own while the bar shows: both halves of the split window show it.

#include "GameHud.hpp"
#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace GameWindowBossTests
{
using namespace GameTests;

using GameWindowBoss = tWindowTest;

const std::string cTitle = "Gavrolt: Dellquist 1.0.0.104953";
// From the boss field's files: the warlord's 500 hit points and his wave icon
// (datatables/unitsshared.tab), his two stages and the artillery's six rounds of PROVING_SHELL,
// 100 each (levels/proving/proving_boss.nut and the weapon's row). Each stage is 250 hit points:
// the first from 500 down to 250, the second below. A round that would carry him into his second
// stage stops one hit point below its top, the rest of it lost.
constexpr double cHitPoints = 500.0;
// His hit points as his script sees them, before the first round and after each but the last:
// 400 and 300; the third would leave 200, in the second stage, so it leaves 249; 149 and 49; the
// sixth kills him.
const std::vector<double> cHitPointsSeen = {500.0, 400.0, 300.0, 249.0, 149.0, 49.0};
// What his bar shows between the rounds: his stage (from 1) and the share of that stage's 250
// hit points left: full as he comes; 150 and 50 of the first stage's; the second stage begun
// full (its 249 of 250 start it again); 149 and 49 of it; nothing left once the last round kills
// him, until the bar goes.
struct tBarStep
{
    int mStage;
    double mFill;
};
constexpr tBarStep cBarSteps[] = {{1, 1.0},           {1, 150.0 / 250.0}, {1, 50.0 / 250.0}, {2, 1.0},
                                  {2, 149.0 / 250.0}, {2, 49.0 / 250.0},  {2, 0.0}};
constexpr int cStepsBetweenRounds = 6;
const char* const cIcon = "gui/textures/units/proving_warlord_g.png";

// The level's lines, as they came.
class tBossLog
{
public:
    void fOnLine(const std::string& line)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (line.starts_with("Proving boss: tick "))
        {
            mLines.push_back(line);
        }
        mJoined = mJoined || line.starts_with("Player 0 joined: ");
        mGuestJoined = mGuestJoined || line.starts_with("Player 1 joined: ");
    }
    bool fJoined() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mJoined;
    }
    bool fGuestJoined() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mGuestJoined;
    }
    bool fSaid(const std::string& ending) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mLines)
        {
            if (line.ends_with(ending))
            {
                return true;
            }
        }
        return false;
    }

    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
    bool mJoined = false;
    bool mGuestJoined = false;
};

// What a saved frame shows where the boss's bar goes: nothing of it (no pixel of its fill's or
// its empty part's colour along the bar), or its fill's width in window pixels.
struct tBarSeen
{
    bool mShown = false;
    double mFill = 0.0;
    // A pixel of the bar's line that is neither colour, or a fill pixel right of an empty one.
    bool mTorn = false;
};

tBarSeen fReadBar(const tFrame& frame, const tMovieObject& health, const tMovieObject& empty)
{
    tBarSeen seen;
    const int left = static_cast<int>(std::lround(health.mX * cStageScale));
    const int right = static_cast<int>(std::lround((health.mX + health.mWidth) * cStageScale));
    // Three lines across the bar: a pixel in from its top and its bottom, and its middle.
    const double top = health.mY * cStageScale;
    const double bottom = (health.mY + health.mHeight) * cStageScale;
    int lines = 0;
    double fill = 0.0;
    for (const double y : {top + 1.0, (top + bottom) / 2.0, bottom - 1.5})
    {
        int filled = 0;
        int emptied = 0;
        bool emptyYet = false;
        for (int x = left; x < right; ++x)
        {
            const tRgb& pixel = frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            const bool isFill = fNear(pixel, health.mColour, 12);
            const bool isEmpty = fNear(pixel, empty.mColour, 12);
            filled += isFill ? 1 : 0;
            emptied += isEmpty ? 1 : 0;
            // The fill's edge may blend the two colours over one pixel.
            seen.mTorn = seen.mTorn || (isFill && emptyYet);
            emptyYet = emptyYet || isEmpty;
        }
        if (filled + emptied > 0)
        {
            ++lines;
            fill += filled;
            seen.mTorn = seen.mTorn || filled + emptied < right - left - 1;
        }
    }
    seen.mShown = lines > 0;
    seen.mTorn = seen.mTorn || (lines != 0 && lines != 3);
    seen.mFill = lines > 0 ? fill / lines : 0.0;
    return seen;
}

// Whether a saved frame shows the icon where the bar's bitmap goes: its inside (the icon's middle
// texel's colour) over the middle half of the bitmap's box, and its frame (its corner texel's
// colour) along the box's top and bottom rows, a pixel in from each edge.
bool fShowsIcon(const tFrame& frame, const tMovieObject& place, const tFrame& icon)
{
    const tRgb inside = icon.fAt(icon.mWidth / 2, icon.mHeight / 2);
    const tRgb edge = icon.fAt(0, 0);
    const double left = place.mX * cStageScale;
    const double top = place.mY * cStageScale;
    const double right = (place.mX + place.mWidth) * cStageScale;
    const double bottom = (place.mY + place.mHeight) * cStageScale;
    const double quarterW = (right - left) / 4.0;
    const double quarterH = (bottom - top) / 4.0;
    const int middle = fCountIn(frame, left + quarterW, top + quarterH, right - quarterW, bottom - quarterH,
                                [&](const tRgb& p) { return fNear(p, inside, 16); });
    const int rims = fCountIn(frame, left + 1, top, right - 1, top + 1.5,
                              [&](const tRgb& p) { return fNear(p, edge, 16); }) +
                     fCountIn(frame, left + 1, bottom - 1.5, right - 1, bottom,
                              [&](const tRgb& p) { return fNear(p, edge, 16); });
    return middle >= 0.9 * (right - left - 2 * quarterW) * (bottom - top - 2 * quarterH) &&
           rims >= 0.9 * 2 * (right - left - 2);
}

// The step of the bar a fill's width shows, from `from` on (the bar never goes back): the first
// step there whose fill's width it is within 2 pixels of, or -1.
int fStepOf(double fill, double fullWidth, int from)
{
    for (int step = from; step < static_cast<int>(std::size(cBarSteps)); ++step)
    {
        if (std::abs(fill - fullWidth * cBarSteps[step].mFill) <= 2.0)
        {
            return step;
        }
    }
    return -1;
}

// The person, in a 640 x 360 window of the shipped tree started with `--level proving_boss
// --fast`: a key (space) brings in the first player, a click on "Play" starts the boss field; the
// person watches until the level's script says the match is won, and closes the window. The
// checks, in the frames saved (every second one) while the level's HUD shows:
// - The bar shows only once the warlord has come: the first frames of the level show none.
// - Once shown, it shows his icon (the sample tree's image, read from its source, in the bar's
//   48 by 48 bitmap), names him: "Warlord" (his name in the English texts, the key his unit id)
//   in its name field, in white, and gives his stage, "1", in its stage field.
// - Its fill starts at the full width of the movie's "bossHealth" (524 of the stage, 262 pixels),
//   measured from its left edge (the rect scaled about its own place), the rest of the bar in the
//   empty part's colour, and steps through the shares of his stage left (cBarSteps) in order:
//   every frame that shows the bar shows one of them, never one before it, and each but the last
//   shows for a while (a second of game time between rounds). The first frame of the second
//   stage gives "2" in the stage field, the bar full again, and the HUD's message under it names
//   him and says "Stage 2".
// - Once the warlord is dead the bar is gone, and it does not come back.
// The level's own lines say the same: one boss registered, his hit points after each round
// (cHitPointsSeen), his second stage begun once, then his destruction and the match's win.
TEST_F(GameWindowBoss, TheBossBarShowsTheWarlordsIconStagesAndHealthAndGoesWhenHeDies)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    // Drawn without the view's post effects: the checks read the HUD's bar, its texts and the log.
    tree.fWrite("look.ini", cWithoutPostEffects);
    const tStageFit fit(640, 360);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    ASSERT_TRUE(frontEnd.count("play"));
    for (const char* path : {"hud.bossBar", "hud.bossBar.bossHealth", "hud.bossBar.bossEmpty",
                             "hud.bossBar.bossName", "hud.bossBar.bossStage", "hud.bossBar.bossIcon",
                             "hud.message.contextLine", "hud.message.contextSub"})
    {
        ASSERT_EQ(hud.count(path), 1u) << path;
    }
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& health = hud.at("hud.bossBar.bossHealth");
    const tMovieObject& empty = hud.at("hud.bossBar.bossEmpty");
    tFrame icon;
    {
        std::string error;
        ASSERT_TRUE(fReadPngFrame(fs::path(GAV_SAMPLE_DATA_SOURCE) / cIcon, icon, error)) << error;
    }

    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "640x360", "--level", "proving_boss", "--log",
                          "Input", "--save-frames", folder.string(), "--save-every", "2"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    tBossLog log;
    run.mOnErrorLine = [&log](const std::string& line) { log.fOnLine(line); };
    std::optional<tWindowInfo> window;
    bool joined = false;
    bool playLit = false;
    bool won = false;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        const tFrontEndWay way = fJoinWithSpaceAndPlay(at, fit, play, [&] { return log.fJoined(); });
        joined = way >= tFrontEndWay::cPlayNotLit;
        playLit = way == tFrontEndWay::cPlayClicked;
        if (!playLit)
        {
            return;
        }
        won = fWithinFrames(at, 3600, [&] { return log.fSaid(" the match is won"); });
        at.fWaitFrames(4);
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& errors = result.mErrors;

    ASSERT_TRUE(window) << "no window\n" << errors;
    ASSERT_TRUE(joined) << "the key brought nobody in\n" << errors;
    ASSERT_TRUE(playLit) << "Play never lit under the pointer\n" << errors;
    ASSERT_TRUE(won) << "the boss field's match was never won\n" << errors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << errors;
    EXPECT_EQ(fLinesWith(errors, {"rror"}), 0) << errors;

    // The level's lines: the boss registers once, loses a round's hit points at a time, dies.
    {
        const std::lock_guard<std::mutex> lock(log.mMutex);
        std::vector<double> hitPoints;
        int registered = 0;
        int destroyed = 0;
        int stages = 0;
        for (const std::string& line : log.mLines)
        {
            double now = 0.0;
            double most = 0.0;
            const std::size_t at = line.find(" warlord hp ");
            if (at != std::string::npos &&
                std::sscanf(line.c_str() + at, " warlord hp %lf of %lf", &now, &most) == 2)
            {
                EXPECT_EQ(most, cHitPoints) << line;
                hitPoints.push_back(now);
            }
            registered += line.ends_with(" boss PROVING_WARLORD registered") ? 1 : 0;
            destroyed += line.ends_with(" the warlord is destroyed") ? 1 : 0;
            stages += line.ends_with(" the warlord enters stage 2") ? 1 : 0;
        }
        EXPECT_EQ(registered, 1) << errors;
        EXPECT_EQ(destroyed, 1) << errors;
        EXPECT_EQ(stages, 1) << errors;
        EXPECT_EQ(hitPoints, cHitPointsSeen) << errors;
    }

    // The frames, in the order they were saved, from the first that shows the level's HUD.
    std::vector<fs::path> frames;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        frames.push_back(entry.path());
    }
    std::sort(frames.begin(), frames.end());
    const tTextLayout layout;
    const double fullWidth = health.mWidth * cStageScale;
    // The bar's steps as the frames show them: -1 none, else the step of cBarSteps the fill's
    // width tells (99 for none of them).
    std::vector<int> states;
    std::vector<fs::path> stateFrames;
    bool inLevel = false;
    bool named = false;
    bool secondStageRead = false;
    for (const fs::path& path : frames)
    {
        inLevel = inLevel || fShowsTheLevelsHud(path);
        if (!inLevel)
        {
            continue;
        }
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(path, frame, error)) << path << ": " << error;
        ASSERT_EQ(frame.mWidth, 640u) << path;
        if (!fShowsTheLevelsHud(path))
        {
            // The results screen, once the match is won, covers the HUD.
            break;
        }
        const tBarSeen bar = fReadBar(frame, health, empty);
        EXPECT_FALSE(bar.mTorn) << path
                                << ": the bar's line shows other colours, or fill right of its empty part";
        if (!bar.mShown)
        {
            states.push_back(-1);
            stateFrames.push_back(path);
            continue;
        }
        EXPECT_TRUE(fShowsIcon(frame, hud.at("hud.bossBar.bossIcon"), icon))
            << path << ": no icon on the bar";
        // The width of each step's fill, in window pixels: the bar's width scaled by the share
        // of the stage left, drawn over whole pixels whose centres it covers.
        const int before = states.empty() || states.back() < 0 || states.back() == 99 ? 0 : states.back();
        const int step = fStepOf(bar.mFill, fullWidth, before);
        EXPECT_GE(step, 0) << path << ": the fill is " << bar.mFill << " pixels wide, no step's from step "
                           << before << " on";
        states.push_back(step < 0 ? 99 : step);
        stateFrames.push_back(path);
        if (!named && layout.fReady())
        {
            named = true;
            EXPECT_GE(layout.fMatch(frame, hud.at("hud.bossBar.bossName"), "Warlord", 40), 0.85)
                << path << ": the bar does not name the warlord";
            EXPECT_GE(layout.fMatch(frame, hud.at("hud.bossBar.bossStage"), "1", 40), 0.85)
                << path << ": the bar does not show stage 1";
        }
        if (step == 3 && !secondStageRead && layout.fReady())
        {
            secondStageRead = true;
            EXPECT_GE(layout.fMatch(frame, hud.at("hud.bossBar.bossStage"), "2", 40), 0.85)
                << path << ": the bar does not show stage 2";
            EXPECT_GE(layout.fMatch(frame, hud.at("hud.message.contextLine"), "Warlord", 40), 0.85)
                << path << ": the message does not name the warlord";
            EXPECT_GE(layout.fMatch(frame, hud.at("hud.message.contextSub"), "Stage 2", 40), 0.85)
                << path << ": the message does not say \"Stage 2\"";
        }
    }
    ASSERT_GE(states.size(), 100u) << "few frames of the level\n" << errors;
    EXPECT_EQ(states.front(), -1) << stateFrames.front() << ": the bar shows before the warlord comes";
    std::size_t first = 0;
    while (first < states.size() && states[first] == -1)
    {
        ++first;
    }
    ASSERT_LT(first, states.size()) << "the boss's bar never showed\n" << errors;
    EXPECT_EQ(states[first], 0) << stateFrames[first] << ": the bar shows first with a fill that is not full";
    std::size_t gone = first;
    while (gone < states.size() && states[gone] != -1)
    {
        ++gone;
    }
    ASSERT_LT(gone, states.size()) << "the boss's bar never went\n" << errors;
    EXPECT_TRUE(!layout.fReady() || secondStageRead) << "no frame showed the second stage begun";
    std::map<int, int> framesOfStep;
    for (std::size_t i = first; i < gone; ++i)
    {
        ++framesOfStep[states[i]];
        if (i > first)
        {
            EXPECT_GE(states[i], states[i - 1]) << stateFrames[i] << ": the bar went back a step";
        }
    }
    for (int step = 0; step < cStepsBetweenRounds; ++step)
    {
        // A second of game time between rounds: 30 saved frames; some go by before the first.
        EXPECT_GE(framesOfStep[step], 10)
            << "the fill of step " << step << " showed in " << framesOfStep[step] << " frames";
    }
    for (std::size_t i = gone; i < states.size(); ++i)
    {
        EXPECT_EQ(states[i], -1) << stateFrames[i] << ": the bar came back";
    }
    // The level plays on two seconds after the warlord's death: the bar stays away while it does.
    EXPECT_GE(states.size() - gone, 30u) << "few frames after the warlord's death";
}

// The boss field as two people at one window meet it, on the shipped tree (whose game root gives
// room for two): the first plays it as above; while the warlord's bar shows, a second person
// plugs in a gamepad (one of SDL's virtual game controllers, driven through the file
// GAVROLT_TEST_PADS names) and presses its start button, and the window splits side by side.
// In the first frame saved once both HUDs are up, each half shows the bar where the split movie
// (gui/flash/ingamesplitscreenroot.swfml, a 640 x 720 stage at half scale in each 320 x 360
// half) puts it: the first player's HUD, loaded again for his half, keeps it, and the guest's,
// made as he came, shows it too; both fills are the width of one step of the bar (cBarSteps),
// the same in both. The warlord then dies as before and the match is won.
TEST_F(GameWindowBoss, ASecondPersonJoiningWhileTheBarShowsSeesItAndTheFirstKeepsIt)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("look.ini", cWithoutPostEffects);
    const fs::path pads = tree.fTree() / "pads";
    std::ofstream(pads).flush();
    const auto fPadCommand = [&pads](const char* line)
    { std::ofstream(pads, std::ios::app) << line << "\n"; };
    const tStageFit fit(640, 360);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    const std::map<std::string, tMovieObject> split = fMovieObjects("ingamesplitscreenroot");
    ASSERT_TRUE(frontEnd.count("play") && hud.count("hud.bossBar.bossHealth") &&
                hud.count("hud.bossBar.bossEmpty") && split.count("hud.bossBar.bossHealth") &&
                split.count("hud.bossBar.bossEmpty") && split.count("hud.goalBox.goalBar") &&
                split.count("hud.goalBox.goalEmpty"));
    const tMovieObject& play = frontEnd.at("play");
    // The second half's objects: 320 pixels, 640 of its stage, to the right.
    const auto fInSecondHalf = [](tMovieObject object)
    {
        object.mX += 640.0;
        return object;
    };
    const tMovieObject halves[2][2] = {
        {split.at("hud.bossBar.bossHealth"), split.at("hud.bossBar.bossEmpty")},
        {fInSecondHalf(split.at("hud.bossBar.bossHealth")),
         fInSecondHalf(split.at("hud.bossBar.bossEmpty"))}};
    const tMovieObject secondGoalBar = fInSecondHalf(split.at("hud.goalBox.goalBar"));
    const tRgb goalEmpty = split.at("hud.goalBox.goalEmpty").mColour;

    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "640x360", "--level", "proving_boss", "--log",
                          "Input", "--save-frames", folder.string(), "--save-every", "2"},
                         {"DISPLAY=" + xvfb.fDisplay(), "GAVROLT_TEST_PADS=" + pads.string()});
    tBossLog log;
    run.mOnErrorLine = [&log](const std::string& line) { log.fOnLine(line); };
    std::optional<tWindowInfo> window;
    std::optional<fs::path> alone;
    std::optional<fs::path> both;
    bool won = false;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (fJoinWithSpaceAndPlay(at, fit, play, [&] { return log.fJoined(); }) != tFrontEndWay::cPlayClicked)
        {
            return;
        }
        // The warlord's bar on the full-screen HUD.
        const auto fShowsBar = [&](const fs::path& path)
        {
            tFrame frame;
            std::string error;
            return fShowsTheLevelsHud(path) && fReadPngFrame(path, frame, error) &&
                   fReadBar(frame, hud.at("hud.bossBar.bossHealth"), hud.at("hud.bossBar.bossEmpty")).mShown;
        };
        if (!fWithinFrames(at, 3600, [&] { return fShowsBar(*(alone = fNewestFrame(folder))); }))
        {
            alone.reset();
            return;
        }
        fPadCommand("plug");
        at.fWaitFrames(10);
        fPadCommand("button 0 start 1");
        const bool guest = fWithinFrames(at, 600, [&] { return log.fGuestJoined(); });
        fPadCommand("button 0 start 0");
        if (!guest)
        {
            return;
        }
        // A frame with the guest's HUD up: his goal box's bar in his half (its green and the red
        // of its empty part, however much the box has taken).
        const auto fGuestsHudUp = [&](const fs::path& path)
        {
            tFrame frame;
            std::string error;
            if (!fReadPngFrame(path, frame, error) || frame.mWidth != 640u)
            {
                return false;
            }
            const double left = secondGoalBar.mX * cStageScale;
            const double top = secondGoalBar.mY * cStageScale;
            const double right = left + secondGoalBar.mWidth * cStageScale;
            const double bottom = top + secondGoalBar.mHeight * cStageScale;
            const int green =
                fCountIn(frame, left + 1, top + 1, right - 1, bottom - 1,
                         [&](const tRgb& p)
                         { return fNear(p, secondGoalBar.mColour, 30) || fNear(p, goalEmpty, 30); });
            return green > 0.9 * (right - left - 2) * (bottom - top - 2);
        };
        if (!fWithinFrames(at, 600, [&] { return fGuestsHudUp(*(both = fNewestFrame(folder))); }))
        {
            both.reset();
        }
        won = fWithinFrames(at, 3600, [&] { return log.fSaid(" the match is won"); });
        at.fWaitFrames(4);
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& errors = result.mErrors;
    ASSERT_TRUE(window) << "no window\n" << errors;
    ASSERT_TRUE(alone) << "the boss's bar never showed\n" << errors;
    ASSERT_EQ(fLinesWith(errors, {"Player 1 joined: local user 1 (gamepad 0)"}), 1) << errors;
    ASSERT_TRUE(both) << "the window never split\n" << errors;
    EXPECT_TRUE(won) << "the boss field's match was never won\n" << errors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << errors;
    EXPECT_EQ(fLinesWith(errors, {"rror"}), 0) << errors;

    tFrame frame;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(*both, frame, error)) << *both << ": " << error;
    const double fullWidth = split.at("hud.bossBar.bossHealth").mWidth * cStageScale;
    double fills[2] = {0.0, 0.0};
    for (int half = 0; half < 2; ++half)
    {
        const tBarSeen bar = fReadBar(frame, halves[half][0], halves[half][1]);
        EXPECT_TRUE(bar.mShown) << *both << ": no boss bar in half " << half;
        EXPECT_FALSE(bar.mTorn) << *both << ": half " << half;
        EXPECT_GE(fStepOf(bar.mFill, fullWidth, 0), 0)
            << *both << ": half " << half << "'s fill is " << bar.mFill << " pixels, no step's";
        fills[half] = bar.mFill;
    }
    EXPECT_NEAR(fills[0], fills[1], 2.0) << *both;
}
} // namespace GameWindowBossTests
