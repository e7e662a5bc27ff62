#pragma once

// The engine's small tagged value: a 32- or 64-bit integer, a 32- or 64-bit float, a UTF-16
// string, a narrow string or byte block, or nothing. Leaderboard cells and users' session
// properties are such values; scripts read them through a small class. The kind code, the 8
// value bytes and the owned characters make the value; two values are equal when their codes
// and payload bytes are.

#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
class tDataValue
{
public:
    static constexpr s32 cUnset = -1;
    static constexpr s32 cInt32 = 0;
    static constexpr s32 cInt64 = 1;
    static constexpr s32 cFloat32 = 2;
    static constexpr s32 cFloat64 = 3;
    static constexpr s32 cWideString = 4;
    static constexpr s32 cNarrowString = 5;

    tDataValue() noexcept = default;
    // A copy owns characters of its own.
    tDataValue(const tDataValue& other) = default;
    tDataValue& operator=(const tDataValue& other) = default;

    void fSetS32(s32 value) noexcept;
    void fSetS64(s64 value) noexcept;
    void fSetF32(f32 value) noexcept;
    void fSetF64(f64 value) noexcept;
    // `count` UTF-16 units (a terminator among them when the writer counts it).
    void fSetWideString(const char16_t* characters, u32 count);
    // `count` bytes.
    void fSetNarrowString(const char* bytes, u32 count);
    // Frees the characters; the value keeps its code.
    void fFreeData() noexcept { mData.fDeleteArray(); }

    s32 fType() const noexcept { return mType; }
    bool fIsSet() const noexcept { return mType != cUnset; }
    u32 fPayloadSize() const noexcept;
    // The payload bytes; null for an unset value or an unknown code.
    const u8* fPayload() const noexcept;
    bool fEquals(const tDataValue& other) const noexcept;
    bool fDiffers(const tDataValue& other) const noexcept { return !fEquals(other); }

    // Numbers in the language's digit groups, floats as a stream writes them, strings as they
    // are; "{NULL}" for an unset value.
    std::string fToText() const;
    // The same for the UI, floats with "%f".
    tLocalizedString fToWideText() const;
    // A number of seconds as "m:ss"; "??" for other kinds.
    tLocalizedString fToTimeText() const;
    // The low 32 bits of a 64-bit integer; 0 for every other kind, a 32-bit one included.
    s32 fToInt() const noexcept;
    // The first four value bytes read as a float, whatever the kind.
    f32 fToFloat() const noexcept;

private:
    // Characters of a string kind: units or bytes, up to the stored length.
    u32 fLength() const noexcept;
    // The kind and its value bytes (zero beyond `size`); the characters are freed.
    void fSetInPlace(s32 type, const void* bytes, u32 size) noexcept;
    // The wide characters up to their terminator.
    std::u16string_view fWideView() const noexcept;

    s32 mType = cUnset;
    u8 mValue[8] = {};
    tDynamicArray<u8> mData;
};
} // namespace Ekr
