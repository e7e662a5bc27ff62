// Reading the cells of data-table columns. The column records lie in a loaded file and carry no
// table of virtual operations: each read dispatches on the class id in the record's first word.
// The relocation has checked that every array lies inside the image; the reads check every row
// against the counts the column stores.

#include "engine/base/json/tJsonReader.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

#include <cmath>
#include <ctime>
#include <mutex>
#include <vector>

namespace Ekr
{
namespace
{
// The lock guards both functions: they are replaced together and copied out for use while it is
// held.
struct tGameEnumConverters
{
    std::mutex mLock;
    tGameEnumNameToValue mNameToValue;
    tGameEnumValueToName mValueToName;
};

// Made on first use, so it does not matter which static initialiser asks first. The object is
// never deleted, which keeps the lock and the functions usable while other statics are being
// destroyed at exit.
tGameEnumConverters& fConverters()
{
    static tGameEnumConverters* converters = new tGameEnumConverters;
    return *converters;
}
} // namespace

// Install the converters before game-enumeration lists are read: fEnumLists keeps what it looked
// up, so a cell first read without a converter goes on giving -1 for its names. Single enumeration
// cells are looked up again on each read and follow a change at once.
void fSetGameEnumConverters(tGameEnumNameToValue nameToValue, tGameEnumValueToName valueToName)
{
    tGameEnumConverters& converters = fConverters();
    const std::lock_guard lock(converters.mLock);
    converters.mNameToValue = std::move(nameToValue);
    converters.mValueToName = std::move(valueToName);
}

// Without a converter the entry comes back as constructed, with type and value -1 and without the
// name that was asked for. With one, the type and name are filled in even if the converter does
// not know the name.
tDataTableGameEnum fLookupGameEnum(u32 enumType, const tStringPtr& name)
{
    tDataTableGameEnum entry;
    tGameEnumNameToValue nameToValue;
    {
        tGameEnumConverters& converters = fConverters();
        const std::lock_guard lock(converters.mLock);
        // The function is copied under the lock and called after it is released. A converter may
        // therefore take its time, or install other converters, without blocking on a mutex this
        // thread already holds.
        nameToValue = converters.mNameToValue;
    }
    if (nameToValue)
    {
        entry.mEnumType = static_cast<s32>(enumType);
        entry.mName = name;
        entry.mValue = nameToValue(enumType, name);
    }
    return entry;
}

// For example, 86400 in UTC gives day of month 2, month 0, year 70, day of week 5 (Friday) and day
// of year 1.
tDateTime tDateTime::fCalendarFromTime(s64 time, bool utc) noexcept
{
    tDateTime result;
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm fields{};
    // The _r forms write into the local fields rather than a buffer shared between threads. They
    // fail when the year does not fit its field; the result then keeps its zeros, mTime included.
    if ((utc ? gmtime_r(&value, &fields) : localtime_r(&value, &fields)) == nullptr)
    {
        return result;
    }
    result.mSecond = fields.tm_sec;
    result.mMinute = fields.tm_min;
    result.mHour = fields.tm_hour;
    result.mDayOfMonth = fields.tm_mday;
    result.mMonth = fields.tm_mon;
    result.mYearsSince1900 = fields.tm_year;
    result.mDayOfWeek = fields.tm_wday;
    result.mDayOfYear = fields.tm_yday;
    result.mDaylightSaving = fields.tm_isdst;
    result.mTime = time;
    return result;
}
} // namespace Ekr

