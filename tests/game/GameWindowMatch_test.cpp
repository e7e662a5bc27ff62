// The dev level played in the game's window on an X display of its own (Xvfb; the test is
// skipped when it cannot start), driven only by input injected through the display as a person
// gives it: the front end's "Play" clicked, the pointer put on a build site by the road, the
// site's purchase menu opened and its turret bought with two clicks, and the turret hitting the
// first wave; the turret sold, bought again and taken over with keys; the match paused with Esc
// and left for the front end from the pause screen.

#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace GameTests;

// Each test on a display of its own.
using GameWindowMatch = tWindowTest;

// The players' top-down camera as the option file below fixes it: it looks at the level's
// camera point on the ground (5, 0, -8) from 10 back along its look direction (+z) and 14 up,
// eye (5, 14, -18), with a field of view of 60 degrees over the window's height.
const std::string cWindowMatchCamera = "Cameras_RTSCam_DistanceMin = 10\n"
                                       "Cameras_RTSCam_LookAtHeightMin = 0\n"
                                       "Cameras_RTSCam_EyeHeightMin = 14\n"
                                       "Cameras_Defaults_RTSFOV = 60\n";

// The window point of the build site "dev_site_south" (its pad's top, 12, 0.2, -6) in the
// 320 x 180 window, worked out from that camera: relative to the eye the pad lies 7 to the
// camera's left, at a depth of 18.20 and 1.74 above the view's axis, so it shows at
// x = 160 (1 - 7 / (18.20 tan 30 * 16/9)) = 100 and y = 90 (1 - 1.74 / (18.20 tan 30)) = 75. The
// camera's look-at point, which a cursor without a mouse takes, is by the site before the crate
// ("dev_site", 5, 0, -6) instead, 7 away.
constexpr int cSiteX = 100;
constexpr int cSiteY = 75;

// A person's match in a 320 x 180 window (frames back to back, every 5th saved), the player
// joined without input in a front end that stays, its view drawn as `drawing` says. The person
// clicks "Play" (stage 640, 395 at a quarter: window 160, 99), puts the pointer on the road's
// first build site while the level loads (away from the window's edges the pointer leaves the
// camera where it rests); once the HUD shows and the camera has
// rested (0.75 s), the first click opens the site's purchase menu (the cursor hovers the site
// under the pointer, not the one at the camera's look-at point) and the second buys the menu's
// one choice, the sample hero's turret. Then the person goes on as `afterTheBuy` says, and the
// window is closed; the run ends after `timeoutMs` at the latest (by default shortly before the
// test's time limit). `files` are written into the tree over the sample's.
tWindowedDevLevel fBuyOnTheRoadsSite(const tXvfb& xvfb,
                                     const std::function<void(const tAtTheWindow&)>& afterTheBuy,
                                     int timeoutMs = TestSupport::cUntilTestLimit,
                                     const std::string& drawing = cWithoutPostEffects,
                                     const std::vector<std::pair<std::string, std::string>>& files = {})
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    for (const auto& [name, bytes] : files)
    {
        tree.fWrite(name, bytes);
    }
    // The level gives its players 200 each to start with: two turrets' worth.
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n"
                            "Debug_Effects_PrintNamesWhenPlayed = 1\n" +
                                drawing + cWindowMatchCamera);
    return fPlayTheDevLevelInAWindow(
        xvfb, tree, 320, 180, 5,
        [&afterTheBuy](const tAtTheWindow& person)
        {
            person.fClick();
            person.fClick();
            afterTheBuy(person);
        },
        std::pair{cSiteX, cSiteY}, timeoutMs);
}

