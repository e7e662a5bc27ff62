#include "avuservices/platform/callStack.hpp"

#include <dlfcn.h>
#include <execinfo.h>

namespace avuservices
{

int captureCallStack(void** frames, int capacity) noexcept
{
    if (capacity > kMaxCallStackFrames)
        capacity = kMaxCallStackFrames;
    if (capacity <= 0)
        return 0;
    // The first frame found is this function's own; the caller's comes next.
    void* found[kMaxCallStackFrames + 1];
    const int count = ::backtrace(found, capacity + 1) - 1;
    for (int i = 0; i < count; ++i)
        frames[i] = found[i + 1];
    return count > 0 ? count : 0;
}

const char* moduleOfAddress(const void* address) noexcept
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return nullptr;
    return info.dli_fname;
}

const char* symbolOfAddress(const void* address) noexcept
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0)
        return nullptr;
    return info.dli_sname;
}

} // namespace avuservices
