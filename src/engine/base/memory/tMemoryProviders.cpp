/*
 * Builds each provider, and the malloc heap under the main one, as a function-local static on the
 * first call. A provider's constructor first fetches its raw heap and its settings, so those are
 * built before it.
 */
#include "engine/base/memory/tMemoryProviders.hpp"

#include "engine/base/memory/Allocators.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/memory/tMemorySettings.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr
{
namespace
{
tHeap* fResourceRawAllocator() noexcept
{
    // Called for its effect alone: gResourceAlloc is read only once the global heap's instance has
    // been asked for, so this order must stay.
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
