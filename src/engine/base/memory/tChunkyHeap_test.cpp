/*
 * Drives the chunky heap over a raw allocator that records every request, so the tests can check
 * both the blocks handed out and the regions taken and given back. Expected numbers are worked out
 * by hand from a 32-byte unit and, in nearly all tests, 4096-byte regions. Fixture tests share one
 * heap with a single region and have its chunks validated at teardown; tests that need another
 * configuration build their own allocator and heap. Many expectations depend on where the previous
 * blocks landed, so the order of allocations and frees inside a test matters.
 */
#include "engine/base/memory/tChunkyHeap.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/memory/tMemoryDump.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
// Regions from the C runtime, optionally starting off the 32-byte grid, with a size above
// which every request is refused.
class tTestRawAllocator : public tHeap
{
public:
    explicit tTestRawAllocator(u32 misalignment = 0)
        : tHeap("test raw allocator"), mMisalignment(misalignment)
    {
    }

    void* fDoAlloc(u32 size, const tAllocStamp&) override
    {
        // Recorded before the refusal, so mAsked lists the sizes that were turned down as well and
        // shows the whole retry sequence.
        mAsked.push_back(size);
        if (size > mLargestServed)
        {
            return nullptr;
        }
        // aligned_alloc wants a size that is a multiple of its alignment, hence the rounding: 4096
        // bytes with a misalignment of 8 become 4160. The result is 64-byte aligned before the
        // misalignment is added, which the alignment test builds on.
        auto* block = static_cast<u8*>(std::aligned_alloc(64, (size + mMisalignment + 63) / 64 * 64));
        ++mLive;
        return block + mMisalignment;
    }
    void* fRealloc(void*, u32, const tAllocStamp&) override { return nullptr; }
    void fDoFree(void* block) override
    {
        ++mFrees;
        --mLive;
        // The block handed out starts mMisalignment bytes into the C allocation, so the shift is
        // undone to get back the pointer that std::free knows.
        std::free(static_cast<u8*>(block) - mMisalignment);
    }
    u32 fGetAllocSize(void*) override { return 0; }

    u32 mMisalignment;
    // Inclusive limit: a request of exactly this size is still served.
    u32 mLargestServed = 0xFFFFFFFF;
    std::vector<u32> mAsked;
    int mLive = 0;
    int mFrees = 0;
};

constexpr u32 cUnit = 32;
constexpr u32 cSubHeapSize = 4096;

// The requested header unit of 8 is rounded up to 32 by the heap, which is why the tests calculate
// with cUnit.
tChunkyHeapConfig fConfig(u32 budget = 16, u32 initial = 1, u16 keepEmpty = 1)
{
    return {cSubHeapSize, budget, initial, 8, keepEmpty};
}

u8* fAlloc(tChunkyHeap& heap, u32 size)
{
    return static_cast<u8*>(heap.fAlloc(size, tAllocStamp::fNoContext()));
}

// Relies on the header sitting exactly one unit in front of the payload, and holds only for a
// block that came from a heap with a 32-byte unit.
const tChunkHeader& fHeaderOf(const void* block)
{
    return *reinterpret_cast<const tChunkHeader*>(static_cast<const u8*>(block) - cUnit);
}

// Teardown validates the regions still present after each fixture test, so a test that damages a
// header on purpose has to use a heap of its own.
class ChunkyHeap : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (u32 i = 0; i < mHeap.fSubHeapCount(); ++i)
        {
            EXPECT_TRUE(mHeap.fSubHeap(i).fValidate()) << "sub-heap " << i;
        }
    }

    const tChunkySubHeap& fFirst() const { return mHeap.fSubHeap(0); }

    // Two free chunks of the given payloads, kept apart by allocated spacers; the second is
    // freed last, so it heads the free list.
    std::pair<u8*, u8*> fFreeTwoChunks(u32 firstSize, u32 secondSize)
    {
        u8* first = fAlloc(mHeap, firstSize);
        // Without this spacer the second chunk would be a direct neighbour of the first and both
        // would merge into one when freed. The spacer after the second chunk keeps it from merging
        // with the rest of the region in the same way. Both stay allocated.
        fAlloc(mHeap, 1);
        u8* second = fAlloc(mHeap, secondSize);
        fAlloc(mHeap, 1);
        mHeap.fFree(first);
        mHeap.fFree(second);
        return {first, second};
    }

    // Declared before the heap because members are destroyed in reverse order: the heap's
    // destructor gives its regions back to this allocator, which must still exist then.
    tTestRawAllocator mRaw;
    tChunkyHeap mHeap{&mRaw, fConfig(), "test chunky heap"};
};
} // namespace

