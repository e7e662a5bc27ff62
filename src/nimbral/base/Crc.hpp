#pragma once

// CRC-32 (reflected 0xEDB88320, as zlib) for name ids and byte checks, and a 64-bit CRC
// (reflected ISO 3309 polynomial, start 0, no final complement).
//
// Pure functions: any thread may call them.

#include "vorn/base/Types.hpp"

#include <cstddef>

namespace nimbral
{
// Over the characters up to the terminator.
Vorn::U32 ComputeNameCrc(const char* text) noexcept;
// The same over lower-cased characters.
Vorn::U32 ComputeNameCrcNoCase(const char* text) noexcept;
Vorn::U32 ComputeCrc(const void* bytes, size_t length) noexcept;
// Continues a CRC; a running value of 0 starts a new one.
Vorn::U32 UpdateCrc(Vorn::U32 running, const void* bytes, size_t length) noexcept;

Vorn::U64 ComputeCrc64(const void* bytes, size_t length) noexcept;
Vorn::U64 ComputeCrc64OfText(const char* text) noexcept;
Vorn::U64 UpdateCrc64(Vorn::U64 running, const void* bytes, size_t length) noexcept;

// Major 1, minor 6 and the change text.
struct Version
{
    Vorn::U32 major;
    Vorn::U32 minor;
    const char* change;
};
Version GetVersion() noexcept;
} // namespace nimbral
