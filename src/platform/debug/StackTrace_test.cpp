#include "platform/debug/Debugger.hpp"
#include "platform/debug/StackTrace.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace Platform
{
TEST(StackTrace, CapturesTheCallingThreadUpToTheCapacity)
{
    std::uintptr_t frames[64] = {};
    EXPECT_EQ(fCaptureStackBackTrace(frames, 0), 0u);
    const std::size_t all = fCaptureStackBackTrace(frames, 64);
    EXPECT_GT(all, 2u);
    EXPECT_EQ(fCaptureStackBackTrace(frames, 2), 2u);
    EXPECT_NE(frames[0], 0u);
}

TEST(StackTrace, SymbolsComeFromTheDynamicSymbolTables)
{
    tAddressSymbol symbol;
    ASSERT_TRUE(fSymbolFromAddress(reinterpret_cast<std::uintptr_t>(&std::abort), symbol));
    EXPECT_STREQ(symbol.mName, "abort");
    EXPECT_FALSE(fSymbolFromAddress(0x10, symbol));
}

TEST(Debugger, TheTrapGoesToTheHookWhenOneIsInstalled)
{
    static int breaks = 0;
    const tDebugBreakHook previous = fSetDebugBreakHook([] { ++breaks; });
    fDebugBreak();
    EXPECT_EQ(breaks, 1);
    fSetDebugBreakHook(previous);
    EXPECT_FALSE(fIsDebuggerPresent());
    EXPECT_EXIT(fDebugBreak(), testing::KilledBySignal(SIGTRAP), "");
}
} // namespace Platform
