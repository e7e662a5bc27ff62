// A paused match in a window on an X display of its own (Xvfb), played in real time as a person
// plays it: what the paused program costs the machine.

#include "GameWindow.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace
{
using namespace GameTests;

class GameWindowPause : public tWindowTest
{
};

// The sample tree as shipped in a 640 x 360 window, in real time (frames paced as a person meets
// them; every 30th saved). A person joins with space, clicks "Play", waits for the level's HUD and
// pauses the match with Esc. Once the pause screen shows its "Resume" and 60 frames more have run
// (its dimming has come), the program's processor time (all its threads, from /proc) over its
// next 1200 frames (20 s at 60 frames a second), over the wall-clock time they took, is under 0.2
// of a core: the still, dimmed picture is not drawn again frame after frame. The frames go on
// (the count is the program's own), and the match is still paused at their end.
TEST_F(GameWindowPause, APausedMatchRestsTheMachine)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    constexpr int cWidth = 640;
    constexpr int cHeight = 360;
    const tStageFit fit(cWidth, cHeight);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const std::map<std::string, tMovieObject> pause = fMovieObjects("pausegameroot");
    ASSERT_EQ(frontEnd.count("play"), 1u);
    ASSERT_EQ(pause.count("resume"), 1u);
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& resume = pause.at("resume");
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run = tree.fProgramRun({"--window", "--size", "640x360", "--log", "Input",
                                                   "--save-frames", folder.string(), "--save-every", "30"},
                                                  {"DISPLAY=" + xvfb.fDisplay()});
    std::atomic<bool> joined{false};
    fWatchForTheFirstJoin(run, joined);
    std::optional<tWindowInfo> window;
    tFrontEndWay way = tFrontEndWay::cNoFrontEnd;
    bool hud = false;
    bool paused = false;
    bool stillPaused = false;
    bool framesRan = false;
    double cores = -1.0;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t pid)
    {
        const std::optional<tAtTheWindow> at =
            fAtTheWindowOnceShown(xvfb, folder, window, "Gavrolt: Dellquist 1.0.0.104953");
        if (!at)
        {
            return;
        }
        way = fJoinWithSpaceAndPlay(*at, fit, play, [&] { return joined.load(); });
        if (way == tFrontEndWay::cPlayClicked)
        {
            hud = fFrameWhere(*at, 3600, [](const fs::path& frame) { return fShowsTheLevelsHud(frame); })
                      .has_value();
        }
        if (hud)
        {
            at->fWaitFrames(45);
            at->fKey("Escape");
            paused = fWithinFrames(
                *at, 300, [&] { return fShowsButtonIn(fNewestFrame(folder), fit, resume, resume.mUp); });
        }
        if (paused && at->fWaitFrames(60))
        {
            const auto start = tClock::now();
            const double cpuAtStart = TestSupport::fProcessCpuSeconds(pid);
            framesRan = at->fWaitFrames(1200);
            const double cpuAtEnd = TestSupport::fProcessCpuSeconds(pid);
            const std::chrono::duration<double> wall = tClock::now() - start;
            if (framesRan && cpuAtStart >= 0.0 && cpuAtEnd >= cpuAtStart && wall.count() > 0.0)
            {
                cores = (cpuAtEnd - cpuAtStart) / wall.count();
            }
            stillPaused = fShowsButtonIn(fNewestFrame(folder), fit, resume, resume.mUp);
        }
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);

    ASSERT_TRUE(window) << "no window\n" << result.mErrors;
    ASSERT_EQ(way, tFrontEndWay::cPlayClicked) << static_cast<int>(way) << "\n" << result.mErrors;
    ASSERT_TRUE(hud) << "the level's HUD never showed\n" << result.mErrors;
    ASSERT_TRUE(paused) << "Esc showed no pause screen\n" << result.mErrors;
    ASSERT_TRUE(framesRan) << "the paused program's frames stopped\n" << result.mErrors;
    EXPECT_TRUE(stillPaused) << "the pause screen went away";
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    ASSERT_GE(cores, 0.0) << "the program's processor time could not be read";
    EXPECT_LT(cores, 0.2) << "processors the paused match kept busy";
    std::printf("The paused match took %.3f of a core over 1200 frames\n", cores);
}
} // namespace
