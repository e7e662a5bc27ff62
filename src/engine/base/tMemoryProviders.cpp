/*
 * Creates the main and resource memory providers on first use, each a tChunkyHeap over its own raw
 * allocator and its own part of the memory settings. Those settings are read in the constructors,
 * so they have to be filled in before the first fInstance call.
 */
#include "engine/base/tMemoryProviders.hpp"

#include "engine/base/Allocators.hpp"
#include "engine/base/tMallocHeap.hpp"
#include "engine/base/tMemorySettings.hpp"
#include "engine/base/tNeverDestroyed.hpp"

namespace Ekr
{
namespace
{
tHeap* fResourceRawAllocator() noexcept
{
    // Called for its effect alone and before the global is read; its result is dropped.
    tHeap::fInstance();
    return Allocators::gResourceAlloc;
}
} // namespace

tHeap* Memory::fRawAllocator() noexcept
{
    static tNeverDestroyed<tMallocHeap> heap("Ekr::Memory::fRawAllocator for tMainMemoryProvider");
    return &heap.fGet();
}

tMainMemoryProvider::tMainMemoryProvider() noexcept
    : tChunkyHeap(Memory::fRawAllocator(), fGetMemorySettings().mMainMemory, "tMainMemoryProvider")
{
}

tMainMemoryProvider& tMainMemoryProvider::fInstance() noexcept
{
    static tNeverDestroyed<tMainMemoryProvider> provider;
    return provider.fGet();
}

tResourceMemoryProvider::tResourceMemoryProvider() noexcept
    : tChunkyHeap(fResourceRawAllocator(), fGetMemorySettings().mResourceMemory, "tResourceMemoryProvider")
{
}

tResourceMemoryProvider& tResourceMemoryProvider::fInstance() noexcept
{
    static tNeverDestroyed<tResourceMemoryProvider> provider;
    return provider.fGet();
}
} // namespace Ekr
