// The dev level played in the game's window on an X display of its own (Xvfb; the test is
// skipped when it cannot start), driven only by input injected through the display as a person
// gives it: the front end's "Play" clicked, the pointer put on a build site by the road, the
// site's purchase menu opened and its turret bought with a click on the menu's choice, and the
// turret hitting the first wave; the turret sold, bought again and taken over with keys; the
// match paused with Esc and left for the front end from the pause screen. And a newcomer's whole
// match on the shipped tree: the ring closed each way a person closes it, the road's turret
// bought within ten seconds and upgraded, its kills paid and the match won.

#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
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
// under the pointer, not the one at the camera's look-at point) and a click on the menu's one
// choice, the sample hero's turret, at the ring's top (its radius of 96 HUD units, 24 pixels here,
// above the view's middle), buys it; the pointer goes back onto the site, where the turret
// stands. Then the person goes on as `afterTheBuy` says, and the window is closed; the run ends after
// `timeoutMs` at the latest (by default shortly before the test's time limit). `files` are written into the
// tree over the sample's.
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
            fClickThePurchaseChoice(person, cSiteX, cSiteY);
            person.fWaitFrames(5);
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
// site and 2.5 or less off the road's first leg, x = 15) once that wave has come out, 15 s into
// the level (its readying in the wave table; the purchase comes within the level's first three
// seconds): 17 s after it at the most; closing the window then ends the run with status 0 and no
// script error.
TEST_F(GameWindowMatch, APersonBuysATurretOnTheRoadsSiteWithClicksAndItHitsTheFirstWave)
{
    const tXvfb& xvfb = fXvfb();
    // Seventeen seconds of the level more (the first wave comes out and walks past the site).
    const tWindowedDevLevel match =
        fBuyOnTheRoadsSite(xvfb, [](const tAtTheWindow& person) { person.fWaitFrames(1020); });
    const TestSupport::tChildResult& result = match.mResult;

    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Level levels\\dev\\dev.ekrml (map type 5, row 0) running"}), 1)
        << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse L down at 100,75"}), 1) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: mouse L down at 160,66"}), 1) << result.mErrors;
    // Each click is logged once, by the mouse's name for its button.
    EXPECT_EQ(fLinesWith(result.mErrors, {"Input: key", "(unnamed)"}), 0) << result.mErrors;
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
// again on its free site with a click on the site and one on the menu's choice, then taken over with E and
// fired with a click. Its price is 100 (the hero's loadout) and it sells for 50 (its units-table row): 100
// left after the buy, 150 after the sale, 50 after the second buy and as much once it is taken over.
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
                                                           fClickThePurchaseChoice(person, cSiteX, cSiteY);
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
// upgrade (the reach step of the sample hero's range track, its only track with a step) costs 60,
// so 40 of the 100 left after the buy remain. The step takes its build time of 1 s (60 frames)
// with the turret sunk, then the turret takes the step (a quarter more reach; its hit points stay
// the units-table row's 200) and rises. No track then has a step left, and U pressed again once
// the upgrade is done changes nothing; E then takes the risen turret over.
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
    EXPECT_EQ(fLinesWith(result.mErrors, {"Turret DEV_SITE_TURRET upgraded; its hit points: 200 of 200"}), 1)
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

// The person, once the turret is bought and the first wave is out (15 s into the level, 16 s
// after the purchase at the most), pauses the match with Esc (the menus' pause) and goes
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
                                                               person.fWaitFrames(button == 90 ? 960 : 120);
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

