#pragma once

// The views through which the localisation set-up reads its tables: the languages the game
// supports ("Languages") and the maps from the platform services' language names to the
// engine's ("Ps4LanguageMap", "SteamLanguageMap"), all in "DataTables/Languages.tab".

#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

#include <string_view>

namespace Ekr
{
class tLanguageTableView : public tDataTableViewBase
{
public:
    enum eColumn : u32
    {
        cLanguageIso,
        cLocalizationDirectory,
        cIsWideLanguage,
        cIsAsianLanguage,
        cThousandsDelimiter,
        cDecimalDelimiter,
        cColumnCount,
    };

    // Binds every column on the table as the view finds it now.
    tLanguageTableView(const tResourcePtr& file, const tStringPtr& tableName);

    static const tStringPtr& fColumnName(eColumn column);
    // The column's index, checked against the table as it is now.
    s32 fColumn(eColumn column) { return mColumns[column].fIndex(fTable(), fColumnName(column)); }

private:
    tDataTableColCache mColumns[cColumnCount];
};

class tLanguageMapView : public tDataTableViewBase
{
public:
    tLanguageMapView(const tResourcePtr& file, const tStringPtr& tableName);

    static const tStringPtr& fColumnName();
    s32 fColumn() { return mColumn.fIndex(fTable(), fColumnName()); }

private:
    tDataTableColCache mColumn;
};

// A row of a view: rows run from 0 to the table's row count. Two positions are equal when
// either has no view or both name the same row.
struct tDataTableRowPosition
{
    tDataTableViewBase* mView = nullptr;
    u32 mRow = 0;

    bool operator==(const tDataTableRowPosition& other) const noexcept
    {
        return mView == nullptr || other.mView == nullptr || mRow == other.mRow;
    }
    tDataTableRowPosition& operator++() noexcept
    {
        ++mRow;
        return *this;
    }
};
tDataTableRowPosition fFirstRow(tDataTableViewBase& view);
tDataTableRowPosition fEndRow(tDataTableViewBase& view);

// Whether the path names a font file (".ttf" or ".otf").
bool fIsFontFile(std::string_view path) noexcept;
} // namespace Ekr
