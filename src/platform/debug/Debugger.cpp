#include "platform/debug/Debugger.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform
{
namespace
{
std::atomic<tDebugBreakHook> gBreakHook{nullptr};
}

bool fIsDebuggerPresent() noexcept
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
    {
        return false;
    }
    bool traced = false;
    char line[256];
    while (std::fgets(line, sizeof(line), status) != nullptr)
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            traced = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void fDebugBreak() noexcept
{
    if (const tDebugBreakHook hook = gBreakHook.load(std::memory_order_acquire))
    {
        hook();
        return;
    }
    std::raise(SIGTRAP);
}

tDebugBreakHook fSetDebugBreakHook(tDebugBreakHook hook) noexcept
{
    return gBreakHook.exchange(hook, std::memory_order_acq_rel);
}

void fRaiseAccessFault() noexcept
{
    std::raise(SIGSEGV);
}
} // namespace Platform