// The game effects "DevImpact" (where a bullet of the turrets' rifle hit) that the run's log
// names, as (x, z) on the ground.
std::vector<std::pair<double, double>> fImpacts(const std::string& log)
{
    const std::regex hit("Game effect 'DevImpact' played on '[^']*': [^\\n]* at \\((-?[0-9.]+), (-?[0-9.]+), "
                         "(-?[0-9.]+)\\)");
    std::vector<std::pair<double, double>> impacts;
    for (std::sregex_iterator found(log.begin(), log.end(), hit), end; found != end; ++found)
    {
        impacts.emplace_back(std::stod((*found)[1].str()), std::stod((*found)[3].str()));
    }
    return impacts;
}

// The player starts with 200 (the dev level's starting money in the levels table) and the
// turret costs 100 (the hero's loadout): the turret stands on that site with 100 left. Its rifle
// then hits the first wave's soldiers on the road beside it (the hit's game effect, "DevImpact",
// told by the dev variable that names effects as they play, within the rifle's reach of 8 of the
// site and 2.5 or less off the road's first leg, x = 15) within four seconds of the purchase;
// closing the window then ends the run with status 0 and no script error.
TEST_F(GameWindowMatch, APersonBuysATurretOnTheRoadsSiteWithClicksAndItHitsTheFirstWave)
{
    const tXvfb& xvfb = fXvfb();
    // Four seconds of the level more (the first wave walks past the site).
    const tWindowedDevLevel match =
        fBuyOnTheRoadsSite(xvfb, [](const tAtTheWindow& person) { person.fWaitFrames(240); });
    const TestSupport::tChildResult& result = match.mResult;

    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Level levels\\dev\\dev.ekrml (map type 5, row 0) running"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse L down at 100,75"}), 2) << result.mErrors;
    // Bought once, on the road's site, and paid for.
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret DEV_SITE_TURRET built on "}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors,
                         {"Turret DEV_SITE_TURRET built on dev_site_south; the players' money: 100"}),
              1)
        << result.mErrors;
    EXPECT_TRUE(match.mCloseSent);
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    // The turret's hits on the road beside its site.
    int onTheRoad = 0;
    for (const auto& [x, z] : fImpacts(result.mErrors))
    {
        onTheRoad += std::hypot(x - 12.0, z + 6.0) <= 8.0 && std::abs(x - 15.0) <= 2.5 ? 1 : 0;
    }
    EXPECT_GE(onTheRoad, 1) << result.mErrors;
}

