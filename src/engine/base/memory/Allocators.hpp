#pragma once

// The named allocators: heaps beside the global heap for the engine's large blocks, the Flash
// UI layer, the sound engine, resources, allocation stamps and debug memory.

#include "engine/base/alloc/tHeap.hpp"

namespace Ekr::Allocators
{
extern tHeap* gSmallAlloc;
extern tHeap* gLargeAlloc;
// Recycles the Flash UI layer's blocks over gLargeAlloc.
extern tHeap* gFui;
extern tHeap* gAllocStamps;
extern tHeap* gDebugMemory;
// The same heap as gLargeAlloc.
extern tHeap* gResourceAlloc;
extern tHeap* gAudioAlloc;

// Builds the named allocators in the global heap; does nothing when they exist. A heap whose
// object cannot be allocated leaves its slot null. The heaps live as long as the process:
// blocks are still freed through them while it exits, so nothing destroys them.
void fInit() noexcept;
// Builds the debug-memory heap once and points gDebugMemory at it.
void fInitDebugMemory() noexcept;
} // namespace Ekr::Allocators
