#pragma once

// MurmurHash2 over a byte range, the hash of the engine's string-keyed tables.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
u32 fMurmurHash2(const void* bytes, u32 length, u32 seed) noexcept;

// The hash with the seed 5381, modulo the table size.
u32 fMurmurHash2Mod(const void* bytes, u32 length, u32 tableSize) noexcept;

// Mixes a byte range into a running hash: the running value plus the range's hash, then
// hashed again over its own four bytes; both modulo the table size.
u32 fMurmurHash2Combine(u32 running, const void* bytes, u32 length, u32 tableSize) noexcept;
} // namespace Ekr
