#pragma once

// The script classes of data tables: "DataTable" (rows, columns and typed cell reads),
// "DataTableFile" (its tables) and the nameless base class of table views. Script receives tables and files
// by pointer from the engine; it never makes or copies them.

namespace Ekr
{
class tScriptVm;

// The view class's one method "Table" (the class is a base for the game's table classes).
void fExportDataTableRef(tScriptVm& vm);
void fExportDataTable(tScriptVm& vm);
void fExportDataTableFile(tScriptVm& vm);
} // namespace Ekr