TEST_F(ChunkyHeap, FreshSubHeapOffersOneChunkBetweenItsSentinels)
{
    EXPECT_EQ(mHeap.fSubHeapCount(), 1u);
    // Five header units are never available: one for each of the four sentinels and one for the
    // free chunk itself. That leaves 4096 - 160 = 3936 bytes.
    EXPECT_EQ(mHeap.fGetLargestFreeChunk(), cSubHeapSize - 5 * cUnit);
    EXPECT_EQ(mHeap.fGetFreeSize(), cSubHeapSize - 5 * cUnit);
    EXPECT_EQ(mHeap.fGetTotalSize(), cSubHeapSize);
    EXPECT_EQ(mHeap.fGetUsedSize(), 5 * cUnit);
    // The two free sentinels count as free chunks next to the real one, so 3 is the number for an
    // unfragmented region.
    EXPECT_EQ(fFirst().mFreeChunks, 3u);
    EXPECT_EQ(fFirst().mAllocatedChunks, 2u);
}

TEST(ChunkyHeapLayout, RegionOffTheGridLosesItsSlack)
{
    tTestRawAllocator raw(8);
    tChunkyHeap heap(&raw, fConfig(), "misaligned");
    // The region starts 8 bytes past a 32-byte boundary, so the first header goes 24 bytes in. Of
    // the remaining 4072 bytes only 4064 are whole units, so 24 bytes in front and 8 behind add up
    // to the one extra unit missing from the free size.
    EXPECT_EQ(heap.fSubHeap(0).mFirstHeader, 24u);
    EXPECT_EQ(heap.fGetFreeSize(), cSubHeapSize - 5 * cUnit - cUnit);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fAlloc(heap, 1)) % cUnit, 0u);
    EXPECT_TRUE(heap.fSubHeap(0).fValidate());
}

TEST_F(ChunkyHeap, RequestsRoundUpToTheHeaderUnit)
{
    // A request of 0 still gets a full unit, 32 is not rounded any further, and 33 is the first
    // size to need two units.
    const struct
    {
        u32 mRequest;
        u32 mPayload;
    } cases[] = {{0, 32}, {1, 32}, {32, 32}, {33, 64}, {100, 128}};
    for (const auto& c : cases)
    {
        u8* block = fAlloc(mHeap, c.mRequest);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(mHeap.fGetAllocSize(block), c.mPayload) << c.mRequest;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % cUnit, 0u);
        // Releasing inside the loop merges the region back into one chunk, so each case starts
        // from the same state. The result counts the header too: a request of 33 gives back 64 +
        // 32 = 96.
        EXPECT_EQ(mHeap.fRelease(block), c.mPayload + cUnit);
    }
}

