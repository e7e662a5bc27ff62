#pragma once

// The seal the user profile is stored under. Sealing inserts a check byte (the exclusive-or of
// every byte) at a quarter of the way in and scrambles the whole with a repeating key, chunk by
// chunk, chaining each chunk from the third on to one byte of the sealed text; unsealing runs
// the same transform over the sealed bytes and tests the check byte.
//
// The key is part of the stored format: profiles already saved depend on it, so it never
// changes. It hides nothing and protects nothing: the check byte catches accidents (a torn or
// damaged file), not edits; anyone who reads this code can rewrite a profile.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"

#include <string_view>

namespace Ekr
{
// The key the transform repeats; eight printable characters.
inline constexpr std::string_view cProfileSealKey = "Gv7#kR2q";

// The exclusive-or of `length` bytes, starting from `seed`: 0 over a range whose own check byte
// is given as the seed.
u8 fXorFold(const u8* bytes, u32 length, u8 seed) noexcept;

// Writes input.fCount() bytes of `input` transformed into `output` (which holds at least that
// many). The mask of every chunk after the second takes one byte of `chain`: sealing chains on
// its own output, unsealing on its input, so the two use the same masks. `keyIndex` is set to 0.
void fScramble(const u8* input, u32 count, u8* output, const u8* chain, s32& keyIndex) noexcept;

// `output` becomes the n + 1 sealed bytes of the n bytes of `input`.
void fSealProfile(const tGrowableArray<u8>& input, tGrowableArray<u8>& output);
// `output` becomes the m - 1 bytes sealed in the m bytes of `input`, or stays empty when `input`
// is empty or its check byte does not match.
void fUnsealProfile(const tGrowableArray<u8>& input, tGrowableArray<u8>& output);
} // namespace Ekr
