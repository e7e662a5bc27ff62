// The HUD a person meets buying and taking over a turret, and using a power-up, on the dev level,
// in the game's window on an X display of its own (Xvfb; the test is skipped when it cannot
// start), driven by input injected through the display: the build site's purchase menu with its
// offer and its price, the bought turret's health bar over it and the weapon HUD's crosshair at
// the middle of the view once the person takes the turret over, and the power-up's menu. Each
// is read in saved frames where its script's
// layout (in the HUD's 1280 x 720 units, shown at half scale in the 640 x 360 window) and the
// level's placements through the shipped strategy camera put it.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "HeardSound.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace GameWindowHudTests
{
using namespace GameTests;

using GameWindowHud = tWindowTest;

// The purchase menu of the sample tree (gui/scripts/radialmenus/place_turret.nut) opens round
// the centre of the view: its ring of radius 96, and under it a panel from 112 down whose rows of
// the development font (8 by 16 a character, drawn twice as large, rows 36 apart) begin 8 in
// from the panel's left edge at -144: the offer's name, then "Cost: " and the price as money.
constexpr double cRingRadius = 96.0;
constexpr double cRowLeft = -144.0 + 8.0;
constexpr double cFirstRow = 112.0 + 4.0;
constexpr double cRowHeight = 36.0;
constexpr double cCharacter = 16.0;
// The weapon HUD's crosshair (gui/scripts/weapons/weaponui.nut): four white arms 20 long and 4
// wide, 8 from the middle.
constexpr double cArmGap = 8.0;
constexpr double cArmLength = 20.0;

// The person buys the turret on the road's first build site, dev_site_south (its point at 12, 0,
// -6), with two clicks there and takes it over with E, in a 640 x 360 window (no shadows, no post
// effects). With the purchase menu open (after the first click), its second row reads
// "Cost: $100" (the loadout's price, 10 characters: its ink ends within the tenth character's
// cell, never in the eleventh) in gold, its first row "Turret" in white, and its ring shows white
// round the view's middle. Once bought and risen, the turret's health bar (the sample script's
// green bar, 48 by 6, its bottom 4 above the point 2.5 over the turret) shows over it. Taken over,
// the weapon HUD's crosshair stands at the middle of the view: each of its arms white (and, the
// view at rest after the pause, none of the turret's own body about it). Paused with
// Escape, the pause screen (its "Resume" button) shows over the level with none of it in front:
// no white of the crosshair's top arm (where it stands above the button's label), no load label.
// Resumed, the match plays to its end with the turret held, health bars showing over the level:
// the results screen shows none of them (no health bar's green anywhere outside the HUD's
// goal-box panel, which the screen dims), no crosshair and no load label either. No saved frame that shows
// the level's HUD shows the load screen's label or bar.
TEST_F(GameWindowHud, ThePurchaseMenuShowsItsPriceAndTheTurretItsBarAndCrosshairAndThePauseHidesThem)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n"
                            "Renderer_Settings_RenderShadowmaps = 0\n" +
                                cWithoutPostEffects);
    const int width = 640;
    const int height = 360;
    const std::array<double, 3> site = fDevLevelPlaces().at("dev_site_south");
    const auto [siteX, siteY] = fSeenFromTheShippedCamera(site[0], site[1], site[2], width, height);
    const tWindowPoint onTheSite{static_cast<int>(std::lround(siteX)), static_cast<int>(std::lround(siteY))};
    fs::path menu;
    fs::path turret;
    fs::path crosshair;
    fs::path settled;
    fs::path paused;
    fs::path results;
    int barsBeforeTheResults = 0;
    const std::map<std::string, tMovieObject> pause = fMovieObjects("pausegameroot");
    const std::map<std::string, tMovieObject> end = fMovieObjects("endgameroot");
    ASSERT_EQ(pause.count("resume"), 1u);
    ASSERT_EQ(end.count("retry"), 1u);
    const tMovieObject& resume = pause.at("resume");
    const tMovieObject& retry = end.at("retry");
    const tStageFit fit(width, height);
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        xvfb, tree, width, height, 5,
        [&](const tAtTheWindow& person)
        {
            person.fClick();
            person.fWaitFrames(10);
            menu = fNewestFrame(person.fFolder());
            fClickThePurchaseChoice(person, onTheSite.mX, onTheSite.mY);
            // The turret rises for a second.
            person.fWaitFrames(90);
            turret = fNewestFrame(person.fFolder());
            person.fKey("e");
            person.fWaitFrames(30);
            crosshair = fNewestFrame(person.fFolder());
            person.fKey("Escape");
            person.fWaitFrames(10);
            paused = fNewestFrame(person.fFolder());
            if (!fClickOnceLit(person, fit, resume))
            {
                return;
            }
            // Back in the turret's own view, come to rest.
            person.fWaitFrames(60);
            settled = fNewestFrame(person.fFolder());
            // The match ends (about 17 s of game time in) with the turret still held; the results
            // screen once its "Play again" shows.
            fs::path frame = fNewestFrame(person.fFolder());
            const unsigned long last = fSavedFrameNumber(frame) + 3600;
            while (!frame.empty() && !fShowsButtonIn(frame, fit, retry, retry.mUp) &&
                   fSavedFrameNumber(frame) < last)
            {
                tFrame pixels;
                std::string error;
                if (fReadPngFrame(frame, pixels, error))
                {
                    barsBeforeTheResults =
                        std::max(barsBeforeTheResults, fHealthBarGreenOutsideTheGoalBox(pixels));
                }
                frame = fWaitForFrameAfter(person.fFolder(), frame);
            }
            results = frame;
        },
        std::pair{static_cast<int>(std::lround(siteX)), static_cast<int>(std::lround(siteY))});
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret DEV_SITE_TURRET built on dev_site_south"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret taken over by a player"}), 1) << result.mErrors;
    const auto read = [](const fs::path& path, tFrame& frame)
    {
        std::string error;
        ASSERT_TRUE(fReadPngFrame(path, frame, error)) << path << ": " << error;
        ASSERT_EQ(frame.mWidth, 640u);
    };
    const double middleX = width / 2.0;
    const double middleY = height / 2.0;
    const tRgb gold{255, 214, 89};
    const tRgb white{255, 255, 255};

    tFrame open;
    read(menu, open);
    const auto row = [&](int index, int characters)
    {
        return std::array<double, 4>{
            middleX + cRowLeft * cStageScale, middleY + (cFirstRow + index * cRowHeight) * cStageScale,
            middleX + (cRowLeft + characters * cCharacter) * cStageScale,
            middleY + (cFirstRow + index * cRowHeight + 2.0 * cCharacter) * cStageScale};
    };
    const auto [costLeft, costTop, costRight, costBottom] = row(1, 10);
    // The development font's strokes, sampled at the window's scale, show their colour at half
    // its strength or more.
    const auto isGold = [&](const tRgb& p) { return fTinted(p, gold, 0.5); };
    EXPECT_GE(fCountIn(open, costLeft, costTop, costRight, costBottom, isGold), 40)
        << menu << ": the price's row";
    EXPECT_EQ(fCountIn(open, costRight, costTop, costRight + cCharacter * cStageScale, costBottom, isGold), 0)
        << menu << ": the price's row ends with its tenth character";
    EXPECT_GE(fCountIn(open, costRight - cCharacter * cStageScale, costTop, costRight, costBottom, isGold), 4)
        << menu << ": the price's row reaches its tenth character (\"Cost: $100\")";
    const auto [nameLeft, nameTop, nameRight, nameBottom] = row(0, 6);
    EXPECT_GE(fCountIn(open, nameLeft, nameTop, nameRight, nameBottom,
                       [&](const tRgb& p) { return fTinted(p, white, 0.5); }),
              30)
        << menu << ": the offer's name";
    int ring = 0;
    for (int step = 0; step < 72; ++step)
    {
        const double angle = step * 3.14159265358979 / 36.0;
        const double x = middleX + cRingRadius * cStageScale * std::cos(angle);
        const double y = middleY + cRingRadius * cStageScale * std::sin(angle);
        ring += fCountIn(open, x - 1, y - 1, x + 2, y + 2,
                         [](const tRgb& p) {
                             return std::min({p.mRed, p.mGreen, p.mBlue}) >= 180;
                         }) > 0
                    ? 1
                    : 0;
    }
    EXPECT_GE(ring, 54) << menu << ": the ring, at three quarters of 72 points round it at least";

    tFrame bought;
    read(turret, bought);
    const auto [barX, barY] = fSeenFromTheShippedCamera(site[0], site[1] + 2.5, site[2], width, height);
    EXPECT_GE(fCountIn(bought, barX - 14, barY - 7, barX + 14, barY,
                       [](const tRgb& p) {
                           return fNear(p, tRgb{89, 209, 89}, 24);
                       }),
              30)
        << turret << ": the turret's health bar over " << barX << "," << barY;

    tFrame held;
    read(crosshair, held);
    const double gap = cArmGap * cStageScale;
    const double arm = cArmLength * cStageScale;
    const auto isWhite = [&](const tRgb& p) { return std::min({p.mRed, p.mGreen, p.mBlue}) >= 230; };
    const struct
    {
        const char* mArm;
        double mLeft, mTop, mRight, mBottom;
    } arms[] = {
        {"top", middleX - 1, middleY - gap - arm, middleX + 1, middleY - gap},
        {"bottom", middleX - 1, middleY + gap, middleX + 1, middleY + gap + arm},
        {"left", middleX - gap - arm, middleY - 1, middleX - gap, middleY + 1},
        {"right", middleX + gap, middleY - 1, middleX + gap + arm, middleY + 1},
    };
    for (const auto& a : arms)
    {
        EXPECT_GE(fCountIn(held, a.mLeft, a.mTop, a.mRight, a.mBottom, isWhite), 12)
            << crosshair << ": the crosshair's " << a.mArm << " arm";
    }
    // Resumed, the view at rest in the turret's own camera: its head and barrel
    // (levels/dev/dev_turret_d.png, blue as it is lit) stay out of the crosshair, none of their
    // blue within 8 of its arms' ends. The sand and the sky are never bluer than red.
    tFrame still;
    read(settled, still);
    const double around = (cArmGap + cArmLength + 8.0) * cStageScale;
    EXPECT_GE(fCountIn(still, middleX - 1, middleY - gap - arm, middleX + 1, middleY - gap, isWhite), 12)
        << settled << ": the crosshair's top arm";
    EXPECT_EQ(fCountIn(still, middleX - around, middleY - around, middleX + around, middleY + around,
                       [](const tRgb& p) { return p.mBlue >= 70 && p.mBlue >= p.mRed + 30; }),
              0)
        << settled << ": the turret's body under the crosshair";

    // Paused: the screen's "Resume" (gui/flash/pausegameroot.swfml) in its look; its label's
    // glyphs begin about 7 of the stage below its top (an ascender of 30 below the field's top,
    // 12 down, less the capitals' 23), so the crosshair's top arm would show white above them.
    EXPECT_TRUE(fShowsButtonIn(paused, fit, resume, resume.mUp)) << paused << ": the pause screen";
    tFrame screen;
    read(paused, screen);
    EXPECT_GE(middleY - gap - arm, fit.fY(resume.mY)) << "the top arm lies over the button";
    const auto topArm = [&](const tFrame& frame) {
        return fCountIn(frame, middleX - 1, middleY - gap - arm, middleX + 1, fit.fY(resume.mY + 15.0),
                        isWhite);
    };
    EXPECT_GE(topArm(held), 6) << crosshair << ": the top arm's part above the label";
    EXPECT_EQ(topArm(screen), 0) << paused << ": the crosshair over the pause screen";
    EXPECT_EQ(fLoadBarPixels(screen), 0) << paused << ": the load label over the pause screen";
    ASSERT_TRUE(fShowsButtonIn(results, fit, retry, retry.mUp)) << "no results screen\n" << result.mErrors;
    tFrame outcome;
    read(results, outcome);
    EXPECT_GE(barsBeforeTheResults, 30) << "the bars over the level before its end";
    EXPECT_EQ(fHealthBarGreenOutsideTheGoalBox(outcome), 0) << results << ": a health bar over the results";
    EXPECT_EQ(topArm(outcome), 0) << results << ": the crosshair over the results";
    EXPECT_EQ(fLoadBarPixels(outcome), 0) << results << ": the load label over the results";
    const fs::path folder = tree.fTree() / "frames";
    int levelFrames = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        tFrame frame;
        std::string error;
        if (fShowsTheLevelsHud(entry.path()) && fReadPngFrame(entry.path(), frame, error))
        {
            ++levelFrames;
            EXPECT_EQ(fLoadBarPixels(frame), 0) << entry.path() << ": the load label over the level";
        }
    }
    EXPECT_GE(levelFrames, 20);
}

