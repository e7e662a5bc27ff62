#pragma once

// The memory settings: the configurations of the two memory providers and the initial page
// counts of the global heap's twelve pools.

#include "engine/base/core/Types.hpp"
#include "engine/base/memory/tChunkyHeap.hpp"

namespace Ekr
{
struct tMemorySettings
{
    tChunkyHeapConfig mMainMemory = {104857600, 3, 1, 8, 1};
    tChunkyHeapConfig mResourceMemory = {83886080, 12, 6, 8, 1};
    u32 mPages8 = 10;
    u32 mPages16 = 15;
    u32 mPages32 = 22;
    u32 mPages64 = 7;
    u32 mPages128 = 20;
    u32 mPages256 = 21;
    u32 mPages512 = 11;
    u32 mPages1024 = 4;
    u32 mPages1280 = 4;
    u32 mPages1536 = 2;
    u32 mPages1792 = 1;
    u32 mPages2048 = 6;
};

// The process's settings, built with the defaults on first use.
tMemorySettings& fGetMemorySettings() noexcept;
} // namespace Ekr
