#include "avuservices/platform/callStack.hpp"

#include <gtest/gtest.h>

namespace avuservices
{
namespace
{

struct Captured
{
    void* frames[kMaxCallStackFrames] = {};
    int count = 0;
    void* returnAddress = nullptr;
};

// Its own frame comes first in what it captures, then the frame of the function that called it.
[[gnu::noinline]] void captureHere(Captured& captured, int capacity)
{
    captured.count = captureCallStack(captured.frames, capacity);
    captured.returnAddress = __builtin_extract_return_addr(__builtin_return_address(0));
    asm volatile("" ::: "memory"); // keeps the capture from becoming a tail call
}

TEST(CallStack, StartsAtTheCallersFrame)
{
    Captured captured;
    captureHere(captured, kMaxCallStackFrames);
    ASSERT_GE(captured.count, 2);
    EXPECT_EQ(captured.frames[1], captured.returnAddress);
}

TEST(CallStack, CapacityBoundsTheFrames)
{
    Captured captured;
    captureHere(captured, 1);
    EXPECT_EQ(captured.count, 1);
    EXPECT_EQ(captured.frames[1], nullptr);
    captureHere(captured, 0);
    EXPECT_EQ(captured.count, 0);
    // A capacity above the limit reads no deeper than the limit.
    Captured deep;
    captureHere(deep, kMaxCallStackFrames + 10);
    EXPECT_LE(deep.count, kMaxCallStackFrames);
}

TEST(CallStack, AnAddressOutsideEveryModuleHasNoNames)
{
    const void* nowhere = reinterpret_cast<const void*>(0x10);
    EXPECT_EQ(moduleOfAddress(nowhere), nullptr);
    EXPECT_EQ(symbolOfAddress(nowhere), nullptr);
    EXPECT_NE(moduleOfAddress(reinterpret_cast<const void*>(&captureHere)), nullptr);
}

} // namespace
} // namespace avuservices
