#include "engine/app/tDebugConsole.hpp"

#include "engine/base/debug/Log.hpp"
#include "platform/console/Console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
std::vector<std::pair<std::string, u16>> gWritten;

void fRecord(const char* text, u16 attribute)
{
    gWritten.emplace_back(text, attribute);
}

class DebugConsole : public ::testing::Test
{
protected:
    DebugConsole()
    {
        gWritten.clear();
        mPrevious = Platform::fSetConsoleHook(&fRecord);
    }
    ~DebugConsole() override { Platform::fSetConsoleHook(mPrevious); }

    using tLines = std::vector<std::pair<std::string, u16>>;
    Platform::tConsoleHook mPrevious = nullptr;
};

class tQuietConsole : public tDebugConsole
{
public:
    bool fAcceptLine(const char* text) override { return text[0] != '#'; }
};
} // namespace

TEST_F(DebugConsole, PrefixesAreColouredAndTheRestIsPlain)
{
    tDebugConsole console;
    console.fPrint("before opening");
    EXPECT_TRUE(gWritten.empty());
    EXPECT_EQ(console.fOpen("Gavrolt\n", 1), 0x8F);
    console.fPrint("!WARNING! low memory\n");
    console.fPrint("@ error\n");
    console.fPrint("@error\n");
    console.fPrint("-> done\n");
    const tLines expected{{"Gavrolt\n", 0x8E}, {"!WARNING!", 0x8C}, {" low memory\n", 0x8F},
                          {"@ ", 0x84},        {"error\n", 0x8F},   {"@error\n", 0x8F},
                          {"-> ", 0x8A},       {"done\n", 0x8F}};
    EXPECT_EQ(gWritten, expected);
    EXPECT_EQ(console.mWarningCount, 1u);
    EXPECT_EQ(console.mWarnings.fCount(), 0u);
}

TEST_F(DebugConsole, KeptWarningsAreDistinct)
{
    tDebugConsole console;
    console.mKeepWarnings = 1;
    console.fOpen("", 0);
    for (int i = 0; i < 3; ++i)
    {
        console.fPrint("!WARNING!same text");
    }
    console.fPrint("!WARNING!other text");
    EXPECT_EQ(console.mWarningCount, 4u);
    ASSERT_EQ(console.mWarnings.fCount(), 2u);
    EXPECT_EQ(console.mWarnings[0], "same text");
    EXPECT_EQ(console.mWarnings[1], "other text");
}

TEST_F(DebugConsole, TheLogReachesTheOpenConsoleOnly)
{
    tQuietConsole console;
    console.fOpen(">> log\n", 1);
    gWritten.clear();
    fLogRaw(LOG_GROUP_NONE, "Output from file x\n");
    fLogRaw(LOG_GROUP_NONE, "# filtered\n");
    const tLines expected{{"Output from file", 0x89}, {" x\n", 0x8F}};
    EXPECT_EQ(gWritten, expected);
    console.fClose(false);
    gWritten.clear();
    testing::internal::CaptureStderr();
    fLogRaw(LOG_GROUP_NONE, "after closing\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after closing\n");
    EXPECT_TRUE(gWritten.empty());
}
} // namespace Ekr
