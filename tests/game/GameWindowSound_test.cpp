// What a person hears of the dev level's audio zone, in the game's window on an X display of its
// own (Xvfb; the test is skipped when it cannot start), driven by input injected through the
// display, on the build's sound banks, SDL's disk driver writing what the sound device plays.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "HeardSound.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace GameWindowSoundTests
{
using namespace GameTests;

using GameWindowSound = tWindowTest;

// The hum of the dev level's turret nest (data/audio/mainbank.sbk): a looping 1100 Hz of
// amplitude 4000 on the effects' bus, without a place. Read in windows of 2400 samples (50 ms),
// in which the hum and every steady tone of the sample banks (the music's 220 Hz, the effects'
// 640, 880 and 1320, the UI's 660 and multiples of 400) run whole cycles, so that none leaks into
// another; a tone starting or stopping inside a window leaks at most 462 into the hum's (the
// loudest, 8000 at 880 Hz, 11 cycles away: 2 x 8000 / (2400 sin(11 pi / 2400))).
constexpr double cHumHz = 1100.0;
constexpr double cHum = 4000.0;
constexpr std::size_t cWindow = 2400;
constexpr std::size_t cStep = 600;
constexpr double cHeard = 0.85 * cHum;
constexpr double cSilent = 0.15 * cHum;
constexpr std::size_t cFramesPerSecond = 48000;

// The nest is an audio zone round the south build site (dev.ekrml's "dev_nest_zone": 10.5 to 13.5
// across, a metre under the ground to three above it, -7.5 to -4.5 along), far under the
// players' top-down view and before the site turret's own (its near camera anchor, 3.8 m
// behind the gun and 3.4 up, behind the zone). On the shipped tree (its package and sound banks,
// and option files that only have the audio layer tell its events and the view drawn without its
// post effects, which nothing here reads), the person comes in with Space, clicks "Play" once it
// lights, and once the level's HUD shows and the camera has come to rest buys the site's turret
// with two clicks there, takes it over with E and holds the aim button (the right one): his view,
// and with it his ear, goes to the rifle's scope on the turret's head, inside the zone, and the
// hum plays; once the log tells it started he holds on while the device plays a second more, lets
// go (his view goes back out of the zone: the hum stops), and once the log tells the stop waits
// while the device plays a second more and leaves the turret with E. The log tells the hum
// started once on the zone's audio logic after the take-over, and its stop once after that.
// Heard: no hum before the aim button went down; one stretch of it, whole (every window from its
// start to its end holds at least 0.85 of it: a gap of 7.5 ms or more takes a window below that),
// of at least half a second, starting after the button went down and ending within half a second
// of the stop's line (the device's queue holds at most 250 ms); and none outside that stretch
// (each window a window or more away from it holds under 0.15 of it, more than any leak).
TEST_F(GameWindowSound, APersonScopingFromTheNestsTurretHearsItsHumUntilHeLooksUp)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("tell.ini", "Debug_Audio_Spam_HandleEvent = 1\n");
    tree.fWrite("look.ini", cWithoutPostEffects);
    const fs::path played = tree.fRoot() / "device.raw";
    const int width = 320;
    const int height = 180;
    const tStageFit fit(width, height);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_TRUE(frontEnd.count("play"));
    const tMovieObject& play = frontEnd.at("play");
    const tWindowPoint site = fSeenByTheStrategyCamera(12.0, 0.2, -6.0, width, height);
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--size", std::to_string(width) + "x" + std::to_string(height), "--log", "Input",
         "--save-frames", folder.string(), "--save-every", "5"},
        {"DISPLAY=" + xvfb.fDisplay(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played.string()});
    // What the log has told so far, and how much the device had played when the hum's stop came.
    std::atomic<bool> joined{false};
    std::atomic<bool> humStarted{false};
    std::atomic<bool> humStopped{false};
    std::atomic<std::size_t> atStopSeen{0};
    std::optional<tWindowInfo> window;
    bool joinSeen = false;
    bool inTheLevel = false;
    bool closeSent = false;
    // The stereo frames the device had played by then.
    std::size_t atScope = 0;
    std::size_t atLeave = 0;
    [[maybe_unused]] bool heardOut = true;
    const auto playedFrames = [&] { return fPlayedFrames(played); };
    // Waits until the device has played `frames` more (with sound) or as many game frames pass.
    const auto waitForPlayed = [&](const tAtTheWindow& person, std::size_t frames)
    {
#ifdef GAV_WITH_SDL2
        static_cast<void>(person);
        heardOut = heardOut && fWaitUntilPlayed(played, frames);
#else
        person.fWaitFrames(frames / 800);
#endif
    };
    run.mOnErrorLine = [&](const std::string& line)
    {
        joined = joined || line.starts_with("Player 0 joined: ");
        humStarted =
            humStarted || line.find("(Play_Dev_Nest_Hum) on 'AudioLogic': started") != std::string::npos;
        if (!humStopped && line.find("(Stop_Dev_Nest_Hum) on 'AudioLogic'") != std::string::npos)
        {
            atStopSeen = playedFrames();
            humStopped = true;
        }
    };
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person =
            fAtTheWindowOnceShown(xvfb, folder, window, "Gavrolt: Dellquist 1.0.0.104953");
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        const tFrontEndWay way = fJoinWithSpaceAndPlay(at, fit, play, [&] { return joined.load(); });
        joinSeen = way >= tFrontEndWay::cPlayNotLit;
        if (way != tFrontEndWay::cPlayClicked)
        {
            return;
        }
        if (!(inTheLevel = fWithinFrames(at, 3600, [&] { return fShowsTheLevelsHud(fNewestFrame(folder)); })))
        {
            return;
        }
        // The camera comes to rest.
        at.fWaitFrames(120);
        fBuildAndTakeOver(at, site.mX, site.mY);
        atScope = playedFrames();
        at.fDo({"mousedown", "3"});
        // Until the view is in the zone (the scope's blend takes its time), then a second more.
        fWithinFrames(at, 600, [&] { return humStarted.load(); });
        waitForPlayed(at, cFramesPerSecond);
        atLeave = playedFrames();
        at.fDo({"mouseup", "3"});
        fWithinFrames(at, 600, [&] { return humStopped.load(); });
        waitForPlayed(at, cFramesPerSecond);
        at.fKey("e");
        at.fWaitFrames(10);
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    ASSERT_TRUE(window) << "no window\n" << result.mErrors;
    ASSERT_TRUE(joinSeen) << "the key brought nobody in\n" << result.mErrors;
    ASSERT_TRUE(inTheLevel) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"no sound device"}), 0) << result.mErrors;
    ASSERT_EQ(fLinesWith(result.mErrors, {"Turret taken over by a player"}), 1) << result.mErrors;
    const std::string log = result.mErrors;
    const std::size_t takenOver = log.find("Turret taken over by a player");
    const std::string hum = "(Play_Dev_Nest_Hum) on 'AudioLogic': started";
    const std::string stop = "(Stop_Dev_Nest_Hum) on 'AudioLogic'";
    EXPECT_EQ(fLinesWith(log, {hum.c_str()}), 1) << log;
    EXPECT_EQ(fLinesWith(log, {stop.c_str()}), 1) << log;
    EXPECT_GT(log.find(hum), takenOver) << log;
    EXPECT_GT(log.find(stop), log.find(hum)) << log;

