#pragma once

// The stored form of a data-table file (".tabb"): named tables of columns, each column a cell
// array of one kind. The kinds are serialisable records found by class id; reading their cells
// is the data-table code's.

#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/tables/DataTableCellTypes.hpp"

namespace Ekr::lip
{
namespace Runtime
{
struct tNameLookup;
struct tEnumValues;
struct tGameEnums;
struct tParsedJson;
} // namespace Runtime

struct tDataTableKey
{
    Path File;
    Str TableId;
};

struct tDataTableForeignKey
{
    tDataTableKey TableKey;
    Str RowKey;
};

// UTF-16 text.
struct tLocalizedString
{
    Array<char16_t> base;
};

// Every column kind starts with this record; its class id tells the kind. The reads below
// dispatch on it (tables/DataTableCells.cpp).
struct tDataTableCellArray
{
    Rtti::tClassId mClassId;
    u32 mFilledCellsCount;
    DynamicBitArray<u32> mFilledCells;

    // The number of rows the column stores; 0 for a class id that is no column kind.
    u32 fCellCount() const noexcept;
    // Whether the row's cell was given a value in the source.
    bool fIsFilled(u32 row) const noexcept;
    // Writes the row's cell as the wanted type into the destination and answers true; answers
    // false and writes nothing when the row is beyond the column or the kind cannot give that
    // type. The destination is a variable of the type that `wanted` names.
    bool fRead(u32 row, tCellType wanted, void* destination) const;
    template <typename T>
    bool fReadAs(u32 row, T& destination) const
    {
        return fRead(row, tCellTypeOf<T>::cValue, &destination);
    }

    // Reads with the caller's initial value built in: the empty string, the empty path, 0,
    // 0.0 and false answer when nothing is written.
    tStringPtr fReadStringPtr(u32 row) const;
    tFilePathPtr fReadFilePathPtr(u32 row) const;
    u32 fReadU32(u32 row) const;
    f32 fReadF32(u32 row) const;
    bool fReadBool(u32 row) const;
};

struct tDataTableCellArrayBoolean
{
    tDataTableCellArray base;
    u32 mValueCount;
    DynamicBitArray<u32> mValues;
};

struct tDataTableCellArrayDateTime
{
    tDataTableCellArray base;
    Array<u64> mValues;
    FixedBitArray<u32, 1> mFlags;
};

struct tDataTableCellArrayDoubleNumeric
{
    tDataTableCellArray base;
    Array<f64> mValues;
};

struct tDataTableCellArrayFilePathPtr
{
    tDataTableCellArray base;
    Array<Ptr<tLoadInPlaceFilePathPtr>> mValues;
};

struct tDataTableCellArrayForeignKey
{
    tDataTableCellArray base;
    Array<tDataTableForeignKey> mValues;
};

// The base of the array-valued kinds; all its instances have the fixed id 0.
template <typename tCellType>
struct tDataTableCellArrayTemplateArray
{
    tDataTableCellArray base;
    Array<Array<tCellType>> mValues;
};

struct tDataTableCellArrayForeignKeyArray
{
    tDataTableCellArrayTemplateArray<tDataTableForeignKey> base;
};

struct tDataTableCellArrayStringPtr
{
    tDataTableCellArray base;
    Array<Ptr<tLoadInPlaceStringPtr>> mValues;
};

struct tDataTableCellArrayGameEnum
{
    tDataTableCellArrayStringPtr base;
    u32 mEnumType;
};

struct tDataTableCellArrayGameEnumArray
{
    tDataTableCellArrayTemplateArray<Str> base;
    u32 mEnumType;
    RuntimeObject<Runtime::tEnumValues, 8> mEnumValues;
    RuntimeObject<Runtime::tGameEnums, 8> mGameEnums;
};

struct tDataTableCellArrayJson
{
    tDataTableCellArray base;
    Array<Str> mValues;
    RuntimeObject<Runtime::tParsedJson, 8> mParsed;
};

struct tDataTableCellArrayNumeric
{
    tDataTableCellArray base;
    Array<f32> mValues;
};

struct tDataTableCellArrayNumericArray
{
    tDataTableCellArrayTemplateArray<f32> base;
};

struct tDataTableCellArrayStringPtrArray
{
    tDataTableCellArrayTemplateArray<Str> base;
};

struct tDataTableCellArrayUnicodeString
{
    tDataTableCellArray base;
    Array<tLocalizedString> mValues;
};

struct tDataTableCellArrayVector4
{
    tDataTableCellArray base;
    Array<Math::tVec4f> mValues;
};

// The kinds of column a table reader may test for; "Int" shares the "Float" column class and
// "BigInt" the "Double" one.
enum class tDataTableColumnKind : u32
{
    cString = 0,
    cStringArray = 1,
    cUnicodeString = 2,
    cFloat = 3,
    cFloatArray = 4,
    cDouble = 5,
    cFilepath = 6,
    cInt = 7,
    cBigInt = 8,
    cVector = 9,
    cBool = 10,
    cDateTime = 11,
    cJson = 12,
    cForeignKey = 13,
    cForeignKeyArray = 14,
    cGameEnum = 15,
    cGameEnumArray = 16,
    cCount = 17,
};

// The column class that stores a kind; 0 for a value beyond the kinds.
Rtti::tClassId fColumnClassId(tDataTableColumnKind kind) noexcept;

// A named table: rows and columns by name, one column record per column. Indexes from callers
// are checked: a row or column beyond the table reads as the caller's initial value.
struct tDataTable
{
    Str mName;
    Array<Str> mColNames;
    Array<Str> mRowNames;
    Array<Ptr<tDataTableCellArray>> mCellArrays;
    RuntimeObject<Runtime::tNameLookup, 48> mColLookup;
    RuntimeObject<Runtime::tNameLookup, 48> mRowLookup;

