#pragma once

// Handing an address or a folder to the desktop, which opens it with the user's program for
// it: the desktop's opener `xdg-open` is started with the target as its one argument (never
// through a shell) and is not waited for. Headless, the default, nothing is started and each
// request is recorded instead, so that programs without a desktop and tests open nothing.

#include <string>
#include <string_view>
#include <vector>

namespace Platform
{
// False for an empty target, one that begins with "-" (the opener would take it for an
// option), or an opener that cannot be started.
bool fShellOpen(std::string_view target);

void fSetShellHeadless(bool headless) noexcept;
bool fShellHeadless() noexcept;

// The targets of headless requests since the start or the last clear, in order.
std::vector<std::string> fShellRequests();
void fClearShellRequests();
} // namespace Platform