// On the sample tree as the build ships it (no shadows, no post effects), in a 640 x 360 window,
// a key (space) brings the person in and a click on "Play" starts the dev level; the person
// opens the menu of its power-up (dev_powerup, of the players' team, come to rest on the ground
// at 0, 0, -4) with a click where the shipped camera shows it and uses it with a second click. Open, the
// menu (gui/scripts/radialmenus/powerup_options.nut) shows round the view's middle: its ring of
// radius 96 and under it the caption "Use the power-up" (16 characters of the development font,
// in the row the purchase menu's first row takes: its ink ends within the sixteenth character's
// cell) in white. Used, the level's log says so once and the menu is gone: no white is left in
// the caption's row.
TEST_F(GameWindowHud, APersonOpensThePowerUpsMenuWithAClickAndUsesIt)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("look.ini", "Renderer_Settings_RenderShadowmaps = 0\n" + cWithoutPostEffects);
    const int width = 640;
    const int height = 360;
    // The power-up's point in the window.
    const std::array<double, 2> seen = fSeenFromTheShippedCamera(0.0, 0.0, -4.0, width, height);
    const int x = static_cast<int>(std::lround(seen[0]));
    const int y = static_cast<int>(std::lround(seen[1]));
    const tStageFit fit(width, height);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_TRUE(frontEnd.count("play"));
    const tMovieObject& play = frontEnd.at("play");
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "640x360", "--log", "Input", "--save-frames",
                          folder.string(), "--save-every", "5"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    std::atomic<bool> joined{false};
    fWatchForTheFirstJoin(run, joined);
    std::optional<tWindowInfo> window;
    bool hud = false;
    fs::path open;
    fs::path used;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person =
            fAtTheWindowOnceShown(xvfb, folder, window, "Gavrolt: Dellquist 1.0.0.104953");
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        if (fJoinWithSpaceAndPlay(at, fit, play, [&] { return joined.load(); }) != tFrontEndWay::cPlayClicked)
        {
            return;
        }
        at.fMoveTo(x, y);
        hud = fWithinFrames(at, 3600, [&] { return fShowsTheLevelsHud(fNewestFrame(folder)); });
        if (!hud)
        {
            return;
        }
        // The camera comes to rest, the power-up to the ground.
        at.fWaitFrames(45);
        at.fClick();
        at.fWaitFrames(10);
        open = fNewestFrame(folder);
        at.fClick();
        at.fWaitFrames(10);
        used = fNewestFrame(folder);
        fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    ASSERT_TRUE(window) << "no window\n" << result.mErrors;
    ASSERT_TRUE(hud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Power-up used by a player"}), 1) << result.mErrors;
    const double middleX = width / 2.0;
    const double middleY = height / 2.0;
    const double left = middleX + cRowLeft * cStageScale;
    const double top = middleY + cFirstRow * cStageScale;
    const double bottom = middleY + (cFirstRow + 2.0 * cCharacter) * cStageScale;
    const double end = left + 16 * cCharacter * cStageScale;
    const auto isWhite = [](const tRgb& p) { return fTinted(p, tRgb{255, 255, 255}, 0.5); };
    for (const auto& [path, shown] : {std::pair{open, true}, std::pair{used, false}})
    {
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(path, frame, error)) << path << ": " << error;
        ASSERT_EQ(frame.mWidth, 640u);
        const int ink = fCountIn(frame, left, top, end, bottom, isWhite);
        if (shown)
        {
            EXPECT_GE(ink, 60) << path << ": the caption's row";
            EXPECT_GE(fCountIn(frame, end - cCharacter * cStageScale, top, end, bottom, isWhite), 4)
                << path << ": the caption reaches its sixteenth character (\"Use the power-up\")";
            EXPECT_EQ(fCountIn(frame, end, top, end + cCharacter * cStageScale, bottom, isWhite), 0)
                << path << ": the caption ends with its sixteenth character";
        }
        else
        {
            EXPECT_EQ(ink, 0) << path << ": the menu is still there";
        }
    }
}

