#include "support/XDisplay.hpp"

#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport
{
namespace
{
// This process's children by their parent in /proc (a process that outlived its own parent comes
// here: this process is its subreaper).
std::set<pid_t> fChildrenHere()
{
    std::set<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
    {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
        {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const std::size_t close = line.rfind(')');
        char state = 0;
        int parent = 0;
        if (close != std::string::npos && std::istringstream(line.substr(close + 1)) >> state >> parent &&
            parent == ::getpid())
        {
            children.insert(std::stoi(name));
        }
    }
    return children;
}

struct tProbeRun
{
    tChildResult mResult;
    // The display servers the probe told.
    std::vector<pid_t> mServers;
    // This process's children still running once they had until the test's deadline to end.
    std::set<pid_t> mLeft;
};

// Runs the probe's tests that the filter names, with the environment given (and the probe sent
// SIGKILL once it told its first display, with `kill`), and waits for everything it started to
// end: a process it left comes to this one, which reaps it, or names it once the test's time is
// up and ends it.
tProbeRun fRunProbe(const std::string& filter, const std::vector<std::string>& environment, bool kill = false)
{
    static const bool reaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    EXPECT_TRUE(reaper);
    tProbeRun probe;
    tChildRun run;
    run.mProgram = GAV_X_DISPLAY_PROBE;
    run.mArguments = {"--gtest_filter=" + filter};
    run.mEnvironment = environment;
    if (kill)
    {
        run.mSignalWhen = "probe: Xvfb ";
        run.mSignal = SIGKILL;
    }
    run.mOnErrorLine = [&](const std::string& line)
    {
        int pid = 0;
        if (std::sscanf(line.c_str(), "probe: Xvfb %d on ", &pid) == 1)
        {
            probe.mServers.push_back(pid);
        }
    };
    probe.mResult = fRunChild(run);
    const auto deadline = fTestDeadline();
    for (;;)
    {
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended > 0)
        {
            continue;
        }
        probe.mLeft = fChildrenHere();
        if (probe.mLeft.empty() || std::chrono::steady_clock::now() >= deadline)
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const pid_t left : probe.mLeft)
    {
        ::kill(left, SIGKILL);
        ::waitpid(left, nullptr, 0);
    }
    return probe;
}

std::string fNames(const std::set<pid_t>& pids)
{
    std::string names;
    for (const pid_t pid : pids)
    {
        names += " " + std::to_string(pid);
    }
    return names;
}

// A test whose window vanished (an X error), one whose display went (the connection lost), and one
// after them: the first two fail, each alone, and the third runs and passes; every server ended.
TEST(XDisplay, AVanishedWindowOrALostDisplayFailsThatTestAloneAndTheNextRuns)
{
    const tProbeRun probe = fRunProbe(
        "XDisplayProbe.AWindowThatVanishes:XDisplayProbe.LosesItsDisplay:XDisplayProbe.TheNextTestRuns", {});
    const tChildResult& result = probe.mResult;
    const std::string all = result.mOutput + result.mErrors;
    EXPECT_EQ(result.fExitCode(), 1) << all;
    EXPECT_NE(result.mOutput.find("[  FAILED  ] XDisplayProbe.AWindowThatVanishes ("), std::string::npos)
        << all;
    EXPECT_NE(result.mOutput.find("[  FAILED  ] XDisplayProbe.LosesItsDisplay ("), std::string::npos) << all;
    EXPECT_NE(result.mOutput.find("[       OK ] XDisplayProbe.TheNextTestRuns ("), std::string::npos) << all;
    EXPECT_NE(result.mOutput.find(" 2 FAILED TESTS"), std::string::npos) << all;
    // Each failure says what went wrong, and the test went on after it.
    EXPECT_NE(result.mOutput.find("BadWindow"), std::string::npos) << all;
    EXPECT_NE(result.mOutput.find("X_SendEvent"), std::string::npos) << all;
    EXPECT_NE(result.mOutput.find("the connection to the X server was lost"), std::string::npos) << all;
    EXPECT_NE(result.mErrors.find("probe: went on after the X error"), std::string::npos) << all;
    EXPECT_NE(result.mErrors.find("probe: went on after the connection was lost"), std::string::npos) << all;
    EXPECT_EQ(probe.mServers.size(), 3u) << all;
    EXPECT_TRUE(result.mOutputEnded);
    EXPECT_TRUE(probe.mLeft.empty()) << "left running:" << fNames(probe.mLeft);
}

// A test program that ends in the middle of a test, by Xlib's exit or by SIGKILL, leaves neither its
// display's server nor its output behind: CTest, which reads that output to its end, goes on.
TEST(XDisplay, AProgramEndedMidTestLeavesNoServerAndNoOutputOpen)
{
    struct tCase
    {
        const char* mEnd;
        bool mKill;
    };
    for (const tCase& end : {tCase{"exit", false}, tCase{"wait", true}})
    {
        SCOPED_TRACE(end.mEnd);
        const tProbeRun probe = fRunProbe("XDisplayProbe.EndsWhileItsDisplayRuns",
                                          {std::string("GAV_PROBE_END=") + end.mEnd}, end.mKill);
        const tChildResult& result = probe.mResult;
        if (end.mKill)
        {
            EXPECT_EQ(result.fSignal(), SIGKILL) << result.mErrors;
        }
        else
        {
            EXPECT_EQ(result.fExitCode(), 1) << result.mErrors;
        }
        EXPECT_EQ(probe.mServers.size(), 1u) << result.mErrors;
        EXPECT_TRUE(result.mOutputEnded) << "the probe's output was held open after its end";
        EXPECT_TRUE(probe.mLeft.empty()) << "left running:" << fNames(probe.mLeft);
    }
}
} // namespace
} // namespace TestSupport
