/*
 * Checks that formatted lines reach the registered outputs, that the list stops at its limit and
 * that overlong lines are cut. Each test keeps a tLogCapture alive and compares the text it
 * gathered.
 */
#include "engine/base/Log.hpp"

#include "engine/base/tLogCapture.hpp"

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
    // The second removal finds nothing listed and must leave the capture in place.
    fRemoveLogOutput(&fSecondOutput);
    fLogRaw(LOG_GROUP_NONE, "one\n");
    EXPECT_EQ(capture.fText(), "pages 12\nboth\none\n");
    EXPECT_EQ(gSecondOutput, "both\n");
}

TEST(Log, TheListHoldsThirtyTwoOutputs)
{
    tLogCapture capture;
    // Starts at one for the slot the capture holds, so the loop adds 31 more before the list
    // refuses.
    u32 added = 1;
    while (fAddLogOutput(&fSecondOutput))
    {
        ++added;
    }
    EXPECT_EQ(added, cMaxLogOutputs);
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
    // The 9001-byte line buffer holds 9000 characters and the terminating null.
    EXPECT_EQ(capture.fText().size(), 9000u);
}
} // namespace Ekr
