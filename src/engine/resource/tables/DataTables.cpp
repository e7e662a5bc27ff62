// Tables and data-table files: names to indexes, checked cell reads, and the load hooks that
// build and release the name look-ups of every table of a loaded file.

#include "engine/resource/tables/DataTableFileOps.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <unordered_map>

namespace Ekr::lip
{
namespace Runtime
{
// Interned-name id to the first index that carries it.
struct tNameLookup
{
    // The key is the interned id, so finding a name hashes one integer and never reads the text.
    std::unordered_map<u32, u32> mIndexes;
};
} // namespace Runtime

namespace
{
namespace FixedId = Rtti::FixedId;

using tLookup = RuntimeObject<Runtime::tNameLookup, 48>;

// The record keeps only a handle word, while the map itself lives in the handle table. Callers
// must test the result for null, since a table whose map could not be built has no handle to
// resolve.
Runtime::tNameLookup* fLookupOf(const tLookup& lookup) noexcept
{
    return tHandleTable::fInstance().fGet<Runtime::tNameLookup>(lookup.fWord());
}

// The word is stored as the very last step, so a look-up is either complete or absent. On failure
// the word stays as the caller left it.
void fBuild(tLookup& lookup, const Array<Str>& names) noexcept
{
    const u32 handle = tHandleTable::fInstance().fCreate<Runtime::tNameLookup>();
    Runtime::tNameLookup* built = tHandleTable::fInstance().fGet<Runtime::tNameLookup>(handle);
    if (built == nullptr)
    {
        // Without the table, look-ups compare the names one by one.
        return;
    }
    // Both the reserve and the inserts can throw when memory runs out, and this function is
    // noexcept, so an escaping exception would end the program.
    try
    {
        built->mIndexes.reserve(names.fCount());
        for (u32 i = 0; i < names.fCount(); ++i)
        {
            // try_emplace leaves an existing entry alone, so the first of several equal names
            // wins. Ids 7, 9, 7 give 7 to 0 and 9 to 1, the same answers as the linear scan in
            // fIndexOf.
            built->mIndexes.try_emplace(names[i].fId(), i);
        }
    }
    catch (...)
    {
        // A half-filled map must not be kept: fIndexOf takes a miss in a non-empty map as final
        // and would report -1 for names not yet entered.
        tHandleTable::fInstance().fDestroy(handle);
        return;
    }
    lookup.fSetWord(handle);
}

void fRelease(tLookup& lookup) noexcept
{
    // Zero means that no object is held. Clearing the word after the destroy makes a second
    // release do nothing.
    if (lookup.fWord() != 0)
    {
        tHandleTable::fInstance().fDestroy(lookup.fWord());
        lookup.fSetWord(0);
    }
}

s32 fIndexOf(const tLookup& lookup, const Array<Str>& names, const tStringPtr& name) noexcept
{
    if (const Runtime::tNameLookup* built = fLookupOf(lookup); built != nullptr && !built->mIndexes.empty())
    {
        const auto found = built->mIndexes.find(name.fId());
        // The map was filled from all the names, so a miss here needs no scan.
        return found == built->mIndexes.end() ? -1 : static_cast<s32>(found->second);
    }
    for (u32 i = 0; i < names.fCount(); ++i)
    {
        if (names[i].fId() == name.fId())
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

tStringPtr fNameAt(const Array<Str>& names, u32 index) noexcept
{
    // The range test comes first because it guards the element read. An entry with id 0 counts as
    // unnamed and gives the same empty result as an index past the end.
    if (index >= names.fCount() || names[index].fId() == 0)
    {
        return tStringPtr();
    }
    return tStringPtr(tStringPtr::fShareId(names[index].fId()));
}

void fOnLoadAccepted(tLoadInPlaceFileBase& base, tResource*)
{
    // The cast relies on these hooks being registered for the tDataTableFile class alone.
    auto& file = reinterpret_cast<tDataTableFile&>(base);
    for (const Ptr<tDataTable>& table : file.mTables)
    {
        if (tDataTable* record = table.get())
        {
            record->fBuildLookups();
        }
    }
}

// This works through the words stored in the file's own records, so it has to run while the block
// is still readable. Null tables and null columns are skipped.
void fOnFileUnload(tLoadInPlaceFileBase& base, tResource*)
{
    auto& file = reinterpret_cast<tDataTableFile&>(base);
    for (const Ptr<tDataTable>& table : file.mTables)
    {
        tDataTable* record = table.get();
        if (record == nullptr)
        {
            continue;
        }
        record->fReleaseLookups();
        // The side objects that columns made when read: the value lists of game-enumeration
        // list columns and the parsed cells of JSON columns.
        const auto release = [](auto& object)
        {
            // Zero means the column never made its side object.
            if (object.fWord() != 0)
            {
                tHandleTable::fInstance().fDestroy(object.fWord());
                object.fSetWord(0);
            }
        };
        for (const Ptr<tDataTableCellArray>& column : record->mCellArrays)
        {
            tDataTableCellArray* cells = column.get();
            // The class id is checked before the cast because only these two kinds have the member
            // that is released.
            if (cells != nullptr && cells->mClassId == FixedId::tDataTableCellArrayGameEnumArray)
            {
                release(reinterpret_cast<tDataTableCellArrayGameEnumArray*>(cells)->mEnumValues);
            }
            else if (cells != nullptr && cells->mClassId == FixedId::tDataTableCellArrayJson)
            {
                release(reinterpret_cast<tDataTableCellArrayJson*>(cells)->mParsed);
            }
        }
    }
}
} // namespace

// The kind's number is the position in the list, so the list must keep the order of the
// enumeration. Two classes appear twice: positions 3 and 7 are both Numeric, 5 and 8 both
// DoubleNumeric, so a class id does not tell which kind was asked for.
Rtti::tClassId fColumnClassId(tDataTableColumnKind kind) noexcept
{
    static constexpr Rtti::tClassId cClasses[] = {
        FixedId::tDataTableCellArrayStringPtr,
        FixedId::tDataTableCellArrayStringPtrArray,
        FixedId::tDataTableCellArrayUnicodeString,
        FixedId::tDataTableCellArrayNumeric,
        FixedId::tDataTableCellArrayNumericArray,
        FixedId::tDataTableCellArrayDoubleNumeric,
        FixedId::tDataTableCellArrayFilePathPtr,
        FixedId::tDataTableCellArrayNumeric,
        FixedId::tDataTableCellArrayDoubleNumeric,
        FixedId::tDataTableCellArrayVector4,
        FixedId::tDataTableCellArrayBoolean,
        FixedId::tDataTableCellArrayDateTime,
        FixedId::tDataTableCellArrayJson,
        FixedId::tDataTableCellArrayForeignKey,
        FixedId::tDataTableCellArrayForeignKeyArray,
        FixedId::tDataTableCellArrayGameEnum,
        FixedId::tDataTableCellArrayGameEnumArray,
    };
    const auto index = static_cast<u32>(kind);
    // The list has 17 entries, so kind 16 is the last valid one and 17 gives 0.
    return index < std::size(cClasses) ? cClasses[index] : 0;
}

tStringPtr tDataTable::fName() const noexcept
{
    return mName.fId() == 0 ? tStringPtr() : tStringPtr(tStringPtr::fShareId(mName.fId()));
}

tStringPtr tDataTable::fRowName(u32 row) const noexcept
{
    return fNameAt(mRowNames, row);
}

tStringPtr tDataTable::fColName(u32 column) const noexcept
{
    return fNameAt(mColNames, column);
}

s32 tDataTable::fRowIndex(const tStringPtr& name) const noexcept
{
    return fIndexOf(mRowLookup, mRowNames, name);
}

s32 tDataTable::fColIndex(const tStringPtr& name) const noexcept
{
    return fIndexOf(mColLookup, mColNames, name);
}

const tDataTableCellArray* tDataTable::fColumn(s32 column) const noexcept
{
    // The -1 of a failed name look-up ends here as null. The index must lie within both the column
    // count and the cell arrays, and a valid index can still yield a null pointer.
    if (column < 0 || static_cast<u32>(column) >= fColCount() ||
        static_cast<u32>(column) >= mCellArrays.fCount())
    {
        return nullptr;
    }
    return mCellArrays[static_cast<u32>(column)].get();
}

tStringPtr tDataTable::fReadString(s32 row, s32 column) const
{
    const tDataTableCellArray* cells = fColumn(column);
    // Only the sign of the row is tested here, which covers the -1 that fRowIndex returns for an
    // unknown name.
    return cells == nullptr || row < 0 ? tStringPtr("") : cells->fReadStringPtr(static_cast<u32>(row));
}

f32 tDataTable::fReadFloat(s32 row, s32 column) const
{
    const tDataTableCellArray* cells = fColumn(column);
    return cells == nullptr || row < 0 ? 0.0f : cells->fReadF32(static_cast<u32>(row));
}

s32 tDataTable::fReadInt(s32 row, s32 column) const
{
    // The value passes through f32, so whole numbers above 16777216 may lose their low digits:
    // 16777217 arrives as 16777216.
    return fRoundCellToInt(fReadFloat(row, column));
}

// On false, out keeps its old value. A missing column reaches the range test as 0.0f, so it is not
// reported separately.
bool tDataTable::fReadTruncatedInt(s32 row, s32 column, s32& out) const
{
    const f32 value = fReadFloat(row, column);
    if (!fTruncatesInRange<s32>(value))
    {
        return false;
    }
    out = fTruncateSaturated<s32>(value);
    return true;
}

tStringPtr tDataTable::fReadStringByName(s32 row, const tStringPtr& column) const
{
    return fReadString(row, fColIndex(column));
}

f32 tDataTable::fReadFloatByName(s32 row, const tStringPtr& column) const
{
    return fReadFloat(row, fColIndex(column));
}

s32 tDataTable::fReadIntByName(s32 row, const tStringPtr& column) const
{
    return fReadInt(row, fColIndex(column));
}

bool tDataTable::fColumnIsType(s32 column, tDataTableColumnKind kind) const noexcept
{
    const tDataTableCellArray* cells = fColumn(column);
    const Rtti::tClassId wanted = fColumnClassId(kind);
    // Without the test for 0, an unknown kind would match a column whose class id is 0.
    return cells != nullptr && wanted != 0 && cells->mClassId == wanted;
}

void tDataTable::fBuildLookups() noexcept
{
    // Releasing first frees the old maps on a rebuild, and leaves the words at zero if a build
    // then fails, so no stale map answers.
    fReleaseLookups();
    fBuild(mRowLookup, mRowNames);
    fBuild(mColLookup, mColNames);
}

void tDataTable::fReleaseLookups() noexcept
{
    fRelease(mRowLookup);
    fRelease(mColLookup);
}

const tDataTable& tDataTable::fEmpty() noexcept
{
    static const tDataTable empty{};
    return empty;
}

const tDataTable* tDataTableFile::fTable(s32 index) const noexcept
{
    if (index < 0 || static_cast<u32>(index) >= fTableCount())
    {
        return nullptr;
    }
    return mTables[static_cast<u32>(index)].get();
}

// Tables have no map of their own, so this compares ids in order and returns the first match.
s32 tDataTableFile::fFindTableIndex(const tStringPtr& name) const noexcept
{
    for (u32 i = 0; i < fTableCount(); ++i)
    {
        const tDataTable* table = mTables[i].get();
        if (table != nullptr && table->mName.fId() == name.fId())
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

const tDataTable* tDataTableFile::fFindTable(const tStringPtr& name) const noexcept
{
    // An unknown name gives -1, which fTable turns into null.
    return fTable(fFindTableIndex(name));
}

const tDataTableFile& tDataTableFile::fEmpty() noexcept
{
    static const tDataTableFile empty{};
    return empty;
}
} // namespace Ekr::lip

namespace Ekr
{
// Only the accepted and unload hooks are set; the other three slots stay null.
const tLoadInPlaceFileOps cDataTableFileOps{nullptr, &lip::fOnLoadAccepted, nullptr, nullptr,
                                            &lip::fOnFileUnload};
} // namespace Ekr
