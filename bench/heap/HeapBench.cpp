// The global heap against the C runtime's heap on small blocks of mixed sizes, from 1, 2, 4 and 8
// threads, each freeing its own blocks; and the cost of finding a block's pool from its address.
// Built a second time as `heap_mimalloc_bench` (GAV_HEAP_BENCH_MIMALLOC), where the reference is
// mimalloc's own calls: that program compares with mimalloc only, since linking mimalloc may put
// it in the place of malloc for the whole program.
// Our side is called as the allocation operators call it, and once more through the heap
// interface, as engine code holding a tHeap calls it. Two mixes: argument 0 is mostly blocks up to 128 bytes
// with a quarter up to 2048, argument 1 is sizes from 16 to 512 bytes evenly, closer to what containers and
// strings ask for. Every side writes into each block it gets and reads it back before the free.
// The calls through the heap interface are also compared by processor time, and blocks freed by
// another thread than the one that made them are timed in pairs of threads.

#include "engine/base/memory/tGlobalHeap.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>
#ifdef GAV_HEAP_BENCH_MIMALLOC
#include <mimalloc.h>
#endif

#include <algorithm>
#include <array>
#include <barrier>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace Ekr;

constexpr u32 cBatch = 512;

std::array<u32, cBatch> fMakeSizes(u32 mix)
{
    std::array<u32, cBatch> table{};
    std::mt19937 random(1234);
    std::uniform_int_distribution<u32> small(1, 128);
    std::uniform_int_distribution<u32> large(129, 2048);
    std::uniform_int_distribution<u32> even(16, 512);
    for (u32& size : table)
    {
        if (mix == 0)
        {
            size = random() % 4 == 0 ? large(random) : small(random);
        }
        else
        {
            size = even(random);
        }
    }
    return table;
}

const std::array<u32, cBatch>& fSizes(u32 mix)
{
    static const std::array<u32, cBatch> sizes[2] = {fMakeSizes(0), fMakeSizes(1)};
    return sizes[mix];
}

// Frees in an order other than the allocation order.
const std::array<u32, cBatch>& fFreeOrder()
{
    static const std::array<u32, cBatch> order = []
    {
        std::array<u32, cBatch> table{};
        for (u32 i = 0; i < cBatch; ++i)
        {
            table[i] = i;
        }
        std::shuffle(table.begin(), table.end(), std::mt19937(99));
        return table;
    }();
    return order;
}

