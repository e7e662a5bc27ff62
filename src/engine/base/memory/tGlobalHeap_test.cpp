#include "engine/base/memory/tGlobalHeap.hpp"

#include "engine/base/memory/Allocators.hpp"
#include "engine/base/memory/tCountingHeap_test.hpp"
#include "engine/base/memory/tEFAHeap.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/memory/tMemoryProviders.hpp"
#include "engine/base/memory/tAddressSpaceLimit_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
const tAllocStamp& fStamp()
{
    return tAllocStamp::fNoContext();
}

// A fallback that frees only the blocks it made and keeps the others it is given.
class tNotingHeap : public tCountingHeap
{
public:
    std::vector<void*> mForeign;

protected:
    void* fDoAlloc(u32 size, const tAllocStamp& stamp) override
    {
        void* block = tCountingHeap::fDoAlloc(size, stamp);
        mMade.push_back(block);
        return block;
    }
    void fDoFree(void* block) override
    {
        const auto made = std::find(mMade.begin(), mMade.end(), block);
        if (made == mMade.end())
        {
            mForeign.push_back(block);
            return;
        }
        mMade.erase(made);
        tCountingHeap::fDoFree(block);
    }

private:
    std::vector<void*> mMade;
};

class GlobalHeap : public ::testing::Test
{
protected:
    // The page index takes its storage from the fallback before any test counts.
    void SetUp() override { mFallback.mAllocs = mFallback.mFrees = 0; }

    tCountingHeap mFallback;
    tGlobalHeap mHeap{"test global heap", &mFallback};
};
} // namespace

TEST_F(GlobalHeap, SmallBlocksComeFromTheFirstPoolLargeEnough)
{
    const struct
    {
        u32 mRequest;
        u32 mServed;
    } cases[] = {{0, 8},       {1, 8},       {8, 8},       {9, 16},      {20, 32},     {64, 64},    {65, 128},
                 {1024, 1024}, {1025, 1280}, {1280, 1280}, {1281, 1536}, {1792, 1792}, {2048, 2048}};
    for (const auto& c : cases)
    {
        void* block = mHeap.fAlloc(c.mRequest, fStamp());
        EXPECT_EQ(mHeap.fGetAllocSize(block), c.mServed) << c.mRequest;
        mHeap.fFree(block);
    }
    EXPECT_EQ(mFallback.mAllocs, 0);
    EXPECT_EQ(mFallback.mFrees, 0);

    void* large = mHeap.fAlloc(2049, fStamp());
    EXPECT_EQ(mFallback.mAllocs, 1);
    EXPECT_EQ(mHeap.fGetAllocSize(large), 0u) << "the fallback's answer";
    mHeap.fFree(large);
    EXPECT_EQ(mFallback.mFrees, 1);
}

