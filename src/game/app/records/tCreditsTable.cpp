/*
 * Offers one table of a loaded data file to the UI through four functions bound to one named
 * instance. fExportFuiInterface registers the functions, which get the object back as an untyped
 * pointer and turn its UTF-8 texts wide; fPublish puts the object behind them and fRelease takes
 * it away. The table pointer is good only while the resource is held, so the two members are set
 * and dropped together. With no table the row count is 0 and the texts are empty.
 */
#include "game/app/records/tCreditsTable.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The instance must be the pointer that fPublish registered, since the cast checks nothing.
tCreditsTable& fCredits(void* instance)
{
    return *static_cast<tCreditsTable*>(instance);
}

tLocalizedString fText(const tStringPtr& text)
{
    // The length passed on below counts UTF-16 units, not UTF-8 bytes: "é" is two bytes but one
    // unit.
    const std::u16string wide = StringUtil::fUtf8ToWide(text.fView());
    tLocalizedString result;
    result.fSet(wide.c_str(), static_cast<s32>(wide.size()));
    return result;
}
} // namespace

tCreditsTable& tCreditsTable::fInstance()
{
    // Made on the first call and never deleted, so the held resource goes only through fRelease or
    // another fPublish, not at program exit.
    static auto* credits = new tCreditsTable;
    return *credits;
}

void tCreditsTable::fExportFuiInterface()
{
    using tIntFunction = tDataStoreFunction::tIntFunction;
    using tTextFunction = tDataStoreFunction::tTextFunction;
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"NumRows", tIntFunction([](void* credits, tFuiFunctionArgs&)
                                               { return fCredits(credits).fNumRows(); })})
        .fAddFunction(
            {"GetRowName", tTextFunction([](void* credits, tFuiFunctionArgs& args)
                                         { return fText(fCredits(credits).fRowName(args.fNextInt())); })})
        .fAddFunction({"NumValues", tIntFunction([](void*, tFuiFunctionArgs&) { return cValueCount; })})
        .fAddFunction({"GetRowValue", tTextFunction(
                                          [](void* credits, tFuiFunctionArgs& args)
                                          {
                                              // Read into a local first: C++ leaves the order of
                                              // argument evaluation open, so two fNextInt calls in
                                              // one call could swap row and index.
                                              const s32 row = args.fNextInt();
                                              return fText(fCredits(credits).fRowValue(row, args.fNextInt()));
                                          })});
}

void tCreditsTable::fPublish(const tResourcePtr& resource)
{
    mResource = resource;
    // Cleared before the lookup, so a null resource leaves no pointer into the previous file.
    mTable = nullptr;
    if (mResource)
    {
        mResource->fBlockUntilLoaded();
        const lip::tDataTableFile* const file =
            mResource->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
        mTable = file != nullptr ? file->fFindTable(tStringPtr("Credits")) : nullptr;
    }
    // Registered even when no table was found; the UI then reads zero rows instead of failing to
    // find the instance.
    tFuiDataStore::fInstance().fRegisterInstance(cInstanceName, cDataStoreName, this);
}

void tCreditsTable::fRelease()
{
    // The UI loses the instance before its members are cleared, and the table pointer goes before
    // the resource it depends on.
    tFuiDataStore::fInstance().fUnregisterInstance(cInstanceName);
    mTable = nullptr;
    mResource = tResourcePtr();
}

s32 tCreditsTable::fNumRows() const noexcept
{
    return mTable != nullptr ? static_cast<s32>(mTable->fRowCount()) : 0;
}

tStringPtr tCreditsTable::fRowName(s32 row) const
{
    // The sign test must precede the cast below, where row -1 would become 4294967295.
    if (mTable == nullptr || row < 0 || row >= fNumRows())
    {
        return tStringPtr();
    }
    return mTable->fRowName(static_cast<u32>(row));
}

tStringPtr tCreditsTable::fRowValue(s32 row, s32 index) const
{
    static const char* const columns[cValueCount] = {"Data0", "Data1", "Data2"};
    // The index is checked before it reaches the array: 3 gives the empty text even if the table
    // has a column "Data3".
    if (mTable == nullptr || index < 0 || index >= cValueCount || row < 0 || row >= fNumRows())
    {
        return tStringPtr();
    }
    return mTable->fReadStringByName(row, tStringPtr(columns[index]));
}
} // namespace Gav
