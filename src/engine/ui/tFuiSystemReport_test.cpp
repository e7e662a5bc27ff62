/*
 * Checks the text the UI system gives about itself: memory usage lines, names for result codes and
 * value types, and the step profile fed by debugger lines. Most of it goes through static
 * functions of tFuiSystem and needs no device; the last test starts the system on the fixture's
 * device and reads a whole report. The step profile may already hold entries, so its checks
 * compare with a depth and a count read beforehand.
 */
#include "engine/ui/tFuiSystem.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/ui/tFuiTest_test.hpp"
#include "platform/flash/RendererKit.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// Expected lines by hand: U x 100 / L and B x 100 / M dropping the remainder, kilobytes as
// bytes / 1024.
TEST(FuiSystemReport, UsageLinesCompareUseWithTheLimits)
{
    struct tCase
    {
        u32 mUsed;
        u32 mLimit;
        u32 mBytes;
        u32 mByteLimit;
        const char* mLine;
    };
    // The third row needs a product wider than 32 bits: 4000000000 x 100 / 4294967295 is 93. A
    // limit of zero gives 0% instead of a division, even with 5 in use, and 1023 bytes drop to
    // 0KB.
    const tCase cases[] = {
        {1, 1, 8388608, 16777216, "   Render Targets = 1 of 1 (100%) (8192 of 16384KB (50%))\n"},
        {0, 0, 0, 0, "   Render Targets = 0 of 0 (0%) (0 of 0KB (0%))\n"},
        {2, 3, 4000000000u, 4294967295u, "   Render Targets = 2 of 3 (66%) (3906250 of 4194303KB (93%))\n"},
        {5, 0, 1023, 0, "   Render Targets = 5 of 0 (0%) (0 of 0KB (0%))\n"},
    };
    for (const tCase& c : cases)
    {
        tFixedStringN<256> text;
        tFuiSystem::fWriteUsageLine(text, "Render Targets", c.mUsed, c.mLimit, c.mBytes, c.mByteLimit);
        EXPECT_EQ(text.fView(), c.mLine);
    }
}

TEST(FuiSystemReport, ResultAndValueTypeNames)
{
    const std::pair<s32, const char*> results[] = {
        {0, "IGGY_RESULT_SUCCESS"},
        {103, "IGGY_RESULT_Warning_Actionscript"},
        {202, "IGGY_RESULT_Warning_ThrewException"},
        {408, "IGGY_RESULT_Error_ValuePath"},
        {504, "IGGY_RESULT_Error_UndefinedEntity"},
        {1001, "IGGY_RESULT_Error_OutOfMemory"},
        {300, "IGGY_RESULT_???"},
        {-1, "IGGY_RESULT_???"},
    };
    for (const auto& [code, name] : results)
    {
        EXPECT_STREQ(tFuiSystem::fResultName(code), name) << code;
    }
    // 9 is a gap inside the range, while 0 and 18 lie just past its ends; all three get the
    // placeholder name.
    const std::pair<u32, const char*> types[] = {{1, "undefined"}, {5, "string_UTF8"}, {8, "valuepath"},
                                                 {9, "???"},       {10, "array"},      {17, "class"},
                                                 {0, "???"},       {18, "???"}};
    for (const auto& [type, name] : types)
    {
        EXPECT_STREQ(tFuiSystem::fValueTypeName(type), name) << type;
    }
}

TEST(FuiSystemReport, DebuggerLinesFeedTheStepProfile)
{
    const tScopedDevVar enabled("Fui_DebugProfile_Enable", "true");
    const u32 depth = tFuiSystem::fProfileDepth();
    // Leaving a function with only the initial entry on the stack must not pop it, so two of these
    // lines in a row change nothing.
    tFuiSystem::fOnDebuggerLine("DEBUGGER: STEP-FROM: ");
    tFuiSystem::fOnDebuggerLine("DEBUGGER: STEP-FROM: ");
    EXPECT_EQ(tFuiSystem::fProfileDepth(), depth) << "the initial entry stays";
    EXPECT_TRUE(tFuiSystem::fDebuggerLineSeen());
    tFuiSystem::fEndDebuggerFrame();
    EXPECT_FALSE(tFuiSystem::fDebuggerLineSeen());

    tFuiSystem::fOnDebuggerLine("DEBUGGER: STEP-INTO: tHud.fUpdate");
    EXPECT_EQ(tFuiSystem::fProfileDepth(), depth + 1);
    const tStringPtr counted("tHud.fCountedStep");
    // Steps add up by name: the two prefixed lines below add 2 to this count, the third adds none.
    const u32 steps = tFuiSystem::fProfileSteps(counted);
    tFuiSystem::fOnDebuggerLine("DEBUGGER: STEP: tHud.fCountedStep");
    tFuiSystem::fOnDebuggerLine("DEBUGGER: STEP: tHud.fCountedStep");
    tFuiSystem::fOnDebuggerLine("STEP: tHud.fCountedStep");
    EXPECT_EQ(tFuiSystem::fProfileTop(), counted) << "a step replaces the top";
    EXPECT_EQ(tFuiSystem::fProfileSteps(counted), steps + 2) << "a line without the prefix is ignored";
    tFuiSystem::fOnDebuggerLine("DEBUGGER: STEP-FROM: ");
    EXPECT_EQ(tFuiSystem::fProfileDepth(), depth);
}

class FuiSystemMemory : public tFuiTest
{
};

TEST_F(FuiSystemMemory, TheReportListsTheKitsUseUnlessSwitchedOff)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    ui.fStartup(mDevice.fGetRawPtr(), tFuiLimits());
    // Half of 16777216 bytes gives 50%, and 1048576 of 26214400 gives 4%. Vertex buffers get no
    // use here and are still listed, with zeros.
    ui.fRendererKit()->fSetUsage(Platform::Flash::tRendererKit::cRenderTargets, 1, 8388608);
    ui.fRendererKit()->fSetUsage(Platform::Flash::tRendererKit::cTextures, 50, 1048576);
    tFixedStringN<1024> text;
    ui.fReportMemory(text);
    EXPECT_EQ(text.fView(), "FUI = \n"
                            "   Render Targets = 1 of 1 (100%) (8192 of 16384KB (50%))\n"
                            "   Textures = 50 of 200 (25%) (1024 of 25600KB (4%))\n"
                            "   Vertex Buffers = 0 of 1000 (0%) (0 of 1024KB (0%))\n");
    const tScopedDevVar off("Debug_Stats_RenderFui", "false");
    // A fresh buffer, so that the text of the first report cannot hide what the second one writes.
    tFixedStringN<64> none;
    ui.fReportMemory(none);
    EXPECT_EQ(none.fView(), "") << "not even the heading";
}
} // namespace
} // namespace Ekr
