#pragma once

// The types a data-table cell can be read as, and the run-time records some reads produce.
// A reader names the type it wants; a column converts its cell when it can and otherwise
// leaves the caller's variable as the caller set it, so callers always initialise it first.

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

#include <cmath>
#include <functional>
#include <limits>

namespace Ekr
{
class tJsonValuePtr;
class tLocalizedString;

namespace lip
{
struct Str;
struct tDataTableForeignKey;
} // namespace lip

// The whole-number read of a number cell: floor(value + 0.5), saturated to 32 bits. Computed in
// double precision, where the sum is exact for every 32-bit float.
inline s32 fRoundCellToInt(f32 value) noexcept
{
    return fTruncateSaturated<s32>(std::floor(static_cast<f64>(value) + 0.5));
}

// A table inside a data-table file.
struct tDataTableKey
{
    tFilePathPtr File;
    tStringPtr TableId;
};

// A row of a table inside a data-table file.
struct tDataTableForeignKey
{
    tDataTableKey TableKey;
    tStringPtr RowKey;
};

// An enumerator named by a game-enumeration cell: the enumeration, its value (-1 when the name
// is none of its enumerators or no converter is installed) and the name.
struct tDataTableGameEnum
{
    s32 mEnumType = -1;
    s32 mValue = -1;
    tStringPtr mName;
};

// The game's conversions between enumerator names and values, installed at start-up.
using tGameEnumNameToValue = std::function<s32(u32 enumType, const tStringPtr& name)>;
using tGameEnumValueToName = std::function<tStringPtr(u32 enumType, s32 value)>;
void fSetGameEnumConverters(tGameEnumNameToValue nameToValue, tGameEnumValueToName valueToName);
tDataTableGameEnum fLookupGameEnum(u32 enumType, const tStringPtr& name);

// The calendar fields of a time value (those of the C library's broken-down time) and the value,
// in seconds since 1970-01-01 00:00:00 UTC.
struct tDateTime
{
    s32 mSecond = 0;
    s32 mMinute = 0;
    s32 mHour = 0;
    s32 mDayOfMonth = 0;
    // 0 to 11.
    s32 mMonth = 0;
    s32 mYearsSince1900 = 0;
    s32 mDayOfWeek = 0;
    s32 mDayOfYear = 0;
    s32 mDaylightSaving = 0;
    s64 mTime = 0;

    // The fields of the value in UTC, or in the local time zone.
    static tDateTime fCalendarFromTime(s64 time, bool utc) noexcept;
};

// The list a list cell holds: a view of the items where they lie in the loaded file.
template <typename T>
struct tDataTableList
{
    const T* mItems = nullptr;
    u32 mCount = 0;

    const T* begin() const noexcept { return mItems; }
    const T* end() const noexcept { return mItems + mCount; }
};

enum class tCellType : u32
{
    cF32,
    cU32,
    cS32,
    cF64,
    cU64,
    cS64,
    cBool,
    cStringPtr,
    cFilePathPtr,
    cLocalizedString,
    cVec4,
    cVec3,
    cVec2,
    cVec1,
    cDateTime,
    cForeignKey,
    cGameEnum,
    cF32List,
    cStringList,
    cForeignKeyList,
    cEnumValueList,
    cGameEnumList,
    // A JSON column's parsed value: a copy of the row's document, empty when its text is not
    // a JSON object.
    cJson,
};

template <typename T>
struct tCellTypeOf;

#define EKR_CELL_TYPE(type, value)                                                                           \
    template <>                                                                                              \
    struct tCellTypeOf<type>                                                                                 \
    {                                                                                                        \
        static constexpr tCellType cValue = tCellType::value;                                                \
    };
EKR_CELL_TYPE(f32, cF32)
EKR_CELL_TYPE(u32, cU32)
EKR_CELL_TYPE(s32, cS32)
EKR_CELL_TYPE(f64, cF64)
EKR_CELL_TYPE(u64, cU64)
EKR_CELL_TYPE(s64, cS64)
EKR_CELL_TYPE(bool, cBool)
EKR_CELL_TYPE(tStringPtr, cStringPtr)
EKR_CELL_TYPE(tFilePathPtr, cFilePathPtr)
EKR_CELL_TYPE(tLocalizedString, cLocalizedString)
EKR_CELL_TYPE(Math::tVec4f, cVec4)
EKR_CELL_TYPE(Math::tVec3f, cVec3)
EKR_CELL_TYPE(Math::tVec2f, cVec2)
EKR_CELL_TYPE(Math::tVec1f, cVec1)
EKR_CELL_TYPE(tDateTime, cDateTime)
EKR_CELL_TYPE(tDataTableForeignKey, cForeignKey)
EKR_CELL_TYPE(tDataTableGameEnum, cGameEnum)
EKR_CELL_TYPE(tDataTableList<f32>, cF32List)
EKR_CELL_TYPE(tDataTableList<lip::Str>, cStringList)
EKR_CELL_TYPE(tDataTableList<lip::tDataTableForeignKey>, cForeignKeyList)
EKR_CELL_TYPE(tDataTableList<u32>, cEnumValueList)
EKR_CELL_TYPE(tDataTableList<tDataTableGameEnum>, cGameEnumList)
EKR_CELL_TYPE(tJsonValuePtr, cJson)
#undef EKR_CELL_TYPE
} // namespace Ekr
