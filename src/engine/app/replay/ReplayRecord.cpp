/*
 * Turns gamepad states into 40-byte records and back, building every number from shifts so that
 * the host's byte order does not matter. Writer and parser share no table of fields, so their
 * order has to be changed together: eight floats from offset 0, the buttons at 32, the triggers at
 * 36 and 37. fPutReplayF32 and fGetReplayF32 reach single floats inside a finished record.
 */
#include "engine/app/replay/ReplayRecord.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
void fAppendF32(std::vector<u8>& out, f32 value)
{
    // Copying the bits keeps the float exact and avoids reading it through a pointer of another
    // type.
    u32 bits = 0;
    std::memcpy(&bits, &value, 4);
    fAppendReplayU32(out, bits);
}

u32 fReadU32(const u8* bytes) noexcept
{
    // Widened before the shift: a u8 would promote to a signed int, and 0x80 << 24 does not fit in
    // one.
    return u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
}

f32 fReadF32(const u8* bytes) noexcept
{
    const u32 bits = fReadU32(bytes);
    f32 value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}
} // namespace

void fAppendReplayU32(std::vector<u8>& out, u32 value)
{
    for (u32 i = 0; i < 4; ++i)
    {
        // Low byte first: 0x01020304 is appended as 04 03 02 01.
        out.push_back(static_cast<u8>((value >> (8 * i)) & 0xFF));
    }
}

void fAppendReplayRecord(std::vector<u8>& out, const tGamepadState& state)
{
    fAppendF32(out, state.mLeftStick.x);
    fAppendF32(out, state.mLeftStick.y);
    fAppendF32(out, state.mRightStick.x);
    fAppendF32(out, state.mRightStick.y);
    fAppendF32(out, state.mLeftAngle);
    fAppendF32(out, state.mRightAngle);
    fAppendF32(out, state.mLeftMagnitude);
    fAppendF32(out, state.mRightMagnitude);
    fAppendReplayU32(out, state.mButtons);
    out.push_back(state.mLeftTrigger);
    out.push_back(state.mRightTrigger);
    // Eight floats, the buttons and two triggers make 38 bytes; these two bring the record to the
    // 40 that fReplayRecordOf copies.
    out.push_back(0);
    out.push_back(0);
}

tReplayRecord fReplayRecordOf(const tGamepadState& state)
{
    std::vector<u8> bytes;
    bytes.reserve(cReplayRecordBytes);
    fAppendReplayRecord(bytes, state);
    tReplayRecord record{};
    std::memcpy(record.data(), bytes.data(), cReplayRecordBytes);
    return record;
}

tGamepadState fParseReplayRecord(const u8* bytes) noexcept
{
    tGamepadState state;
    state.mLeftStick.x = fReadF32(bytes + 0);
    state.mLeftStick.y = fReadF32(bytes + 4);
    state.mRightStick.x = fReadF32(bytes + 8);
    state.mRightStick.y = fReadF32(bytes + 12);
    state.mLeftAngle = fReadF32(bytes + 16);
    state.mRightAngle = fReadF32(bytes + 20);
    state.mLeftMagnitude = fReadF32(bytes + 24);
    state.mRightMagnitude = fReadF32(bytes + 28);
    state.mButtons = fReadU32(bytes + 32);
    state.mLeftTrigger = bytes[36];
    state.mRightTrigger = bytes[37];
    return state;
}

// Four bytes are written from `at` with no range check, so `at` may be 36 at most.
void fPutReplayF32(tReplayRecord& record, u32 at, f32 value) noexcept
{
    u32 bits = 0;
    std::memcpy(&bits, &value, 4);
    for (u32 i = 0; i < 4; ++i)
    {
        record[at + i] = static_cast<u8>((bits >> (8 * i)) & 0xFF);
    }
}

f32 fGetReplayF32(const tReplayRecord& record, u32 at) noexcept
{
    return fReadF32(record.data() + at);
}
} // namespace Ekr
