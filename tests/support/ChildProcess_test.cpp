/*
 * Runs ordinary system programs through fRunChild and tServerProcess and checks what comes back.
 * Each test fills a tChildRun, hands it over and compares the tChildResult, or the server's state,
 * with what the program is known to do. Most programs are found by name on PATH, and the test of a
 * kept id also reads /proc, so both must be there.
 */
#include "support/ChildProcess.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>

namespace TestSupport
{
namespace
{
TEST(ChildProcess, ArgumentsArriveAsGivenAndAreNeverShellText)
{
    tChildRun run;
    run.mProgram = "printf";
    // printf reuses its format until its arguments run out, so seven arguments give seven
    // bracketed lines, the empty one as "[]". The doubled backslash leaves the line end for printf
    // itself to make.
    run.mArguments = {"[%s]\\n", "two words", "$HOME", "'quoted'", "a;b|c && d", "*", "", "`id`"};
    const tChildResult result = fRunChild(run);
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(result.mOutput, "[two words]\n[$HOME]\n['quoted']\n[a;b|c && d]\n[*]\n[]\n[`id`]\n");
}

TEST(ChildProcess, AddedSettingsReplaceInheritedOnesAndTheWorkingFolderIsUsed)
{
    ::setenv("GAV_CHILD_SETTING", "inherited", 1);
    tChildRun settings;
    settings.mProgram = "printenv";
    settings.mArguments = {"GAV_CHILD_SETTING", "GAV_CHILD_ADDED"};
    settings.mEnvironment = {"GAV_CHILD_SETTING=added", "GAV_CHILD_ADDED=yes"};
    // The inherited value must still be set during this run: only then does "added" show that it
    // was replaced.
    const tChildResult printed = fRunChild(settings);
    ::unsetenv("GAV_CHILD_SETTING");
    EXPECT_EQ(printed.fExitCode(), 0) << printed.mErrors;
    EXPECT_EQ(printed.mOutput, "added\nyes\n");

    const tTempFolder folder;
    tChildRun where;
    where.mProgram = "pwd";
    where.mWorkingFolder = folder.fString();
    const tChildResult result = fRunChild(where);
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    // The temporary folder may be reached through a symbolic link, which pwd resolves; canonical
    // does the same to the expected path.
    EXPECT_EQ(result.mOutput, std::filesystem::canonical(folder.fPath()).string() + "\n");
}

TEST(ChildProcess, AWritePastTheFileSizeLimitFailsAndDoesNotKill)
{
    const tTempFolder folder;
    tChildRun run;
    run.mProgram = "dd";
    run.mArguments = {"if=/dev/zero", "of=out", "bs=100", "count=1"};
    run.mWorkingFolder = folder.fString();
    // dd offers 100 bytes against a limit of 16: the first 16 are written, and the write of the
    // other 84 fails.
    run.mFileSizeLimit = 16;
    const tChildResult result = fRunChild(run);
    // Such a write also raises SIGXFSZ, which ends a program by default; an exit, even with a
    // failure code, shows that it did not.
    ASSERT_TRUE(result.fExited()) << "status " << result.mStatus;
    EXPECT_NE(result.fExitCode(), 0);
    EXPECT_NE(result.mErrors.find("File too large"), std::string::npos) << result.mErrors;
    EXPECT_EQ(std::filesystem::file_size(folder.fPath() / "out"), 16u);
}

TEST(ChildProcess, ProgramsThatCannotStartOrOutliveTheirTimeHaveNoExitStatus)
{
    tChildRun missing;
    missing.mProgram = "/nonexistent/program";
    EXPECT_FALSE(fRunChild(missing).fExited());

    tChildRun sleeper;
    sleeper.mProgram = "sleep";
    sleeper.mArguments = {"30"};
    sleeper.mTimeoutMs = 200;
    const tChildResult result = fRunChild(sleeper);
    EXPECT_EQ(result.mStatus, -1);
    EXPECT_FALSE(result.fExited());
}

// The program waits for what the notice makes: the notice comes while it runs, and once though
// the text comes twice.
TEST(ChildProcess, TheNoticeComesOnceWhileTheProgramRuns)
{
    const tTempFolder folder;
    tChildRun run;
    run.mProgram = "sh";
    run.mArguments = {"-c",
                      "echo ready >&2; echo ready >&2; while [ ! -e go ]; do sleep 0.01; done; echo went"};
    run.mWorkingFolder = folder.fString();
    run.mNoticeWhen = "ready";
    // A plain int will do: the notice is called on the thread that is inside fRunChild.
    int notices = 0;
    run.mOnNotice = [&]
    {
        ++notices;
        std::ofstream(folder.fPath() / "go").put('\n');
    };
    const tChildResult result = fRunChild(run);
    EXPECT_EQ(result.fExitCode(), 0) << "status " << result.mStatus;
    EXPECT_EQ(result.mOutput, "went\n");
    EXPECT_EQ(notices, 1);
}

// A kept id reaches the program while it runs, and nothing once it is reaped (the system may give
// its number to another program then); what it left running in its group ends with it.
TEST(ChildProcess, AKeptIdIsSignalledOnlyUntilTheProgramIsReaped)
{
    tChildRun run;
    run.mProgram = "sh";
    // The shell prints its own id and that of the background sleep. exec keeps the shell's id for
    // the second sleep, so SIGTERM to the first number ends the program itself. The background
    // sleep gives up its output, or it would hold the run's pipes open.
    run.mArguments = {"-c", "sleep 30 >/dev/null 2>&1 & echo $$ $! >&2; exec sleep 30"};
    pid_t kept = 0;
    pid_t started = 0;
    bool sent = false;
    run.mOnErrorLine = [&](const std::string& line)
    {
        std::istringstream(line) >> kept >> started;
        sent = fSignalIfRunning(kept, SIGTERM);
    };
    const tChildResult result = fRunChild(run);
    EXPECT_TRUE(sent);
    EXPECT_EQ(result.fSignal(), SIGTERM) << "status " << result.mStatus;
    EXPECT_FALSE(fSignalIfRunning(kept, SIGTERM));
    // To kill, 0 would mean the caller's whole process group.
    EXPECT_FALSE(fSignalIfRunning(0, SIGTERM));

    const std::filesystem::path left = "/proc/" + std::to_string(started);
    const auto fRuns = [&]
    {
        // The line starts with the id, the name in parentheses and the state. A process that has
        // ended but is not yet reaped shows "Z" and counts as gone, as does a missing file.
        std::ifstream status(left / "stat");
        std::string pid, name, state;
        return bool(status >> pid >> name >> state) && state != "Z";
    };
    // Shorter than the sleep's 30 seconds, so that its natural end is not taken for the group's.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fRuns() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(fRuns()) << "what the program started in its group still runs: " << left;
}

TEST(ServerProcess, StartsOnItsFirstLineAndEndsWhenItsInputCloses)
{
    tServerProcess server;
    tChildRun run;
    // A stand-in server that ignores SIGTERM: only the end of its input ends it.
    run.mProgram = "sh";
    // An ignored signal stays ignored across exec, so cat ignores SIGTERM too and exits with 0 at
    // the end of its input.
    run.mArguments = {"-c", "trap '' TERM; echo listening on 1234; exec cat > /dev/null"};
    ASSERT_TRUE(server.fStart(run));
    EXPECT_EQ(server.fFirstLine(), "listening on 1234");
    EXPECT_TRUE(server.fRunning());
    const int status = server.fStop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(server.fRunning());
    EXPECT_EQ(server.fStop(), -1) << "stopped already";
}

TEST(ServerProcess, OneThatPrintsNoLineInTimeIsStopped)
{
    tServerProcess server;
    tChildRun run;
    run.mProgram = "sleep";
    run.mArguments = {"30"};
    run.mTimeoutMs = 200;
    EXPECT_FALSE(server.fStart(run));
    EXPECT_FALSE(server.fRunning());

    // The arguments stay, but true ignores them: here the output ends early, where before the time
    // ran out.
    run.mProgram = "true";
    EXPECT_FALSE(server.fStart(run)) << "ended without a line";
}
} // namespace
} // namespace TestSupport
