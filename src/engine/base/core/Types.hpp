#pragma once

// The engine's fixed-width numbers. Every size that a file format or a rule fixes uses
// these; `long` never appears (four bytes on the original platform, eight here).

#include <cstddef>
#include <cstdint>

namespace Ekr
{
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;
using f32 = float;
using f64 = double;
using byte = std::uint8_t;

static_assert(sizeof(f32) == 4 && sizeof(f64) == 8, "IEEE single and double precision expected");
static_assert(sizeof(char16_t) == 2, "wide text is UTF-16");
} // namespace Ekr