namespace GameWindowNewcomer
{
using namespace GameTests;

using GameWindowNewcomer = tWindowTest;

const std::string cTitle = "Gavrolt: Dellquist 1.0.0.104953";

// The run's log lines as they came, each with the number of the newest frame the program had
// saved when it came.
class tTimedLog
{
public:
    explicit tTimedLog(fs::path folder) : mFolder(std::move(folder)) {}
    void fOnLine(const std::string& line)
    {
        const unsigned long frame = fSavedFrameNumber(fNewestFrame(mFolder));
        const std::lock_guard<std::mutex> lock(mMutex);
        mLines.emplace_back(frame, line);
    }
    // How many lines so far held the text.
    int fCount(const std::string& text) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        int count = 0;
        for (const auto& [frame, line] : mLines)
        {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    // The whole number after the text in the first line that held it; -1 before it came.
    int fNumberAfter(const std::string& text) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& [frame, line] : mLines)
        {
            if (const std::size_t at = line.find(text); at != std::string::npos)
            {
                return std::atoi(line.c_str() + at + text.size());
            }
        }
        return -1;
    }
    // The frame of the first line that held the text; nothing before it came.
    std::optional<unsigned long> fFrameOf(const std::string& text) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& [frame, line] : mLines)
        {
            if (line.find(text) != std::string::npos)
            {
                return frame;
            }
        }
        return std::nullopt;
    }

private:
    fs::path mFolder;
    mutable std::mutex mMutex;
    std::vector<std::pair<unsigned long, std::string>> mLines;
};