// The field of view of the site turret's scope: the camera named "useCamScopeAnchor" in its scene,
// the first number of its "camera" line; 0 when the scene has none.
double fScopeFieldOfView()
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels" / "dev" / "dev_site_turret.ekrml");
    double fov = 0.0;
    double found = 0.0;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "camera")
        {
            words >> fov;
        }
        else if (word == "name" && (words >> word, word == "useCamScopeAnchor"))
        {
            found = fov;
        }
    }
    return found;
}

// The fields of view the view took, in order, as the program's "Graphics" log group tells them.
std::vector<double> fViewFieldsOfView(const std::string& log)
{
    std::vector<double> fovs;
    std::istringstream lines(log);
    const std::string head = "Camera: the view's field of view is ";
    for (std::string line; std::getline(lines, line);)
    {
        if (const std::size_t at = line.find(head); at != std::string::npos)
        {
            fovs.push_back(std::stod(line.substr(at + head.size())));
        }
    }
    return fovs;
}

// The person buys the site turret and takes it over as above, then holds the aim button (the
// right mouse button) for 90 frames and lets it go for 90. The turret's view has the default
// field of view of a quarter turn (its near camera anchor's); its rifle enables its scope,
// whose anchor's field of view is the scene's. Each frame of 1/60 s (the run is fast) the scope
// blend b moves by 0.5 x 0.2 of the way to its target (Gameplay_Turrets_UseCam_ScopeBlend, 0.2 a
// 1/30 s), and the view shows unit + (scope - unit) x b a frame later: the logged fields of view
// go from the quarter turn down towards the scope's, each 0.9 of the last one's distance to it,
// the first at a tenth of the way, and back after the release, each 0.9 of the last one's
// distance to the quarter turn. Held, the scope's dark edges (black at 0.85 of the blend) cover
// the view's sides; let go, they are gone, and the view is where it was before the hold.
TEST_F(GameWindowHud, TheTurretsScopeZoomsInWhileTheAimButtonIsHeldAndOutAgain)
{
    const double scope = fScopeFieldOfView();
    ASSERT_GT(scope, 0.0) << "the site turret's scene has no scope anchor";
    const double unit = 1.5707964;
    const double step = 0.9;
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n"
                            "Debug_Log_Flags_Graphics = 1\n"
                            "Renderer_Settings_RenderShadowmaps = 0\n" +
                                cWithoutPostEffects);
    const int width = 640;
    const int height = 360;
    const std::array<double, 3> site = fDevLevelPlaces().at("dev_site_south");
    const auto [siteX, siteY] = fSeenFromTheShippedCamera(site[0], site[1], site[2], width, height);
    const tWindowPoint onTheSite{static_cast<int>(std::lround(siteX)), static_cast<int>(std::lround(siteY))};
    fs::path before;
    fs::path held;
    fs::path released;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        xvfb, tree, width, height, 5,
        [&](const tAtTheWindow& person)
        {
            person.fClick();
            person.fWaitFrames(10);
            fClickThePurchaseChoice(person, onTheSite.mX, onTheSite.mY);
            person.fWaitFrames(90);
            person.fKey("e");
            // The view's blend into the turret's (from the strategy camera's eye, 34 m away) takes
            // under 60 frames.
            person.fWaitFrames(120);
            before = fNewestFrame(person.fFolder());
            person.fDo({"mousedown", "3"});
            person.fWaitFrames(90);
            held = fNewestFrame(person.fFolder());
            person.fDo({"mouseup", "3"});
            person.fWaitFrames(90);
            released = fNewestFrame(person.fFolder());
        },
        std::pair{static_cast<int>(std::lround(siteX)), static_cast<int>(std::lround(siteY))});
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    ASSERT_EQ(fLinesWith(result.mErrors, {"Turret taken over by a player"}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse R down"}), 1) << result.mErrors;

    // From the turret's quarter turn on: the zoom in, then out.
    const std::vector<double> fovs = fViewFieldsOfView(result.mErrors);
    std::size_t at = 0;
    while (at < fovs.size() && std::fabs(fovs[at] - unit) > 1e-5)
    {
        ++at;
    }
    ASSERT_LT(at + 1, fovs.size()) << "the turret's view never took its field of view\n" << result.mErrors;
    ++at;
    ASSERT_NEAR(fovs[at], unit + (scope - unit) * (1.0 - step), 1e-4) << "the first step of the zoom";
    std::size_t deepest = at;
    for (; at + 1 < fovs.size() && fovs[at + 1] < fovs[at]; ++at)
    {
        if (std::fabs(fovs[at] - scope) > 0.01)
        {
            EXPECT_NEAR(fovs[at + 1] - scope, (fovs[at] - scope) * step, 1e-4) << "zooming in, step " << at;
        }
        deepest = at + 1;
    }
    // 90 frames held at least: within 0.9^85 of the way.
    EXPECT_NEAR(fovs[deepest], scope, (unit - scope) * std::pow(step, 85.0)) << "the deepest zoom";
    std::size_t out = 0;
    for (at = deepest; at + 1 < fovs.size() && fovs[at + 1] > fovs[at]; ++at)
    {
        if (std::fabs(fovs[at] - unit) > 0.01)
        {
            EXPECT_NEAR(fovs[at + 1] - unit, (fovs[at] - unit) * step, 1e-4) << "zooming out, step " << at;
        }
        ++out;
    }
    EXPECT_GE(out, 40u) << "the zoom out";
    EXPECT_NEAR(fovs[at], unit, (unit - scope) * std::pow(step, 40.0)) << "back to the turret's view";

    // The scope's edges (gui/scripts/weapons/weaponui.nut): bands round the middle of the view,
    // the side ones a quarter of the stage wide each from 200 above the middle to 200 below, the
    // bottom one from 200 below it. Held, the zoomed view's ground (below its horizon, a little
    // below the middle) shows through the side bands at 0.15 of its light where the middle shows
    // it whole (within 0.2 here), and the bottom band shows none of its bright ground; let go,
    // the ground shows there again.
    const auto read = [](const fs::path& path, tFrame& frame)
    {
        std::string error;
        ASSERT_TRUE(fReadPngFrame(path, frame, error)) << path << ": " << error;
        ASSERT_EQ(frame.mWidth, 640u);
    };
    const auto light = [](const tFrame& frame, double left, double top, double right, double bottom)
    {
        double sum = 0.0;
        for (auto y = static_cast<std::uint32_t>(top); y < static_cast<std::uint32_t>(bottom); ++y)
        {
            for (auto x = static_cast<std::uint32_t>(left); x < static_cast<std::uint32_t>(right); ++x)
            {
                const tRgb& p = frame.fAt(x, y);
                sum += std::max({p.mRed, p.mGreen, p.mBlue});
            }
        }
        return sum / ((right - left) * (bottom - top));
    };
    const auto bright = [](const tRgb& p) { return std::max({p.mRed, p.mGreen, p.mBlue}) > 120; };
    const double middleY = height / 2.0;
    const double side = 320.0 * cStageScale - 10.0;
    // The ground between the horizon and the bottom band; the bottom band above the HUD's
    // message and ammunition panel.
    const double groundTop = middleY + 45.0;
    const double groundBottom = middleY + 200.0 * cStageScale - 5.0;
    const double bandTop = middleY + 200.0 * cStageScale + 2.0;
    const double bandBottom = bandTop + 16.0;
    const double bandArea = 470.0 * (bandBottom - bandTop);
    tFrame scoped;
    read(held, scoped);
    const double middle = light(scoped, side + 20.0, groundTop, width - side - 20.0, groundBottom);
    EXPECT_GE(middle, 100.0) << held << ": the zoomed view's ground";
    EXPECT_LE(light(scoped, 0.0, groundTop, side, groundBottom), 0.2 * middle) << held << ": the left band";
    EXPECT_LE(light(scoped, width - side, groundTop, width, groundBottom), 0.2 * middle)
        << held << ": the right band";
    EXPECT_LE(fCountIn(scoped, 0.0, bandTop, 470.0, bandBottom, bright), 0.01 * bandArea)
        << held << ": the bottom band";
    tFrame unscoped;
    read(released, unscoped);
    EXPECT_GE(fCountIn(unscoped, 0.0, bandTop, 470.0, bandBottom, bright), 0.3 * bandArea)
        << released << ": the ground under the bottom band's place";

    // Nothing the person did between them turns the turret (the pointer stays where it is): its
    // view before the hold and after the release is the same, above and below the horizon, in
    // each third of the view (soldiers walking far off change a few points of it). A turret that
    // turned on its own would show the zoomed view somewhere else than its aim.
    tFrame unheld;
    read(before, unheld);
    for (int third = 0; third < 3; ++third)
    {
        const double left = width * third / 3.0;
        const double right = width * (third + 1) / 3.0;
        for (const auto& [top, bottom] :
             {std::pair{middleY - 40.0, middleY}, std::pair{groundTop, groundBottom}})
        {
            const double was = light(unheld, left, top, right, bottom);
            EXPECT_NEAR(light(unscoped, left, top, right, bottom), was, 0.1 * was + 2.0)
                << before << " and " << released << ": the view from " << left << "," << top << " to "
                << right << "," << bottom << " (the turret turned)";
        }
    }
}

// The pay for a kill, "$10" in white (the sample tree's money string: the sign before the
// digits), in the development font's 8 x 16 cells (its ink: the 7 rows 4 to 10 of a cell, from
// the first cell's column 1 to the third's column 5), baked centred on the point where it shows
// and drawn downwards from it at s = 1.75 x Player_MoneyText_Scale (1.5 in the sample's _view.ini)
// x its fade and pop-in. Its ink is then 7 s high, 21 s wide, its top 4 s below the point and its
// middle 0.5 s left of it.
struct tPayInk
{
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;  // past the last column
    int mBottom = 0; // past the last row
    double fScale() const { return (mBottom - mTop) / 7.0; }
};

// The white ink of the frame within the box, in clusters of pixels at most 20 apart (the ink of
// the font's glyphs lies 4 or 5 of its texels apart, some 14 pixels at the size drawn), each
// cluster's bounds.
std::vector<tPayInk> fWhiteInk(const tFrame& frame, int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, static_cast<int>(frame.mWidth));
    bottom = std::min(bottom, static_cast<int>(frame.mHeight));
    std::vector<std::pair<int, int>> white;
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            const tRgb& p = frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (std::min({p.mRed, p.mGreen, p.mBlue}) >= 225)
            {
                white.emplace_back(x, y);
            }
        }
    }
    std::vector<int> cluster(white.size(), -1);
    std::vector<tPayInk> clusters;
    for (std::size_t i = 0; i < white.size(); ++i)
    {
        if (cluster[i] >= 0)
        {
            continue;
        }
        cluster[i] = static_cast<int>(clusters.size());
        tPayInk ink{white[i].first, white[i].second, white[i].first + 1, white[i].second + 1};
        std::vector<std::size_t> open{i};
        while (!open.empty())
        {
            const std::size_t at = open.back();
            open.pop_back();
            for (std::size_t j = 0; j < white.size(); ++j)
            {
                if (cluster[j] < 0 && std::abs(white[j].first - white[at].first) <= 20 &&
                    std::abs(white[j].second - white[at].second) <= 20)
                {
                    cluster[j] = cluster[i];
                    open.push_back(j);
                    ink.mLeft = std::min(ink.mLeft, white[j].first);
                    ink.mTop = std::min(ink.mTop, white[j].second);
                    ink.mRight = std::max(ink.mRight, white[j].first + 1);
                    ink.mBottom = std::max(ink.mBottom, white[j].second + 1);
                }
            }
        }
        clusters.push_back(ink);
    }
    return clusters;
}

