#pragma once

// The engine's key mixes, shared by its hash tables and the handles that serve as keys.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
// The key mixes: the mix of the key, modulo the divisor.
constexpr u32 fHashU32(u32 key, u32 divisor) noexcept
{
    const u32 s = key ^ (key >> 20) ^ (key >> 12);
    return (s ^ (s >> 7) ^ (s >> 4)) % divisor;
}

// Thomas Wang's 64-to-32-bit integer hash.
constexpr u32 fHashU64(u64 key, u32 divisor) noexcept
{
    key = ~key + (key << 18);
    key ^= key >> 31;
    key *= 21;
    key ^= key >> 11;
    key *= 65;
    key ^= key >> 22;
    return static_cast<u32>(key) % divisor;
}
} // namespace Ekr