TEST_F(GlobalHeap, EveryPoolEdgeOnBothEntriesAndAcrossThreads)
{
    // Requests just below, at and above each pool's size, the pool that serves them and its
    // block size. Blocks of 16 bytes and up keep the 16-byte alignment of the allocation
    // operators; those whose size is a multiple of 64 start on a cache line.
    const struct
    {
        u32 mRequest;
        u32 mPool;
        u32 mServed;
    } cases[] = {{7, 0, 8},        {8, 0, 8},        {9, 1, 16},       {15, 1, 16},      {16, 1, 16},
                 {17, 2, 32},      {31, 2, 32},      {32, 2, 32},      {33, 3, 64},      {63, 3, 64},
                 {64, 3, 64},      {65, 4, 128},     {127, 4, 128},    {128, 4, 128},    {129, 5, 256},
                 {255, 5, 256},    {256, 5, 256},    {257, 6, 512},    {511, 6, 512},    {512, 6, 512},
                 {513, 7, 1024},   {1023, 7, 1024},  {1024, 7, 1024},  {1025, 8, 1280},  {1279, 8, 1280},
                 {1280, 8, 1280},  {1281, 9, 1536},  {1535, 9, 1536},  {1536, 9, 1536},  {1537, 10, 1792},
                 {1791, 10, 1792}, {1792, 10, 1792}, {1793, 11, 2048}, {2047, 11, 2048}, {2048, 11, 2048}};
    for (const auto& c : cases)
    {
        for (const bool direct : {false, true})
        {
            void* block = direct ? mHeap.fAllocDirect(c.mRequest) : mHeap.fAlloc(c.mRequest, fStamp());
            ASSERT_NE(block, nullptr) << c.mRequest;
            EXPECT_EQ(mHeap.fGetAllocSize(block), c.mServed) << c.mRequest;
            EXPECT_EQ(mHeap.fLiveCount(c.mPool), 1) << c.mRequest;
            const auto at = reinterpret_cast<std::uintptr_t>(block);
            EXPECT_EQ(at % (c.mServed < 16 ? 8 : 16), 0u) << c.mRequest;
            if (c.mServed % 64 == 0)
            {
                EXPECT_EQ(at % 64, 0u) << c.mRequest;
            }
            std::memset(block, 0xA5, c.mRequest);
            direct ? mHeap.fFreeDirect(block) : mHeap.fFree(block);
            EXPECT_EQ(mHeap.fLiveCount(c.mPool), 0) << c.mRequest;
            // Freed into its own pool's cache: the next request of that pool's size gets it.
            void* again = mHeap.fAlloc(c.mServed, fStamp());
            EXPECT_EQ(again, block) << c.mRequest;
            mHeap.fFree(again);
        }

        // A block made on one thread and freed on another joins the freeing thread's cache of
        // the same pool; a block freed back the other way likewise.
        void* mine = mHeap.fAlloc(c.mRequest, fStamp());
        void* theirs = nullptr;
        void* theirsAgain = nullptr;
        std::thread(
            [&]
            {
                theirs = mHeap.fAllocDirect(c.mRequest);
                mHeap.fFreeDirect(mine);
                theirsAgain = mHeap.fAllocDirect(c.mServed);
                mHeap.fFreeDirect(theirsAgain);
            })
            .join();
        EXPECT_EQ(theirsAgain, mine) << c.mRequest;
        EXPECT_EQ(mHeap.fLiveCount(c.mPool), 1) << c.mRequest;
        mHeap.fFree(theirs);
        EXPECT_EQ(mHeap.fAlloc(c.mServed, fStamp()), theirs) << c.mRequest;
        mHeap.fFree(theirs);
        EXPECT_EQ(mHeap.fLiveCount(c.mPool), 0) << c.mRequest;
    }
    EXPECT_EQ(mFallback.mAllocs, 0);

    // One past the largest pool goes to the fallback on both entries.
    void* large = mHeap.fAllocDirect(2049);
    EXPECT_EQ(mFallback.mAllocs, 1);
    mHeap.fFreeDirect(large);
    EXPECT_EQ(mFallback.mFrees, 1);
}

TEST_F(GlobalHeap, NeverReallocatesAndIgnoresNull)
{
    void* block = mHeap.fAlloc(16, fStamp());
    EXPECT_EQ(mHeap.fRealloc(block, 8, fStamp()), nullptr);
    EXPECT_EQ(mHeap.fRealloc(nullptr, 8, fStamp()), nullptr);
    mHeap.fFree(block);
    mHeap.fFree(nullptr);
    EXPECT_EQ(mFallback.mFrees, 0);
}

TEST_F(GlobalHeap, BlocksOfNewPagesAreFoundAgain)
{
    const tObjectPool& pool = mHeap.fPool(tPoolBasedHeap::cPoolCount - 1);
    const u32 initialPages = pool.fPageCount();
    std::vector<void*> blocks;
    for (u32 i = 0; i < (initialPages + 2) * pool.fObjectsPerPage(); ++i)
    {
        blocks.push_back(mHeap.fAlloc(2000, fStamp()));
    }
    EXPECT_EQ(pool.fPageCount(), initialPages + 2);
    // The provider carves every page, the initial ones and those added since, on a granule of
    // the page map, which refuses any other.
    for (const tObjectPool::tPageHeader* page = pool.fFirstPage(); page != nullptr; page = page->mNext)
    {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page->mMemory) % tPoolPageMap::cGranuleBytes, 0u);
        EXPECT_EQ(page->mBlock, page->mMemory);
    }
    for (void* block : blocks)
    {
        ASSERT_EQ(mHeap.fGetAllocSize(block), 2048u);
        mHeap.fFree(block);
    }
    EXPECT_EQ(mHeap.fLiveCount(tPoolBasedHeap::cPoolCount - 1), 0);
    EXPECT_EQ(mFallback.mFrees, 0);
}

