/*
 * Stores a value as a kind code, eight raw bytes and an owned character array, and turns it into
 * text, numbers or comparable bytes. Every setter goes through fSetInPlace, which replaces the
 * whole value: numbers lie in the eight bytes, while strings keep their count there and their
 * characters in mData. The readers switch on the code before they interpret the bytes, except
 * fLength and fToFloat, which read them as they are.
 */
#include "engine/user/tDataValue.hpp"

#include "engine/base/text/StringUtil.hpp"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace Ekr
{
namespace
{
// Copies the bytes out instead of casting the pointer, because the value bytes are a plain u8
// array with no alignment promised for an 8-byte T. T may be at most 8 bytes.
template <typename T>
T fReadValue(const u8* bytes) noexcept
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// "%f" into a zeroed 64-character buffer, at most 63 written.
std::string fPrintFloat(f64 value)
{
    char buffer[64] = {};
    // The terminator counts among the 63, so at most 62 characters come back; a longer text, such
    // as the 101 digits of 1e100, is cut there.
    std::snprintf(buffer, 63, "%f", value);
    return buffer;
}
} // namespace

void tDataValue::fSetS32(s32 value) noexcept
{
    fSetInPlace(cInt32, &value, sizeof(value));
}

void tDataValue::fSetS64(s64 value) noexcept
{
    fSetInPlace(cInt64, &value, sizeof(value));
}

void tDataValue::fSetF32(f32 value) noexcept
{
    fSetInPlace(cFloat32, &value, sizeof(value));
}

void tDataValue::fSetF64(f64 value) noexcept
{
    fSetInPlace(cFloat64, &value, sizeof(value));
}

void tDataValue::fSetWideString(const char16_t* characters, u32 count)
{
    // Copied first: the characters may be this value's own.
    tDynamicArray<u8> data(reinterpret_cast<const u8*>(characters), count * 2);
    // The count goes into the value bytes, where fLength finds it. This call also empties mData,
    // so the new characters can only be moved in after it.
    fSetInPlace(cWideString, &count, sizeof(count));
    mData = std::move(data);
}

void tDataValue::fSetNarrowString(const char* bytes, u32 count)
{
    tDynamicArray<u8> data(reinterpret_cast<const u8*>(bytes), count);
    fSetInPlace(cNarrowString, &count, sizeof(count));
    mData = std::move(data);
}

// The old characters are freed before the bytes are read, so they must not point into mData; the
// setters pass their own arguments. A size above 8 would run past mValue.
void tDataValue::fSetInPlace(s32 type, const void* bytes, u32 size) noexcept
{
    fFreeData();
    mType = type;
    std::memset(mValue, 0, sizeof(mValue));
    std::memcpy(mValue, bytes, size);
}

// Stops at the first 0 unit or at the end of the data, so a string stored without a terminator is
// read whole. The view points into mData and is good only until the value is changed or destroyed.
std::u16string_view tDataValue::fWideView() const noexcept
{
    const char16_t* const units = reinterpret_cast<const char16_t*>(mData.begin());
    const u32 count = mData.fCount() / 2;
    u32 length = 0;
    while (length < count && units[length] != 0)
    {
        ++length;
    }
    return {units, length};
}

u32 tDataValue::fLength() const noexcept
{
    return fReadValue<u32>(mValue);
}

// Wide strings count two bytes a unit, with a terminator and whatever follows it included: 5 units
// give 10 bytes.
u32 tDataValue::fPayloadSize() const noexcept
{
    switch (mType)
    {
        case cInt32:
        case cFloat32:
            return 4;
        case cInt64:
        case cFloat64:
            return 8;
        case cWideString:
            return 2 * fLength();
        case cNarrowString:
            return fLength();
        default:
            return 0;
    }
}

const u8* tDataValue::fPayload() const noexcept
{
    switch (mType)
    {
        case cInt32:
        case cInt64:
        case cFloat32:
        case cFloat64:
            return mValue;
        case cWideString:
        case cNarrowString:
            return mData.begin();
        default:
            return nullptr;
    }
}

// Compares bits, not meanings: 0.0 and -0.0 differ, and the same number stored as 32 and 64 bits
// differs by its code. Two unset values are equal through the size of 0, which also keeps their
// null payloads away from memcmp.
bool tDataValue::fEquals(const tDataValue& other) const noexcept
{
    const u32 size = fPayloadSize();
    if (mType != other.mType || size != other.fPayloadSize())
    {
        return false;
    }
    return size == 0 || std::memcmp(fPayload(), other.fPayload(), size) == 0;
}

std::string tDataValue::fToText() const
{
    switch (mType)
    {
        case cInt32:
            return tLocalizedString::fFromInt(fReadValue<s32>(mValue)).fToCString();
        case cInt64:
            return tLocalizedString::fFromInt64(fReadValue<s64>(mValue)).fToCString();
        case cFloat32:
        {
            std::ostringstream stream;
            // A stream's default is six significant digits: 1.5 gives "1.5", 1234567 gives
            // "1.23457e+06".
            stream << fReadValue<f32>(mValue);
            return stream.str();
        }
        case cFloat64:
        {
            std::ostringstream stream;
            stream << fReadValue<f64>(mValue);
            return stream.str();
        }
        case cWideString:
            return StringUtil::fWideToUtf8(fWideView());
        case cNarrowString:
            // Takes every stored byte, zeros included, where the wide case ends at its terminator.
            return std::string(reinterpret_cast<const char*>(mData.begin()), mData.fCount());
        case cUnset:
            return "{NULL}";
        default:
            return "Unimplemented data type";
    }
}

tLocalizedString tDataValue::fToWideText() const
{
    tLocalizedString text;
    switch (mType)
    {
        case cInt32:
            return tLocalizedString::fFromInt(fReadValue<s32>(mValue));
        case cInt64:
            return tLocalizedString::fFromInt64(fReadValue<s64>(mValue));
        case cFloat32:
            text.fSetCString(fPrintFloat(fReadValue<f32>(mValue)).c_str());
            return text;
        case cFloat64:
            text.fSetCString(fPrintFloat(fReadValue<f64>(mValue)).c_str());
            return text;
        case cWideString:
        {
            const std::u16string_view units = fWideView();
            text.fSet(units.data(), static_cast<s32>(units.size()));
            return text;
        }
        case cNarrowString:
            text.fSetCString(reinterpret_cast<const char*>(mData.begin()), static_cast<s32>(mData.fCount()));
            return text;
        case cUnset:
            text.fSetCString("{NULL}");
            return text;
        default:
            text.fSetCString("Unimplemented data type");
            return text;
    }
}

tLocalizedString tDataValue::fToTimeText() const
{
    f32 seconds = 0.0f;
    switch (mType)
    {
        case cInt32:
            // An f32 holds whole seconds exactly up to 16,777,216; larger counts are rounded.
            seconds = static_cast<f32>(fReadValue<s32>(mValue));
            break;
        case cInt64:
            seconds = static_cast<f32>(fReadValue<s64>(mValue));
            break;
        case cFloat32:
            seconds = fReadValue<f32>(mValue);
            break;
        case cFloat64:
            seconds = static_cast<f32>(fReadValue<f64>(mValue));
            break;
        default:
        {
            tLocalizedString unknown;
            unknown.fSetCString("??");
            return unknown;
        }
    }
    return tLocalizedString::fConstructTimeString(seconds, false);
}

s32 tDataValue::fToInt() const noexcept
{
    // 0x100000005 gives 5, as the high half is dropped.
    return mType == cInt64 ? static_cast<s32>(fReadValue<s64>(mValue)) : 0;
}

f32 tDataValue::fToFloat() const noexcept
{
    // Reads the bits without converting: an integer 1 comes back as about 1.4e-45, not 1.0, and an
    // unset value as 0. The number is the stored one only for cFloat32.
    return fReadValue<f32>(mValue);
}
} // namespace Ekr
