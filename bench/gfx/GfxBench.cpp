// The renderer's per-frame buffer paths on the recording device: 10,000 slices taken and
// given back with the frame-end merge, instance matrices written through ring-buffer locks
// against the same bytes copied into plain memory, and a material's constants set and uploaded
// per draw with values that repeat (nothing sent) and values that change.

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Ekr::Gfx;

void fSliceAllocation(benchmark::State& state)
{
    tRefCounterPtr<tDevice> device(new tDevice());
    tRefCounterPtr<tGeometryBufferVRamAllocator> allocator(new tGeometryBufferVRamAllocator());
    allocator->fAllocate(*device, VertexFormats::fPositionColor(), 1u << 20, tVRamBuffer::cLockable);
    std::mt19937 random(81);
    std::vector<u32> sizes(10000);
    for (u32& size : sizes)
    {
        size = 4 + random() % 60;
    }
    std::vector<tGeometryBufferVRamSlice> slices(sizes.size());
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < sizes.size(); ++i)
        {
            slices[i] = allocator->fAllocSlice(sizes[i]);
        }
        // Every other slice first, so that the free list fragments before the rest go.
        for (std::size_t i = 0; i < slices.size(); i += 2)
        {
            allocator->fFreeSlice(slices[i]);
        }
        for (std::size_t i = 1; i < slices.size(); i += 2)
        {
            allocator->fFreeSlice(slices[i]);
        }
        allocator->fEndFrame();
        benchmark::DoNotOptimize(allocator->fFreeRanges().fCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sizes.size()));
}
BENCHMARK(fSliceAllocation)->Unit(benchmark::kMillisecond);

// One instanced run: reserve room in the ring, lock, write 3 x 4 floats per instance, unlock.
void fRingLocks(benchmark::State& state)
{
    tRefCounterPtr<tDevice> device(new tDevice());
    const auto instances = static_cast<u32>(state.range(0));
    const f32 matrix[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    for (auto _ : state)
    {
        device->fBeginFrame();
        tGeometryBufferVRam* ring = device->fCurrentRingBuffer();
        for (u32 run = 0; run < 64; ++run)
        {
            const s32 first = device->fAllocateRingVertices(instances);
            u8* const base = ring->fLock();
            for (u32 i = 0; i < instances; ++i)
            {
                std::memcpy(base + (static_cast<u32>(first) + i) * 48, matrix, sizeof(matrix));
            }
            ring->fUnlock(0, 0);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 64 * instances));
}
BENCHMARK(fRingLocks)->Arg(16)->Arg(256);

void fPlainCopy(benchmark::State& state)
{
    const auto instances = static_cast<u32>(state.range(0));
    std::vector<u8> plain(Ekr::tDevice::cRingVertexCount * 48);
    const f32 matrix[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    for (auto _ : state)
    {
        u32 offset = 0;
        for (u32 run = 0; run < 64; ++run)
        {
            for (u32 i = 0; i < instances; ++i)
            {
                std::memcpy(plain.data() + (offset + i) * 48, matrix, sizeof(matrix));
            }
            offset += instances;
        }
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 64 * instances));
}
BENCHMARK(fPlainCopy)->Arg(16)->Arg(256);

// 1,000 draws of a material with six vectors and two matrices in buffer 1: each draw sets all
// eight and uploads. With argument 0 every draw repeats the values, with 1 they change.
void fConstantBlockDraws(benchmark::State& state)
{
    tRefCounterPtr<tDevice> device(new tDevice());
    const bool changing = state.range(0) != 0;
    std::vector<tShaderConstant> constants;
    tShaderConstantRequirements table;
    for (u32 i = 0; i < 8; ++i)
    {
        constants.emplace_back(1, i < 6 ? tShaderConstantType::fFloat4() : tShaderConstantType::fFloat4x4(),
                               "gBench", 1000 + i);
        table.fMarkPixel(constants.back());
    }
    tMaterialConstantBlock block;
    block.fBuild(*device, table, 0);
    const Math::tMat4f matrix(1.0f);
    for (auto _ : state)
    {
        for (u32 draw = 0; draw < 1000; ++draw)
        {
            const f32 value = changing ? static_cast<f32>(draw) : 1.0f;
            for (u32 i = 0; i < 6; ++i)
            {
                block.fSetVector4(constants[i], Math::tVec4f(value, 0.5f, 0.25f, 1.0f));
            }
            block.fSetMatrix4x4(constants[6], matrix);
            block.fSetMatrix4x4(constants[7], matrix);
            block.fUpload();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));
}
BENCHMARK(fConstantBlockDraws)->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