namespace Ekr::lip
{
namespace Runtime
{
// The per-cell lists a game-enumeration list column gives: each name's value and entry. Made
// on the first such read; a cell's lists are filled when first read.
struct tEnumValues
{
    // Both are indexed by row and then by position in the cell, and are filled together:
    // mValues[row][i] is the value of mEntries[row][i] as unsigned, so -1 shows as 4294967295.
    // Reads hand out pointers into the inner vectors.
    std::vector<std::vector<u32>> mValues;
    std::vector<std::vector<tDataTableGameEnum>> mEntries;
};

// The parsed document of every cell of a JSON column, one slot per row (empty for a text that
// is no JSON object). Made on the first read and again whenever the row count differs.
struct tParsedJson
{
    std::vector<tJsonValuePtr> mValues;
};
} // namespace Runtime

namespace
{
namespace FixedId = Rtti::FixedId;

// The cast is unchecked, so the caller must have matched mClassId to the record type first.
template <typename tColumn>
const tColumn& fAs(const tDataTableCellArray& column) noexcept
{
    return *reinterpret_cast<const tColumn*>(&column);
}

// The destination must be a live object of exactly type T, because it is assigned to and not
// constructed. The cell type the caller asked for is the only word on what lies behind the
// pointer.
template <typename T>
void fPut(void* destination, const T& value)
{
    *static_cast<T*>(destination) = value;
}

// Bit 37, for instance, is bit 5 of word 1. The word is compared with the stored count before it
// is read, so an index past the stored words gives false.
bool fBit(const DynamicBitArray<u32>& bits, u32 index) noexcept
{
    const u32 word = index / 32;
    return word < bits.mBits.fCount() && (bits.mBits[word] >> (index % 32) & 1u) != 0;
}

// An id of 0 means that no string is stored, so it is handled before the id is shared.
tStringPtr fString(const Str& field) noexcept
{
    return field.fId() == 0 ? tStringPtr("") : tStringPtr(tStringPtr::fShareId(field.fId()));
}

tFilePathPtr fPath(const Path& field) noexcept
{
    return field.fId() == 0 ? tFilePathPtr() : tFilePathPtr(tFilePathPtr::fShareId(field.fId()));
}

// The interned string a column's entry points to; the empty string for a null entry.
tStringPtr fEntryString(const Ptr<tLoadInPlaceStringPtr>& entry) noexcept
{
    const tLoadInPlaceStringPtr* record = entry.get();
    return record == nullptr || record->fStringId() == 0
               ? tStringPtr("")
               : tStringPtr(tStringPtr::fShareId(record->fStringId()));
}

tFilePathPtr fEntryPath(const Ptr<tLoadInPlaceFilePathPtr>& entry) noexcept
{
    const tLoadInPlaceFilePathPtr* record = entry.get();
    return record == nullptr || record->fPathId() == 0
               ? tFilePathPtr()
               : tFilePathPtr(tFilePathPtr::fShareId(record->fPathId()));
}

// A list without items gets the count 0 whatever count is stored, so a loop over it never follows
// the null pointer. Nothing is copied: the view holds only while the file stays loaded.
template <typename T>
tDataTableList<T> fList(const Array<T>& items) noexcept
{
    return {items.fBegin(), items.fBegin() == nullptr ? 0u : items.fCount()};
}

// The row is not checked here, nor in the two readers below; fRead has compared it with the
// column's count. A type the column cannot give returns false and leaves the destination as it
// was.
bool fReadNumeric(const tDataTableCellArrayNumeric& column, u32 row, tCellType wanted, void* destination)
{
    const f32 value = column.mValues[row];
    switch (wanted)
    {
        case tCellType::cF32:
            fPut(destination, value);
            return true;
        // For example, -2.7 becomes -2 and is stored as 4294967294, while 4294967296 keeps only
        // zero bits and is stored as 0.
        case tCellType::cU32:
            // Truncated toward zero through 64 bits, of which the low 32 are kept: negative
            // values wrap.
            fPut(destination, static_cast<u32>(fTruncateSaturated<s64>(value)));
            return true;
        // Saturates where the unsigned read wraps: 3000000000 gives 2147483647, and 2.9 gives 2
        // because nothing is rounded here.
        case tCellType::cS32:
            fPut(destination, fTruncateSaturated<s32>(value));
            return true;
        default:
            return false;
    }
}

bool fReadDouble(const tDataTableCellArrayDoubleNumeric& column, u32 row, tCellType wanted, void* destination)
{
    const f64 value = column.mValues[row];
    switch (wanted)
    {
        case tCellType::cF64:
            fPut(destination, value);
            return true;
        case tCellType::cU64:
        {
            // Values from 2^63 up take the top bit; lower ones go through 64 signed bits, so
            // negative values wrap.
            constexpr f64 cTopBit = 9223372036854775808.0;
            // The test uses >= because 2^63 itself no longer fits 64 signed bits and would
            // saturate one too low. Going through the signed type turns -1 into
            // 18446744073709551615.
            const u64 result = value >= cTopBit ? fTruncateSaturated<u64>(value)
                                                : static_cast<u64>(fTruncateSaturated<s64>(value));
            fPut(destination, result);
            return true;
        }
        case tCellType::cS64:
            fPut(destination, fTruncateSaturated<s64>(value));
            return true;
        default:
            return false;
    }
}

// A shorter vector takes the leading components, so a cell (1, 2, 3, 4) read as cVec3 gives (1, 2,
// 3).
bool fReadVector(const tDataTableCellArrayVector4& column, u32 row, tCellType wanted, void* destination)
{
    const Math::tVec4f& value = column.mValues[row];
    switch (wanted)
    {
        case tCellType::cVec4:
            fPut(destination, value);
            return true;
        case tCellType::cVec3:
            fPut(destination, Math::tVec3f(value.x, value.y, value.z));
            return true;
        case tCellType::cVec2:
            fPut(destination, Math::tVec2f(value.x, value.y));
            return true;
        case tCellType::cVec1:
            fPut(destination, Math::tVec1f(value.x));
            return true;
        default:
            return false;
    }
}

// The side object a column's run-time word names, made on first use; null when it cannot be
// made. Reads fill these caches, so a table is read from one thread at a time.
template <typename T>
T* fSideObject(const RuntimeObject<T, 8>& stored)
{
    // The handle word is part of the column record, so a read that is const to its caller may
    // still write to the loaded image.
    auto& slot = const_cast<RuntimeObject<T, 8>&>(stored);
    T* object = tHandleTable::fInstance().fGet<T>(slot.fWord());
    if (object == nullptr)
    {
        slot.fSetWord(tHandleTable::fInstance().fCreate<T>());
        // Asked for again because the creation may have failed; the null then reaches the caller,
        // which refuses the read.
        object = tHandleTable::fInstance().fGet<T>(slot.fWord());
    }
    return object;
}

// The cell's value and entry lists, filled when the cell is first read (the lists live beside
// the image and are released with the file's look-ups).
const Runtime::tEnumValues* fEnumLists(const tDataTableCellArrayGameEnumArray& column, u32 row)
{
    Runtime::tEnumValues* lists = fSideObject(column.mEnumValues);
    if (lists == nullptr)
    {
        return nullptr;
    }
    const Array<Str>& names = column.base.mValues[row];
    const u32 count = names.fBegin() == nullptr ? 0 : names.fCount();
    // The first read makes a slot for every row of the column. The row is below that count, as
    // fRead has checked, so the indexing that follows stays in range.
    if (lists->mValues.size() <= row)
    {
        lists->mValues.resize(column.base.mValues.fCount());
        lists->mEntries.resize(column.base.mValues.fCount());
    }
    // The sizes serve as the mark of a filled cell. A cell without names matches at once and looks
    // nothing up, and a filled one is left alone, so pointers handed out earlier stay good.
    if (lists->mValues[row].size() != count || lists->mEntries[row].size() != count)
    {
        lists->mValues[row].clear();
        lists->mEntries[row].clear();
        for (u32 i = 0; i < count; ++i)
        {
            const tDataTableGameEnum entry = fLookupGameEnum(column.mEnumType, fString(names[i]));
            lists->mValues[row].push_back(static_cast<u32>(entry.mValue));
            lists->mEntries[row].push_back(entry);
        }
    }
    return lists;
}

// The column's parsed cells, made for every row when their count differs from the column's.
const Runtime::tParsedJson* fParsedJson(const tDataTableCellArrayJson& column)
{
    Runtime::tParsedJson* parsed = fSideObject(column.mParsed);
    if (parsed == nullptr)
    {
        return nullptr;
    }
    const u32 rows = column.mValues.fCount();
    // The first read of any cell parses the whole column, and later reads find the counts equal
    // and parse nothing. Only the count is compared, so a text changed in place would not be
    // noticed.
    if (parsed->mValues.size() != rows)
    {
        parsed->mValues.clear();
        parsed->mValues.resize(rows);
        for (u32 row = 0; row < rows; ++row)
        {
            const tStringPtr text = fString(column.mValues[row]);
            tJsonObject document;
            // On failure the slot stays empty as the resize made it, and whatever the reader had
            // put into the document is dropped.
            if (tJsonReader(text.fView()).fReadObject(document))
            {
                parsed->mValues[row].fReset(tJsonValueOf<tJsonObject>::fCreate(std::move(document)));
            }
        }
    }
    return parsed;
}

// A copy of the cell's value into the caller's slot: assigned in place when the slot holds a
// value of the same kind, else replaced (emptied for a cell without a value).
void fPutJson(void* destination, const tJsonValuePtr& value)
{
    auto& out = *static_cast<tJsonValuePtr*>(destination);
    // Both pointers are tested before their values are compared, so an empty slot or an empty cell
    // takes the other branch.
    if (out && value && out.fValue()->fKindId() == value.fValue()->fKindId())
    {
        out.fValue()->fAssign(*value.fValue());
    }
    else
    {
        out = value;
    }
}

// Turns the stored ids into run-time names. It does not look for the table or the row, so a key
// that leads nowhere converts just as well.
Ekr::tDataTableForeignKey fForeignKey(const lip::tDataTableForeignKey& stored)
{
    Ekr::tDataTableForeignKey key;
    key.TableKey.File = fPath(stored.TableKey.File);
    key.TableKey.TableId = fString(stored.TableKey.TableId);
    key.RowKey = fString(stored.RowKey);
    return key;
}
} // namespace

// This count is the bound fRead checks rows against, so each class must be counted here by the
// same array that fRead indexes. A class added to fRead alone would count 0 cells and have every
// read refused.
u32 tDataTableCellArray::fCellCount() const noexcept
{
    switch (mClassId)
    {
        case FixedId::tDataTableCellArrayNumeric:
            return fAs<tDataTableCellArrayNumeric>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayDoubleNumeric:
            return fAs<tDataTableCellArrayDoubleNumeric>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayBoolean:
        {
            // Never more rows than the stored words hold.
            const auto& column = fAs<tDataTableCellArrayBoolean>(*this);
            // Multiplied in 64 bits, since 2^27 words would already overflow 32. With 2 stored
            // words and a value count of 70, the column has 64 rows.
            const u64 room = u64{column.mValues.mBits.fCount()} * 32;
            return room < column.mValueCount ? static_cast<u32>(room) : column.mValueCount;
        }
        case FixedId::tDataTableCellArrayStringPtr:
        // A game-enumeration column begins with a string column, its base, and can be counted as
        // one.
        case FixedId::tDataTableCellArrayGameEnum:
            return fAs<tDataTableCellArrayStringPtr>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayFilePathPtr:
            return fAs<tDataTableCellArrayFilePathPtr>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayDateTime:
            return fAs<tDataTableCellArrayDateTime>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayUnicodeString:
            return fAs<tDataTableCellArrayUnicodeString>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayVector4:
            return fAs<tDataTableCellArrayVector4>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayJson:
            return fAs<tDataTableCellArrayJson>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayForeignKey:
            return fAs<tDataTableCellArrayForeignKey>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayNumericArray:
            return fAs<tDataTableCellArrayTemplateArray<f32>>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayStringPtrArray:
        case FixedId::tDataTableCellArrayGameEnumArray:
            return fAs<tDataTableCellArrayTemplateArray<Str>>(*this).mValues.fCount();
        case FixedId::tDataTableCellArrayForeignKeyArray:
            return fAs<tDataTableCellArrayTemplateArray<lip::tDataTableForeignKey>>(*this).mValues.fCount();
        default:
            return 0;
    }
}

// Both the stored count and the stored words limit the row. fRead does not ask this: an unfilled
// cell within the column still reads as whatever is stored for it.
bool tDataTableCellArray::fIsFilled(u32 row) const noexcept
{
    return row < mFilledCellsCount && fBit(mFilledCells, row);
}

// Checks the row once for all classes, then lets the class decide which types it can give. The
// destination must point to an object of the type that the wanted cell type stands for. False
// means it was not written; true means it was, even if the cell holds an empty value.
bool tDataTableCellArray::fRead(u32 row, tCellType wanted, void* destination) const
{
    if (destination == nullptr || row >= fCellCount())
    {
        return false;
    }
    switch (mClassId)
    {
        case FixedId::tDataTableCellArrayNumeric:
            return fReadNumeric(fAs<tDataTableCellArrayNumeric>(*this), row, wanted, destination);
        case FixedId::tDataTableCellArrayDoubleNumeric:
            return fReadDouble(fAs<tDataTableCellArrayDoubleNumeric>(*this), row, wanted, destination);
        case FixedId::tDataTableCellArrayBoolean:
        {
            // Read as a number the cell gives 0 or 1, and only as u32; the other number types are
            // refused.
            const bool value = fBit(fAs<tDataTableCellArrayBoolean>(*this).mValues, row);
            if (wanted == tCellType::cU32)
            {
                fPut(destination, u32{value});
                return true;
            }
            if (wanted == tCellType::cBool)
            {
                fPut(destination, value);
                return true;
            }
            return false;
        }
        case FixedId::tDataTableCellArrayStringPtr:
            if (wanted != tCellType::cStringPtr)
            {
                return false;
            }
            fPut(destination, fEntryString(fAs<tDataTableCellArrayStringPtr>(*this).mValues[row]));
            return true;
        case FixedId::tDataTableCellArrayGameEnum:
        {
            // The cell stores just the name, so reading it as a string needs no converter. As u32,
            // a name whose value is -1 gives 4294967295.
            const auto& column = fAs<tDataTableCellArrayGameEnum>(*this);
            const tStringPtr name = fEntryString(column.base.mValues[row]);
            switch (wanted)
            {
                case tCellType::cStringPtr:
                    fPut(destination, name);
                    return true;
                case tCellType::cGameEnum:
                    fPut(destination, fLookupGameEnum(column.mEnumType, name));
                    return true;
                case tCellType::cU32:
                    fPut(destination, static_cast<u32>(fLookupGameEnum(column.mEnumType, name).mValue));
                    return true;
                default:
                    return false;
            }
        }
        case FixedId::tDataTableCellArrayFilePathPtr:
            if (wanted != tCellType::cFilePathPtr)
            {
                return false;
            }
            fPut(destination, fEntryPath(fAs<tDataTableCellArrayFilePathPtr>(*this).mValues[row]));
            return true;
        case FixedId::tDataTableCellArrayDateTime:
        {
            if (wanted != tCellType::cDateTime)
            {
                return false;
            }
            const auto& column = fAs<tDataTableCellArrayDateTime>(*this);
            // Bit 0 of the column's flags chooses UTC for all its cells; otherwise the fields
            // depend on the machine's time zone.
            const bool utc = (column.mFlags.mBits[0] & 1u) != 0;
            fPut(destination, tDateTime::fCalendarFromTime(static_cast<s64>(column.mValues[row]), utc));
            return true;
        }
        case FixedId::tDataTableCellArrayUnicodeString:
        {
            if (wanted != tCellType::cLocalizedString)
            {
                return false;
            }
            const Array<char16_t>& units = fAs<tDataTableCellArrayUnicodeString>(*this).mValues[row].base;
            auto& text = *static_cast<Ekr::tLocalizedString*>(destination);
            // Cleared first, so that an empty cell gives an empty text and not what the caller had
            // there.
            text = Ekr::tLocalizedString();
            if (units.fBegin() != nullptr && units.fCount() != 0)
            {
                // The stored count includes the terminator; a text without one is cut at its count.
                u32 length = 0;
                // The count is tested before the unit is read. Five stored units holding "Save"
                // and a terminator give the length 4.
                while (length < units.fCount() && units[length] != 0)
                {
                    ++length;
                }
                text.fSet(units.fBegin(), static_cast<s32>(length));
            }
            return true;
        }
        case FixedId::tDataTableCellArrayVector4:
            return fReadVector(fAs<tDataTableCellArrayVector4>(*this), row, wanted, destination);
        case FixedId::tDataTableCellArrayJson:
        {
            if (wanted != tCellType::cJson)
            {
                return false;
            }
            const Runtime::tParsedJson* parsed = fParsedJson(fAs<tDataTableCellArrayJson>(*this));
            if (parsed == nullptr)
            {
                return false;
            }
            // A cell whose text was no JSON object also counts as read: it empties the caller's
            // slot and returns true.
            fPutJson(destination, parsed->mValues[row]);
            return true;
        }
        case FixedId::tDataTableCellArrayForeignKey:
        {
            const lip::tDataTableForeignKey& key = fAs<tDataTableCellArrayForeignKey>(*this).mValues[row];
            if (wanted == tCellType::cForeignKey)
            {
                fPut(destination, fForeignKey(key));
                return true;
            }
            // Read as a string, the key gives its row part alone, without file and table.
            if (wanted == tCellType::cStringPtr)
            {
                fPut(destination, fString(key.RowKey));
                return true;
            }
            return false;
        }
        case FixedId::tDataTableCellArrayNumericArray:
            if (wanted != tCellType::cF32List)
            {
                return false;
            }
            fPut(destination, fList(fAs<tDataTableCellArrayTemplateArray<f32>>(*this).mValues[row]));
            return true;
        case FixedId::tDataTableCellArrayStringPtrArray:
            if (wanted != tCellType::cStringList)
            {
                return false;
            }
            fPut(destination, fList(fAs<tDataTableCellArrayTemplateArray<Str>>(*this).mValues[row]));
            return true;
        case FixedId::tDataTableCellArrayGameEnumArray:
        {
            const auto& column = fAs<tDataTableCellArrayGameEnumArray>(*this);
            if (wanted == tCellType::cStringList)
            {
                // The names are given as they lie in the file, so neither the side lists nor a
                // converter is needed.
                fPut(destination, fList(column.base.mValues[row]));
                return true;
            }
            if (wanted != tCellType::cEnumValueList && wanted != tCellType::cGameEnumList)
            {
                return false;
            }
            const Runtime::tEnumValues* lists = fEnumLists(column, row);
            if (lists == nullptr)
            {
                return false;
            }
            if (wanted == tCellType::cEnumValueList)
            {
                // This view points into the side object, not into the image, and must not be used
                // after that object is released.
                fPut(destination, tDataTableList<u32>{lists->mValues[row].data(),
                                                      static_cast<u32>(lists->mValues[row].size())});
            }
            else
            {
                fPut(destination,
                     tDataTableList<tDataTableGameEnum>{lists->mEntries[row].data(),
                                                        static_cast<u32>(lists->mEntries[row].size())});
            }
            return true;
        }
        case FixedId::tDataTableCellArrayForeignKeyArray:
            if (wanted != tCellType::cForeignKeyList)
            {
                return false;
            }
            // Unlike a single key, the items stay in their stored form and are not turned into
            // run-time keys.
            fPut(destination,
                 fList(fAs<tDataTableCellArrayTemplateArray<lip::tDataTableForeignKey>>(*this).mValues[row]));
            return true;
        // The row check already turns such classes away, because fCellCount gives 0 for them.
        default:
            return false;
    }
}

// The result of fReadAs is dropped here and in the readers below, so a row out of range or a
// column of another kind gives the value set beforehand. Enumeration columns give the name,
// foreign-key columns the row key.
tStringPtr tDataTableCellArray::fReadStringPtr(u32 row) const
{
    tStringPtr value("");
    fReadAs(row, value);
    return value;
}

tFilePathPtr tDataTableCellArray::fReadFilePathPtr(u32 row) const
{
    tFilePathPtr value;
    fReadAs(row, value);
    return value;
}

// Works on single-precision, boolean and enumeration columns. A 0 may be the cell's value or a
// refused read; call fRead where the difference matters.
u32 tDataTableCellArray::fReadU32(u32 row) const
{
    u32 value = 0;
    fReadAs(row, value);
    return value;
}

// Only single-precision columns answer this; a double-precision column gives 0.
f32 tDataTableCellArray::fReadF32(u32 row) const
{
    f32 value = 0.0f;
    fReadAs(row, value);
    return value;
}

// Only boolean columns answer this, so a number cell holding 1 gives false.
bool tDataTableCellArray::fReadBool(u32 row) const
{
    bool value = false;
    fReadAs(row, value);
    return value;
}
} // namespace Ekr::lip
