/*
 * Gives scripts read access to data tables and table files that native code owns. Most operations
 * are thin wrappers that turn unsigned counts into script integers and leave lookups and cell
 * reads to the table. The two functions that fetch a table from a file work on the VM stack
 * themselves, because they may have to answer null or raise an error. They share one helper that
 * checks the call and one that pushes the answer.
 */
#include "engine/script/DataTableScriptExports.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
using lip::tDataTable;
using lip::tDataTableFile;

s32 fRowCount(tDataTable& table)
{
    return static_cast<s32>(table.fRowCount());
}

s32 fColCount(tDataTable& table)
{
    return static_cast<s32>(table.fColCount());
}

s32 fRowIndex(tDataTable& table, const tStringPtr& name)
{
    return table.fRowIndex(name);
}

s32 fColIndex(tDataTable& table, const tStringPtr& name)
{
    return table.fColIndex(name);
}

tStringPtr fGetString(tDataTable& table, s32 row, s32 column)
{
    return table.fReadString(row, column);
}

f32 fGetFloat(tDataTable& table, s32 row, s32 column)
{
    return table.fReadFloat(row, column);
}

s32 fGetInt(tDataTable& table, s32 row, s32 column)
{
    return table.fReadInt(row, column);
}

s32 fGetTableCount(tDataTableFile& file)
{
    return static_cast<s32>(file.fTableCount());
}

// A table to script by pointer, or null when there is none (the binder would push an instance
// without an object).
SQInteger fPushTable(HSQUIRRELVM vm, const tDataTable* table)
{
    if (table == nullptr)
    {
        sq_pushnull(vm);
    }
    else
    {
        // The binder works with a non-const pointer, so the const is cast away. Script gets the
        // table itself and not a copy, so the table has to outlive its use there.
        tScriptStack<tDataTable*>::fPush(vm, const_cast<tDataTable*>(table));
    }
    // Both branches leave one value on the stack, and the 1 tells the VM to return it.
    return 1;
}

// Slot 1 holds `this` and slot 2 the argument, so a proper call has exactly two values. A wrong
// `this` or another number of arguments gives null, which the callers turn into a script error.
tDataTableFile* fFileArgument(HSQUIRRELVM vm)
{
    tDataTableFile* file = fScriptInstancePointer<tDataTableFile>(vm, 1);
    return file != nullptr && sq_gettop(vm) == 2 ? file : nullptr;
}

SQInteger fFindTable(HSQUIRRELVM vm)
{
    const tDataTableFile* file = fFileArgument(vm);
    const SQChar* name = nullptr;
    // The file is tested first: when it is not null, slot 2 is known to exist and can be read.
    if (file == nullptr || SQ_FAILED(sq_getstring(vm, 2, &name)))
    {
        return sq_throwerror(vm, "FindTable takes a table name");
    }
    // When the file has no such table, script gets null and no error, so it can test for a table
    // by name.
    return fPushTable(vm, file->fFindTable(tStringPtr(name)));
}

// An index beyond the tables gives null.
SQInteger fGetTable(HSQUIRRELVM vm)
{
    const tDataTableFile* file = fFileArgument(vm);
    SQInteger index = 0;
    if (file == nullptr || SQ_FAILED(sq_getinteger(vm, 2, &index)))
    {
        return sq_throwerror(vm, "GetTable takes a table index");
    }
    // The range is tested before the cast, on the script's own integer type. Where that is 64 bits
    // wide, 4294967296 would otherwise be cut to 0 and give the first table.
    return fPushTable(vm, index < 0 || index > 0x7FFFFFFF ? nullptr : file->fTable(static_cast<s32>(index)));
}
// A view always has a table to give (the empty one at worst).
tDataTable* fViewTable(tDataTableViewBase& view)
{
    return const_cast<tDataTable*>(&view.fTable());
}
} // namespace

void fExportDataTableRef(tScriptVm& vm)
{
    // A base for the game's table classes: made, but bound under no name of its own.
    tScriptClass<tDataTableViewBase, tScriptNoConstructor<tDataTableViewBase>>(vm.fVm()).fFunc("Table",
                                                                                               &fViewTable);
}

void fExportDataTable(tScriptVm& vm)
{
    vm.fRootTable().fBind("DataTable", tScriptClass<tDataTable, tScriptNoConstructor<tDataTable>>(vm.fVm())
                                           .fFunc("RowCount", &fRowCount)
                                           .fFunc("ColCount", &fColCount)
                                           .fFunc("RowIndex", &fRowIndex)
                                           .fFunc("ColIndex", &fColIndex)
                                           .fFunc("GetString", &fGetString)
                                           .fFunc("GetFloat", &fGetFloat)
                                           .fFunc("GetInt", &fGetInt));
}

void fExportDataTableFile(tScriptVm& vm)
{
    // Raw Squirrel functions and typed ones share the class: the two fetching functions check
    // their own arguments, while the binder handles those of the count.
    vm.fRootTable().fBind("DataTableFile",
                          tScriptClass<tDataTableFile, tScriptNoConstructor<tDataTableFile>>(vm.fVm())
                              .fSquirrelFunc("FindTable", &fFindTable)
                              .fFunc("GetTableCount", &fGetTableCount)
                              .fSquirrelFunc("GetTable", &fGetTable));
}
} // namespace Ekr
