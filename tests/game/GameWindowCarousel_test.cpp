// The front end's hero carousel in a window on an X display of its own (Xvfb), for a person who
// joins as a person does there: by a key, with nobody joined before.

#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace GameTests;

class GameWindowCarousel : public tWindowTest
{
};

// The sample tree's front end (which in a window waits for "Play") in a 640 x 360 window, nobody joined:
// its carousel is empty (no hero's red shirt in a frame of the drawn menu). Space brings the first
// player in, and within 600 frames the carousel shows his heroes: the one sample hero on each of
// its seven slots, seven runs of red columns, each wholly right of the movie's column of buttons
// (which ends at x 790 of the 1280 x 720 stage) and inside the window.
TEST_F(GameWindowCarousel, APlayerJoinedByAKeySeesHisHeroes)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    constexpr int cWidth = 640;
    constexpr int cHeight = 360;
    const tStageFit fit(cWidth, cHeight);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_EQ(frontEnd.count("play"), 1u);
    const tMovieObject& play = frontEnd.at("play");
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--fast", "--size", "640x360", "--save-frames", folder.string(), "--save-every", "5"},
        {"DISPLAY=" + xvfb.fDisplay()});
    std::atomic<bool> joined{false};
    fWatchForTheFirstJoin(run, joined);
    std::optional<tWindowInfo> window;
    tFrontEndWay way = tFrontEndWay::cNoFrontEnd;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> before;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> after;
    fs::path shown;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> at =
            fAtTheWindowOnceShown(xvfb, folder, window, "Gavrolt: Dellquist 1.0.0.104953");
        if (!at)
        {
            return;
        }
        if (!fWithinFrames(*at, 3600,
                           [&] { return fShowsButtonIn(fNewestFrame(folder), fit, play, play.mUp); }))
        {
            return;
        }
        way = tFrontEndWay::cNobodyJoined;
        tFrame frame;
        std::string error;
        if (fReadPngFrame(fNewestFrame(folder), frame, error))
        {
            before = fHeroShirtRuns(frame);
        }
        at->fFocus();
        at->fKey("space");
        if (fWithinFrames(*at, 600, [&] { return joined.load(); }))
        {
            way = tFrontEndWay::cPlayNotLit;
            const std::optional<fs::path> seven =
                fFrameWhere(*at, 600,
                            [&](const fs::path& path)
                            {
                                tFrame pixels;
                                std::string why;
                                return fReadPngFrame(path, pixels, why) && fHeroShirtRuns(pixels).size() == 7;
                            });
            shown = seven.value_or(fNewestFrame(folder));
            if (fReadPngFrame(shown, frame, error))
            {
                after = fHeroShirtRuns(frame);
            }
        }
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);

    ASSERT_TRUE(window) << "no window\n" << result.mErrors;
    ASSERT_NE(way, tFrontEndWay::cNoFrontEnd) << "the front end's Play never showed\n" << result.mErrors;
    ASSERT_NE(way, tFrontEndWay::cNobodyJoined) << "space brought nobody in\n" << result.mErrors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    EXPECT_TRUE(before.empty()) << before.size() << " heroes before anybody joined";
    ASSERT_EQ(after.size(), 7u) << shown << ": the heroes seen apart on the carousel";
    for (const auto& [first, last] : after)
    {
        EXPECT_GT(first, static_cast<std::uint32_t>(fit.fX(790.0))) << shown << ": a hero at " << first;
        EXPECT_LT(last, static_cast<std::uint32_t>(cWidth - 1)) << shown << ": a hero at " << last;
    }
}
} // namespace
