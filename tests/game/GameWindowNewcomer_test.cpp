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
#include <numeric>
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

// What a person's run of a level of the shipped tree gave.
struct tPlayedLevel
{
    TestSupport::tChildResult mResult;
    std::optional<tWindowInfo> mWindow;
    tFrontEndWay mWay = tFrontEndWay::cNoFrontEnd;
    // The level's HUD showed.
    bool mHud = false;
    bool mCloseSent = false;
};

// A person plays a level of the shipped tree (`level`, a row of the level table that "Play"
// starts) in a window of that size, every `saveEvery`-th frame saved in "<tree>/frames": once the
// front end shows, space brings the player in and "Play" is clicked once it lights
// (fJoinWithSpaceAndPlay); the pointer then goes to (40, height - 40), away from the window's
// edges and the level's units; once the level's HUD shows the person goes on as `person` says,
// and the window is then closed, however far the person came.
tPlayedLevel fPlayAShippedLevel(const tXvfb& xvfb, int width, int height, const std::string& level,
                                unsigned saveEvery, const std::function<void(const tAtTheWindow&)>& person)
{
    tPlayedLevel played;
    const tGameTree tree;
    fCopyTheShippedTree(tree);
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--size", std::to_string(width) + "x" + std::to_string(height), "--level", level,
         "--save-frames", folder.string(), "--save-every", std::to_string(saveEvery)},
        {"DISPLAY=" + xvfb.fDisplay()});
    std::atomic<bool> joined{false};
    fWatchForTheFirstJoin(run, joined);
    const tStageFit fit(width, height);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const tMovieObject play = frontEnd.count("play") != 0 ? frontEnd.at("play") : tMovieObject();
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> at = fAtTheWindowOnceShown(xvfb, folder, played.mWindow, cTitle);
        if (!at)
        {
            return;
        }
        played.mWay = fJoinWithSpaceAndPlay(*at, fit, play, [&] { return joined.load(); });
        if (played.mWay == tFrontEndWay::cPlayClicked)
        {
            at->fMoveTo(40, height - 40);
            played.mHud = fWithinFrames(*at, 3600, [&] { return fShowsTheLevelsHud(fNewestFrame(folder)); });
            if (played.mHud)
            {
                person(*at);
            }
        }
        played.mCloseSent = fAskToClose(xvfb.fDisplay(), played.mWindow->mId);
    };
    played.mResult = TestSupport::fRunChild(run);
    return played;
}