constexpr int cPayWidth = 1280;
constexpr int cPayHeight = 720;
struct GameWindowHudLarge : tWindowTest
{
    GameWindowHudLarge() : tWindowTest(cPayWidth, cPayHeight) {}
};

// The person buys the turret on the road's first build site, dev_site_south (12, 0, -6 in
// levels/dev/dev.ekrml), in a 1280 x 720 window on the sample tree with the settings file the build
// ships (no post effects), puts the pointer aside and waits for the turret's first kill. The
// soldiers walk the main road from the generator at (15, 0, -14) up its first leg to (15, 0, -4),
// round the bend (points at 13.66, 1 and 10, 4.66) to (5, 0, 6), keeping within a metre of its
// middle; the turret's rifle reaches 8 (datatables/weapons.tab), so a soldier it kills stands on
// the road within 8 (and half a metre for the shot's flight) of the site, half a metre more off the
// road's middle for his step. The pay's text starts 2 above him (Player_SpawnText_Raise) and rises
// 2 to 6 a second while it lives (at most 1.15 s and its shrinking away after it), so its point
// lies 2 to 10 above such a place. A saved frame shows white ink whose size and place are those of
// "$10" shown at such a point through the shipped strategy camera, its digits readable: 14 pixels
// high or more.
TEST_F(GameWindowHudLarge, AKillsPayFloatsReadablyAboveWhereTheSoldierFell)
{
    constexpr int cWidth = cPayWidth;
    constexpr int cHeight = cPayHeight;
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    // The game root's settings of what the players see, as the build ships them.
    fs::copy_file(fs::path(GAV_SAMPLE_PACKAGE).parent_path() / "_view.ini", tree.fRoot() / "_view.ini");
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n"
                            "Renderer_Settings_RenderShadowmaps = 0\n" +
                                cWithoutPostEffects);
    const std::array<double, 3> site = fDevLevelPlaces().at("dev_site_south");
    const tWindowPoint onTheSite = fSeenByTheStrategyCamera(site[0], 0.2, site[2], cWidth, cHeight);
    // The points the pay's text can show at, in the window.
    const std::vector<std::array<double, 2>> road = {
        {15.0, -14.0}, {15.0, -4.0}, {13.66, 1.0}, {10.0, 4.66}, {5.0, 6.0}};
    std::vector<tWindowPoint> points;
    for (std::size_t leg = 0; leg + 1 < road.size(); ++leg)
    {
        const double dx = road[leg + 1][0] - road[leg][0];
        const double dz = road[leg + 1][1] - road[leg][1];
        const double length = std::hypot(dx, dz);
        for (double along = 0.0; along <= length; along += 0.1)
        {
            for (double aside = -1.5; aside <= 1.5; aside += 0.25)
            {
                const double x = road[leg][0] + dx / length * along - dz / length * aside;
                const double z = road[leg][1] + dz / length * along + dx / length * aside;
                if (std::hypot(x - site[0], z - site[2]) > 8.5 + 0.5)
                {
                    continue;
                }
                for (double height = 2.0; height <= 10.0; height += 0.1)
                {
                    points.push_back(fSeenByTheStrategyCamera(x, height, z, cWidth, cHeight));
                }
            }
        }
    }
    ASSERT_FALSE(points.empty());
    int left = cWidth, top = cHeight, right = 0, bottom = 0;
    for (const tWindowPoint& point : points)
    {
        left = std::min(left, point.mX);
        top = std::min(top, point.mY);
        right = std::max(right, point.mX);
        bottom = std::max(bottom, point.mY);
    }
    // "$10" at its largest (s about 3) about such points.
    left -= 40;
    right += 40;
    bottom += 40;
    const auto shownAtAPoint = [&](const tPayInk& ink)
    {
        const double scale = ink.fScale();
        const double middle = (ink.mLeft + ink.mRight) / 2.0;
        const double width = ink.mRight - ink.mLeft;
        if (ink.mBottom - ink.mTop < 14 || width < 2.5 * (ink.mBottom - ink.mTop) ||
            width > 3.5 * (ink.mBottom - ink.mTop))
        {
            return false;
        }
        return std::any_of(points.begin(), points.end(),
                           [&](const tWindowPoint& point)
                           {
                               return std::fabs(middle - (point.mX - 0.5 * scale)) <= 4.0 &&
                                      std::fabs(ink.mTop - (point.mY + 4.0 * scale)) <= 4.0;
                           });
    };
    const auto showsThePay = [&](const fs::path& path)
    {
        tFrame frame;
        std::string error;
        if (!fReadPngFrame(path, frame, error) || frame.mWidth != static_cast<std::uint32_t>(cWidth))
        {
            return false;
        }
        const std::vector<tPayInk> inks = fWhiteInk(frame, left, top, right, bottom);
        return std::any_of(inks.begin(), inks.end(), shownAtAPoint);
    };
    std::optional<fs::path> paid;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        xvfb, tree, cWidth, cHeight, 2,
        [&](const tAtTheWindow& person)
        {
            person.fClick();
            person.fWaitFrames(20);
            // Aside: open ground far from the road and the window's edges.
            fClickThePurchaseChoice(person, cWidth - 380, 200);
            paid = fFrameWhere(person, 6000, showsThePay);
        },
        std::pair{onTheSite.mX, onTheSite.mY});
    fExpectACleanRun(match);
    EXPECT_EQ(fLinesWith(match.mResult.mErrors, {"Turret DEV_SITE_TURRET built on dev_site_south"}), 1)
        << match.mResult.mErrors;
    EXPECT_TRUE(paid) << "no saved frame shows \"$10\" above a soldier's place by the site, between " << left
                      << "," << top << " and " << right << "," << bottom << "\n"
                      << match.mResult.mErrors;
}

