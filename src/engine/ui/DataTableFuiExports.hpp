#pragma once

// The data tables' classes of the UI's data store: the table ("RowCount" ... "GetIntByIndexName")
// and the table view ("Table", the view's table as an instance of the table's class).

namespace Ekr
{
class tFuiDataStore;

inline constexpr const char* cDataTableFuiName = "class Ekr::tDataTable";
inline constexpr const char* cDataTableViewFuiName = "class Ekr::tDataTableViewBase";

void fExportDataTableFuiInterface(tFuiDataStore& store);
} // namespace Ekr
