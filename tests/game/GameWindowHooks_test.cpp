// Test pads, a hook of the development program only, on an X display of its own (Xvfb; the test
// is skipped when it cannot start): a file of pad commands that plugs a pad and presses its A
// button in the front end brings a player in with that pad in the development program; the
// shipped program, given the same file, plugs no pad and brings nobody in.

#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <string>

// Named apart from the other window tests, which the build compiles together.
namespace GameWindowHooksTests
{
using namespace GameTests;

using GameWindowHooks = tWindowTest;

void fPadCommand(const fs::path& file, const std::string& line)
{
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line << "\n";
}

// The program's run in the front end, the pad plugged and its A button pressed once the front end
// shows; the window closed 30 frames after the button is let go.
struct tPadRun
{
    TestSupport::tChildResult mResult;
    bool mFrontEnd = false;
    bool mCloseSent = false;
};

tPadRun fPressAPadInTheFrontEnd(const tXvfb& xvfb, const char* program)
{
    constexpr int cWidth = 320;
    constexpr int cHeight = 180;
    const tGameTree tree(true, program);
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    const fs::path pads = tree.fTree() / "pads";
    std::ofstream(pads, std::ios::binary).flush();
    const fs::path folder = tree.fTree() / "frames";
    TestSupport::tChildRun run = tree.fProgramRun(
        {"--window", "--fast", "--size", std::to_string(cWidth) + "x" + std::to_string(cHeight),
         "--save-frames", folder.string(), "--save-every", "2"},
        {"DISPLAY=" + xvfb.fDisplay(), "GAVROLT_TEST_PADS=" + pads.string()});
    const tStageFit fit(cWidth, cHeight);
    const std::map<std::string, tMovieObject> frontEnd = fMovieObjects("frontend");
    const tMovieObject play = frontEnd.count("play") != 0 ? frontEnd.at("play") : tMovieObject();
    tPadRun result;
    std::atomic<bool> plugged{false};
    std::atomic<bool> joined{false};
    run.mOnErrorLine = [&](const std::string& line)
    {
        plugged = plugged || line.starts_with("Test pad 0 plugged in");
        joined = joined || line.starts_with("Player 0 joined: ");
    };
    run.mWhileRunning = [&](pid_t)
    {
        std::optional<tWindowInfo> window;
        const std::optional<tAtTheWindow> at =
            fAtTheWindowOnceShown(xvfb, folder, window, "Gavrolt: Dellquist 1.0.0.104953");
        if (!at)
        {
            return;
        }
        result.mFrontEnd = fWithinFrames(
            *at, 3600, [&] { return fShowsButtonIn(fNewestFrame(folder), fit, play, play.mUp); });
        if (result.mFrontEnd)
        {
            // SDL hands a window without the focus no pad input (there is no window manager).
            at->fFocus();
            // The program tells each command it takes: the button is pressed once the pad is in
            // (or 300 frames on), and let go once a player is in (or 300 frames on).
            fPadCommand(pads, "plug");
            fWithinFrames(*at, 300, [&] { return plugged.load(); });
            fPadCommand(pads, "button 0 a 1");
            fWithinFrames(*at, 300, [&] { return joined.load(); });
            fPadCommand(pads, "button 0 a 0");
            at->fWaitFrames(30);
        }
        result.mCloseSent = fAskToClose(xvfb.fDisplay(), at->fWindow().mId);
    };
    result.mResult = TestSupport::fRunChild(run);
    return result;
}

TEST_F(GameWindowHooks, APadFileBringsAPlayerInWithTheDevelopmentProgramOnly)
{
    const struct
    {
        const char* mWhat;
        const char* mProgram;
        int mLines;
    } programs[] = {{"the development program", GAV_GAME_PROGRAM, 1},
                    {"the shipped program", GAV_SHIPPED_GAME_PROGRAM, 0}};
    for (const auto& program : programs)
    {
        SCOPED_TRACE(program.mWhat);
        const tPadRun run = fPressAPadInTheFrontEnd(fXvfb(), program.mProgram);
        const std::string& log = run.mResult.mErrors;
        ASSERT_TRUE(run.mFrontEnd) << "the front end never showed\n" << log;
        EXPECT_TRUE(run.mCloseSent);
        EXPECT_EQ(run.mResult.fExitCode(), 0) << log;
        EXPECT_EQ(fLinesWith(log, {"Test pad 0 plugged in"}), program.mLines) << log;
        EXPECT_EQ(fLinesWith(log, {"Player 0 joined: local user 0 (gamepad 0)"}), program.mLines) << log;
        EXPECT_EQ(fLinesWith(log, {"Player 0 joined: "}), program.mLines) << log;
        EXPECT_EQ(fLinesWith(log, {"Test pads: "}), 0) << log;
    }
}
} // namespace GameWindowHooksTests