// The person's own turret, bought as above, sold with X while the pointer hovers it, bought
// again on its free site with the two clicks, then taken over with E and fired with a click. Its
// price is 100 (the hero's loadout) and it sells for 50 (its units-table row): 100 left after
// the buy, 150 after the sale, 50 after the second buy and as much once it is taken over.
TEST_F(GameWindowMatch, APersonSellsTheirTurretBuysItAgainAndTakesItOver)
{
    const tXvfb& xvfb = fXvfb();
    // A turret rises for a second after its buy.
    const tWindowedDevLevel match = fBuyOnTheRoadsSite(xvfb,
                                                       [](const tAtTheWindow& person)
                                                       {
                                                           person.fWaitFrames(90);
                                                           person.fKey("x");
                                                           person.fWaitFrames(30);
                                                           person.fClick();
                                                           person.fClick();
                                                           person.fWaitFrames(90);
                                                           person.fKey("e");
                                                           person.fWaitFrames(60);
                                                           person.fClick();
                                                           person.fWaitFrames(30);
                                                       });
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_NO_FATAL_FAILURE(fExpectACleanRun(match));
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret sold by a player; the player's money: 150"}), 1)
        << result.mErrors;
    EXPECT_EQ(
        fLinesWith(result.mErrors, {"Turret DEV_SITE_TURRET built on dev_site_south; the players' money: "}),
        2)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors,
                         {"Turret DEV_SITE_TURRET built on dev_site_south; the players' money: 50"}),
              1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret taken over by a player; the player's money: 50"}), 1)
        << result.mErrors;
    // In that order.
    const std::size_t sold = result.mErrors.find("Turret sold");
    const std::size_t again = result.mErrors.find("the players' money: 50");
    const std::size_t taken = result.mErrors.find("Turret taken over");
    EXPECT_TRUE(sold < again && again < taken && taken != std::string::npos) << result.mErrors;
}
// The person's own turret, bought as above, upgraded with U while the pointer hovers it: its one
// upgrade (the armour step of the sample hero's first track) costs 60, so 40 of the 100 left
// after the buy remain. The step takes its build time of 1 s (60 frames) with the turret sunk,
// then the turret takes the step, half its hit points more (the units-table row's 200 and the
// upgrades-table row's 0.5: 300), and rises. The track then has no step left, and U pressed again
// once the upgrade is done changes nothing; E then takes the risen turret over.
TEST_F(GameWindowMatch, APersonUpgradesTheirTurretOnceWithUAndTakesItOverOnceItHasRisen)
{
    const tXvfb& xvfb = fXvfb();
    // The turret rises for a second after its buy, sinks for the upgrade's second and rises
    // again for a second.
    const tWindowedDevLevel match = fBuyOnTheRoadsSite(xvfb,
                                                       [](const tAtTheWindow& person)
                                                       {
                                                           person.fWaitFrames(90);
                                                           person.fKey("u");
                                                           person.fWaitFrames(150);
                                                           person.fKey("u");
                                                           person.fWaitFrames(30);
                                                           person.fKey("e");
                                                           person.fWaitFrames(30);
                                                       });
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_NO_FATAL_FAILURE(fExpectACleanRun(match));
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: key 85 (U) down"}), 2) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors,
                         {"Turret DEV_SITE_TURRET built on dev_site_south; the players' money: 100"}),
              1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret upgraded by a player; "}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret upgraded by a player; the player's money: 40"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret DEV_SITE_TURRET upgraded; its hit points: 300 of 300"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret taken over by a player; the player's money: 40"}), 1)
        << result.mErrors;
    const std::size_t bought = result.mErrors.find("Turret upgraded by a player");
    const std::size_t risen = result.mErrors.find("Turret DEV_SITE_TURRET upgraded; its hit points");
    const std::size_t taken = result.mErrors.find("Turret taken over by a player");
    EXPECT_TRUE(bought < risen && risen < taken && taken != std::string::npos) << result.mErrors;
}

