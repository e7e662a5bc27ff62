#include "vorn/memory/Allocation.hpp"

#include "vorn/base/Output.hpp"

#include <cerrno>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Vorn
{
void ContainerAssert(bool condition, const char* text) noexcept
{
    if (condition || !text || !IsOutputEnabled(OUTPUT_CRITICAL))
        return;
    PrintMessage(CATEGORY_CRITICAL, "[Vorn::VornNoMemContainerInterface] CRITICAL: Container Assert: %s\n",
                 text);
}

const char* SafePointerText(const char* pointer) noexcept
{
    if (!pointer)
        return "<NULL>";
    // Reading our own memory through the kernel answers EFAULT instead of faulting.
    char probe[4];
    iovec local{probe, sizeof(probe)};
    iovec remote{const_cast<char*>(pointer), sizeof(probe)};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(sizeof(probe)))
        return pointer;
    if (errno == EFAULT)
        return "<Bad Pointer>";
    // Where the call is not allowed, a mapped page is the best answer there is.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    unsigned char resident;
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pointer) & ~(page - 1));
    return mincore(start, 1, &resident) == 0 ? pointer : "<Bad Pointer>";
}
} // namespace Vorn
