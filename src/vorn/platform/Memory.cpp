/*
 * Answers questions about the process's own memory by asking the kernel and glibc's heap; no state
 * is shared between the calls.
 */
#include "vorn/platform/Memory.hpp"

#include "vorn/platform/SystemInfo.hpp"

#include <cerrno>
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Vorn::Platform
{
bool IsReadable(const void* address, size_t bytes) noexcept
{
    char probe[64];
    if (bytes > sizeof(probe))
        bytes = sizeof(probe);
    iovec local{probe, bytes};
    iovec remote{const_cast<void*>(address), bytes};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(bytes))
        return true;
    if (errno == EFAULT)
        return false;
    // Where the call is not allowed, a mapped page is the best answer there is.
    const uintptr_t page = PageSize();
    unsigned char resident;
    // mincore takes only a page-aligned start: with 4096-byte pages, 0x12345 is rounded down to
    // 0x12000. Success alone means mapped; what it stores in `resident` is ignored.
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~(page - 1));
    return mincore(start, 1, &resident) == 0;
}

size_t HeapBlockSize(void* block) noexcept
{
    return malloc_usable_size(block);
}

void TrimHeap() noexcept
{
    malloc_trim(0);
}
} // namespace Vorn::Platform
