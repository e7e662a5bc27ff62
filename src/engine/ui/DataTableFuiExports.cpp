#include "engine/ui/DataTableFuiExports.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Ekr
{
namespace
{
using tIntFunction = tDataStoreFunction::tIntFunction;
using tFloatFunction = tDataStoreFunction::tFloatFunction;
using tTextFunction = tDataStoreFunction::tTextFunction;

const lip::tDataTable& fFuiTable(void* instance)
{
    return *static_cast<const lip::tDataTable*>(instance);
}

tLocalizedString fFuiText(const tStringPtr& text)
{
    const std::u16string wide = StringUtil::fUtf8ToWide(text.fView());
    tLocalizedString result;
    result.fSet(wide.c_str(), static_cast<s32>(wide.size()));
    return result;
}
} // namespace

void fExportDataTableFuiInterface(tFuiDataStore& store)
{
    tDataStoreClass& table = store.fRegisterClass(cDataTableFuiName);
    table
        .fAddFunction({"RowCount", tIntFunction([](void* t, tFuiFunctionArgs&)
                                                { return static_cast<s32>(fFuiTable(t).fRowCount()); })})
        .fAddFunction({"ColCount", tIntFunction([](void* t, tFuiFunctionArgs&)
                                                { return static_cast<s32>(fFuiTable(t).fColCount()); })})
        .fAddFunction(
            {"RowIndex", tIntFunction([](void* t, tFuiFunctionArgs& args)
                                      { return fFuiTable(t).fRowIndex(tStringPtr(args.fNextString())); })})
        .fAddFunction(
            {"ColIndex", tIntFunction([](void* t, tFuiFunctionArgs& args)
                                      { return fFuiTable(t).fColIndex(tStringPtr(args.fNextString())); })})
        .fAddFunction({"GetStringByIndex", tTextFunction(
                                               [](void* t, tFuiFunctionArgs& args)
                                               {
                                                   const s32 row = args.fNextInt();
                                                   return fFuiText(
                                                       fFuiTable(t).fReadString(row, args.fNextInt()));
                                               })})
        .fAddFunction({"GetFloatByIndex", tFloatFunction(
                                              [](void* t, tFuiFunctionArgs& args)
                                              {
                                                  const s32 row = args.fNextInt();
                                                  return fFuiTable(t).fReadFloat(row, args.fNextInt());
                                              })})
        .fAddFunction({"GetIntByIndex", tIntFunction(
                                            [](void* t, tFuiFunctionArgs& args)
                                            {
                                                const s32 row = args.fNextInt();
                                                return fFuiTable(t).fReadInt(row, args.fNextInt());
                                            })})
        .fAddFunction({"GetStringByIndexName", tTextFunction(
                                                   [](void* t, tFuiFunctionArgs& args)
                                                   {
                                                       const s32 row = args.fNextInt();
                                                       return fFuiText(fFuiTable(t).fReadStringByName(
                                                           row, tStringPtr(args.fNextString())));
                                                   })})
        .fAddFunction({"GetFloatByIndexName", tFloatFunction(
                                                  [](void* t, tFuiFunctionArgs& args)
                                                  {
                                                      const s32 row = args.fNextInt();
                                                      return fFuiTable(t).fReadFloatByName(
                                                          row, tStringPtr(args.fNextString()));
                                                  })})
        .fAddFunction({"GetIntByIndexName", tIntFunction(
                                                [](void* t, tFuiFunctionArgs& args)
                                                {
                                                    const s32 row = args.fNextInt();
                                                    return fFuiTable(t).fReadIntByName(
                                                        row, tStringPtr(args.fNextString()));
                                                })});

    store.fRegisterClass(cDataTableViewFuiName)
        .fAddFunction({"Table", tDataStoreFunction::tObjectFunction(
                                    [&store](void* view, tFuiFunctionArgs&)
                                    {
                                        tDataStoreObject object;
                                        object.mClass = store.fFindClass(cDataTableFuiName);
                                        if (object.mClass == nullptr)
                                        {
                                            tFuiDataStore::fReportBadRequestType("tDataTableViewBase::Table",
                                                                                 "Instance");
                                            return object;
                                        }
                                        const lip::tDataTable& table =
                                            static_cast<tDataTableViewBase*>(view)->fTable();
                                        object.mInstance = const_cast<lip::tDataTable*>(&table);
                                        return object;
                                    })});
}
} // namespace Ekr