// The UI's sounds of the sample banks (data/audio/mainbank.sbk): each a tenth of a second of a
// tone of amplitude 2000 of its own; and of the start screen's bank (data/audio/ui.sbk), a fifth
// of a second of 660 Hz at amplitude 8000 as a menu is left.
struct tUiSound
{
    const char* mName;
    double mHz;
    double mAmplitude = 2000.0;
    double mSeconds = 0.1;
};
constexpr tUiSound cMenuOpen{"Play_UI_Menu_Open", 2000.0};
constexpr tUiSound cMenuClose{"Play_UI_Menu_Close", 2400.0};
constexpr tUiSound cMenuHover{"Play_UI_Radial_Hover", 2800.0};
constexpr tUiSound cMenuSelect{"Play_UI_Radial_Select", 3200.0};
constexpr tUiSound cPurchase{"Play_UI_Purchase", 3600.0};
// The strategy camera's, as the player leaves its view for a unit.
constexpr tUiSound cLeaveTheStrategyView{"0x56D9CE3E", 4400.0};
// The site turret's scope as it comes in and goes (its rifle's row of the weapons table).
constexpr tUiSound cScopeIn{"Play_Turret_Scope_In", 6400.0};
constexpr tUiSound cScopeOut{"Play_Turret_Scope_Out", 6800.0};
constexpr tUiSound cMenuBack{"Play_UI_Back", 660.0, 8000.0, 0.2};
constexpr tUiSound cAllUiSounds[] = {cMenuOpen,   cMenuClose, cMenuHover,
                                     cMenuSelect, cPurchase,  cLeaveTheStrategyView,
                                     cScopeIn,    cScopeOut,  cMenuBack};

