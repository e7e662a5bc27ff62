/*
 * Exposes a level's title, description and decorations to the UI movies through the data store.
 * The constructor collects the level's decoration rows once, and the name, description and icon
 * getters then look them up by index, with the icon also depending on the tracker's current
 * progress. A movie first asks the service for its data object, which pairs the tFlyInData
 * instance with its registered class; the functions of that class then get the instance back as an
 * untyped pointer.
 */
#include "game/level/presentation/tFlyInService.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tFlyInData& fData(void* instance)
{
    // The cast is unchecked, so these functions must only be called on objects whose mInstance
    // points to a tFlyInData, as the one built in tFlyInService::fExportFuiInterface does.
    return *static_cast<tFlyInData*>(instance);
}

// An index from a movie, read as unsigned: a negative one is past the count.
u32 fIndex(tFuiFunctionArgs& args)
{
    // For example, -1 becomes 4294967295, which fails the getters' single comparison with
    // mDecorationCount.
    return static_cast<u32>(args.fNextInt());
}
} // namespace

tFlyInData::tFlyInData(const tLevelLoadInfo& record, const tLevelProgressPtr& tracker)
    : mRecord(record), mTracker(tracker)
{
    // A null tracker leaves the count at zero, so the getters return empty results. The limit is
    // tested before each lookup, which keeps the write below inside mDecorations.
    while (mTracker && mDecorationCount < cMaxDecorations)
    {
        tDecorationRowRef decoration =
            mTracker->fDecoration(mRecord.mTableName, mRecord.mRowName, static_cast<s32>(mDecorationCount));
        // The first invalid row ends the list, so the stored rows have no gaps and an index here
        // is the same index the tracker uses.
        if (!decoration.fIsValid())
        {
            break;
        }
        mDecorations[mDecorationCount++] = decoration;
    }
}

tLocalizedString tFlyInData::fDecorationName(u32 i) const
{
    // Rows below the count passed fIsValid in the constructor, so mTable is used without another
    // test; a larger index gives the empty string.
    return i < mDecorationCount ? mDecorations[i].mTable->fLocalizedName(mDecorations[i].mRow)
                                : tLocalizedString::fEmptyString();
}

tLocalizedString tFlyInData::fDecorationDescription(u32 i) const
{
    return i < mDecorationCount ? mDecorations[i].mTable->fDescription(mDecorations[i].mRow)
                                : tLocalizedString::fEmptyString();
}

tFilePathPtr tFlyInData::fDecorationPath(u32 i) const
{
    if (i >= mDecorationCount)
    {
        return tFilePathPtr();
    }
    const tDecorationRowRef& decoration = mDecorations[i];
    // Asked at each request: an earned decoration shows at once.
    const bool earned = mTracker && mTracker->fIsDecorationComplete(mRecord.mTableName, mRecord.mRowName,
                                                                    static_cast<s32>(i));
    // Both icons come from the row stored at construction; only the choice between them follows
    // the tracker.
    return earned ? decoration.mTable->fCompleteIconPath(decoration.mRow)
                  : decoration.mTable->fIncompleteIconPath(decoration.mRow);
}

tLocalizedString tFlyInData::fDescription() const
{
    // A record without a description id gives an empty text and skips the lookup.
    return mRecord.mDescriptionLocId.fEmpty() ? tLocalizedString()
                                              : tLocMgr::fInstance().fLocString(mRecord.mDescriptionLocId);
}

void tFlyInData::fExportFuiInterface()
{
    // The quoted names are what movies call, so renaming one breaks its callers. Each lambda
    // captures nothing and works on the instance passed to it, so one registration serves any
    // number of tFlyInData objects. DecorationPath copies the path into a std::string because the
    // tFilePathPtr behind the view is a temporary that is gone once the function returns.
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"Title", tDataStoreFunction::tTextFunction([](void* data, tFuiFunctionArgs&)
                                                                  { return fData(data).fTitle(); })})
        .fAddFunction(
            {"Description", tDataStoreFunction::tTextFunction([](void* data, tFuiFunctionArgs&)
                                                              { return fData(data).fDescription(); })})
        .fAddFunction({"DecorationCount", tDataStoreFunction::tIntFunction(
                                              [](void* data, tFuiFunctionArgs&)
                                              { return static_cast<s32>(fData(data).fDecorationCount()); })})
        .fAddFunction({"DecorationName", tDataStoreFunction::tTextFunction(
                                             [](void* data, tFuiFunctionArgs& args)
                                             { return fData(data).fDecorationName(fIndex(args)); })})
        .fAddFunction(
            {"DecorationDescription",
             tDataStoreFunction::tTextFunction([](void* data, tFuiFunctionArgs& args)
                                               { return fData(data).fDecorationDescription(fIndex(args)); })})
        .fAddFunction({"DecorationPath",
                       tDataStoreFunction::tStringFunction(
                           [](void* data, tFuiFunctionArgs& args)
                           { return std::string(fData(data).fDecorationPath(fIndex(args)).fView()); })});
}

void tFlyInService::fExportFuiInterface()
{
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"fFlyInData", tDataStoreFunction::tObjectFunction(
                                         [](void* service, tFuiFunctionArgs&)
                                         {
                                             tDataStoreObject object;
                                             // Holds the address of the service's own data, not a
                                             // copy, so the object is usable only while that data
                                             // exists.
                                             object.mInstance =
                                                 &static_cast<tFlyInService*>(service)->fData();
                                             // Looked up at each call, so the tFlyInData class has
                                             // to be registered by the time a movie asks for the
                                             // object, not before this registration runs.
                                             object.mClass = tFuiDataStore::fInstance().fFindClass(
                                                 tFlyInData::cDataStoreName);
                                             return object;
                                         })});
}
} // namespace Gav
