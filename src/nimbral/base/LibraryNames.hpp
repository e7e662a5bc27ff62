#pragma once

// The library's hashed names that its parts compare by id and print by text: cipher ids,
// replication and migration modes, delivery kinds, connection and peer states, replica message
// kinds, failure reasons, stream-packer entries and the controllers' names. They are registered
// with the name registry once, in one fixed order, so that every run holds them alike.

#include "vorn/base/Types.hpp"

namespace nimbral
{
// Registers every name once; later calls do nothing. Any thread.
void RegisterLibraryNames() noexcept;
// The names in registration order, and their count.
const char* const* GetLibraryNames(Vorn::U32& count) noexcept;
// A peer's state as its name: 1 "Idle", 2 "Reaching", 3 "Connected", 4 "Dropped", 5 "Deleted";
// 0 and every other number "Unknown".
const char* GetPeerStateName(Vorn::S32 state) noexcept;
} // namespace nimbral
