// The global heap against the C runtime's heap on small blocks of mixed sizes, from one
// thread and from four; and the cost of finding a block's pool from its address.

#include "engine/base/memory/tGlobalHeap.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
using namespace Ekr;

constexpr u32 cBatch = 512;

// Mostly small blocks, as containers and strings make them, with some up to 2048 bytes.
const std::array<u32, cBatch>& fSizes()
{
    static const std::array<u32, cBatch> sizes = []
    {
        std::array<u32, cBatch> table{};
        std::mt19937 random(1234);
        std::uniform_int_distribution<u32> small(1, 128);
        std::uniform_int_distribution<u32> large(129, 2048);
        for (u32& size : table)
        {
            size = random() % 4 == 0 ? large(random) : small(random);
        }
        return table;
    }();
    return sizes;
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
    const auto& sizes = fSizes();
    const auto& order = fFreeOrder();
    std::array<void*, cBatch> blocks{};
    for (auto _ : state)
    {
        for (u32 i = 0; i < cBatch; ++i)
        {
            blocks[i] = allocate(sizes[i]);
        }
        benchmark::ClobberMemory();
        for (const u32 i : order)
        {
            release(blocks[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * cBatch);
}

void BM_GlobalHeap(benchmark::State& state)
{
    tHeap* heap = tHeap::fInstance();
    fRun(
        state, [heap](u32 size) { return heap->fAlloc(size, tAllocStamp::fNoContext()); },
        [heap](void* block) { heap->fFree(block); });
}

void BM_Malloc(benchmark::State& state)
{
    fRun(
        state, [](u32 size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

BENCHMARK(BM_GlobalHeap)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Malloc)->Threads(1)->Threads(4)->UseRealTime();

// Finding the pool of a block: the heap's sorted page index, against a walk over the pools'
// pages in table order.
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

BENCHMARK(BM_PoolLookupIndex);
BENCHMARK(BM_PoolLookupLinearScan);
} // namespace

BENCHMARK_MAIN();
