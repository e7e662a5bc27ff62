#pragma once

// Fixed-width types of the base library. Every size a format or a rule fixes uses these; byte
// counts of allocations are size_t.

#include <cstddef>
#include <cstdint>

namespace Vorn
{
using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;
using U64 = std::uint64_t;
using S8 = std::int8_t;
using S16 = std::int16_t;
using S32 = std::int32_t;
using S64 = std::int64_t;
using F32 = float;
using F64 = double;
using WChar = char16_t;
} // namespace Vorn
