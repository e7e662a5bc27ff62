#include "platform/console/Console.hpp"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace Platform
{
namespace
{
std::atomic<tConsoleHook> gConsoleHook{nullptr};

// The ANSI colour number (0 to 7, plus 60 for the bright ones) of four attribute bits.
int fAnsiColour(std::uint16_t bits) noexcept
{
    const int colour = ((bits & 4) != 0 ? 1 : 0) | ((bits & 2) != 0 ? 2 : 0) | ((bits & 1) != 0 ? 4 : 0);
    return colour + ((bits & 8) != 0 ? 60 : 0);
}
} // namespace

bool fAllocConsole() noexcept
{
    return true;
}

void fFreeConsole() noexcept {}

void fConsoleWrite(const char* text, std::uint16_t attribute) noexcept
{
    if (const tConsoleHook hook = gConsoleHook.load())
    {
        hook(text, attribute);
        return;
    }
    if (isatty(STDOUT_FILENO) != 0)
    {
        std::fprintf(stdout, "\x1b[%d;%dm%s\x1b[0m", 30 + fAnsiColour(attribute & 0xF),
                     40 + fAnsiColour((attribute >> 4) & 0xF), text);
    }
    else
    {
        std::fputs(text, stdout);
    }
    std::fflush(stdout);
}

tConsoleHook fSetConsoleHook(tConsoleHook hook) noexcept
{
    return gConsoleHook.exchange(hook);
}

void fConsolePause() noexcept
{
    if (isatty(STDIN_FILENO) == 0)
    {
        return;
    }
    std::fputs("Press Enter to continue . . .", stdout);
    std::fflush(stdout);
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar())
    {
    }
}
} // namespace Platform