#ifdef GAV_WITH_SDL2
    ASSERT_TRUE(heardOut) << "the device stopped playing\n" << log;
    const std::vector<std::int16_t> left = fPlayedLeftChannel(played);
    ASSERT_TRUE(humStopped) << log;
    ASSERT_GE(left.size(), atStopSeen + cFramesPerSecond);
    std::vector<double> amplitudes;
    for (std::size_t at = 0; at + cWindow <= left.size(); at += cStep)
    {
        amplitudes.push_back(fToneAmplitude(left, at, cWindow, cHumHz));
    }
    // The longest run of windows that hear it.
    std::size_t runStart = 0;
    std::size_t runLength = 0;
    for (std::size_t i = 0, length = 0; i < amplitudes.size(); ++i)
    {
        length = amplitudes[i] >= cHeard ? length + 1 : 0;
        if (length > runLength)
        {
            runLength = length;
            runStart = i + 1 - length;
        }
    }
    ASSERT_GT(runLength, 0u) << "the hum was never heard: "
                             << *std::max_element(amplitudes.begin(), amplitudes.end());
    const std::size_t heardFrom = runStart * cStep;
    const std::size_t heardTo = (runStart + runLength - 1) * cStep + cWindow;
    EXPECT_GE(heardTo - heardFrom, cFramesPerSecond / 2) << heardFrom << " to " << heardTo;
    EXPECT_GE(heardFrom, atScope) << heardFrom << " to " << heardTo << "; the scope held at " << atScope;
    EXPECT_LE(heardTo, atStopSeen + cFramesPerSecond / 2)
        << heardFrom << " to " << heardTo << "; let go at " << atLeave << ", the stop told at " << atStopSeen;
    // Nothing of it outside that stretch (the windows a window or more away from it): none
    // before the scope, none after the stop.
    for (std::size_t i = 0; i < amplitudes.size(); ++i)
    {
        const std::size_t from = i * cStep;
        if (from + 2 * cWindow <= heardFrom || from >= heardTo + cWindow)
        {
            EXPECT_LT(amplitudes[i], cSilent) << "the window from " << from << "; heard from " << heardFrom
                                              << " to " << heardTo << ", left at " << atLeave;
        }
    }
#else
    EXPECT_FALSE(fs::exists(played)) << "built without SDL2, no device plays";
#endif
}
} // namespace GameWindowSoundTests