TEST_F(ChunkyHeap, AlignedBlocksLeaveTheGapInFrontFree)
{
    // The region is only 64-byte aligned; the one free chunk's payload starts 96 bytes in.
    const auto base = reinterpret_cast<std::uintptr_t>(fFirst().mBase);
    // Two sentinel headers and the free chunk's own header come first, 3 * 32 = 96. With a base on
    // a 64-byte boundary the payload is on a 32-byte boundary but not on a 64-byte one, so
    // alignments 16 and 32 leave no gap and 64 and above always leave one.
    const std::uintptr_t payload = base + 96;
    const u32 freeBytes = fFirst().mFreeBytes;
    for (const u32 alignment : {16u, 32u, 64u, 256u, 1024u})
    {
        const std::uintptr_t expected = (payload + alignment - 1) / alignment * alignment;
        // The gap is a multiple of 32 and at least 32 when present, so the old header always has
        // room in front of the block's new one. For alignment 64 it is exactly 32, which makes the
        // front chunk a free chunk of 0 bytes.
        const u32 gap = static_cast<u32>(expected - payload);
        u8* block = static_cast<u8*>(mHeap.fAllocAligned(100, alignment, tAllocStamp::fNoContext()));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block), expected) << alignment;
        EXPECT_EQ(mHeap.fGetAllocSize(block), 128u);
        // A gap keeps the old header in front as a free chunk of gap - 32 bytes, and costs the
        // block a header of its own; the rest behind the block takes one more.
        EXPECT_EQ(fFirst().mFreeBytes, freeBytes - 128 - cUnit - (gap != 0 ? cUnit : 0)) << alignment;
        EXPECT_EQ(fFirst().mFreeChunks, gap != 0 ? 4u : 3u) << alignment;
        if (gap != 0)
        {
            const tChunkHeader& front = *reinterpret_cast<const tChunkHeader*>(payload - cUnit);
            EXPECT_EQ(front.mIsAllocated, 0);
            EXPECT_EQ(front.mSize, gap - cUnit);
            EXPECT_EQ(front.mNextChunk, fFirst().fOffset(&fHeaderOf(block)));
        }
        EXPECT_TRUE(fFirst().fValidate()) << alignment;
        mHeap.fFree(block);
        EXPECT_EQ(fFirst().mFreeBytes, freeBytes) << "merged back whole, " << alignment;
        EXPECT_EQ(fFirst().mFreeChunks, 3u);
    }
    // 96 is a multiple of the header unit, so only the power-of-two rule turns it down.
    EXPECT_EQ(mHeap.fAllocAligned(100, 96, tAllocStamp::fNoContext()), nullptr) << "not a power of two";
    EXPECT_EQ(mHeap.fSubHeapCount(), 1u) << "and no region was added for it";
}

TEST_F(ChunkyHeap, ExactFitBeatsBestFitAndLeavesNoRemainder)
{
    for (const u32 request : {64u, 40u})
    {
        // The 96-byte chunk is freed last and heads the free list, so taking the first chunk that
        // is large enough would return the wrong one. The second round asks for 40, which rounds
        // up to 64 and must count as an exact fit too.
        const auto [exact, larger] = fFreeTwoChunks(64, 96);
        const u32 freeChunks = fFirst().mFreeChunks;
        EXPECT_EQ(fAlloc(mHeap, request), exact) << request;
        // An exact fit takes the whole chunk off the list and puts no remainder in its place, so
        // the count drops by one.
        EXPECT_EQ(fFirst().mFreeChunks, freeChunks - 1);
        EXPECT_EQ(fAlloc(mHeap, 96), larger);
    }
}

TEST_F(ChunkyHeap, BestFitSplitsTheSmallestLargerChunk)
{
    const auto [smaller, larger] = fFreeTwoChunks(96, 128);
    const u32 freeChunks = fFirst().mFreeChunks;
    const u32 freeBytes = fFirst().mFreeBytes;

    // The rest of the region is also free and much larger, so three chunks could serve this
    // request. The 96-byte one wastes least: 96 - 64 = 32 bytes remain, just enough for a header.
    EXPECT_EQ(fAlloc(mHeap, 64), smaller);
    // The 96-byte chunk became 64 bytes and a free chunk of 0 bytes behind it, in its place in
    // the free list (behind the larger chunk, which heads it).
    const tChunkHeader& remainder = *reinterpret_cast<const tChunkHeader*>(smaller + 64);
    EXPECT_EQ(remainder.mTag, tChunkHeader::cTag);
    EXPECT_EQ(remainder.mIsAllocated, 0);
    EXPECT_EQ(remainder.mSize, 0u);
    EXPECT_EQ(fHeaderOf(larger).mNextFree, fFirst().fOffset(&remainder));
    EXPECT_EQ(fFirst().mFreeChunks, freeChunks);
    // The block costs its 64 bytes of payload plus the 32 bytes that turned into the remainder's
    // header.
    EXPECT_EQ(fFirst().mFreeBytes, freeBytes - 96);
}