// What every such run should have ended with: the window came, the player came in and played,
// the level's HUD showed, and the run ended with status 0 once the close was asked for.
void fExpectThePlayedLevel(const tPlayedLevel& played)
{
    const std::string& log = played.mResult.mErrors;
    ASSERT_TRUE(played.mWindow) << "no window\n" << log;
    ASSERT_NE(played.mWay, tFrontEndWay::cNoFrontEnd) << "the front end never showed\n" << log;
    ASSERT_NE(played.mWay, tFrontEndWay::cNobodyJoined) << "space brought nobody in\n" << log;
    ASSERT_EQ(played.mWay, tFrontEndWay::cPlayClicked) << "Play never lit under the pointer\n" << log;
    ASSERT_TRUE(played.mHud) << "the level's HUD never showed\n" << log;
    EXPECT_TRUE(played.mCloseSent);
    EXPECT_EQ(played.mResult.fExitCode(), 0) << log;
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

// The HUD's prompt of the controls in use ("Keyboard and mouse", gui/flash/ingameroot.swfml's
// "controls" box, at the view's lower right) on the dev level as a person plays it, in windows of
// two sizes: its letters (over 90 levels brighter than the box's black backing) lie inside the
// box with the margin the HUD's other labels keep from their panels' edges, 12 stage units on
// either side, give or take a pixel of the glyphs' edges; and they are there.
TEST_F(GameWindowNewcomer, TheControlsPromptKeepsItsMarginsInsideItsBox)
{
    const tXvfb& xvfb = fXvfb();
    const std::map<std::string, tMovieObject> hud = fMovieObjects("ingameroot");
    ASSERT_EQ(hud.count("hud.controls"), 1u);
    const tMovieObject& box = hud.at("hud.controls");
    constexpr double cMargin = 12.0;
    for (const auto& [width, height] : {std::pair(640, 360), std::pair(320, 180)})
    {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The game tree goes with the run: the frame is read while it runs.
        fs::path seen;
        tFrame frame;
        std::string error;
        bool read = false;
        const tPlayedLevel played = fPlayAShippedLevel(xvfb, width, height, "dev_level", 5,
                                                       [&](const tAtTheWindow& at)
                                                       {
                                                           at.fWaitFrames(10);
                                                           seen = fNewestFrame(at.fFolder());
                                                           read = fReadPngFrame(seen, frame, error);
                                                       });
        fExpectThePlayedLevel(played);
        ASSERT_TRUE(read) << seen << ": " << error;
        const tStageFit fit(width, height);
        const int left = fit.fX(box.mX);
        const int right = fit.fX(box.mX + box.mWidth);
        const int top = fit.fY(box.mY);
        const int bottom = fit.fY(box.mY + box.mHeight);
        int first = right;
        int last = left - 1;
        int letters = 0;
        for (int y = top + 1; y < bottom - 1; ++y)
        {
            for (int x = left; x < right; ++x)
            {
                const tRgb& p = frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                if (std::max({p.mRed, p.mGreen, p.mBlue}) > 90)
                {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    ++letters;
                }
            }
        }
        const double margin = cMargin * fit.mScale;
        EXPECT_GE(letters, 40) << seen << ": no prompt in its box " << left << ".." << right;
        EXPECT_LE(last, right - margin)
            << seen << ": its letters end " << right - 1 - last << " px from the edge";
        EXPECT_GE(first, left + margin - 1.0) << seen << ": its letters begin " << first - left << " px in";
    }
}

// A person opens the options screen from the front end of the shipped tree in a 640 x 360 window:
// where the front end's scene showed something (over 60 levels bright in a frame before the
// screen opened) and the open screen shows neither a row's text nor a button (every pixel around
// it, two each way, as dark as the backing), the screen shows its backing's own colour (the
// movie's "optionsBack" fill, within 3): nothing of the scene shows through it.
TEST_F(GameWindowNewcomer, TheOptionsScreenHidesTheFrontEndBehindIt)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fCopyTheShippedTree(tree);
    const tStageFit fit(640, 360);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    for (const char* name :
         {"play", "options", "optionsPanel", "optionsPanel.optionsBack", "optionsPanel.try"})
    {
        ASSERT_EQ(frontEnd.count(name), 1u) << name;
    }
    const tMovieObject& play = frontEnd.at("play");
    const tMovieObject& options = frontEnd.at("options");
    const tMovieObject& panel = frontEnd.at("optionsPanel");
    const tMovieObject& back = frontEnd.at("optionsPanel.optionsBack");
    const tMovieObject& tryButton = frontEnd.at("optionsPanel.try");
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--size", "640x360", "--save-frames", folder.string(), "--save-every", "2"},
        {"DISPLAY=" + xvfb.fDisplay()});
    std::atomic<bool> joined{false};
    fWatchForTheFirstJoin(run, joined);
    std::optional<tWindowInfo> window;
    tFrontEndWay way = tFrontEndWay::cNoFrontEnd;
    bool lit = false;
    fs::path before;
    std::optional<fs::path> opened;
    bool closeSent = false;
    run.mWhileRunning = [&](pid_t)
    {
        const std::optional<tAtTheWindow> person = fAtTheWindowOnceShown(xvfb, folder, window, cTitle);
        if (!person)
        {
            return;
        }
        const tAtTheWindow& at = *person;
        way = fJoinWithSpace(at, fit, play, [&] { return joined.load(); });
        if (way == tFrontEndWay::cPlayNotLit)
        {
            at.fWaitFrames(10);
            before = fNewestFrame(folder);
            lit = fClickOnceLit(at, fit, options);
        }
        if (lit)
        {
            opened = fFrameWhere(at, 600,
                                 [&](const fs::path& frame)
                                 { return fShowsButtonIn(frame, fit, tryButton, tryButton.mUp); });
        }
        closeSent = fAskToClose(xvfb.fDisplay(), window->mId);
    };
    const TestSupport::tChildResult result = TestSupport::fRunChild(run);
    ASSERT_TRUE(window) << "no window\n" << result.mErrors;
    ASSERT_NE(way, tFrontEndWay::cNoFrontEnd) << "the front end never showed\n" << result.mErrors;
    ASSERT_NE(way, tFrontEndWay::cNobodyJoined) << "space brought nobody in\n" << result.mErrors;
    ASSERT_TRUE(lit) << "Options never lit under the pointer\n" << result.mErrors;
    ASSERT_TRUE(opened) << "no saved frame showed the options screen\n" << result.mErrors;
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;

    tFrame scene;
    tFrame screen;
    std::string error;
    ASSERT_TRUE(fReadPngFrame(before, scene, error)) << before << ": " << error;
    ASSERT_TRUE(fReadPngFrame(*opened, screen, error)) << *opened << ": " << error;
    const auto dark = [](const tRgb& p) { return std::max({p.mRed, p.mGreen, p.mBlue}) < 40; };
    // Inside the backing's rounded corners.
    const int left = fit.fX(panel.mX + 8.0);
    const int right = fit.fX(panel.mX + panel.mWidth - 8.0);
    const int top = fit.fY(panel.mY + 8.0);
    const int bottom = fit.fY(panel.mY + panel.mHeight - 8.0);
    int behind = 0;
    int showing = 0;
    tRgb worst = back.mColour;
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            const tRgb& was = scene.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (std::max({was.mRed, was.mGreen, was.mBlue}) <= 60 ||
                fCountIn(screen, x - 2, y - 2, x + 3, y + 3, dark) != 25)
            {
                continue;
            }
            ++behind;
            const tRgb& is = screen.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (!fNear(is, back.mColour, 3))
            {
                ++showing;
                worst = is;
            }
        }
    }
    EXPECT_GE(behind, 30) << before << ": too little of the scene behind the screen's backing to look at";
    EXPECT_EQ(showing, 0) << *opened << ": the scene shows through the backing " << back.mColour << ", e.g. "
                          << worst;
}

