#include "engine/base/os/tProcess.hpp"

#include "platform/file/FileSystem.hpp"
#include "support/FakePrograms.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace Ekr
{
namespace
{
// The stand-in programs lie on the drive "x:".
class Process : public ::testing::Test
{
protected:
    Process() { Platform::fSetDriveFolder('x', mPrograms.mFolder); }
    ~Process() override { Platform::fSetDriveFolder('x', ""); }

    bool fExists(const std::string& name) const
    {
        return std::filesystem::exists(mPrograms.mFolder + "/" + name);
    }

    TestSupport::tFakePrograms mPrograms;
    const tFilePathPtr mProgram{"x:\\prog"};
    const tFilePathPtr mFolder{"x:"};
};

TEST_F(Process, ArgumentsArriveAsGivenAndNoneRunsAsACommand)
{
    mPrograms.fAddLogging("prog");
    const std::vector<std::string> plain = {"a", "b"};
    ASSERT_TRUE(fLaunchProcess(mProgram, plain, mFolder, true, false));
    const std::vector<std::string> hostile = {
        "two words \"quoted\" 'single'; touch marker1 && $(touch marker2) `touch marker3`"};
    ASSERT_TRUE(fLaunchProcess(mProgram, hostile, mFolder, true, false));
    // Verbatim, the first argument is the program's own name.
    const std::vector<std::string> verbatim = {"own-name", "c"};
    ASSERT_TRUE(fLaunchProcess(mProgram, verbatim, mFolder, true, true));
    EXPECT_EQ(mPrograms.fLog("prog"), "[a]\n[b]\n[" + hostile[0] + "]\n[c]\n");
    EXPECT_FALSE(fExists("marker1") || fExists("marker2") || fExists("marker3"));
}

TEST_F(Process, JoinedArgumentsBeyondTheLimitAreRefused)
{
    mPrograms.fAddLogging("prog");
    // Two arguments and the blank between them.
    const auto arguments = [](std::size_t length) {
        return std::vector<std::string>{std::string(length - 2, 'a'), "b"};
    };
    EXPECT_TRUE(fLaunchProcess(mProgram, arguments(1021), mFolder, true, false));
    EXPECT_FALSE(fLaunchProcess(mProgram, arguments(1022), mFolder, true, false));
    EXPECT_TRUE(fLaunchProcess(mProgram, arguments(1023), mFolder, true, true));
    EXPECT_FALSE(fLaunchProcess(mProgram, arguments(1024), mFolder, true, true));
    EXPECT_EQ(mPrograms.fLog("prog"), "[" + std::string(1019, 'a') + "]\n[b]\n[b]\n");
}

TEST_F(Process, MissingProgramsFailAndWaitsLastUntilTheEnd)
{
    EXPECT_FALSE(fLaunchProcess(tFilePathPtr("x:\\missing"), {}, mFolder, false, false));
    EXPECT_FALSE(fLaunchProcess(tFilePathPtr("x:\\missing"), {}, mFolder, true, false));
    EXPECT_FALSE(fLaunchProcess(tFilePathPtr("x:\\..\\..\\climbs"), {}, mFolder, true, false));

    mPrograms.fAdd("slow", "sleep 0.2; echo done > ended\n");
    ASSERT_TRUE(fLaunchProcess(tFilePathPtr("x:\\slow"), {}, mFolder, true, false));
    EXPECT_TRUE(fExists("ended"));

    // Held in a process, a program runs until told to end; its code is read once it has.
    mPrograms.fAdd("gated", "while [ ! -e go ]; do sleep 0.01; done; exit 7\n");
    tProcess process;
    ASSERT_TRUE(process.fStart(tFilePathPtr("x:\\gated"), {}, mFolder));
    EXPECT_TRUE(process.fIsValid());
    EXPECT_TRUE(process.fIsRunning());
    std::ofstream(mPrograms.mFolder + "/go") << "";
    EXPECT_EQ(process.fWaitForExit(), 7u);
    EXPECT_FALSE(process.fIsRunning());
    EXPECT_EQ(tProcess().fWaitForExit(), 1u);
}

TEST_F(Process, ProgramsNobodyWaitsForLeaveNoZombie)
{
    mPrograms.fAdd("quick", "echo $$ > pid\n");
    ASSERT_TRUE(fLaunchProcess(tFilePathPtr("x:\\quick"), {}, mFolder, false, false));
    // Its id, once it has written it.
    std::string id;
    for (int i = 0; i < 2000 && id.empty(); ++i)
    {
        std::ifstream(mPrograms.mFolder + "/pid") >> id;
        fSleep(5);
    }
    ASSERT_FALSE(id.empty());
    // A zombie keeps its /proc entry until it is collected.
    bool gone = false;
    for (int i = 0; i < 2000 && !gone; ++i)
    {
        gone = !std::filesystem::exists("/proc/" + id);
        fSleep(5);
    }
    EXPECT_TRUE(gone);
}
} // namespace
} // namespace Ekr
