#pragma once

// Names of the files the sync tools write (desync call stacks, replays) are made from titles,
// session and user names that may come from another machine's file: only letters, digits, "_",
// "-" and "." are kept, and no two dots in a row, so a name never leaves its folder.

#include <string>
#include <string_view>

namespace Ekr
{
std::string fSyncSafeFileName(std::string_view text);
} // namespace Ekr
