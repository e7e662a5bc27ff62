#pragma once

// The key with which every request to the game's web backend is signed: an identifier the
// backend looks the key up by (sent as "Signing-Key"; 0 means unsigned requests) and the
// 128-bit key text of the keyed hash (SipHash-2-4) whose value goes out as "Checksum". The
// key text is a secret: it is never logged.

#include "engine/base/core/Types.hpp"

#include <string_view>

namespace Gav::Client
{
struct tSigningKey
{
    // The identifier's low and high words.
    Ekr::u32 mIdLow = 0;
    Ekr::u32 mIdHigh = 0;
    Ekr::u8 mKey[16] = {};

    // The two words and the key text's 16 bytes when a word is not zero and the text has
    // exactly 16 characters; otherwise the all-zero key.
    static tSigningKey fMake(Ekr::u32 idLow, Ekr::u32 idHigh, std::string_view keyText) noexcept;

    Ekr::s64 fId() const noexcept;
    bool fIsZero() const noexcept { return mIdLow == 0 && mIdHigh == 0; }
    // 0 for the zero key; else SipHash-2-4 of the data under the key text (its first eight
    // bytes little-endian as the first key half, the last eight as the second).
    Ekr::u64 fHash(const void* data, Ekr::u32 length) const noexcept;

    bool operator==(const tSigningKey&) const noexcept = default;
};
} // namespace Gav::Client