TEST_F(ChunkyHeap, FreeMergesWithBothFreeNeighbours)
{
    u8* a = fAlloc(mHeap, 64);
    u8* b = fAlloc(mHeap, 96);
    u8* c = fAlloc(mHeap, 32);
    // Keeps the third chunk apart from the rest of the region; otherwise freeing it would merge it
    // with that large chunk and the final size would differ.
    fAlloc(mHeap, 1);
    mHeap.fFree(a);
    mHeap.fFree(c);
    const u32 freeChunks = fFirst().mFreeChunks;
    EXPECT_EQ(mHeap.fRelease(b), 96 + cUnit);
    // Two separate free chunks become one when the block between them is freed, so the count falls
    // although a block was given back.
    EXPECT_EQ(fFirst().mFreeChunks, freeChunks - 1);
    EXPECT_EQ(fHeaderOf(a).mIsAllocated, 0);
    // The headers of the second and third chunk turn into payload of the first: 192 + 64 = 256
    // bytes.
    EXPECT_EQ(fHeaderOf(a).mSize, 64 + 96 + 32 + 2 * cUnit);
}

TEST_F(ChunkyHeap, FreedChunkWithoutFreeNeighboursIsChosenNext)
{
    const auto [first, second] = fFreeTwoChunks(64, 64);
    // Both chunks fit equally well, so the tie goes to the one nearer the head of the free list,
    // which is the one freed last.
    EXPECT_EQ(fAlloc(mHeap, 64), second);
    EXPECT_EQ(fAlloc(mHeap, 64), first);
}

TEST_F(ChunkyHeap, RequestOfAWholeSubHeapAddsOneAndStillFails)
{
    // One byte over the region size is refused before the heap tries to grow, so the constructor's
    // request stays the only one recorded.
    EXPECT_EQ(fAlloc(mHeap, cSubHeapSize + 1), nullptr);
    EXPECT_EQ(mRaw.mAsked.size(), 1u);
    // Exactly the region size passes the limit and makes the heap grow, but a new region offers
    // only 3936 bytes of payload, so the request still ends in null and the added region stays.
    EXPECT_EQ(fAlloc(mHeap, cSubHeapSize), nullptr);
    EXPECT_EQ(mHeap.fSubHeapCount(), 2u);
    EXPECT_EQ(mHeap.fRealloc(nullptr, cSubHeapSize + 1, tAllocStamp::fNoContext()), nullptr);
}

TEST(ChunkyHeapGrowth, BudgetIsReportedAndExceeded)
{
    tTestRawAllocator raw;
    tChunkyHeap heap(&raw, fConfig(3), "budgeted heap");
    tLogCapture log;
    // One unit less than the 3936 bytes of a new region. Splitting leaves 32 bytes, which become
    // the header of a 0-byte remainder, so nothing more fits and the next such request needs
    // another region.
    constexpr u32 cWholeSubHeap = cSubHeapSize - 6 * cUnit;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(fAlloc(heap, cWholeSubHeap), nullptr);
    }
    EXPECT_EQ(heap.fSubHeapCount(), 3u);
    EXPECT_EQ(log.fText(), "");
    // The fourth region is one more than the budget of 3: the report is written, yet the block is
    // still delivered. The size in the report is the one in the stamp, 0 for fNoContext, and not
    // the size requested.
    EXPECT_NE(fAlloc(heap, cWholeSubHeap), nullptr);
    EXPECT_EQ(heap.fSubHeapCount(), 4u);
    EXPECT_NE(log.fText().find(
                  " Out of memory in heap 'budgeted heap'. The application is now beyond memory budgets.\n"
                  "  Size: 0 bytes (0.00 mb)\n"),
              std::string::npos)
        << log.fText();
}