// The names (or, without one, the ids) of the UI's sounds the log tells as started on the audio
// layer, in order (Debug_Audio_Spam_HandleEvent tells each post: "Sound event 0x56D9CE3E on
// 'Player': started", "Sound event 0x... (Play_UI_Menu_Open) on '...': started").
std::vector<std::string> fStartedUiSounds(const std::string& log)
{
    std::vector<std::string> started;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.starts_with("Sound event ") || !line.ends_with(": started"))
        {
            continue;
        }
        for (const tUiSound& sound : cAllUiSounds)
        {
            const std::string name = sound.mName;
            if (line.find(name.starts_with("0x") ? "Sound event " + name + " " : "(" + name + ")") !=
                std::string::npos)
            {
                started.push_back(name);
            }
        }
    }
    return started;
}

// The person buys the site turret with a click on the site and one on the menu's choice and takes
// it over with E, holds the aim button (the right one) for 90 frames and lets it go, then pauses
// the game with Escape and leaves the pause screen by its "Resume" (the stage's 640, 362), on the
// build's sound banks, SDL's disk driver writing what the sound device plays. The purchase menu
// sounds as it opens and as its choice is first highlighted (the first click), as the choice is
// highlighted again once the pointer, on the site and so off the choice as the menu opened,
// comes onto it, then as the choice is picked, the purchase paid and the menu closed (the second
// click); the
// strategy camera as the person leaves it for the turret; the turret's scope as it comes in and as it goes
// (the weapon HUD's screen effects, by the rifle's row); the pause screen as it opens, and as it is left (the
// start screen's bank, which the sound-bank mapping names); the pointer goes onto the choice, and the window
// is closed, once the device has played the highlight's and the last sound whole. Each reaches the audio
// layer, started there, in that order; and each is heard whole: within its length, every 1200-sample window
// (25 ms) that lies in it, at a step of 300, holds at least 0.8 of its amplitude (a gap of 5 ms or more in
// the tone takes a window below that), and no window holds more than its amplitude and what the others can
// leak into it (the music and the level's sounds, measured with 0.3 of it to spare).
TEST_F(GameWindowHud, TheMenusThePurchaseTheTakeOverAndThePauseAreHeard)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    fs::copy(GAV_AUDIO_DATA, tree.fRoot() / "audio", fs::copy_options::recursive);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n"
                            "Debug_Audio_Spam_HandleEvent = 1\n"
                            "Renderer_Settings_RenderShadowmaps = 0\n" +
                                cWithoutPostEffects);
    const fs::path played = tree.fRoot() / "device.raw";
    const int width = 640;
    const int height = 360;
    const std::array<double, 3> site = fDevLevelPlaces().at("dev_site_south");
    const auto [siteX, siteY] = fSeenFromTheShippedCamera(site[0], site[1], site[2], width, height);
    const tWindowPoint onTheSite{static_cast<int>(std::lround(siteX)), static_cast<int>(std::lround(siteY))};
    const tStageFit resume(width, height);
    // The device plays by its own clock, which the game's frames outrun: the person goes on once it
    // has played the sound just started whole, queued behind what its queue held (a quarter of a
    // second at most) and one mix more, so that the next one of its tone is not heard over it, and
    // the last is not cut by the window's close.
    [[maybe_unused]] bool heardOut = true;
    const auto playedWhole = [&](const tUiSound& sound)
    {
#ifdef GAV_WITH_SDL2
        heardOut = heardOut && fWaitUntilPlayed(played, std::size_t((sound.mSeconds + 0.3) * 48000.0));
#else
        static_cast<void>(sound);
#endif
    };
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        xvfb, tree, width, height, 5,
        [&](const tAtTheWindow& person)
        {
            person.fClick();
            person.fWaitFrames(10);
            // The choice's first highlight; the pointer's coming onto it sounds the second.
            playedWhole(cMenuHover);
            fClickThePurchaseChoice(person, onTheSite.mX, onTheSite.mY);
            person.fWaitFrames(90);
            person.fKey("e");
            person.fWaitFrames(60);
            person.fDo({"mousedown", "3"});
            person.fWaitFrames(90);
            person.fDo({"mouseup", "3"});
            person.fWaitFrames(90);
            person.fKey("Escape");
            person.fWaitFrames(30);
            person.fMoveTo(resume.fX(640.0), resume.fY(362.0));
            person.fWaitFrames(30);
            person.fClick();
            person.fWaitFrames(30);
            playedWhole(cMenuBack);
        },
        std::pair{static_cast<int>(std::lround(siteX)), static_cast<int>(std::lround(siteY))},
        TestSupport::cUntilTestLimit, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played.string()});
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"no sound device"}), 0) << result.mErrors;
    ASSERT_EQ(fLinesWith(result.mErrors, {"Turret taken over by a player"}), 1) << result.mErrors;

    // From the menu's opening on (the strategy camera sounded as the level began, before it).
    std::vector<std::string> started = fStartedUiSounds(result.mErrors);
    const auto first = std::find(started.begin(), started.end(), std::string(cMenuOpen.mName));
    ASSERT_NE(first, started.end()) << result.mErrors;
    started.erase(started.begin(), first);
    const std::vector<std::string> expected = {cMenuOpen.mName,
                                               cMenuHover.mName,
                                               cMenuHover.mName,
                                               cMenuSelect.mName,
                                               cPurchase.mName,
                                               cMenuClose.mName,
                                               cLeaveTheStrategyView.mName,
                                               cScopeIn.mName,
                                               cScopeOut.mName,
                                               cMenuOpen.mName,
                                               cMenuBack.mName};
    EXPECT_EQ(started, expected) << result.mErrors;