// The first saved frame, from the one numbered `first` on, that passes the test, at most `frames`
// frames on, every `every`-th frame being saved: each saved frame is looked at in turn, however far
// the program has run ahead of the test (a short sight of the level's game time is not missed).
template <typename tTest>
std::optional<fs::path> fFirstSavedFrameFrom(const tAtTheWindow& at, unsigned long first, unsigned every,
                                             unsigned long frames, const tTest& test)
{
    for (unsigned long number = first; number <= first + frames; number += every)
    {
        const fs::path frame = fFrameNumbered(at.fFolder(), number);
        while (!fs::exists(frame))
        {
            if (fWaitForFrameAfter(at.fFolder(), fNewestFrame(at.fFolder())).empty())
            {
                return std::nullopt;
            }
        }
        if (test(frame))
        {
            return frame;
        }
    }
    return std::nullopt;
}

// The same from the newest saved frame on.
template <typename tTest>
std::optional<fs::path> fFirstSavedFrameWhere(const tAtTheWindow& at, unsigned every, unsigned long frames,
                                              const tTest& test)
{
    return fFirstSavedFrameFrom(at, fSavedFrameNumber(fNewestFrame(at.fFolder())), every, frames, test);
}

// The key the sample tree's keyboard binds to an action of a control profile
// (data/keybindings.xml); empty when it binds none.
std::string fKeyboardKey(const std::string& profile, const std::string& action)
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "keybindings.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t keyboard = text.find("<Keyboard");
    const std::size_t end = text.find("</Keyboard>");
    if (keyboard == std::string::npos || end == std::string::npos)
    {
        return "";
    }
    const std::regex binding("<ControlProfile>" + profile + "</ControlProfile><Name>" + action +
                             "</Name><Key>([A-Z0-9]+)</Key>");
    std::smatch found;
    const std::string bindings = text.substr(keyboard, end - keyboard);
    return std::regex_search(bindings, found, binding) ? found[1].str() : "";
}