TEST(ChunkyHeapGrowth, RefusedRegionsAreRetriedAnEighthSmaller)
{
    tTestRawAllocator raw;
    // 4096 * 5 / 8 = 2560. Each retry asks for 512 bytes less, so the fourth request is the first
    // that is served.
    raw.mLargestServed = cSubHeapSize * 5 / 8;
    tChunkyHeap heap(&raw, fConfig(), "shrinking heap");
    EXPECT_EQ(raw.mAsked, (std::vector<u32>{4096, 3584, 3072, 2560}));
    EXPECT_EQ(heap.fGetTotalSize(), 2560u);

    // A stamp that needs more than the allocator gives stops the retries there.
    raw.mAsked.clear();
    tLogCapture log;
    // The stamp carries a size of 3000. After 3072 the next step would be 2560, too small for it,
    // so the heap gives up without asking and reports.
    EXPECT_FALSE(heap.fAddSubHeap(tAllocStamp("", "", 0, "", 3000)));
    EXPECT_EQ(raw.mAsked, (std::vector<u32>{4096, 3584, 3072}));
    EXPECT_NE(log.fText().find("Out of memory in heap 'shrinking heap'"), std::string::npos);
    EXPECT_NE(log.fText().find("  Size: 3000 bytes"), std::string::npos);
}

TEST(ChunkyHeapGrowth, SixteenSubHeapsAtMost)
{
    tTestRawAllocator raw;
    tChunkyHeap heap(&raw, fConfig(16, 16), "full heap");
    EXPECT_EQ(heap.fSubHeapCount(), tChunkyHeap::cMaxSubHeaps);
    EXPECT_FALSE(heap.fAddSubHeap(tAllocStamp::fNoContext()));
    tLogCapture log;
    // 3937 bytes round up to 3968, more than a region can offer but below the request limit, so
    // the heap searches all regions, tries to grow and fails at the maximum count.
    EXPECT_EQ(fAlloc(heap, cSubHeapSize - 5 * cUnit + 1), nullptr);
    EXPECT_NE(log.fText().find("Out of memory in heap 'full heap'"), std::string::npos);
}

TEST(ChunkyHeapRelease, EmptySubHeapsBeyondTheKeptOnesGoBack)
{
    tTestRawAllocator raw;
    tChunkyHeap heap(&raw, fConfig(16, 1, 1), "releasing heap");
    constexpr u32 cWholeSubHeap = cSubHeapSize - 6 * cUnit;
    u8* first = fAlloc(heap, cWholeSubHeap);
    u8* second = fAlloc(heap, cWholeSubHeap);
    u8* third = fAlloc(heap, cWholeSubHeap);
    ASSERT_EQ(heap.fSubHeapCount(), 3u);
    heap.fFree(first);
    EXPECT_EQ(heap.fSubHeapCount(), 3u) << "the first empty sub-heap is kept";
    // This makes a second empty region while only one may be kept, so one goes back. The checks
    // below show that the regions of the first and second block remain, in their order.
    heap.fFree(third);
    EXPECT_EQ(heap.fSubHeapCount(), 2u);
    EXPECT_EQ(raw.mFrees, 1);
    EXPECT_TRUE(heap.fSubHeap(0).fContains(first));
    EXPECT_TRUE(heap.fSubHeap(1).fContains(second));

    // A block no sub-heap holds frees nothing but still lets surplus empties go.
    EXPECT_EQ(heap.fRelease(nullptr), 0u);
    int foreign = 0;
    EXPECT_EQ(heap.fRelease(&foreign), 0u);
    EXPECT_EQ(heap.fGetAllocSize(&foreign), 0u);
    EXPECT_EQ(heap.fSubHeapCount(), 2u);
}

TEST(ChunkyHeapRelease, KeepingSixteenNeverGivesBack)
{
    tTestRawAllocator raw;
    tChunkyHeap heap(&raw, fConfig(16, 1, 16), "keeping heap");
    u8* first = fAlloc(heap, cSubHeapSize - 6 * cUnit);
    u8* second = fAlloc(heap, cSubHeapSize - 6 * cUnit);
    heap.fFree(first);
    heap.fFree(second);
    EXPECT_EQ(heap.fSubHeapCount(), 2u);
    EXPECT_EQ(raw.mFrees, 0);
}

TEST(ChunkyHeapRelease, DestructionGivesEveryRegionBack)
{
    tTestRawAllocator raw;
    {
        // The inner scope ends the heap's life while the allocator lives on to be counted.
        tChunkyHeap heap(&raw, fConfig(16, 3), "short-lived heap");
        EXPECT_EQ(raw.mLive, 3);
    }
    EXPECT_EQ(raw.mLive, 0);
}