    tStringPtr fName() const noexcept;
    u32 fRowCount() const noexcept { return mRowNames.fCount(); }
    u32 fColCount() const noexcept { return mColNames.fCount(); }
    tStringPtr fRowName(u32 row) const noexcept;
    tStringPtr fColName(u32 column) const noexcept;
    // The first row (column) of that name, -1 when there is none.
    s32 fRowIndex(const tStringPtr& name) const noexcept;
    s32 fColIndex(const tStringPtr& name) const noexcept;
    // The column record, or null for an index beyond the columns or a column without one.
    const tDataTableCellArray* fColumn(s32 column) const noexcept;

    tStringPtr fReadString(s32 row, s32 column) const;
    f32 fReadFloat(s32 row, s32 column) const;
    // floor(value + 0.5), saturated to the 32-bit range (NaN reads 0).
    s32 fReadInt(s32 row, s32 column) const;
    // The cell's number truncated toward zero into `out` (0 for a cell beyond the table); false,
    // leaving `out` as it was, for NaN or a number beyond the 32-bit range, which no table
    // compiler writes for a count but a damaged or crafted file may hold.
    bool fReadTruncatedInt(s32 row, s32 column, s32& out) const;
    tStringPtr fReadStringByName(s32 row, const tStringPtr& column) const;
    f32 fReadFloatByName(s32 row, const tStringPtr& column) const;
    s32 fReadIntByName(s32 row, const tStringPtr& column) const;
    bool fColumnIsType(s32 column, tDataTableColumnKind kind) const noexcept;

    // The name-to-index tables of rows and columns; a name that occurs twice keeps its first
    // index. Until they are built, look-ups compare the names one by one.
    void fBuildLookups() noexcept;
    void fReleaseLookups() noexcept;

    // The table without rows or columns that stands in when there is nothing to read.
    static const tDataTable& fEmpty() noexcept;
};

// The version data-table files are written with.
inline constexpr u32 cDataTableFileVersion = 1;

struct tDataTableFile
{
    tLoadInPlaceFileBase base;
    Array<Ptr<tDataTable>> mTables;

    u32 fTableCount() const noexcept { return mTables.fCount(); }
    // The table at the index; null beyond the tables.
    const tDataTable* fTable(s32 index) const noexcept;
    s32 fFindTableIndex(const tStringPtr& name) const noexcept;
    const tDataTable* fFindTable(const tStringPtr& name) const noexcept;

