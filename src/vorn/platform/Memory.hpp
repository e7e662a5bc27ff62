#pragma once

// What only the system can tell of the process's own memory, and do with it: whether an address can
// be read without faulting, how many bytes a block of the C heap really holds, and the return of
// the heap's free top to the system. Any thread may call; nothing is kept.

#include <cstddef>

namespace Vorn::Platform
{
// True when the bytes at the address (at most the first 64 are tried) can be read. The kernel
// copies them for the answer, so a bad address is reported instead of faulting; where that copy is
// not allowed, the answer is whether the address's page is mapped.
bool IsReadable(const void* address, size_t bytes) noexcept;

// The usable size of a block from the C heap (malloc, realloc, posix_memalign); 0 for null.
size_t HeapBlockSize(void* block) noexcept;
// Gives the C heap's free memory at its top back to the system.
void TrimHeap() noexcept;
} // namespace Vorn::Platform