TEST_F(ChunkyHeap, ReallocCopiesTheSmallerOfBothSizes)
{
    // Free memory that still holds a known pattern shows how far each copy reached.
    u8* scratch = fAlloc(mHeap, 2048);
    std::memset(scratch, 0xEE, 2048);
    mHeap.fFree(scratch);

    u8* grown = fAlloc(mHeap, 40);
    std::memset(grown, 0x11, 64);
    u8* moved = static_cast<u8*>(mHeap.fRealloc(grown, 200, tAllocStamp::fNoContext()));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(mHeap.fGetAllocSize(moved), 224u);
    EXPECT_EQ(moved[0], 0x11);
    EXPECT_EQ(moved[63], 0x11);
    // The old block's payload is 64 bytes, its request of 40 rounded up, and all of it is copied.
    // Byte 64 of the new block still shows the old pattern, so the copy stopped there.
    EXPECT_EQ(moved[64], 0xEE);

    std::memset(moved, 0x22, 224);
    fAlloc(mHeap, 64); // fills the hole the first block left, so the next block lands on the pattern
    u8* shrunk = static_cast<u8*>(mHeap.fRealloc(moved, 40, tAllocStamp::fNoContext()));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk[39], 0x22);
    // When shrinking, the copy ends at the 40 bytes requested and not at the 64-byte payload they
    // round up to.
    EXPECT_EQ(shrunk[40], 0xEE);

    u8* fresh = static_cast<u8*>(mHeap.fRealloc(nullptr, 10, tAllocStamp::fNoContext()));
    EXPECT_EQ(mHeap.fGetAllocSize(fresh), 32u);
    EXPECT_EQ(mHeap.fGetAllocStamp(fresh), nullptr);
}

TEST(ChunkyHeapCheck, ABrokenChunkIsReported)
{
    tTestRawAllocator raw;
    tChunkyHeap heap(&raw, fConfig(), "checked heap");
    u8* block = fAlloc(heap, 64);
    auto& header = *reinterpret_cast<tChunkHeader*>(block - cUnit);
    // Changes the tag in place, leaving size and links intact, so the chunk walk can still get
    // past this header.
    header.mTag = 0x1234;
    tLogCapture log;
    EXPECT_FALSE(heap.fSubHeap(0).fValidate());
    EXPECT_NE(log.fText().find("(WARNING) tChunkySubHeap::fValidateChunk(): The header at address 0x"),
              std::string::npos);
    EXPECT_NE(log.fText().find(" (<null header>) has failed validation! (during validation #"),
              std::string::npos);
    header.mTag = tChunkHeader::cTag;
    EXPECT_TRUE(heap.fSubHeap(0).fValidate());
}

