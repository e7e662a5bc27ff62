#include "engine/base/memory/Allocators.hpp"

#include "engine/base/memory/tEFAHeap.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr::Allocators
{
tHeap* gSmallAlloc = nullptr;
tHeap* gLargeAlloc = nullptr;
tHeap* gFui = nullptr;
tHeap* gAllocStamps = nullptr;
tHeap* gDebugMemory = nullptr;
tHeap* gResourceAlloc = nullptr;
tHeap* gAudioAlloc = nullptr;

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

void fShutdown() noexcept
{
    delete gFui;
    delete gSmallAlloc;
    delete gLargeAlloc;
    delete gAllocStamps;
    gSmallAlloc = nullptr;
    gLargeAlloc = nullptr;
    gFui = nullptr;
    gAllocStamps = nullptr;
    gDebugMemory = nullptr;
    gResourceAlloc = nullptr;
    gAudioAlloc = nullptr;
}
} // namespace Ekr::Allocators
