/*
 * Checks how log lines reach the registered outputs and how groups are switched on and off. The
 * text checks read a tLogCapture, which is itself a registered output and so takes one place in
 * the list while a test holds it. The tests that change the enabled mask use a fixture that puts
 * it back, because the mask is shared by the whole process.
 */
#include "engine/base/debug/Log.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarLogFlag.hpp"
#include "engine/base/debug/tLogCapture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
std::string gSecondOutput;

void fSecondOutput(const char* line)
{
    gSecondOutput += line;
}
} // namespace

TEST(Log, LinesReachEveryOutputUntilItIsRemoved)
{
    tLogCapture capture;
    fLogRaw(LOG_GROUP_MEMORY, "%s %u\n", "pages", 12u);
    EXPECT_EQ(capture.fText(), "pages 12\n");

    gSecondOutput.clear();
    ASSERT_TRUE(fAddLogOutput(&fSecondOutput));
    fLogRaw(LOG_GROUP_NONE, "both\n");
    fRemoveLogOutput(&fSecondOutput);
    // The second removal finds nothing listed and must leave the capture registered, which the
    // "one" line then shows.
    fRemoveLogOutput(&fSecondOutput);
    fLogRaw(LOG_GROUP_NONE, "one\n");
    EXPECT_EQ(capture.fText(), "pages 12\nboth\none\n");
    EXPECT_EQ(gSecondOutput, "both\n");
}

TEST(Log, TheListHoldsThirtyTwoOutputs)
{
    tLogCapture capture;
    // Starts at 1 because the capture already holds a place; the same function is then accepted 31
    // times, so duplicates are allowed.
    u32 added = 1;
    while (fAddLogOutput(&fSecondOutput))
    {
        ++added;
    }
    EXPECT_EQ(added, cMaxLogOutputs);
    // The condition holds for 32 down to 2, so 31 removals match the 31 additions.
    while (added-- > 1)
    {
        fRemoveLogOutput(&fSecondOutput);
    }
    EXPECT_TRUE(fAddLogOutput(&fSecondOutput));
    fRemoveLogOutput(&fSecondOutput);
}

TEST(Log, LongLinesAreCut)
{
    tLogCapture capture;
    const std::string longText(20000, 'x');
    fLogRaw(LOG_GROUP_NONE, "%s", longText.c_str());
    EXPECT_EQ(capture.fText().size(), 9000u);
}

// Restores the enabled mask that a test changes.
class LogGroups : public ::testing::Test
{
protected:
    ~LogGroups() override { fSetLogEnabledMask(mSaved); }
    // Read when the fixture is built, which GoogleTest does anew for each test, so it holds the
    // mask from before the test body.
    const u64 mSaved = fLogEnabledMask();
};

TEST_F(LogGroups, TheEngineGroupsAreRegisteredWithNoneScriptAndDevMenuOn)
{
    ASSERT_GE(fLogGroupCount(), 23u);
    EXPECT_STREQ(fLogGroup(LOG_GROUP_XLSP).mName, "LSP");
    EXPECT_STREQ(fLogGroup(LOG_GROUP_XLSP).mDisplayName, "Log:LSP");
    EXPECT_STREQ(fLogGroup(LOG_GROUP_PATHFINDING).mEnumName, "LOG_GROUP_PATHFINDING");
    EXPECT_EQ(fLogGroup(LOG_GROUP_HTTP).mMask, u64(1) << 21);
    for (u32 id = 0; id < LOG_GROUP_ENGINE_COUNT; ++id)
    {
        const bool on = id == LOG_GROUP_NONE || id == LOG_GROUP_SCRIPT || id == LOG_GROUP_DEVMENU;
        EXPECT_EQ(fLogGroupEnabled(id), on) << fLogGroup(id).mName;
        EXPECT_NE(tDevMenu::fInstance().fFindVariable(std::string("Debug_Log_Flags_") + fLogGroup(id).mName),
                  nullptr);
    }
}

TEST_F(LogGroups, AGroupAboveThirtyTwoUsesTheHighWordAndOnlyNamedGroupsGetAVariable)
{
    // Bit 40 would be lost in a mask computed with 32 bits. The null enumeration name is what
    // keeps the dev variable from being made.
    fRegisterLogGroup(40, "HighGroup", "Log:HighGroup", nullptr);
    EXPECT_EQ(fLogGroup(40).mMask, u64(1) << 40);
    EXPECT_EQ(tDevMenu::fInstance().fFindVariable("Debug_Log_Flags_HighGroup"), nullptr);
    fSetLogEnabledMask(u64(1) << 40);
    EXPECT_TRUE(fLogGroupEnabled(40));
    EXPECT_FALSE(fLogGroupEnabled(8));
}

TEST_F(LogGroups, TheVariableOfAGroupSwitchesOnlyItsBit)
{
    auto* audio = static_cast<tDevVarLogFlag*>(tDevMenu::fInstance().fFindVariable("Debug_Log_Flags_Audio"));
    ASSERT_NE(audio, nullptr);
    const u64 before = fLogEnabledMask();
    std::string text;
    audio->fValueText(text, 0);
    EXPECT_EQ(text, "hide");

    // Case does not matter for "log"; another word such as "yes" switches the group off.
    audio->fSetItemFromText(0, "LoG");
    EXPECT_EQ(fLogEnabledMask(), before | (u64(1) << 12));
    audio->fValueText(text, 0);
    EXPECT_EQ(text, "LOG");
    audio->fSetItemFromText(0, "yes");
    EXPECT_EQ(fLogEnabledMask(), before);

    // Numbers go by magnitude: 0.00001 counts as zero, while -0.5 switches the group on.
    const f32 small[4] = {0.00001f, 0, 0, 0};
    audio->fSetFromNumbers(small);
    EXPECT_FALSE(audio->fEnabled());
    const f32 negative[4] = {-0.5f, 0, 0, 0};
    audio->fSetFromNumbers(negative);
    EXPECT_TRUE(audio->fEnabled());
}

TEST_F(LogGroups, PrintsOfADisabledGroupAreDropped)
{
    tLogCapture capture;
    fEnableLogGroup(LOG_GROUP_AUDIO, false);
    fLogPrint(LOG_GROUP_AUDIO, "quiet %d\n", 1);
    fLogPrint(LOG_GROUP_SCRIPT, "heard %d\n", 2);
    // A negative id has no bit in the mask, so its line must be dropped.
    fLogPrint(-1, "never\n");
    EXPECT_EQ(capture.fText(), "heard 2\n");
}
} // namespace Ekr
