#pragma once

// Reads the cells of one row of a data table by column index. A column at or beyond the
// table's column count, or a cell the column cannot give as the wanted type, reads as the
// default the caller passes (0, empty, the zero vector unless said otherwise).

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
class tTableRowReader
{
public:
    tTableRowReader(const Ekr::lip::tDataTable& table, Ekr::s32 row) noexcept : mTable(table), mRow(row) {}

    bool fHas(Ekr::s32 column) const noexcept
    {
        return column >= 0 && static_cast<Ekr::u32>(column) < mTable.fColCount() &&
               mTable.fColumn(column) != nullptr;
    }
    // Whether the cell was given a value in the source (a blank cell is not 0).
    bool fFilled(Ekr::s32 column) const noexcept
    {
        return fHas(column) && mTable.fColumn(column)->fIsFilled(static_cast<Ekr::u32>(mRow));
    }

    template <typename T>
    T fRead(Ekr::s32 column, T initial = T()) const
    {
        if (fHas(column))
        {
            mTable.fColumn(column)->fReadAs(static_cast<Ekr::u32>(mRow), initial);
        }
        return initial;
    }
    Ekr::f32 fF32(Ekr::s32 column, Ekr::f32 initial = 0.0f) const { return fRead<Ekr::f32>(column, initial); }
    Ekr::u32 fU32(Ekr::s32 column, Ekr::u32 initial = 0) const { return fRead<Ekr::u32>(column, initial); }
    Ekr::tStringPtr fString(Ekr::s32 column) const { return fRead<Ekr::tStringPtr>(column); }
    Ekr::tFilePathPtr fPath(Ekr::s32 column) const { return fRead<Ekr::tFilePathPtr>(column); }
    Ekr::Math::tVec4f fVector(Ekr::s32 column) const
    {
        return fRead<Ekr::Math::tVec4f>(column, Ekr::Math::tVec4f(0.0f));
    }
    // The row key of a foreign-key cell; empty when there is none.
    Ekr::tStringPtr fRowKey(Ekr::s32 column) const { return fRead<Ekr::tDataTableForeignKey>(column).RowKey; }
    Ekr::tDataTableList<Ekr::f32> fF32List(Ekr::s32 column) const
    {
        return fRead<Ekr::tDataTableList<Ekr::f32>>(column);
    }
    Ekr::tDataTableList<Ekr::u32> fEnumList(Ekr::s32 column) const
    {
        return fRead<Ekr::tDataTableList<Ekr::u32>>(column);
    }

private:
    const Ekr::lip::tDataTable& mTable;
    Ekr::s32 mRow;
};
} // namespace Gav
