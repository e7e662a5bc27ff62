#include "platform/process/Process.hpp"

#include "support/FakePrograms.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Platform
{
namespace
{
bool fProcessGone(tProcessId id)
{
    // A zombie keeps its /proc entry until it is waited for. The reaper may be held off on a busy
    // machine for as long as it likes: only the test's own limit gives up on it.
    const auto deadline = TestSupport::fTestDeadline();
    while (std::filesystem::exists("/proc/" + std::to_string(id)))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(Process, ChildReadsNothingStartsInItsFolderAndIsReapedOnceLetGo)
{
    TestSupport::tFakePrograms programs;
    const std::string probe = programs.fAdd("probe", "if read line; then echo input; else echo none; fi\n"
                                                     "pwd -P\n");
    std::string output;
    std::uint32_t exitCode = 99;
    const std::string folder = std::filesystem::canonical(programs.mFolder).string();
    ASSERT_TRUE(fRunAndCapture({.mProgram = probe, .mWorkingFolder = folder}, output, nullptr, &exitCode));
    EXPECT_EQ(output, "none\n" + folder + "\n");
    EXPECT_EQ(exitCode, 0u);

    const std::string quick = programs.fAdd("quick", "exit 3\n");
    tChildProcess waited;
    ASSERT_TRUE(waited.fStart({.mProgram = quick}));
    EXPECT_TRUE(waited.fWait(exitCode));
    EXPECT_EQ(exitCode, 3u);
    EXPECT_FALSE(waited.fIsRunning());

    tProcessId id = 0;
    {
        tChildProcess released;
        ASSERT_TRUE(released.fStart({.mProgram = quick}));
        id = released.fId();
    }
    EXPECT_TRUE(fProcessGone(id)) << "the released child was never reaped";
}

TEST(Process, MissingProgramsAreRefusedAtOnce)
{
    TestSupport::tFakePrograms programs;
    tChildProcess child;
    EXPECT_FALSE(child.fStart({.mProgram = programs.mFolder + "/missing"}));
    EXPECT_FALSE(child.fStart({.mProgram = "gavrolt-no-such-program", .mSearchPath = true}));
    EXPECT_FALSE(child.fValid());
    std::uint32_t exitCode = 0;
    EXPECT_FALSE(child.fWait(exitCode));

    std::string output = "old", errors = "old";
    EXPECT_FALSE(
        fRunAndCapture({.mProgram = "gavrolt-no-such-program", .mSearchPath = true}, output, &errors));
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "");
}

TEST(Process, CaptureKeepsStreamsApartOrTogetherAndNeverStalls)
{
    TestSupport::tFakePrograms programs;
    programs.fAdd("both", "echo out1; echo err1 >&2; echo out2\n");
    // Each stream far beyond a pipe's buffer, the error stream written first: a reader that
    // waits for the end of the output first would never see it.
    programs.fAdd("flood", "head -c 1048576 /dev/zero | tr '\\000' e >&2\n"
                           "head -c 1048576 /dev/zero | tr '\\000' o\n");

    std::string output, errors;
    ASSERT_TRUE(fRunAndCapture({.mProgram = "both", .mSearchPath = true}, output, &errors));
    EXPECT_EQ(output, "out1\nout2\n");
    EXPECT_EQ(errors, "err1\n");
    ASSERT_TRUE(fRunAndCapture({.mProgram = "both", .mSearchPath = true}, output, nullptr));
    EXPECT_EQ(output, "out1\nerr1\nout2\n");

    ASSERT_TRUE(fRunAndCapture({.mProgram = "flood", .mSearchPath = true}, output, &errors));
    EXPECT_EQ(output, std::string(1048576, 'o'));
    EXPECT_EQ(errors, std::string(1048576, 'e'));
}

TEST(Process, CapturesRunOnSeveralThreadsAtOnce)
{
    TestSupport::tFakePrograms programs;
    programs.fAdd("echoes", "echo \"$1\"; echo \"$1\" >&2\n");
    std::string outputs[4], errors[4];
    bool results[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                for (int round = 0; round < 5 && results[i]; ++round)
                {
                    const std::string arguments[] = {"echoes", "thread" + std::to_string(i)};
                    results[i] =
                        fRunAndCapture({.mProgram = "echoes", .mArguments = arguments, .mSearchPath = true},
                                       outputs[i], &errors[i]);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(results[i]);
        EXPECT_EQ(outputs[i], "thread" + std::to_string(i) + "\n");
        EXPECT_EQ(errors[i], outputs[i]);
    }
}

TEST(Process, RunningProcessesAndTheirNames)
{
    const std::vector<tProcessId> ids = fProcessIds();
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), fCurrentProcessId()));
    std::string name;
    ASSERT_TRUE(fProcessName(fCurrentProcessId(), name));
    EXPECT_EQ(name, "platform_process_tests");
    EXPECT_FALSE(fProcessName(0, name));
    EXPECT_FALSE(fProcessName(-5, name));
}
} // namespace
} // namespace Platform
