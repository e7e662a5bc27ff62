#pragma once

// The byte form shared by the replay recorder and player: 32-bit little-endian numbers, and one
// 40-byte input record per input stream and frame. A player's record is the fields of a gamepad
// state one by one (sticks, angles, magnitudes, buttons, triggers) with two zero bytes of padding
// at the end; the files keep every record's 40 bytes as they were given, so that a stream may
// carry input of another form (a keyboard's, a mouse's, a bot's).

#include "engine/base/core/Types.hpp"
#include "engine/input/tGamepad.hpp"

#include <array>
#include <vector>

namespace Ekr
{
constexpr u32 cReplayRecordBytes = 40;
using tReplayRecord = std::array<u8, cReplayRecordBytes>;

void fAppendReplayU32(std::vector<u8>& out, u32 value);
void fAppendReplayRecord(std::vector<u8>& out, const tGamepadState& state);
// Reads `cReplayRecordBytes` bytes.
tGamepadState fParseReplayRecord(const u8* bytes) noexcept;
tReplayRecord fReplayRecordOf(const tGamepadState& state);
inline tGamepadState fParseReplayRecord(const tReplayRecord& record) noexcept
{
    return fParseReplayRecord(record.data());
}

// Little-endian fields of a record of another form.
inline void fPutReplayU16(tReplayRecord& record, u32 at, u16 value) noexcept
{
    record[at] = static_cast<u8>(value & 0xFF);
    record[at + 1] = static_cast<u8>(value >> 8);
}
inline u16 fGetReplayU16(const tReplayRecord& record, u32 at) noexcept
{
    return static_cast<u16>(record[at] | (record[at + 1] << 8));
}
void fPutReplayF32(tReplayRecord& record, u32 at, f32 value) noexcept;
f32 fGetReplayF32(const tReplayRecord& record, u32 at) noexcept;
} // namespace Ekr
