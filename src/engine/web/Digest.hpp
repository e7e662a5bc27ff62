#pragma once

// The published digests the web-backend client needs: MD5 (RFC 1321) of a byte block or a
// file, and the 64-bit keyed hash SipHash-2-4. Nimbral has an MD5 of its own (nimbral/base/Md5),
// kept apart on purpose: the engine and Nimbral share no library that could hold one copy.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

namespace Ekr
{
// In the standard byte order (the words A, B, C, D little-endian).
struct tMd5Digest
{
    u8 mBytes[16] = {};

    bool operator==(const tMd5Digest&) const noexcept = default;
};

tMd5Digest fMd5(const void* data, u32 length) noexcept;
// Reads the file in pieces of 4096 bytes; `out` is untouched when the file does not open.
void fMd5File(const tFilePathPtr& path, tMd5Digest& out);

// SipHash-2-4 under the 128-bit key k0, k1 (the key's bytes 0-7 and 8-15, little-endian).
u64 fSipHash(const void* data, u32 length, u64 k0, u64 k1) noexcept;
} // namespace Ekr
