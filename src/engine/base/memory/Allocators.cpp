#include "engine/base/memory/Allocators.hpp"

#include "engine/base/memory/tEFAHeap.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

#include <type_traits>

namespace Ekr::Allocators
{
tHeap* gSmallAlloc = nullptr;
tHeap* gLargeAlloc = nullptr;
tHeap* gFui = nullptr;
tHeap* gAllocStamps = nullptr;
tHeap* gDebugMemory = nullptr;
tHeap* gResourceAlloc = nullptr;
tHeap* gAudioAlloc = nullptr;

// The heap objects come from the global heap through tHeap's own allocation operator, which
// gives null instead of throwing, and their constructors cannot fail.
static_assert(noexcept(tHeap::operator new(sizeof(tMallocHeap))) &&
              std::is_nothrow_constructible_v<tMallocHeap, const char*> &&
              std::is_nothrow_constructible_v<tEFAHeap, const char*, tHeap*>);

void fInit() noexcept
{
    if (gSmallAlloc != nullptr || gLargeAlloc != nullptr || gFui != nullptr)
    {
        return;
    }
    gSmallAlloc = new tMallocHeap("Allocators::gSmallAlloc");
    gLargeAlloc = new tMallocHeap("Allocators::gLargeAlloc");
    gResourceAlloc = gLargeAlloc;
    gAudioAlloc = gLargeAlloc;
    gFui = new tEFAHeap("Allocators::gFui", gLargeAlloc);
    gAllocStamps = new tMallocHeap("Allocators::gAllocStamps");
}

void fInitDebugMemory() noexcept
{
    static tNeverDestroyed<tMallocHeap> debugMemory("Allocators::gDebugMemory");
    gDebugMemory = &debugMemory.fGet();
}
} // namespace Ekr::Allocators
