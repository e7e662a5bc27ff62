// A person sends a wave from their own spawn generator through its wave menu, in the game's
// window on an X display of its own (Xvfb; the test is skipped when it cannot start), with input
// only from the display's xdotool: the sample tree's versus field played as plain versus play
// (the level row "proving_gate"), whose player's strategy camera looks at team 0's generator; the
// sample hero's sheet lists one wave open to a new profile (devVersusSquad: two soldiers, priced
// 100). What the program did is
// read from its log: the menu script's lines (gui/scripts/radialmenus/headtohead_wavelaunch.nut),
// the waves' (the "WaveList" group) and the level's.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace GameWindowGeneratorTests
{
using namespace GameTests;

using GameWindowGenerator = tWindowTest;

const std::string cTitle = "Gavrolt: Dellquist 1.0.0.104953";

// The run's log lines as they came; whether one held a text.
class tLog
{
public:
    void fOnLine(const std::string& line)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mSeen.push_back(line);
    }
    bool fSeen(const std::string& text) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mSeen)
        {
            if (line.find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mSeen;
};

// The person, in a 640 x 360 window of the sample tree's loose files started with `--level
// proving_gate`:
// - A key (space) brings in the first player; a click on "Play" starts the level.
// - The pointer goes down the middle of the view, where the generator stands below the point
//   the camera looks at, until the RTS cursor hovers the generator: its wave menu is made then,
//   listing the hero's wave by its first unit, SOLDIER.
// - A click (SELECT) opens the menu; a second picks its one wave: the level takes its price
//   (200 -> 100) and the generator's wave manager launches it there, so two soldiers come out of
//   versus_gen_0 and none anywhere else.
// - The level's script ends the match once the wave is out (the generator's doors shut again).
TEST_F(GameWindowGenerator, APersonSendsTheHerosWaveFromTheirGeneratorThroughItsMenu)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    const int width = 640;
    const int height = 360;
    const tStageFit fit(width, height);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_TRUE(frontEnd.count("play"));
    const tMovieObject& play = frontEnd.at("play");

    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run =
        tree.fProgramRun({"--window", "--size", "640x360", "--level", "proving_gate", "--log",
                          "WaveList,Simulation", "--save-frames", folder.string(), "--save-every", "5"},
                         {"DISPLAY=" + xvfb.fDisplay()});
    tLog log;
    run.mOnErrorLine = [&log](const std::string& line) { log.fOnLine(line); };
    std::optional<tWindowInfo> window;
    bool joined = false;
    bool playLit = false;
    bool level = false;
    bool hovered = false;
    bool opened = false;
    bool launched = false;
    bool ended = false;
    bool closeSent = false;
    int hoverY = 0;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        const auto playShows = [&]
        {
            tFrame frame;
            std::string error;
            const fs::path newest = fNewestFrame(folder);
            if (newest.empty() || !fReadPngFrame(newest, frame, error))
            {
                return false;
            }
            return fCountIn(frame, fit.fX(play.mX), fit.fY(play.mY), fit.fX(play.mX + play.mWidth),
                            fit.fY(play.mY + play.mHeight),
                            [&](const tRgb& pixel) { return fNear(pixel, play.mUp, 6); }) >= 100;
        };
        const auto within = [&](unsigned long frames, const auto& test)
        {
            fs::path frame = fNewestFrame(folder);
            const unsigned long last = fSavedFrameNumber(frame) + frames;
            while (!test())
            {
                if (frame.empty() || fSavedFrameNumber(frame) > last)
                {
                    return false;
                }
                frame = fWaitForFrameAfter(folder, frame);
            }
            return true;
        };
        if (!within(3600, playShows))
        {
            return;
        }
        at.fFocus();
        at.fKey("space");
        joined = within(600, [&] { return log.fSeen("Player 0 joined: "); });
        if (!joined)
        {
            return;
        }
        playLit = fClickOnceLit(at, fit, play);
        if (!playLit)
        {
            return;
        }
        level = within(3600, [&] { return log.fSeen("Proving versus: tick 30 "); });
        if (!level)
        {
            return;
        }
        // Down the middle of the view, from its middle to near its bottom edge (which the camera
        // would scroll at).
        for (hoverY = height / 2; hoverY < height * 9 / 10 && !hovered; hoverY += height / 45)
        {
            at.fMoveTo(width / 2, hoverY);
            hovered = within(15, [&] { return log.fSeen("Wave menu: 1 waves"); });
        }
        if (!hovered)
        {
            return;
        }
        at.fWaitFrames(5);
        at.fClick();
        opened = within(120, [&] { return log.fSeen("Wave menu: open"); });
        if (!opened)
        {
            return;
        }
        at.fWaitFrames(5);
        at.fClick();
        launched = within(120, [&] { return log.fSeen("Wave menu: a wave of SOLDIER launched"); });
        ended = launched && within(3600, [&] { return log.fSeen(" the match is won"); });
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    const std::string& errors = result.mErrors;

    ASSERT_TRUE(window) << "no window\n" << errors;
    ASSERT_TRUE(joined) << "the key brought nobody in\n" << errors;
    ASSERT_TRUE(playLit) << "Play never lit under the pointer\n" << errors;
    ASSERT_TRUE(level) << "the level never ran\n" << errors;
    ASSERT_TRUE(hovered) << "the pointer down the view's middle hovered no generator\n" << errors;
    // Made anew for each hover: once the sent wave is out, the idle generator is hovered again.
    EXPECT_GE(fLinesWith(errors, {"Wave menu: launchable wave of SOLDIER"}), 1) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Wave menu: launchable wave of "}),
              fLinesWith(errors, {"Wave menu: launchable wave of SOLDIER"}))
        << "the hero's one wave only\n"
        << errors;
    ASSERT_TRUE(opened) << "the click at " << width / 2 << "," << hoverY << " opened no menu\n" << errors;
    ASSERT_TRUE(launched) << "the second click launched nothing\n" << errors;
    EXPECT_EQ(
        fLinesWith(errors, {"Wave menu: a wave of SOLDIER launched by a player; the player's money: 100"}), 1)
        << errors;
    EXPECT_EQ(fLinesWith(errors, {"Wave launched from versus_gen_0 "}), 1) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Wave launched from versus_gen_1 "}), 0) << errors;
    EXPECT_EQ(fLinesWith(errors, {"Wave unit SOLDIER ", " of 2 out of versus_gen_0"}), 2) << errors;
    EXPECT_TRUE(ended) << errors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << errors;
    EXPECT_EQ(fLinesWith(errors, {"rror"}), 0) << errors;
}
} // namespace GameWindowGeneratorTests