// The skirmish level as a newcomer meets it, in a 640 x 360 window of the shipped tree started with
// `--level skirmish_level`: a key brings the player in and a click on "Play" starts the level.
// Its hint (Skirmish_Hint_TakeControl) names the key the keyboard's bindings give the strategy
// camera's taking control of a unit (ProfileCamera's ENTER_EXIT_UNIT), and as the hero comes a
// saved frame shows it over the hero: a line of white text centred where the hero stands (its
// spawn point straight ahead of the level's camera, so the view's middle), wider than a unit's
// name (from 0.85 of the text at 16 stage units a character, the width the development font's
// floating text showed, up to that width). A floating text pops in: it grows to its size over its
// first third of a second, and its first saved frames show it smaller; and which of its glyphs'
// filtered pixels come out white moves with where it lies between pixels as it rises. So the line
// read is the widest over the saved frames of the hint's first second (60 frames: the window's
// frames come at 60 a second), as a person sees it once it has come.
TEST_F(GameWindowNewcomer, TheSkirmishHintsTheKeyThatTakesControlOfTheHero)
{
    const std::map<std::string, std::string> english = fEnglishTexts();
    ASSERT_EQ(english.count("Skirmish_Hint_TakeControl"), 1u);
    const std::string hint = english.at("Skirmish_Hint_TakeControl");
    const std::string key = fKeyboardKey("ProfileCamera", "ENTER_EXIT_UNIT");
    ASSERT_FALSE(key.empty());
    EXPECT_NE((" " + hint + " ").find(" " + key + " "), std::string::npos) << hint << " names no " << key;

    const tXvfb& xvfb = fXvfb();
    constexpr int cWidth = 640;
    constexpr int cHeight = 360;
    const tStageFit fit(cWidth, cHeight);
    // The white text's row of most pixels in the frame that showed it, and its ends.
    struct tLine
    {
        fs::path mFrame;
        int mRow = 0;
        int mLeft = 0;
        int mRight = 0;
        int fWidth() const noexcept { return mRight - mLeft + 1; }
    };
    const auto white = [](const tRgb& p) { return std::min({p.mRed, p.mGreen, p.mBlue}) >= 230; };
    // A glyph's pixel at least half white: the line's ends are read with it, since a thin stroke
    // at an end (the last "l") filters below full white where it lies between pixels (the ground
    // about the text is at most 93 in its darkest channel, the text's own backdrop dark).
    const auto lit = [](const tRgb& p) { return std::min({p.mRed, p.mGreen, p.mBlue}) >= 128; };
    // The rows a line of the development font drawn twice as large takes at half the stage's scale.
    constexpr int cBand = 12;
    const auto lineIn = [&](const fs::path& path) -> std::optional<tLine>
    {
        tFrame frame;
        std::string error;
        if (!fReadPngFrame(path, frame, error) || frame.mWidth != cWidth)
        {
            return std::nullopt;
        }
        // The band of rows of a line of text, the most white pixels in it: a line of text has
        // many glyphs' strokes across it (a unit's floating text over the hero fewer).
        std::vector<int> counts(cHeight);
        for (int y = 0; y < cHeight; ++y)
        {
            counts[y] = fCountIn(frame, 0, y, cWidth, y + 1, white);
        }
        int row = 0;
        int most = 0;
        for (int y = 0; y + cBand <= cHeight; ++y)
        {
            const int count = std::accumulate(counts.begin() + y, counts.begin() + y + cBand, 0);
            if (count > most)
            {
                most = count;
                row = y + cBand / 2;
            }
        }
        if (most < 40)
        {
            return std::nullopt;
        }
        tLine line{path, row, cWidth, -1};
        for (int y = row - cBand / 2; y < row - cBand / 2 + cBand; ++y)
        {
            for (int x = 0; x < cWidth; ++x)
            {
                if (lit(frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))))
                {
                    line.mLeft = std::min(line.mLeft, x);
                    line.mRight = std::max(line.mRight, x);
                }
            }
        }
        return line;
    };
    std::optional<tLine> shown;
    constexpr unsigned cEvery = 3;
    constexpr unsigned long cHintFrames = 60;
    const tPlayedLevel played = fPlayAShippedLevel(
        xvfb, cWidth, cHeight, "skirmish_level", cEvery,
        [&](const tAtTheWindow& at)
        {
            const std::optional<fs::path> frame = fFirstSavedFrameWhere(
                at, cEvery, 1200, [&](const fs::path& path) { return lineIn(path).has_value(); });
            if (!frame)
            {
                return;
            }
            shown = lineIn(*frame);
            fFirstSavedFrameFrom(at, fSavedFrameNumber(*frame), cEvery, cHintFrames,
                                 [&](const fs::path& path)
                                 {
                                     const std::optional<tLine> line = lineIn(path);
                                     if (line && line->fWidth() > shown->fWidth())
                                     {
                                         shown = line;
                                     }
                                     return false;
                                 });
        });
    fExpectThePlayedLevel(played);
    const std::string& log = played.mResult.mErrors;
    EXPECT_EQ(fLinesWith(log, {"Skirmish: hero 0 at "}), 1) << log;
    ASSERT_TRUE(shown) << "no saved frame showed a line of white text as the hero came\n" << log;
    const double full = hint.size() * 16.0 * fit.mScale;
    const int width = shown->fWidth();
    EXPECT_GE(width, 0.85 * full) << shown->mFrame << " row " << shown->mRow;
    EXPECT_LE(width, full + 2.0) << shown->mFrame << " row " << shown->mRow;
    EXPECT_NEAR((shown->mLeft + shown->mRight + 1) / 2.0, cWidth / 2.0, 8.0) << shown->mFrame;
}
} // namespace GameWindowNewcomerTests