TEST_F(ChunkyHeap, DumpHasAPagePerSubHeapWithItsLiveBlocks)
{
    u8* small = fAlloc(mHeap, 40);
    u8* large = fAlloc(mHeap, 3000);
    // 3000 rounds up to 3008. After the first two blocks the first region has 3936 - 96 - 3040 =
    // 800 bytes left, so this one forces a second region.
    u8* second = fAlloc(mHeap, 3000); // no longer fits the first sub-heap
    ASSERT_EQ(mHeap.fSubHeapCount(), 2u);

    tMemoryDump dump;
    tLogCapture log;
    mHeap.fLogStats({0, &dump});
    EXPECT_EQ(log.fText(), "") << "no heading asked for";
    mHeap.fLogStats({1, nullptr});
    EXPECT_EQ(log.fText(), "tChunkyHeap Name: test chunky heap SubHeaps: 2, Largest Chunk: 0.00MB\n");

    // Each sub-heap holds 4096 - 5 * 32 = 3936 free bytes at first; a block takes its payload
    // (64, 3008) and a header unit.
    const u32 free0 = 3936 - (64 + 32) - (3008 + 32);
    const u32 free1 = 3936 - (3008 + 32);
    ASSERT_EQ(dump.mHeaps.fCount(), 1u);
    const tHeapDump& heap = dump.mHeaps[0];
    EXPECT_EQ(dump.fString(heap.mName), "test chunky heap");
    EXPECT_EQ(heap.mKind, 1u);
    EXPECT_EQ(heap.mSize, 8192u);
    // The used share counts headers and sentinels as used. Comparing floats for equality works
    // because small integers divided by a power of two are exact.
    EXPECT_EQ(heap.mUsed, static_cast<f32>(8192 - free0 - free1) / 8192.0f);
    ASSERT_EQ(heap.mPages.fCount(), 2u);
    const struct
    {
        u32 mFree;
        std::vector<std::pair<u8*, u64>> mBlocks;
    } pages[2] = {{free0, {{small, 64}, {large, 3008}}}, {free1, {{second, 3008}}}};
    for (u32 i = 0; i < 2; ++i)
    {
        const tPageDump& page = heap.mPages[i];
        EXPECT_EQ(page.mAddress, reinterpret_cast<std::uintptr_t>(mHeap.fSubHeap(i).mBase));
        EXPECT_EQ(page.mSize, 4096u);
        EXPECT_EQ(page.mUsed, static_cast<f32>(4096 - pages[i].mFree) / 4096.0f);
        EXPECT_EQ(page.mFragmentation, 0.0f);
        ASSERT_EQ(page.mAllocs.fCount(), pages[i].mBlocks.size());
        for (u32 b = 0; b < page.mAllocs.fCount(); ++b)
        {
            EXPECT_EQ(page.mAllocs[b].mAddress, reinterpret_cast<std::uintptr_t>(pages[i].mBlocks[b].first));
            EXPECT_EQ(page.mAllocs[b].mSize, pages[i].mBlocks[b].second);
            EXPECT_EQ(dump.fString(page.mAllocs[b].mFile), "") << "the heap keeps no stamps";
        }
        EXPECT_EQ(page.mAllocs2.fCount(), 0u);
    }
}

// The reports read the sub-heaps under the heap's lock while other threads allocate (a race the
// thread sanitizer sees otherwise).
TEST(ChunkyHeapReports, ReadWhileAnotherThreadAllocates)
{
    tTestRawAllocator raw;
    // Small sub-heaps, so that they come and go while the reports read them.
    tChunkyHeap heap(&raw, {8192, 16, 1, 8, 1}, "shared heap");
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            std::vector<void*> blocks;
            for (u32 i = 0; i < 20000; ++i)
            {
                blocks.push_back(heap.fAlloc(64 + (i * 37) % 2000, tAllocStamp::fNoContext()));
                if (blocks.size() > 40)
                {
                    heap.fFree(blocks[i % blocks.size()]);
                    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i % blocks.size()));
                }
            }
            for (void* block : blocks)
            {
                heap.fFree(block);
            }
            done = true;
        });
    tLogCapture log;
    u32 reports = 0;
    // The second condition guarantees at least one report even if the worker finishes before this
    // loop starts.
    while (!done || reports == 0)
    {
        tMemoryDump dump;
        heap.fLogStats({1, &dump});
        heap.fLogSummary();
        if (dump.mHeaps.fCount() != 1)
        {
            // Not an ASSERT, because that would return from the test with the worker still
            // joinable, and destroying a joinable std::thread terminates the process.
            ADD_FAILURE() << "one heap record";
            break;
        }
        u64 pages = 0;
        for (const tPageDump& page : dump.mHeaps[0].mPages)
        {
            pages += page.mSize;
            for (const tAllocDump& alloc : page.mAllocs)
            {
                EXPECT_TRUE(alloc.mAddress >= page.mAddress && alloc.mAddress < page.mAddress + page.mSize);
            }
        }
        // Holds only if the heap's size and its pages come from the same moment; a region added or
        // given back between the two reads would make them differ.
        EXPECT_EQ(pages, dump.mHeaps[0].mSize);
        ++reports;
    }
    worker.join();
    // With every block freed, each region has merged back to a single free chunk, so only its five
    // header units count as used.
    EXPECT_EQ(heap.fGetUsedSize(), heap.fSubHeapCount() * 5 * cUnit);
}
} // namespace Ekr