    // The file without tables that stands in when there is nothing to read.
    static const tDataTableFile& fEmpty() noexcept;
};

namespace FixedSize = Rtti::FixedSize;
static_assert(sizeof(tDataTableKey) == 8 && offsetof(tDataTableKey, TableId) == 4);
static_assert(sizeof(tDataTableForeignKey) == 12 && offsetof(tDataTableForeignKey, RowKey) == 8);
static_assert(sizeof(tLocalizedString) == 8 && alignof(tLocalizedString) == 4);
static_assert(sizeof(tDataTableCellArray) == FixedSize::tDataTableCellArray &&
              offsetof(tDataTableCellArray, mFilledCellsCount) == 4 &&
              offsetof(tDataTableCellArray, mFilledCells) == 8);
static_assert(sizeof(tDataTableCellArrayBoolean) == FixedSize::tDataTableCellArrayBoolean &&
              offsetof(tDataTableCellArrayBoolean, mValueCount) == 16 &&
              offsetof(tDataTableCellArrayBoolean, mValues) == 20);
static_assert(sizeof(tDataTableCellArrayDateTime) == FixedSize::tDataTableCellArrayDateTime &&
              offsetof(tDataTableCellArrayDateTime, mValues) == 16 &&
              offsetof(tDataTableCellArrayDateTime, mFlags) == 24);
static_assert(sizeof(tDataTableCellArrayDoubleNumeric) == FixedSize::tDataTableCellArrayDoubleNumeric &&
              offsetof(tDataTableCellArrayDoubleNumeric, mValues) == 16);
static_assert(sizeof(tDataTableCellArrayFilePathPtr) == FixedSize::tDataTableCellArrayFilePathPtr &&
              offsetof(tDataTableCellArrayFilePathPtr, mValues) == 16);
static_assert(sizeof(tDataTableCellArrayForeignKey) == FixedSize::tDataTableCellArrayForeignKey &&
              offsetof(tDataTableCellArrayForeignKey, mValues) == 16);
static_assert(sizeof(tDataTableCellArrayTemplateArray<f32>) == FixedSize::tDataTableCellArrayTemplateArray &&
              offsetof(tDataTableCellArrayTemplateArray<f32>, mValues) == 16);
static_assert(sizeof(tDataTableCellArrayForeignKeyArray) == FixedSize::tDataTableCellArrayForeignKeyArray);
static_assert(sizeof(tDataTableCellArrayStringPtr) == FixedSize::tDataTableCellArrayStringPtr &&
              offsetof(tDataTableCellArrayStringPtr, mValues) == 16);
static_assert(sizeof(tDataTableCellArrayGameEnum) == FixedSize::tDataTableCellArrayGameEnum &&
              offsetof(tDataTableCellArrayGameEnum, mEnumType) == 24);
static_assert(sizeof(tDataTableCellArrayGameEnumArray) == FixedSize::tDataTableCellArrayGameEnumArray &&
              offsetof(tDataTableCellArrayGameEnumArray, mEnumType) == 24 &&
              offsetof(tDataTableCellArrayGameEnumArray, mEnumValues) == 28 &&
              offsetof(tDataTableCellArrayGameEnumArray, mGameEnums) == 36);
static_assert(sizeof(tDataTableCellArrayJson) == FixedSize::tDataTableCellArrayJson &&
              offsetof(tDataTableCellArrayJson, mValues) == 16 &&
              offsetof(tDataTableCellArrayJson, mParsed) == 24);
static_assert(sizeof(tDataTableCellArrayNumeric) == FixedSize::tDataTableCellArrayNumeric &&
              offsetof(tDataTableCellArrayNumeric, mValues) == 16);
static_assert(sizeof(tDataTableCellArrayNumericArray) == FixedSize::tDataTableCellArrayNumericArray);
static_assert(sizeof(tDataTableCellArrayStringPtrArray) == FixedSize::tDataTableCellArrayStringPtrArray);
static_assert(sizeof(tDataTableCellArrayUnicodeString) == FixedSize::tDataTableCellArrayUnicodeString &&
              offsetof(tDataTableCellArrayUnicodeString, mValues) == 16);
static_assert(sizeof(tDataTableCellArrayVector4) == FixedSize::tDataTableCellArrayVector4 &&
              offsetof(tDataTableCellArrayVector4, mValues) == 16);
static_assert(sizeof(tDataTable) == 124 && alignof(tDataTable) == 4 && offsetof(tDataTable, mColNames) == 4 &&
              offsetof(tDataTable, mRowNames) == 12 && offsetof(tDataTable, mCellArrays) == 20 &&
              offsetof(tDataTable, mColLookup) == 28 && offsetof(tDataTable, mRowLookup) == 76);
static_assert(sizeof(tDataTableFile) == FixedSize::tDataTableFile && offsetof(tDataTableFile, mTables) == 96);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tDataTableKey)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableForeignKey)
EKR_RTTI_DECLARE(Ekr::lip::tLocalizedString)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArray)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayBoolean)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayDateTime)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayDoubleNumeric)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayFilePathPtr)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayForeignKey)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayTemplateArray<Ekr::lip::tDataTableForeignKey>)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayTemplateArray<Ekr::lip::Str>)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayTemplateArray<Ekr::f32>)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayForeignKeyArray)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayStringPtr)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayGameEnum)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayGameEnumArray)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayJson)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayNumeric)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayNumericArray)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayStringPtrArray)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayUnicodeString)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableCellArrayVector4)
EKR_RTTI_DECLARE(Ekr::lip::tDataTable)
EKR_RTTI_DECLARE(Ekr::lip::tDataTableFile)

namespace Ekr::lip
{
// The file type the loader checks data-table files against.
inline const tLoadInPlaceFileType cDataTableFileType{Rtti::FixedId::tDataTableFile, cDataTableFileVersion,
                                                     cDataTableFileVersion,
                                                     &Rtti::fDescriptorOf<tDataTableFile>};
} // namespace Ekr::lip