// A newcomer's dev match in a 640 x 360 window of the shipped tree (its package), a fresh user
// folder and input only, frames back to back (every 5th saved):
// - A key (space) brings the player in, a click on "Play" starts the dev level.
// - Where the shipped strategy camera shows them at rest (fSeenByTheStrategyCamera): the road's
//   first site, dev_site_south (12, 0, -6), at 260, 258, the bend's, dev_site_bend (10, 0, 1), at
//   284, 234, and the site before the crate, dev_site (5, 0, -6), at 320, 258. A click on the
//   first opens its ring (the purchase menu, at the view's middle), whose panel gives its turret's
//   reach, the dev rifle's 8; a click on its one choice (at the ring's top: its radius of 96 HUD
//   units, 48 pixels, above the view's middle, 320, 180) buys the turret on the road's site for
//   100 of the player's 200, within the level's first 10 s (600 frames), well before the first
//   wave's 15 s are out.
// - With the 100 left, which would pay for another, the bend's ring opened each time: Backspace
//   closes it; so does Esc, which does not pause the match as well (the pause screen's "Resume"
//   is never drawn); so does a click on the crate's site, off the ring's one choice; none of them
//   buys.
// - U over the risen turret upgrades it for 60: 40 left of the 100, and what the first kills paid
//   (10 a soldier) where the first wave came before the upgrade. The kills after it pay too: the
//   HUD's money shows more than the upgrade left.
// - The one upgraded turret on the road wins the match: the results screen says "Victory", its
//   kills are the wave units destroyed (the log's "Wave unit ... destroyed", all of them the
//   turret's), and its score is the scoring table's: 1000 times the goal box's share of health
//   (each of the level's 17 units that was not killed took 10 of its 100), 20 a kill and 100
//   times the share of the money earned (10 a soldier, 50 the truck) that was not spent (160),
//   rounded. The match is
//   scored as it ends: an upgrade that came only after its end (the person's steps are paced in
//   the program's frames, and on a loaded machine each covers more of the match) is paid in the
//   seconds before the results screen but not counted, so only the turret's 100 were spent.
TEST_F(GameWindowNewcomer, ANewcomerBuysOnTheRoadWithinTenSecondsUpgradesAndWins)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    const int width = 640;
    const int height = 360;
    const tStageFit fit(width, height);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    const std::map<std::string, tMovieObject> pause = fMovieObjects("pausegameroot");
    const std::map<std::string, tMovieObject> results = fMovieObjects("endgameroot");
    ASSERT_TRUE(frontEnd.count("play") && hud.count("hud.moneyText") && pause.count("resume"));
    ASSERT_TRUE(results.count("outcome.victory") && results.count("killsText") && results.count("scoreText"));
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& resume = pause.at("resume");
    const tWindowPoint site = fSeenByTheStrategyCamera(12.0, 0.2, -6.0, width, height);
    const tWindowPoint bend = fSeenByTheStrategyCamera(10.0, 0.2, 1.0, width, height);
    const tWindowPoint crate = fSeenByTheStrategyCamera(5.0, 0.2, -6.0, width, height);
    const tWindowPoint choice{width / 2, height / 2 - 48};
    const tTextLayout layout;
    ASSERT_TRUE(layout.fReady()) << "the font the movies draw in is missing";
    std::vector<std::string> monies;
    for (int money = 0; money <= 400; money += 10)
    {
        monies.push_back(std::to_string(money));
    }

    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--fast", "--size", "640x360", "--log", "Input,WaveList",
                          "--save-frames", folder.string(), "--save-every", "5"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    tTimedLog log(folder);
    run.mOnErrorLine = [&log](const std::string& line) { log.fOnLine(line); };
    std::optional<tWindowInfo> window;
    bool joined = false;
    bool level = false;
    bool paused = false;
    int upgradedWith = -1;
    std::optional<fs::path> richer;
    std::optional<fs::path> ended;
    bool closeSent = false;
    // The person's way; the window is closed however far it came, so that the run ends then.
    const auto playTheMatch = [&]
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        const tFrontEndWay way =
            fJoinWithSpaceAndPlay(at, fit, play, [&] { return log.fCount("Player 0 joined: ") > 0; });
        joined = way == tFrontEndWay::cPlayNotLit || way == tFrontEndWay::cPlayClicked;
        if (way != tFrontEndWay::cPlayClicked)
        {
            return;
        }
        at.fMoveTo(site.mX, site.mY);
        level = fWithinFrames(at, 3600, [&] { return fShowsTheLevelsHud(fNewestFrame(folder)); });
        if (!level)
        {
            return;
        }
        // The camera comes to rest; the road's site's ring opened, its choice is bought.
        at.fWaitFrames(45);
        const auto opens = [&](const tWindowPoint& on, int count)
        {
            at.fMoveTo(on.mX, on.mY);
            at.fWaitFrames(10);
            at.fClick();
            return fWithinFrames(at, 60, [&] { return log.fCount("Purchase menu: open") >= count; });
        };
        const auto closed = [&](int count)
        { return fWithinFrames(at, 60, [&] { return log.fCount("Purchase menu: closed") >= count; }); };
        if (!opens(site, 1) ||
            !fWithinFrames(at, 60, [&] { return log.fCount("Purchase menu: range ") > 0; }))
        {
            return;
        }
        at.fMoveTo(choice.mX, choice.mY);
        at.fWaitFrames(10);
        at.fClick();
        if (!fWithinFrames(at, 60, [&] { return log.fCount("Turret DEV_SITE_TURRET built on ") > 0; }) ||
            !closed(1))
        {
            return;
        }
        // Then each way of closing the bend's ring, while the 100 left would pay for its turret.
        if (!opens(bend, 2))
        {
            return;
        }
        at.fKey("BackSpace");
        if (!closed(2) || !opens(bend, 3))
        {
            return;
        }
        at.fKey("Escape");
        if (!closed(3))
        {
            return;
        }
        paused =
            fFrameWhere(at, 30,
                        [&](const fs::path& frame) { return fShowsButtonIn(frame, fit, resume, resume.mUp); })
                .has_value();
        if (paused || !opens(bend, 4))
        {
            return;
        }
        at.fMoveTo(crate.mX, crate.mY);
        at.fWaitFrames(10);
        at.fClick();
        if (!closed(4))
        {
            return;
        }
        // The turret has long risen: U over it upgrades it.
        at.fMoveTo(site.mX, site.mY);
        at.fWaitFrames(10);
        at.fKey("u");
        if (!fWithinFrames(at, 60, [&] { return log.fCount("Turret upgraded by a player; ") > 0; }))
        {
            return;
        }
        // Away from the turret, so that its hover panel covers nothing of the HUD's.
        at.fMoveTo(width / 2, height * 3 / 4);
        const auto money = [&](const fs::path& frame) -> int
        {
            tFrame pixels;
            std::string error;
            if (!fReadPngFrame(frame, pixels, error))
            {
                return -1;
            }
            const std::optional<std::string> shown =
                layout.fBest(pixels, hud.at("hud.moneyText"), monies, 40);
            return shown ? std::stoi(*shown) : -1;
        };
        const tRgb victory = results.at("outcome.victory").mColour;
        const tMovieObject& outcome = results.at("outcome");
        const auto won = [&](const fs::path& frame)
        {
            tFrame pixels;
            std::string error;
            return fReadPngFrame(frame, pixels, error) &&
                   fCountIn(pixels, fit.fX(outcome.mX), fit.fY(outcome.mY),
                            fit.fX(outcome.mX + outcome.mWidth), fit.fY(outcome.mY + outcome.mHeight),
                            [&](const tRgb& p) { return fNear(p, victory, 6); }) >= 100;
        };
        // The money rises with a kill after the upgrade, or not before the results screen: no
        // kill comes after the match's end.
        upgradedWith = log.fNumberAfter("Turret upgraded by a player; the player's money: ");
        richer = fFrameWhere(
            at, 3600, [&](const fs::path& frame) { return money(frame) > upgradedWith || won(frame); });
        if (richer && money(*richer) <= upgradedWith)
        {
            richer.reset();
        }
        ended = fFrameWhere(at, 6000, won);
        if (ended)
        {
            // The figures are read as the screen comes in: some frames later they stand.
            at.fWaitFrames(10);
            ended = fNewestFrame(folder);
        }
    };
    run.mWhileRunning = [&](pid_t)
    {
        playTheMatch();
        if (window)
        {
            closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
        }
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& errors = result.mErrors;

    ASSERT_TRUE(window) << "no window\n" << errors;
    ASSERT_TRUE(joined) << "the key brought nobody in\n" << errors;
    ASSERT_TRUE(level) << "the level's HUD never showed\n" << errors;
    // The ring's four openings and the ways it closed, in that order, and the reach it showed.
    std::vector<std::string> steps;
    for (const char* step :
         {"Purchase menu: open", "Purchase menu: closed", "Turret DEV_SITE_TURRET built on ",
          "Purchase menu: open", "Input: key 8 (BACKSPACE) down", "Purchase menu: closed",
          "Purchase menu: open", "Input: key 27 (ESCAPE) down", "Purchase menu: closed",
          "Purchase menu: open", "Purchase menu: closed", "Turret upgraded by a player; "})
    {
        steps.emplace_back(step);
    }
    std::size_t from = 0;
    for (const std::string& step : steps)
    {
        const std::size_t found = errors.find(step, from);
        ASSERT_NE(found, std::string::npos) << "no \"" << step << "\" after the steps before it\n" << errors;
        from = found + step.size();
    }
    EXPECT_GE(fLinesWith(errors, {"Purchase menu: range 8"}), 1) << errors;
    EXPECT_FALSE(paused) << "Esc that closed the ring paused the match too\n" << errors;
    const std::string crateClick =
        "Input: mouse L down at " + std::to_string(crate.mX) + "," + std::to_string(crate.mY);
    EXPECT_EQ(fLinesWith(errors, {crateClick.c_str()}), 1) << errors;
    // Bought once, on the road's site, paid, within the level's first 10 s.
    EXPECT_EQ(fLinesWith(errors, {"Turret DEV_SITE_TURRET built on "}), 1) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Turret DEV_SITE_TURRET built on dev_site_south; the players' money: 100"}),
              1)
        << errors;
    // Within 10 s of the level's start for a person who buys as soon as the HUD is up: the
    // program's frames from the start to its first frame with the HUD, the person's pace (the
    // camera's rest and the two moves the test waits for: 45, 10 and 10 frames) and the frames the
    // program took from each click to its answer. The test itself reacts later under load: the
    // frames it took to see the HUD and to give each input are its own, not the program's.
    const std::optional<unsigned long> running =
        log.fFrameOf("Level levels\\dev\\dev.ekrml (map type 5, row 0) running");
    const std::optional<unsigned long> bought = log.fFrameOf("Turret DEV_SITE_TURRET built on ");
    const std::string siteClick =
        "Input: mouse L down at " + std::to_string(site.mX) + "," + std::to_string(site.mY);
    const std::string choiceClick =
        "Input: mouse L down at " + std::to_string(choice.mX) + "," + std::to_string(choice.mY);
    const std::optional<unsigned long> siteClicked = log.fFrameOf(siteClick);
    const std::optional<unsigned long> opened = log.fFrameOf("Purchase menu: open");
    const std::optional<unsigned long> choiceClicked = log.fFrameOf(choiceClick);
    ASSERT_TRUE(running && bought && siteClicked && opened && choiceClicked) << errors;
    std::optional<unsigned long> hudShown;
    std::vector<fs::path> framesSaved;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        if (entry.path().extension() == ".png" && fSavedFrameNumber(entry.path()) >= *running)
        {
            framesSaved.push_back(entry.path());
        }
    }
    std::sort(framesSaved.begin(), framesSaved.end());
    for (const fs::path& frame : framesSaved)
    {
        if (fShowsTheLevelsHud(frame))
        {
            hudShown = fSavedFrameNumber(frame);
            break;
        }
    }
    ASSERT_TRUE(hudShown) << "no saved frame after the level's start shows its HUD";
    const unsigned long programs =
        (*hudShown - *running) + 45 + 10 + 10 + (*opened - *siteClicked) + (*bought - *choiceClicked);
    EXPECT_LE(programs, 600u) << "bought " << programs / 60.0 << " s into the level at a person's pace ("
                              << (*bought - *running) / 60.0 << " s at the test's)";
    // The upgrade's 60 out of the 100 left and what the kills before it paid, 10 a soldier.
    EXPECT_EQ(fLinesWith(errors, {"Turret upgraded by a player; the player's money: "}), 1) << errors;
    EXPECT_GE(upgradedWith, 40) << errors;
    EXPECT_EQ((upgradedWith - 40) % 10, 0) << errors;
    // A kill after the upgrade pays: the HUD's money rises above what the upgrade left. The
    // person's steps are paced in the program's frames, and on a loaded machine each frame covers
    // more of the match, so the upgrade may come after the last kill; then nothing is paid.
    const std::size_t upgradeLine = errors.find("Turret upgraded by a player; ");
    const bool killedAfter = upgradeLine != std::string::npos &&
                             (errors.find("Wave unit SOLDIER destroyed", upgradeLine) != std::string::npos ||
                              errors.find("Wave unit DEV_TRUCK destroyed", upgradeLine) != std::string::npos);
    EXPECT_TRUE(richer || !killedAfter) << "the money never rose above the " << upgradedWith
                                        << " the upgrade left, though a kill came after it\n"
                                        << errors;

    // Won by the one turret; the results screen's figures.
    ASSERT_TRUE(ended) << "no victory on the results screen\n" << errors;
    EXPECT_EQ(fLinesWith(errors, {"Wave script: no waves or enemies left"}), 1) << errors;
    const int soldiers = fLinesWith(errors, {"Wave unit SOLDIER destroyed"});
    const int trucks = fLinesWith(errors, {"Wave unit DEV_TRUCK destroyed"});
    const int kills = soldiers + trucks;
    EXPECT_GE(kills, 1) << errors;
    const double box = (100.0 - 10.0 * (17 - kills)) / 100.0;
    const double earned = 10.0 * soldiers + 50.0 * trucks;
    const bool upgradedInTheMatch = upgradeLine < errors.find("Wave script: no waves or enemies left");
    const double spent = upgradedInTheMatch ? 160.0 : 100.0;
    const double saved = std::max(0.0, std::min(earned - spent, earned));
    const long score =
        std::lround(1000.0 * box + 20.0 * kills + (earned > 0.0 ? 100.0 * saved / earned : 0.0));
    tFrame frame;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(*ended, frame, error)) << *ended << ": " << error;
    std::vector<std::string> counts;
    for (int k = 0; k <= 20; ++k)
    {
        counts.push_back(std::to_string(k));
    }
    EXPECT_EQ(layout.fBest(frame, results.at("killsText"), counts, 40).value_or("nothing"),
              std::to_string(kills))
        << *ended;
    // Every score the kills and the money could give: among candidates near the expected one
    // alone, a score far from it reads as the nearest lookalike (508 as 308).
    std::vector<std::string> scores;
    for (long s = 0; s <= 1000 + 20 * kills + 100; ++s)
    {
        scores.push_back(std::to_string(s));
    }
    EXPECT_EQ(layout.fBest(frame, results.at("scoreText"), scores, 40).value_or("nothing"),
              std::to_string(score))
        << *ended;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << errors;
    EXPECT_EQ(fLinesWith(errors, {"rror"}), 0) << errors;
}
} // namespace GameWindowNewcomer
