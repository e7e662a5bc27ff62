/*
 * Checks the allocation guards, the hand-off to hooks and the console output of the platform
 * layer. Hooks and writers are plain function pointers without a context argument, so the
 * recording functions leave what they saw in globals that a test resets before use. A test that
 * installs a replacement puts null back at its end, so that later tests run on the defaults.
 */
#include "avuservices/platform/eal.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace avuservices
{
namespace
{

struct HookCall
{
    size_t size = 0;
    size_t alignment = 0;
    std::string file;
    int line = 0;
    void* freed = nullptr;
    int frees = 0;
};

HookCall g_call;
void* g_hookResult = nullptr;

void* recordingAlloc(size_t size, size_t alignment, const char* file, int line)
{
    g_call.size = size;
    g_call.alignment = alignment;
    // A std::string must not be built from null, and the untagged allocation passes a null file.
    g_call.file = file ? file : "";
    g_call.line = line;
    return g_hookResult;
}

void recordingFree(void* block, const char*, int)
{
    g_call.freed = block;
    ++g_call.frees;
}

std::string g_console;
void captureConsole(const char* text)
{
    g_console += text;
}

TEST(Eal, RefusesZeroSizesAndAlignmentsThatAreNotPowersOfTwo)
{
    struct Case
    {
        size_t size;
        size_t alignment;
        bool granted;
    };
    // 6 and 12 are even but have two set bits, so they must be refused. Where the fundamental
    // alignment is 16, the last case takes the aligned path with a size that needs rounding.
    const Case cases[] = {{16, 0, false}, {16, 3, false}, {16, 6, false}, {16, 12, false},
                          {0, 4, false},  {16, 1, true},  {16, 2, true},  {16, 4, true},
                          {16, 8, true},  {16, 16, true}, {100, 64, true}};
    for (const Case& c : cases)
    {
        void* block = ealAllocAlignedTagged(c.size, c.alignment, 0, kModuleWord, ObjectAllocate, "", __FILE__,
                                            __LINE__);
        EXPECT_EQ(block != nullptr, c.granted) << c.size << " bytes aligned " << c.alignment;
        if (block)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        }
        // Refused cases pass null here, which the release has to accept.
        ealFree(block, ObjectFree, __FILE__, __LINE__);
    }
    EXPECT_FALSE(ealIsPowerOfTwo(0));
    EXPECT_TRUE(ealIsPowerOfTwo(1));
    EXPECT_TRUE(ealIsPowerOfTwo(size_t{1} << 31));
}

TEST(Eal, HooksSeeSizeAlignmentAndPositionAndTheirResultIsReturned)
{
    // A static block gives the hook a recognisable result; the recording release only notes it, so
    // it never reaches the heap.
    alignas(16) static char block[32];
    g_call = {};
    g_hookResult = block;
    ealSetAllocationHooks(&recordingAlloc, &recordingFree);
    EXPECT_EQ(ealAllocAlignedTagged(24, 8, 0, kModuleWord, ArrayAllocate, "tag", "origin.cpp", 77), block);
    EXPECT_EQ(g_call.size, 24u);
    EXPECT_EQ(g_call.alignment, 8u);
    EXPECT_EQ(g_call.file, "origin.cpp");
    EXPECT_EQ(g_call.line, 77);

    // A hook that returns null must fail the allocation, with no fallback to the heap.
    g_hookResult = nullptr;
    EXPECT_EQ(ealAllocAlignedTagged(24, 8, 0, kModuleWord, ArrayAllocate, "", "origin.cpp", 78), nullptr);

    ealFree(nullptr, ObjectFree, "origin.cpp", 79);
    EXPECT_EQ(g_call.frees, 0) << "a null block never reaches the release hook";
    ealFree(block, ObjectFree, "origin.cpp", 80);
    EXPECT_EQ(g_call.freed, block);
    ealSetAllocationHooks(nullptr, nullptr);
}

TEST(Eal, BannerIsPrintedOnceAndNullLogTextWritesNothing)
{
    g_console.clear();
    ealSetConsoleWriter(&captureConsole);
    const int32_t before = ealDefaultImplementationUseCount();
    // The banner is tied to the process, so the size expected below holds only if nothing earlier
    // in the run has printed it.
    EXPECT_TRUE(ealWarnDefaultImplementation());
    EXPECT_TRUE(ealWarnDefaultImplementation());
    EXPECT_EQ(ealDefaultImplementationUseCount(), before + 2);
    // Five lines of 104 characters, each with its line feed.
    ASSERT_EQ(g_console.size(), 525u);
    // Each line takes 105 bytes with its line feed, so the middle one, the third, starts at 2 *
    // 105 = 210.
    EXPECT_EQ(g_console.substr(0, 105), std::string(104, '!') + "\n");
    EXPECT_EQ(g_console.substr(210, 105),
              "!!  THIS EAL IMPLEMENTATION DOES NOT HAVE ANY OPTIMIZATION AND SHOULD NOT BE "
              "SHIPPED IN RETAIL GAMES  !!\n");
    // One call for each warning above brings the shared count back to its earlier value.
    ealEndDefaultImplementation();
    ealEndDefaultImplementation();

    g_console.clear();
    ealLogOutput(kModuleWord, 1, nullptr, "file", 1);
    EXPECT_TRUE(g_console.empty());
    ealLogOutput(kModuleWord, 1, "line\n", "file", 1);
    EXPECT_EQ(g_console, "line\n");
    ealSetConsoleWriter(nullptr);
}

} // namespace
} // namespace avuservices