TEST_F(GlobalHeap, UsageDump)
{
    tFixedStringN<8192> text;
    mHeap.fDumpUsage(text);
    const std::string dump = text.fCStr();
    EXPECT_EQ(dump.rfind("Pool[___8, 8192] pages: __10 objs: _______0  waste: 655360 bytes\n"
                         "Pool[__16, 8192] pages: __15 objs: _______0  waste: 1966080 bytes\n",
                         0),
              0u)
        << dump;
    EXPECT_NE(dump.find("Pool[2048, _256] pages: ___6 objs: _______0  waste: 3145728 bytes\n"
                        "Total pool usage: 51.44MB\nTotal pool waste: 51.44MB\n"),
              std::string::npos)
        << dump;

    void* block = mHeap.fAlloc(8, fStamp());
    text.fClear();
    mHeap.fDumpUsage(text);
    EXPECT_EQ(std::string(text.fCStr())
                  .rfind("Pool[___8, 8192] pages: __10 objs: _______1  waste: 655352 bytes\n", 0),
              0u);
    mHeap.fFree(block);

    tLogCapture log;
    mHeap.fLogStats({1, nullptr});
    EXPECT_EQ(log.fText(), "tPoolBasedHeap Name: test global heap \n");
}

TEST_F(GlobalHeap, ServesSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [this, t]
            {
                std::vector<void*> blocks;
                for (u32 i = 0; i < 2000; ++i)
                {
                    blocks.push_back(mHeap.fAlloc((i * 37 + t) % 2100, fStamp()));
                    if (i % 3 == 0)
                    {
                        mHeap.fFree(blocks[i / 2]);
                        blocks[i / 2] = nullptr;
                    }
                }
                for (void* block : blocks)
                {
                    mHeap.fFree(block);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (u32 i = 0; i < tPoolBasedHeap::cPoolCount; ++i)
    {
        EXPECT_EQ(mHeap.fLiveCount(i), 0) << i;
    }
    EXPECT_EQ(mFallback.mAllocs, mFallback.mFrees);
}

TEST_F(GlobalHeap, BlocksFreedByOtherThreadsAndCachesOfEndedThreads)
{
    // 8-byte blocks come from pool 0, 100-byte ones from the 128-byte pool (4), 2048-byte ones
    // from the last pool (11); 1000 of each.
    const u32 sizes[] = {8, 100, 2048};
    const u32 pools[] = {0, 4, 11};
    std::vector<void*> blocks;
    std::thread producer(
        [&]
        {
            for (u32 i = 0; i < 3000; ++i)
            {
                blocks.push_back(mHeap.fAlloc(sizes[i % 3], fStamp()));
            }
        });
    producer.join();
    for (u32 p = 0; p < 3; ++p)
    {
        EXPECT_EQ(mHeap.fPool(pools[p]).fLiveCount(), 1000) << "the ended thread kept no slot";
        EXPECT_EQ(mHeap.fLiveCount(pools[p]), 1000);
    }

    // A consumer that is still running when the figures are read: the slots it cached are not
    // in use.
    std::promise<void> freed;
    std::promise<void> finish;
    std::thread consumer(
        [&]
        {
            for (u32 i = 0; i < 1500; ++i)
            {
                mHeap.fFree(blocks[i]);
            }
            freed.set_value();
            finish.get_future().wait();
        });
    freed.get_future().wait();
    for (u32 p = 0; p < 3; ++p)
    {
        EXPECT_EQ(mHeap.fLiveCount(pools[p]), 500) << pools[p];
    }
    tFixedStringN<8192> text;
    mHeap.fDumpUsage(text);
    EXPECT_EQ(std::string(text.fCStr())
                  .rfind("Pool[___8, 8192] pages: __10 objs: _____500  waste: 651360 bytes\n", 0),
              0u)
        << text.fCStr();

    // The rest is freed by a second thread while the first still holds its cache.
    std::thread(
        [&]
        {
            for (u32 i = 1500; i < 3000; ++i)
            {
                mHeap.fFree(blocks[i]);
            }
        })
        .join();
    finish.set_value();
    consumer.join();
    // Full magazines the consumers traded in wait beside their pools for the next thread.
    for (u32 i = 0; i < tPoolBasedHeap::cPoolCount; ++i)
    {
        EXPECT_EQ(mHeap.fLiveCount(i), 0) << i;
    }
    std::vector<void*> again;
    for (u32 i = 0; i < 1000; ++i)
    {
        again.push_back(mHeap.fAlloc(8, fStamp()));
    }
    EXPECT_EQ(mHeap.fPool(0).fPageCount(), 10u) << "the freed slots were used again";
    for (void* block : again)
    {
        mHeap.fFree(block);
    }
}

TEST_F(GlobalHeap, ThroughTheInterfaceEachHeapGetsItsOwnBlocksBack)
{
    // Two global heaps and a heap of another kind asked in turn through the interface on one
    // thread, so that the cache in front of the thread's list always belongs to a heap other
    // than the one asked. A 2048-byte magazine holds 64 slots: three and a bit of them make the
    // bins run empty and full.
    constexpr u32 cBlocks = 3 * 64 + 1;
    tNotingHeap otherFallback;
    auto other = std::make_unique<tGlobalHeap>("other global heap", &otherFallback);
    tCountingHeap plain("plain heap");
    tHeap* const globals[2] = {&mHeap, other.get()};
    tHeap& plainHeap = plain;
    const u32 sizes[] = {0, 1, 2048};
    std::vector<void*> blocks[2];
    std::vector<void*> plainBlocks;
    for (u32 i = 0; i < cBlocks; ++i)
    {
        for (u32 h = 0; h < 2; ++h)
        {
            blocks[h].push_back(globals[h]->fAlloc(2048, fStamp()));
            plainBlocks.push_back(plainHeap.fAlloc(sizes[i % 3], fStamp()));
        }
    }
    EXPECT_EQ(mHeap.fLiveCount(11), s32(cBlocks));
    EXPECT_EQ(other->fLiveCount(11), s32(cBlocks));
    EXPECT_EQ(plain.mAllocs, s32(2 * cBlocks)) << "every request reached the plain heap's own code";
    for (u32 h = 0; h < 2; ++h)
    {
        for (void* block : blocks[h])
        {
            ASSERT_EQ(globals[h]->fGetAllocSize(block), 2048u);
            ASSERT_EQ(globals[1 - h]->fGetAllocSize(block), 0u) << "a block of the other heap's pages";
        }
    }

    // Freed in turn, the second heap's blocks in reverse.
    for (u32 i = 0; i < cBlocks; ++i)
    {
        mHeap.fFree(blocks[0][i]);
        plainHeap.fFree(plainBlocks[2 * i]);
        other->fFree(blocks[1][cBlocks - 1 - i]);
        plainHeap.fFree(plainBlocks[2 * i + 1]);
    }
    EXPECT_EQ(mHeap.fLiveCount(11), 0);
    EXPECT_EQ(other->fLiveCount(11), 0);
    EXPECT_EQ(plain.mFrees, s32(2 * cBlocks));
    EXPECT_EQ(mFallback.mFrees, 0) << "no pooled block strayed to a fallback";
    EXPECT_TRUE(otherFallback.mForeign.empty());

    // The blocks come back out of the caches they were freed into.
    for (u32 h = 0; h < 2; ++h)
    {
        void* again = globals[h]->fAlloc(2047, fStamp());
        EXPECT_EQ(globals[h]->fGetAllocSize(again), 2048u);
        EXPECT_EQ(globals[1 - h]->fGetAllocSize(again), 0u);
        globals[h]->fFree(again);
    }

    // A block freed to a heap that did not make it goes to that heap's fallback, also while
    // the maker's cache is in front.
    void* block = mHeap.fAlloc(64, fStamp());
    other->fFree(block);
    EXPECT_EQ(otherFallback.mForeign, std::vector<void*>{block});
    EXPECT_EQ(mHeap.fLiveCount(3), 1);
    mHeap.fFree(block);
}

TEST_F(GlobalHeap, ReleasingTheCacheOfARunningThread)
{
    void* block = mHeap.fAlloc(16, fStamp());
    EXPECT_GT(mHeap.fPool(1).fLiveCount(), 1) << "a batch went to this thread's cache";
    EXPECT_EQ(mHeap.fLiveCount(1), 1);
    mHeap.fFree(block);
    mHeap.fReleaseThreadCache();
    EXPECT_EQ(mHeap.fPool(1).fLiveCount(), 0);
}

TEST(GlobalHeapLifetime, AThreadOutlivingItsHeap)
{
    tMallocHeap fallback("fallback");
    auto* first = new tGlobalHeap("first", &fallback);
    std::promise<void> cached;
    std::promise<void> gone;
    std::thread worker(
        [&]
        {
            first->fFree(first->fAlloc(32, fStamp()));
            cached.set_value();
            gone.get_future().wait();
            // A heap made later, perhaps at the same address, gets a cache of its own.
            auto* second = new tGlobalHeap("second", &fallback);
            void* block = second->fAlloc(32, fStamp());
            EXPECT_EQ(second->fLiveCount(2), 1);
            second->fFree(block);
            delete second;
        });
    cached.get_future().wait();
    delete first;
    gone.set_value();
    worker.join();
}

TEST(GlobalHeapLifetime, AHeapMadeWhereTheLastOneWas)
{
    // The thread's cache of the first heap is still in front when the second is made at the same
    // address: the second must not take it for its own.
    tMallocHeap fallback("fallback");
    void* storage = ::operator new(sizeof(tGlobalHeap), std::align_val_t(alignof(tGlobalHeap)));
    auto* first = ::new (storage) tGlobalHeap("first", &fallback);
    first->fFree(first->fAlloc(32, fStamp()));
    first->~tGlobalHeap();
    auto* second = ::new (storage) tGlobalHeap("second", &fallback);
    void* block = second->fAlloc(32, fStamp());
    EXPECT_EQ(second->fLiveCount(2), 1);
    EXPECT_GT(second->fPool(2).fLiveCount(), 0) << "the block came from the second heap's pool";
    second->fFree(block);
    EXPECT_EQ(second->fLiveCount(2), 0);
    second->~tGlobalHeap();
    ::operator delete(storage, std::align_val_t(alignof(tGlobalHeap)));
}

TEST(EFAHeap, FreedBlocksWaitForTheirExactSize)
{
    tCountingHeap parent;
    tEFAHeap heap("test efa", &parent);
    void* block = heap.fAlloc(100, fStamp());
    heap.fFree(block);
    heap.fFree(block);
    int unknown = 0;
    heap.fFree(&unknown);
    EXPECT_EQ(heap.fFreeBlocks().fCount(), 1u);

    void* other = heap.fAlloc(99, fStamp());
    EXPECT_NE(other, block);
    EXPECT_EQ(parent.mAllocs, 2);
    EXPECT_EQ(heap.fAlloc(100, fStamp()), block);
    EXPECT_EQ(parent.mAllocs, 2);
    EXPECT_EQ(heap.fGetAllocSize(block), 100u);
    EXPECT_EQ(heap.fGetAllocSize(&unknown), 0u);

    std::memset(block, 0x5A, 100);
    EXPECT_EQ(heap.fRealloc(block, 60, fStamp()), block);
    auto* moved = static_cast<u8*>(heap.fRealloc(block, 150, fStamp()));
    EXPECT_EQ(moved[99], 0x5A);
    EXPECT_EQ(heap.fFreeBlocks().fCount(), 1u);
    void* fresh = heap.fRealloc(nullptr, 10, fStamp());
    EXPECT_EQ(heap.fGetAllocSize(fresh), 10u);

    tFixedStringN<256> text;
    heap.fDumpUsage(text);
    EXPECT_EQ(
        std::string(text.fCStr()).rfind("(tEFA)[test efa] = 0.00/0.00, blocks(A/F): 3/1, ohead: 0.000", 0),
        0u)
        << text.fCStr();
    EXPECT_EQ(heap.fFootprint(),
              99 + 150 + 10 + 100 +
                  (heap.fAllocated().fCapacity() + heap.fFreeBlocks().fCapacity()) * sizeof(tEFABlock) +
                  sizeof(tEFAHeap));
    // Blocks are never given back to the parent.
    for (void* kept : {static_cast<void*>(moved), other, fresh})
    {
        parent.fFree(kept);
    }
    for (const tEFABlock& waiting : heap.fFreeBlocks())
    {
        parent.fFree(waiting.mAddress);
    }
}

TEST(MallocHeap, RefusalIsAFatalErrorNamingTheAllocation)
{
#if defined(GAV_ADDRESS_SANITIZER) || defined(GAV_THREAD_SANITIZER)
    GTEST_SKIP() << "the sanitizers' allocators ignore the address-space limit";
#else
    // In the child: the address space is limited so that the runtime refuses, and the box is
    // answered No so that the heap returns null.
    const auto refuse = []
    {
        fLimitAddressSpaceForDeathTest();
        tMallocHeap heap("limited");
        const tAllocStamp stamp("tTexture", "gfx/tTexture.cpp", 12, "TextureVram", 7, "level.png");
        void* block = heap.fRealloc(nullptr, 1u << 30, stamp);
        // Without the exit handlers, as in every forked child of these tests.
        std::_Exit(block == nullptr ? 0 : 1);
    };
    EXPECT_EXIT(
        refuse(), testing::ExitedWithCode(0),
        "tMallocHeap\\[limited\\]::fAlloc\\( \\.\\.\\., size=1073741824, \\.\\.\\. \\): Out of Memory\n"
        "Context: TextureVram\nCppFile: gfx/tTexture.cpp:12\nType: tTexture\nSize: 7\nUser String: "
        "level.png");
#endif
}

TEST(MallocHeap, ReallocToZeroFreesWithoutAReport)
{
    tMallocHeap heap("plain");
    void* block = heap.fAlloc(64, fStamp());
    EXPECT_EQ(heap.fGetAllocSize(block), 0u);
    EXPECT_EQ(heap.fRealloc(block, 0, fStamp()), nullptr);
}

TEST(Allocators, InitFillsOnlyEmptySlots)
{
    tHeap::fInstance();
    tHeap* const built[] = {Allocators::gSmallAlloc, Allocators::gLargeAlloc, Allocators::gFui,
                            Allocators::gAllocStamps};
    Allocators::fInit();
    EXPECT_EQ(Allocators::gSmallAlloc, built[0]) << "the heaps exist: nothing is built again";
    EXPECT_EQ(Allocators::gResourceAlloc, Allocators::gLargeAlloc);
    EXPECT_EQ(Allocators::gAudioAlloc, Allocators::gLargeAlloc);
    EXPECT_STREQ(Allocators::gAllocStamps->fName(), "Allocators::gAllocStamps");
    EXPECT_STREQ(Allocators::gDebugMemory->fName(), "Allocators::gDebugMemory");

    // With the slots empty a second set is built; the test alone destroys it and puts the
    // process's heaps back.
    Allocators::gSmallAlloc = Allocators::gLargeAlloc = Allocators::gFui = Allocators::gAllocStamps = nullptr;
    Allocators::fInit();
    ASSERT_NE(Allocators::gLargeAlloc, nullptr);
    EXPECT_NE(Allocators::gLargeAlloc, built[1]);
    EXPECT_EQ(Allocators::gResourceAlloc, Allocators::gLargeAlloc);
    EXPECT_STREQ(Allocators::gSmallAlloc->fName(), "Allocators::gSmallAlloc");
    EXPECT_STREQ(Allocators::gFui->fName(), "Allocators::gFui");
    for (tHeap* heap :
         {Allocators::gFui, Allocators::gSmallAlloc, Allocators::gLargeAlloc, Allocators::gAllocStamps})
    {
        delete heap;
    }
    Allocators::gSmallAlloc = built[0];
    Allocators::gLargeAlloc = Allocators::gResourceAlloc = Allocators::gAudioAlloc = built[1];
    Allocators::gFui = built[2];
    Allocators::gAllocStamps = built[3];
}

TEST(MemoryProviders, SizesFromTheSettings)
{
    tMainMemoryProvider fresh;
    EXPECT_EQ(fresh.fGetTotalSize(), 104857600u);
    const bool aligned = reinterpret_cast<std::uintptr_t>(fresh.fSubHeap(0).mBase) % 32 == 0;
    EXPECT_EQ(fresh.fGetFreeSize(), aligned ? 104857440u : 104857408u);
    EXPECT_EQ(fresh.fAlloc(104857601, fStamp()), nullptr);

    tResourceMemoryProvider& resources = tResourceMemoryProvider::fInstance();
    EXPECT_EQ(&resources, &tResourceMemoryProvider::fInstance());
    EXPECT_EQ(resources.fSubHeapCount(), 6u);
    EXPECT_EQ(resources.fAlloc(83886081, fStamp()), nullptr);
    EXPECT_EQ(resources.fSubHeapCount(), 6u);
}
} // namespace Ekr
