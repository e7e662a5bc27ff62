// What a newcomer meets in the game's window on an X display of its own (Xvfb; the tests are
// skipped when it cannot start), with input only from the display's xdotool and the sample tree
// as the build ships it: a window asked larger than the display, the HUD's prompt of the controls
// in use, the front end's options screen over the front end's scene, and the skirmish level's
// hint of the key that takes control of the hero. What the program did is read from its log and
// from saved frames at points worked out from the movies' sources and the level's placements.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace GameWindowNewcomerTests
{
using namespace GameTests;

using GameWindowNewcomer = tWindowTest;

const std::string cTitle = "Gavrolt: Dellquist 1.0.0.104953";

// The shipped tree in the test's game tree.
void fCopyTheShippedTree(const tGameTree& tree)
{
    fs::copy(fs::path(GAV_SAMPLE_PACKAGE).parent_path(), tree.fRoot(), fs::copy_options::recursive);
}

// The one line that says where the frames go ("window WxH ..."), as its width and height; none
// when no such line, or more than one, came.
std::optional<std::pair<int, int>> fLoggedWindowSize(const std::string& log)
{
    std::optional<std::pair<int, int>> size;
    int lines = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
    {
        int width = 0;
        int height = 0;
        if (std::sscanf(line.c_str(), "window %dx%d", &width, &height) == 2)
        {
            ++lines;
            size = std::pair(width, height);
        }
    }
    return lines == 1 ? size : std::nullopt;
}

// A window asked for larger than its display (640 x 480) is given what the display holds, and
// the program says and draws what it was given: the window where xwininfo finds it lies inside
// the display; the one line that says where the frames go names that window's size, not the one
// asked for; the saved frames have it; and the front end's "Play" shows in its look where the
// 1280 x 720 stage fitted to that size puts it. One side too large, or both; a size that fits is
// kept as asked.
TEST_F(GameWindowNewcomer, AWindowLargerThanTheDisplayIsLoggedAndDrawnAtTheSizeItWasGiven)
{
    const tXvfb& xvfb = fXvfb();
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    ASSERT_EQ(frontEnd.count("play"), 1u);
    const tMovieObject& play = frontEnd.at("play");
    struct tCase
    {
        const char* mSize;
        // The client size the display holds of it: no wider than 640, no higher than 480.
        int mWidth;
        int mHeight;
    };
    for (const tCase& c :
         {tCase{"1280x720", 640, 480}, tCase{"960x360", 640, 360}, tCase{"480x270", 480, 270}})
    {
        SCOPED_TRACE(c.mSize);
        const tGameTree tree;
        tree.fCopySampleTreeStayingInTheFrontEnd();
        const fs::path folder = tree.fTree() / "frames";
        TestSupport::tChildRun run = tree.fProgramRun(
            {"--window", "--size", c.mSize, "--save-frames", folder.string(), "--save-every", "10"},
            {"DISPLAY=" + xvfb.fDisplay()});
        std::optional<tWindowInfo> window;
        std::optional<fs::path> shown;
        bool closeSent = false;
        run.mWhileRunning = [&](pid_t)
        {
            const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
            if (!person)
            {
                return;
            }
            const tStageFit fit(window->mWidth, window->mHeight);
            shown = fFrameWhere(*person, 3600,
                                [&](const fs::path& frame)
                                { return fShowsButtonIn(frame, fit, play, play.mUp); });
            closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
        };
        const TestSupport::tChildResult result = TestSupport::fRunChild(run);
        ASSERT_TRUE(window) << "no window\n" << result.mErrors;
        EXPECT_TRUE(closeSent);
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_EQ(window->mWidth, c.mWidth);
        EXPECT_EQ(window->mHeight, c.mHeight);
        EXPECT_LE(window->mX + window->mWidth, 640);
        EXPECT_LE(window->mY + window->mHeight, 480);
        EXPECT_EQ(fLoggedWindowSize(result.mErrors), std::pair(window->mWidth, window->mHeight))
            << result.mErrors;
        ASSERT_TRUE(shown) << "no saved frame showed Play where the window's own size puts it\n"
                           << result.mErrors;
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(*shown, frame, error)) << error;
        EXPECT_EQ(frame.mWidth, static_cast<std::uint32_t>(window->mWidth));
        EXPECT_EQ(frame.mHeight, static_cast<std::uint32_t>(window->mHeight));
    }
}
} // namespace GameWindowNewcomerTests
