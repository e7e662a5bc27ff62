#include "platform/shell/Shell.hpp"

#include "platform/kernel/Recording.hpp"
#include "platform/process/Process.hpp"

#include <atomic>

namespace Platform
{
namespace
{
std::atomic<bool> gShellHeadless{true};

tRecording<std::string>& fShellRecording()
{
    static auto* requests = new tRecording<std::string>; // lives as long as the process
    return *requests;
}
} // namespace

bool fShellOpen(std::string_view target)
{
    if (target.empty() || target.front() == '-' || target.find('\0') != std::string_view::npos)
    {
        return false;
    }
    if (gShellHeadless.load(std::memory_order_acquire))
    {
        fShellRecording().fAdd(std::string(target));
        return true;
    }
    const std::string arguments[] = {"xdg-open", std::string(target)};
    tChildProcess opener;
    // The opener may run as long as what it opens: it is left to the reaper.
    return opener.fStart({.mProgram = "xdg-open", .mArguments = arguments, .mSearchPath = true});
}

void fSetShellHeadless(bool headless) noexcept
{
    gShellHeadless.store(headless, std::memory_order_release);
}

bool fShellHeadless() noexcept
{
    return gShellHeadless.load(std::memory_order_acquire);
}

std::vector<std::string> fShellRequests()
{
    return fShellRecording().fItems();
}

void fClearShellRequests()
{
    fShellRecording().fClear();
}
} // namespace Platform
