/*
 * Binds the language views to their columns by name and supplies row positions for walking a
 * view's table. The constructors call fTable, so creating a view on a file that is not loaded
 * waits for it.
 */
#include "engine/resource/tables/tLanguageTableView.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

namespace Ekr
{
tLanguageTableView::tLanguageTableView(const tResourcePtr& file, const tStringPtr& tableName)
    : tDataTableViewBase(file, tableName)
{
    const lip::tDataTable& table = fTable();
    for (u32 column = 0; column < cColumnCount; ++column)
    {
        mColumns[column].fIndexChecked(table, fColumnName(static_cast<eColumn>(column)));
    }
}

const tStringPtr& tLanguageTableView::fColumnName(eColumn column)
{
    // Kept until the process ends.
    static const tStringPtr* const cNames = new tStringPtr[cColumnCount]{
        // The order must follow eColumn, because the enumerator is the array index:
        // cIsWideLanguage is 2 and picks the third name.
        tStringPtr("LanguageIso"),     tStringPtr("LocalizationDirectory"), tStringPtr("IsWideLanguage"),
        tStringPtr("IsAsianLanguage"), tStringPtr("ThousandsDelimiter"),    tStringPtr("DecimalDelimiter")};
    return cNames[column];
}

tLanguageMapView::tLanguageMapView(const tResourcePtr& file, const tStringPtr& tableName)
    : tDataTableViewBase(file, tableName)
{
    mColumn.fIndexChecked(fTable(), fColumnName());
}

const tStringPtr& tLanguageMapView::fColumnName()
{
    static const tStringPtr* const cName = new tStringPtr("QuorvelLanguage");
    return *cName;
}

tDataTableRowPosition fFirstRow(tDataTableViewBase& view)
{
    return {&view, 0};
}

tDataTableRowPosition fEndRow(tDataTableViewBase& view)
{
    // The end is the row count at the time of the call, so an empty table gives 0 and equals the
    // first row.
    return {&view, view.fTable().fRowCount()};
}

bool fIsFontFile(std::string_view path) noexcept
{
    return StringUtil::fHasExtension(path, ".ttf") || StringUtil::fHasExtension(path, ".otf");
}
} // namespace Ekr
