#pragma once

// The fixture of Vorn's tests: the memory debugger is installed before the first test, and every
// test must end with as many live blocks as it began with and no mismatched release. It owns
// nothing but the counts it starts from; the debugger stays for the rest of the test program.

#include "vorn/memory/MemDebug.hpp"

#include <gtest/gtest.h>

namespace Vorn::Testing
{
class LeakChecked : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MemDebug& debugger = MemDebug::Install();
        mLiveAtStart = debugger.GetLiveCount();
        mErrorsAtStart = debugger.GetErrorCount();
    }

    void TearDown() override
    {
        MemDebug& debugger = MemDebug::Install();
        EXPECT_EQ(debugger.GetLiveCount(), mLiveAtStart) << "blocks leaked by this test";
        EXPECT_EQ(debugger.GetErrorCount(), mErrorsAtStart + mExpectedErrors) << "mismatched releases";
    }

    // A test that provokes mismatched releases on purpose declares them.
    void ExpectReleaseErrors(U32 count) { mExpectedErrors += count; }

private:
    U32 mLiveAtStart = 0;
    U32 mErrorsAtStart = 0;
    U32 mExpectedErrors = 0;
};
} // namespace Vorn::Testing
