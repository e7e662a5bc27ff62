#pragma once

// The script classes of data tables: "DataTable" (rows, columns and typed cell reads) and
// "DataTableFile" (its tables). Script receives tables and files by pointer from the engine; it
// never makes or copies them.

namespace Ekr
{
class tScriptVm;

void fExportDataTable(tScriptVm& vm);
void fExportDataTableFile(tScriptVm& vm);
} // namespace Ekr
