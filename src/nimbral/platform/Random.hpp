#pragma once

// Random bytes from the system's generator, for the keys and ids that peers must not guess. Any
// thread may ask; nothing is kept.

#include <cstddef>

namespace nimbral::platform
{
// Fills the bytes; false when the system gave fewer than asked (the bytes are then not to be used).
bool FillRandomBytes(void* bytes, size_t count) noexcept;
} // namespace nimbral::platform
