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
    // The stack starts with this function's own frame, and under a sanitizer with the frame of its
    // interceptor too; the caller's frame is the one this function returns into.
    constexpr int kOwnFrames = 2;
    void* found[kMaxCallStackFrames + kOwnFrames];
    const int count = ::backtrace(found, capacity + kOwnFrames);
    const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
    int first = 1;
    for (int i = 0; i <= kOwnFrames && i < count; ++i)
        if (found[i] == caller)
        {
            first = i;
            break;
        }
    int taken = 0;
    for (int i = first; i < count && taken < capacity; ++i)
        frames[taken++] = found[i];
    return taken;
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
