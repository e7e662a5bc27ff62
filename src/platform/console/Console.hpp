#pragma once

// The text console of the debug console: standard output, coloured with ANSI sequences when it
// is a terminal. Colours come as Windows console attributes (bits 0 to 3 the text's blue,
// green, red and intensity, bits 4 to 7 the same for the background). A hook may take the
// text instead (tests).

#include <cstdint>

namespace Platform
{
// Standard output is the console here: nothing to make or free.
bool fAllocConsole() noexcept;
void fFreeConsole() noexcept;

void fConsoleWrite(const char* text, std::uint16_t attribute) noexcept;

using tConsoleHook = void (*)(const char* text, std::uint16_t attribute);
// Installs a hook (null restores standard output) and returns the one it replaces.
tConsoleHook fSetConsoleHook(tConsoleHook hook) noexcept;

// Waits for a key (the Enter key) when standard input is a terminal; returns at once otherwise.
void fConsolePause() noexcept;
} // namespace Platform