template <typename tAlloc, typename tFree>
void fRun(benchmark::State& state, tAlloc&& allocate, tFree&& release)
{
    const auto& sizes = fSizes(static_cast<u32>(state.range(0)));
    const auto& order = fFreeOrder();
    std::array<void*, cBatch> blocks{};
    for (auto _ : state)
    {
        for (u32 i = 0; i < cBatch; ++i)
        {
            // Written as their owner would: the first and the last byte, so that a heap
            // whose blocks cost a page fault or a cache miss on first use pays for it here.
            auto* block = static_cast<u8*>(allocate(sizes[i]));
            block[0] = static_cast<u8>(i);
            block[sizes[i] - 1] = static_cast<u8>(i);
            blocks[i] = block;
        }
        benchmark::ClobberMemory();
        u32 sum = 0;
        for (const u32 i : order)
        {
            sum += *static_cast<const u8*>(blocks[i]);
            release(blocks[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cBatch);
}

// Through the entry the allocation operators use.
void BM_GlobalHeap(benchmark::State& state)
{
    tGlobalHeap& heap = tGlobalHeap::fGlobal();
    fRun(
        state, [&heap](u32 size) { return heap.fAllocDirect(size); },
        [&heap](void* block) { heap.fFreeDirect(block); });
}

// Through the heap interface, as engine code holding a tHeap calls it.
void BM_GlobalHeapInterface(benchmark::State& state)
{
    tHeap* heap = tHeap::fInstance();
    fRun(
        state, [heap](u32 size) { return heap->fAlloc(size, tAllocStamp::fNoContext()); },
        [heap](void* block) { heap->fFree(block); });
}

BENCHMARK(BM_GlobalHeap)->Arg(0)->Arg(1)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
#ifdef GAV_HEAP_BENCH_MIMALLOC
void BM_Mimalloc(benchmark::State& state)
{
    fRun(
        state, [](u32 size) { return mi_malloc(size); }, [](void* block) { mi_free(block); });
}
BENCHMARK(BM_Mimalloc)->Arg(0)->Arg(1)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
constexpr const char* cReference = "BM_Mimalloc";
constexpr const char* cHeading = "global heap / mimalloc (per batch of 512 blocks)";
#else
void BM_Malloc(benchmark::State& state)
{
    fRun(
        state, [](u32 size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}
BENCHMARK(BM_Malloc)->Arg(0)->Arg(1)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
constexpr const char* cReference = "BM_Malloc";
constexpr const char* cHeading = "global heap / glibc malloc (per batch of 512 blocks)";
#endif

// Blocks freed by another thread than the one that made them: threads in pairs, one making
// batches of 512 written blocks of 16 to 512 bytes while the other reads and frees the batch
// its partner made the step before, the two meeting at a barrier after each step. A step's wall
// time is the slower side's; the rest of its processor time is the barrier's, alike for both
// heaps.
constexpr u32 cMaxPairs = 4;

struct tHandOver
{
    tHandOver() : mMeet(2) {}
    std::barrier<> mMeet;
    std::array<void*, cBatch> mBatches[2]{};
};

tHandOver& fHandOver(u32 pair)
{
    static tHandOver handOvers[cMaxPairs];
    return handOvers[pair];
}

template <typename tAlloc, typename tFree>
void fRunCrossThread(benchmark::State& state, tAlloc&& allocate, tFree&& release)
{
    const auto& sizes = fSizes(1);
    const auto& order = fFreeOrder();
    tHandOver& handOver = fHandOver(static_cast<u32>(state.thread_index()) / 2);
    const bool maker = state.thread_index() % 2 == 0;
    u32 step = 0;
    u32 sum = 0;
    for (auto _ : state)
    {
        if (maker)
        {
            std::array<void*, cBatch>& batch = handOver.mBatches[step % 2];
            for (u32 i = 0; i < cBatch; ++i)
            {
                auto* block = static_cast<u8*>(allocate(sizes[i]));
                block[0] = static_cast<u8>(i);
                block[sizes[i] - 1] = static_cast<u8>(i);
                batch[i] = block;
            }
        }
        else if (step != 0)
        {
            std::array<void*, cBatch>& batch = handOver.mBatches[(step - 1) % 2];
            for (const u32 i : order)
            {
                sum += *static_cast<const u8*>(batch[i]);
                release(batch[i]);
            }
        }
        handOver.mMeet.arrive_and_wait();
        ++step;
    }
    // The last batch, outside the timing.
    if (!maker && step != 0)
    {
        for (void* block : handOver.mBatches[(step - 1) % 2])
        {
            release(block);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * cBatch);
}

void BM_CrossThreadGlobalHeap(benchmark::State& state)
{
    tHeap* heap = tHeap::fInstance();
    fRunCrossThread(
        state, [heap](u32 size) { return heap->fAlloc(size, tAllocStamp::fNoContext()); },
        [heap](void* block) { heap->fFree(block); });
}
BENCHMARK(BM_CrossThreadGlobalHeap)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

void BM_CrossThreadReference(benchmark::State& state)
{
#ifdef GAV_HEAP_BENCH_MIMALLOC
    fRunCrossThread(
        state, [](u32 size) { return mi_malloc(size); }, [](void* block) { mi_free(block); });
#else
    fRunCrossThread(
        state, [](u32 size) { return std::malloc(size); }, [](void* block) { std::free(block); });
#endif
}
BENCHMARK(BM_CrossThreadReference)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

// Finding the pool of a block: the heap's page map (a byte per 64 KiB granule), against a walk
// over the pools' pages in table order.
std::vector<void*> fLargestPoolBlocks(tGlobalHeap& heap)
{
    std::vector<void*> blocks;
    for (u32 i = 0; i < 64; ++i)
    {
        blocks.push_back(heap.fAlloc(2048, tAllocStamp::fNoContext()));
    }
    return blocks;
}

void BM_PoolLookupIndex(benchmark::State& state)
{
    auto& heap = static_cast<tGlobalHeap&>(*tHeap::fInstance());
    const std::vector<void*> blocks = fLargestPoolBlocks(heap);
    for (auto _ : state)
    {
        for (void* block : blocks)
        {
            benchmark::DoNotOptimize(heap.fGetAllocSize(block));
        }
    }
    state.SetItemsProcessed(state.iterations() * blocks.size());
    for (void* block : blocks)
    {
        heap.fFree(block);
    }
}

void BM_PoolLookupLinearScan(benchmark::State& state)
{
    auto& heap = static_cast<tGlobalHeap&>(*tHeap::fInstance());
    const std::vector<void*> blocks = fLargestPoolBlocks(heap);
    const auto scan = [&heap](const void* block) -> u32
    {
        const auto* address = static_cast<const u8*>(block);
        for (u32 i = 0; i < tPoolBasedHeap::cPoolCount; ++i)
        {
            const tObjectPool& pool = heap.fPool(i);
            for (const tObjectPool::tPageHeader* page = pool.fFirstPage(); page != nullptr;
                 page = page->mNext)
            {
                const auto* start = static_cast<const u8*>(page->mMemory);
                if (address >= start && address < start + pool.fPageBytes())
                {
                    return pool.fObjectSize();
                }
            }
        }
        return 0;
    };
    for (auto _ : state)
    {
        for (void* block : blocks)
        {
            benchmark::DoNotOptimize(scan(block));
        }
    }
    state.SetItemsProcessed(state.iterations() * blocks.size());
    for (void* block : blocks)
    {
        heap.fFree(block);
    }
}

BENCHMARK(BM_GlobalHeapInterface)->Arg(1)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK(BM_PoolLookupIndex);
BENCHMARK(BM_PoolLookupLinearScan);
} // namespace

int main(int argc, char** argv)
{
    std::vector<GavBench::tRatio> ratios;
    static const char* const labels[2][4] = {{"sizes 1-2048, 1 thread", "sizes 1-2048, 2 threads",
                                              "sizes 1-2048, 4 threads", "sizes 1-2048, 8 threads"},
                                             {"sizes 16-512, 1 thread", "sizes 16-512, 2 threads",
                                              "sizes 16-512, 4 threads", "sizes 16-512, 8 threads"}};
    for (u32 mix = 0; mix < 2; ++mix)
    {
        for (u32 t = 0; t < 4; ++t)
        {
            const std::string suffix =
                "/" + std::to_string(mix) + "/real_time/threads:" + std::to_string(u32(1) << t);
            ratios.push_back({labels[mix][t], "BM_GlobalHeap" + suffix, cReference + suffix});
        }
    }
    static const char* const interfaceLabels[4] = {
        "sizes 16-512, 1 thread, through tHeap", "sizes 16-512, 2 threads, through tHeap",
        "sizes 16-512, 4 threads, through tHeap", "sizes 16-512, 8 threads, through tHeap"};
    static const char* const interfaceCpuLabels[4] = {
        "the same by processor time, 1 thread", "the same by processor time, 2 threads",
        "the same by processor time, 4 threads", "the same by processor time, 8 threads"};
    for (u32 t = 0; t < 4; ++t)
    {
        const std::string suffix = "/1/real_time/threads:" + std::to_string(u32(1) << t);
        ratios.push_back({interfaceLabels[t], "BM_GlobalHeapInterface" + suffix, cReference + suffix});
    }
    for (u32 t = 0; t < 4; ++t)
    {
        const std::string suffix = "/1/real_time/threads:" + std::to_string(u32(1) << t);
        ratios.push_back(
            {interfaceCpuLabels[t], "BM_GlobalHeapInterface" + suffix, cReference + suffix, true});
    }
    static const char* const crossLabels[3] = {"freed by another thread, 1 pair, through tHeap",
                                               "freed by another thread, 2 pairs, through tHeap",
                                               "freed by another thread, 4 pairs, through tHeap"};
    for (u32 t = 0; t < 3; ++t)
    {
        const std::string suffix = "/real_time/threads:" + std::to_string(u32(2) << t);
        ratios.push_back(
            {crossLabels[t], "BM_CrossThreadGlobalHeap" + suffix, "BM_CrossThreadReference" + suffix});
    }
    ratios.push_back({"pool look-up: index / linear scan", "BM_PoolLookupIndex", "BM_PoolLookupLinearScan"});
    return GavBench::fRunWithRatios(argc, argv, cHeading, ratios, 7);
}