#ifdef GAV_WITH_SDL2
    ASSERT_TRUE(heardOut) << "the device stopped playing\n" << result.mErrors;
    const std::vector<std::int16_t> left = fPlayedLeftChannel(played);
    constexpr std::size_t cWindow = 1200;
    constexpr std::size_t cStep = 300;
    for (const tUiSound& sound : cAllUiSounds)
    {
        // The windows that lie wholly in the tone, whatever its start: 12 at a step of 300 in a
        // tenth of a second (4800 samples).
        const auto whole = static_cast<std::size_t>((sound.mSeconds * 48000.0 - cWindow) / cStep);
        std::size_t run = 0;
        std::size_t longest = 0;
        double loudest = 0.0;
        for (std::size_t at = 0; at + cWindow <= left.size(); at += cStep)
        {
            const double amplitude = fToneAmplitude(left, at, cWindow, sound.mHz);
            loudest = std::max(loudest, amplitude);
            run = amplitude >= 0.8 * sound.mAmplitude ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_GE(longest, whole) << sound.mName << ": " << left.size() << " frames played";
        EXPECT_LE(loudest, 1.3 * sound.mAmplitude) << sound.mName;
    }
#else
    EXPECT_FALSE(fs::exists(played)) << "built without SDL2, no device plays";
#endif
}
} // namespace GameWindowHudTests