// The person takes their turret over with E, turns it onto the crate by the level's centre and
// fires single clicks, then turns it back and fires again, moving the mouse in steps of 4
// pixels, each step seen in a frame of its own. Taken over, the turret faces where the person
// looked: along the strategy camera's look, +z. Each step turns the aim as a stick held for that
// frame: 4 pixels over the turret aim's largest step of 50, times the aim's gain (sensitivity
// 0.5 of the key-bindings file, times 18, plus 1: 10), give the stick 0.8; below 0.95 it turns
// at 0.8 / 0.95 of the 80 degrees a second of the aim's turn rate for the frame's 1/60 s:
// 1.1228 degrees a step. In a world whose up is +y and whose views show +x on the left when
// they look along +z, a turn to the person's right lowers the yaw (0 along +z, growing toward
// +x): 44 steps right turn the shots from the site (12, -6) to a yaw of -49.4 degrees, onto
// the crate (5, 0, 0; its faces toward the site span -53.7 to -45 degrees, 8.5 to 9.2 away),
// and 44 steps left turn them back along +z, well clear of the crate. The barrel is first
// lowered 13 degrees with 13 steps of 6 pixels down (a stick of 1.2, rounded to 1: 60 degrees
// a second), onto or near its lowest pitch of -10 degrees from the few degrees the turret's own
// aim leaves, then raised 8 degrees with 10 steps up (0.8 of 60 degrees a second each): of the
// shots, which leave from the barrel's muzzle a metre up along the barrel, 2 degrees down (the
// rifle's row does not aim at the reticle's point, which lies on the ground beyond the crate),
// and scatter by a few degrees, those not into the ground meet the crate below its top (at 8.5
// to 9.2 away 0.3 lower than the muzzle). Every click fires one
// shot. The person's input takes longer than the dev level's three waves take to end the match
// (once the goal box falls or the last soldier is gone, the clicks reach no turret): here its
// wave list loops and its goal box has 1000 hit points, so that the match goes on to the last
// click.
TEST_F(GameWindowMatch, APersonAimsTheirTakenOverTurretWithTheMouseAndFiresAtEachClick)
{
    std::string error;
    std::ifstream wavesIn(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels/dev/dev_waves.tab", std::ios::binary);
    std::string wavesText{std::istreambuf_iterator<char>(wavesIn), std::istreambuf_iterator<char>()};
    const std::string once = "dev_waves | vardia | false |";
    const std::size_t looping = wavesText.find(once);
    ASSERT_NE(looping, std::string::npos) << "the level's wave list changed";
    wavesText.replace(looping, once.size(), "dev_waves | vardia | true |");
    std::vector<Ekr::u8> waves;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(wavesText, waves, error)) << error;
    const std::string units = fSturdyDevGoalBoxUnits(error);
    ASSERT_FALSE(units.empty()) << error;
    const int cClicks = 6;
    struct tTurn
    {
        int mSteps;
        double mYaw;
    };
    // Steps right (positive) or left before each burst, and the yaw they leave.
    const std::vector<tTurn> turns = {{44, -49.4}, {-44, 0.0}};
    const tWindowedDevLevel match =
        fBuyOnTheRoadsSite(fXvfb(),
                           [&](const tAtTheWindow& person)
                           {
                               person.fWaitFrames(90);
                               person.fKey("e");
                               person.fWaitFrames(30);
                               for (int i = 0; i < 13; ++i)
                               {
                                   person.fMoveBy(0, 6);
                               }
                               for (int i = 0; i < 10; ++i)
                               {
                                   person.fMoveBy(0, -4);
                               }
                               for (const tTurn& turn : turns)
                               {
                                   for (int i = 0; i < std::abs(turn.mSteps); ++i)
                                   {
                                       person.fMoveBy(turn.mSteps > 0 ? 4 : -4, 0);
                                   }
                                   for (int k = 0; k < cClicks; ++k)
                                   {
                                       person.fClick();
                                       person.fWaitFrames(32);
                                   }
                               }
                           },
                           // Some 120 moves, each waited for.
                           200000, cWithoutPostEffects,
                           {{"levels/dev/dev_waves.tabb", std::string(waves.begin(), waves.end())},
                            {"datatables/unitsshared.tabb", units}});
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    const std::string& log = result.mErrors;
    const std::size_t taken = log.find("Turret taken over by a player");
    ASSERT_NE(taken, std::string::npos) << log;
    EXPECT_EQ(fLinesWith(log.substr(taken), {"Input: action GAME_CONTROLS_AIM_RIGHT down"}), 44) << log;
    // The clicks after the take-over, in bursts, and the end of the log after the last.
    std::vector<std::size_t> clicks;
    for (std::size_t at = log.find("Input: mouse L down", taken); at != std::string::npos;
         at = log.find("Input: mouse L down", at + 1))
    {
        clicks.push_back(at);
    }
    ASSERT_EQ(clicks.size(), turns.size() * cClicks) << log;
    clicks.push_back(log.size());
    for (std::size_t b = 0; b < turns.size(); ++b)
    {
        const std::size_t from = clicks[b * cClicks];
        const std::size_t to = clicks[(b + 1) * cClicks];
        EXPECT_EQ(fLinesWith(log.substr(from, to - from), {"Turret DEV_SITE_TURRET fired by a player"}),
                  cClicks)
            << "burst " << b << "\n"
            << log;
        // Hits on the crate's faces toward the site (x 4.5 to 5.5, z -0.5 to 0.5); every hit
        // away from the site's point lies along the aim, within the rifle's spread of a few
        // degrees and a soldier's width.
        int onTheCrate = 0;
        for (const auto& [x, z] : fImpacts(log.substr(from, to - from)))
        {
            onTheCrate += x > 4.3 && x < 5.7 && z > -0.7 && z < 0.7 ? 1 : 0;
            if (std::hypot(x - 12.0, z + 6.0) > 0.01)
            {
                const double yaw = std::atan2(x - 12.0, z + 6.0) * 180.0 / 3.14159265358979;
                EXPECT_NEAR(yaw, turns[b].mYaw, 8.0) << "burst " << b << " hit at " << x << ", " << z;
            }
        }
        if (turns[b].mSteps > 0)
        {
            EXPECT_GE(onTheCrate, 1) << "burst " << b << " after the turn right\n" << log;
        }
        else
        {
            EXPECT_EQ(onTheCrate, 0) << "burst " << b << " after the turn back\n" << log;
        }
    }
}

