#pragma once

// The byte form shared by the replay recorder and player: 32-bit little-endian numbers, and one
// 40-byte input record per player and frame, the fields of a gamepad state one by one (sticks,
// angles, magnitudes, buttons, triggers) with two zero bytes of padding at the end.

#include "engine/base/core/Types.hpp"
#include "engine/input/tGamepad.hpp"

#include <vector>

namespace Ekr
{
constexpr u32 cReplayRecordBytes = 40;

void fAppendReplayU32(std::vector<u8>& out, u32 value);
void fAppendReplayRecord(std::vector<u8>& out, const tGamepadState& state);
// Reads `cReplayRecordBytes` bytes.
tGamepadState fParseReplayRecord(const u8* bytes) noexcept;
} // namespace Ekr