// The person, once the turret is bought, pauses the match with Esc (the menus' pause) and goes
// on with the pause screen's "Resume" (stage 450..830 by 330..394 at a quarter: window 112..208
// by 82..98), which closes it, so that Esc opens it again; then its "Quit to the front end"
// (stage 450..830 by 420..484: window 112..208 by 105..121) ends the level and the front end runs
// again. Only the shown screen takes those clicks.
TEST_F(GameWindowMatch, APersonPausesTheMatchWithEscResumesItAndQuitsToTheFrontEnd)
{
    const tXvfb& xvfb = fXvfb();
    const tWindowedDevLevel match = fBuyOnTheRoadsSite(xvfb,
                                                       [](const tAtTheWindow& person)
                                                       {
                                                           for (const int button : {90, 113})
                                                           {
                                                               person.fWaitFrames(button == 90 ? 30 : 120);
                                                               person.fKey("Escape");
                                                               person.fWaitFrames(30);
                                                               person.fMoveTo(160, button);
                                                               person.fWaitFrames(30);
                                                               person.fClick();
                                                           }
                                                           person.fWaitFrames(60);
                                                       });
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_NO_FATAL_FAILURE(fExpectACleanRun(match));
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: action GAME_CONTROLS_MENU_PAUSE down"}), 2)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse L down at 160,90"}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse L down at 160,113"}), 1) << result.mErrors;
    // Paused, the level plays no effect (the soldiers' footsteps among them) from the pointer's
    // move to "Resume", half a second into the pause, to the click on it; it then plays on for
    // two seconds until Esc pauses it again.
    const std::string& log = result.mErrors;
    const std::size_t paused = log.find("Input: action GAME_CONTROLS_MENU_PAUSE down");
    const std::size_t moved = log.find("Input: action GAME_CONTROLS_AIM_", paused);
    const std::size_t resumed = log.find("Input: mouse L down at 160,90", paused);
    const std::size_t pausedAgain = log.find("Input: action GAME_CONTROLS_MENU_PAUSE down", resumed);
    ASSERT_TRUE(paused < moved && moved < resumed && resumed < pausedAgain &&
                pausedAgain != std::string::npos)
        << log;
    EXPECT_EQ(fLinesWith(log.substr(moved, resumed - moved), {"Game effect '"}), 0) << log;
    EXPECT_GE(fLinesWith(log.substr(resumed, pausedAgain - resumed), {"Game effect '"}), 1) << log;
    const std::size_t level = result.mErrors.find("Level levels\\dev\\dev.ekrml (map type 5, row 0) running");
    const std::size_t frontEnd =
        result.mErrors.find("Level levels\\frontend\\frontend.ekrml (map type 0, ", level);
    EXPECT_TRUE(level != std::string::npos && frontEnd != std::string::npos) << result.mErrors;
}
} // namespace
