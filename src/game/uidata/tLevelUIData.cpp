/*
 * Fills the entry for one level and registers the functions through which UI movies read it by
 * name. fInit comes first: it stores the two keys and the tracker, then takes the table view, the
 * row and the decorations from the tracker. After that, questions go two ways: level data is read
 * from the view at mRow, while progress is asked of the tracker by the two keys, and only while it
 * is loaded. The registered functions receive the entry as an untyped pointer and turn a missing
 * view, row or record into a neutral value.
 */
#include "game/uidata/tLevelUIData.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

// Expects a freshly built entry: the decoration count goes on from its present value, and the
// return without a tracker leaves table, row and decorations as they were.
void tLevelUIData::fInit(const tStringPtr& tableKey, const tStringPtr& levelKey,
                         const tLevelProgressPtr& tracker)
{
    mTableKey = tableKey;
    mLevelKey = levelKey;
    mTracker = tracker;
    // The keys are already stored here, but with no tracker to ask, a new entry keeps row -1,
    // table index -1 and no decorations.
    if (!mTracker)
    {
        return;
    }
    const tLevelRowRef row = mTracker->fLevelRow(tableKey, levelKey);
    mLevelTable = row.mTable;
    mRow = row.mRow;
    mTableIndex = mLevelTable ? mLevelTable->fTableIndex() : -1;
    // Places are asked in order and the first invalid one ends the loop, so the filled slots have
    // no gaps. A level with one decoration fills slot 0, fails at place 1 and ends with a count of
    // 1. The limit also keeps the index inside the array.
    while (mDecorationCount != cMaxDecorations)
    {
        const s32 place = static_cast<s32>(mDecorationCount);
        tDecorationRowRef decoration = mTracker->fDecoration(tableKey, levelKey, place);
        if (!decoration.fIsValid())
        {
            break;
        }
        // Completion is copied once, as 1 or 0. Progress made later does not reach this entry; it
        // shows only in one built afterwards.
        mDecorations[mDecorationCount].mIsComplete =
            mTracker->fIsDecorationComplete(tableKey, levelKey, place) ? 1u : 0u;
        mDecorations[mDecorationCount].mDecoration = decoration;
        ++mDecorationCount;
    }
}

// The record is looked up again on each call, so one removed from the store gives null the next
// time. Ask again instead of keeping the pointer.
tLevelScores* tLevelUIData::fScores() const
{
    return fTrackerLoaded() ? mTracker->fScores(mTableKey, mLevelKey) : nullptr;
}

// False covers both an unlocked level and a tracker that is null or not loaded; a caller that must
// tell these apart has to check the tracker itself.
bool tLevelUIData::fIsLocked(u32 difficulty) const
{
    return fTrackerLoaded() && mTracker->fIsLocked(difficulty, mTableKey, mLevelKey);
}

bool tLevelUIData::fIsComplete(u32 difficulty) const
{
    return fTrackerLoaded() && mTracker->fIsComplete(difficulty, mTableKey, mLevelKey);
}

// Entries without a loaded tracker all share the key -1, so a sort cannot order them among
// themselves.
s32 tLevelUIData::fSortKey() const
{
    return fTrackerLoaded() ? mTracker->fLevelIndex(mTableKey, mLevelKey) : -1;
}

// The -1 is a marker, not a duration, so test the sign before showing a countdown.
f32 tLevelUIData::fSecondsLockedRemaining() const
{
    return fTrackerLoaded() ? mTracker->fSecondsLockedRemaining(mTableKey, mLevelKey) : -1.0f;
}

tStringPtr tLevelUIData::fRewardOfferKey() const
{
    return fTrackerLoaded() ? mTracker->fRewardOfferKey(mTableKey, mLevelKey) : tStringPtr("");
}

// Reads the table, not the tracker, so it still answers while the tracker is not loaded, provided
// fInit obtained a view.
bool tLevelUIData::fHasTag(const tStringPtr& tag) const
{
    // The row is checked against the present row count on each call, because cell reads expect a
    // row below it; this also catches the -1 of an unknown level.
    if (!mLevelTable || !mLevelTable->fHasRow(mRow))
    {
        return false;
    }
    const std::vector<tStringPtr> tags = mLevelTable->fTextList(tLevelTable::cTags, mRow);
    // Tags are compared whole, by id, not by a part of their text.
    return std::any_of(tags.begin(), tags.end(),
                       [&](const tStringPtr& held) { return held.fId() == tag.fId(); });
}

namespace
{
// The cast is unchecked: the instance must be a tLevelUIData, which holds as long as objects are
// requested under cDataStoreName with such a pointer.
tLevelUIData& fLevel(void* instance)
{
    return *static_cast<tLevelUIData*>(instance);
}

// A path cell of the level's row; empty for a row out of range.
tDataStoreFunction fPathFunction(const char* name, tLevelTable::tColumn column)
{
    // The column is captured by value because the function is called long after this helper has
    // returned. fPath returns a temporary, so its view is copied into a string before the
    // temporary goes.
    return {name, tDataStoreFunction::tStringFunction(
                      [column](void* instance, tFuiFunctionArgs&)
                      {
                          tLevelUIData& level = fLevel(instance);
                          return level.mLevelTable && level.mLevelTable->fHasRow(level.mRow)
                                     ? std::string(level.mLevelTable->fPath(column, level.mRow).fView())
                                     : std::string();
                      })};
}

tDataStoreFunction fTagFunction(const char* name, const char* tag)
{
    // The tag's string is made once, at registration, and kept in the function; each call then
    // only compares ids. The answer is 1 or 0 because the function is registered as an integer
    // one.
    return {name,
            tDataStoreFunction::tIntFunction([tagName = tStringPtr(tag)](void* instance, tFuiFunctionArgs&)
                                             { return fLevel(instance).fHasTag(tagName) ? 1 : 0; })};
}

// Difficulties and indexes from a movie: a number read as unsigned, so a negative one is past
// every range.
u32 fIndexArgument(tFuiFunctionArgs& args)
{
    // For example, -1 becomes 4294967295, so a single "index < size" test rejects both ends. Each
    // call takes the next argument, so call it once per argument and keep the result.
    return static_cast<u32>(args.fNextInt());
}
} // namespace

// Run this before any object of the class is requested. The names are the contract with the
// movies: renaming one here breaks the movies that ask for it.
void tLevelUIData::fExportFuiInterface()
{
    using tFunction = tDataStoreFunction;
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"name", tFunction::tTextFunction(
                                   [](void* instance, tFuiFunctionArgs&)
                                   {
                                       tLevelUIData& level = fLevel(instance);
                                       // Only the view is checked, since fLocalizedName itself
                                       // answers the empty text for a row out of range. The
                                       // description below relies on the same rule.
                                       return level.mLevelTable
                                                  ? level.mLevelTable->fLocalizedName(level.mRow)
                                                  : tLocalizedString::fEmptyString();
                                   })})
        .fAddFunction({"description",
                       tFunction::tTextFunction(
                           [](void* instance, tFuiFunctionArgs&)
                           {
                               tLevelUIData& level = fLevel(instance);
                               return level.mLevelTable ? level.mLevelTable->fLocalizedDescription(level.mRow)
                                                        : tLocalizedString::fEmptyString();
                           })})
        .fAddFunction(fPathFunction("previewImage", tLevelTable::cPreviewImage))
        .fAddFunction(fPathFunction("previewBackground", tLevelTable::cPreviewBackground))
        .fAddFunction(fPathFunction("loadingBackground", tLevelTable::cLoadingBackground))
        .fAddFunction(fPathFunction("loadingStoryBackground", tLevelTable::cLoadingStoryBackground))
        .fAddFunction(fPathFunction("campaignIconPath", tLevelTable::cCampaignIconPath))
        .fAddFunction({"medal", tFunction::tIntFunction(
                                    [](void* instance, tFuiFunctionArgs& args)
                                    {
                                        const u32 difficulty = fIndexArgument(args);
                                        const tLevelScores* scores = fLevel(instance).fScores();
                                        // 0 stands for a missing record; with a record, the answer
                                        // is its overall medal progress for that difficulty.
                                        return scores != nullptr
                                                   ? static_cast<s32>(scores->fMedalProgress(
                                                         difficulty, tLevelScores::cMedalOverall))
                                                   : 0;
                                    })})
        .fAddFunction({"highScore", tFunction::tIntFunction(
                                        [](void* instance, tFuiFunctionArgs& args)
                                        {
                                            const u32 difficulty = fIndexArgument(args);
                                            const tLevelScores* scores = fLevel(instance).fScores();
                                            // Here 0 means no record at all, while a record
                                            // without a result answers its own -1, so the two
                                            // cases stay distinct for the movie.
                                            return scores != nullptr ? scores->fGetHighScore(difficulty) : 0;
                                        })})
        .fAddFunction(
            {"mapCoordinateX",
             tFunction::tFloatFunction(
                 [](void* instance, tFuiFunctionArgs&)
                 {
                     tLevelUIData& level = fLevel(instance);
                     // A float function returns one number, so the coordinate is split over two
                     // functions that each read the whole cell. The row check is needed because
                     // fVector expects a row below the row count.
                     return level.mLevelTable && level.mLevelTable->fHasRow(level.mRow)
                                ? level.mLevelTable->fVector(tLevelTable::cMapCoordinate, level.mRow).x
                                : 0.0f;
                 })})
        .fAddFunction(
            {"mapCoordinateY",
             tFunction::tFloatFunction(
                 [](void* instance, tFuiFunctionArgs&)
                 {
                     tLevelUIData& level = fLevel(instance);
                     return level.mLevelTable && level.mLevelTable->fHasRow(level.mRow)
                                ? level.mLevelTable->fVector(tLevelTable::cMapCoordinate, level.mRow).y
                                : 0.0f;
                 })})
        .fAddFunction(
            {"unlockRequirement",
             tFunction::tIntFunction(
                 [](void* instance, tFuiFunctionArgs& args)
                 {
                     const u32 index = fIndexArgument(args);
                     tLevelUIData& level = fLevel(instance);
                     if (!level.mLevelTable || !level.mLevelTable->fHasRow(level.mRow))
                     {
                         return -1;
                     }
                     // The list holds level keys, and the movie gets the row of the required level
                     // in this same table. Row 0 is a valid answer, so -1 has to mean none: with
                     // one requirement, index 0 gives its row and index 1 gives -1.
                     const std::vector<tStringPtr> required =
                         level.mLevelTable->fTextList(tLevelTable::cUnlockRequirementList, level.mRow);
                     return index < required.size() ? level.mLevelTable->fRowIndex(required[index]) : -1;
                 })})
        .fAddFunction(
            {"unlockRequirementCount",
             tFunction::tIntFunction(
                 [](void* instance, tFuiFunctionArgs&)
                 {
                     tLevelUIData& level = fLevel(instance);
                     // Without a row the count is 0, so a movie looping up to the count never asks
                     // for a requirement.
                     return level.mLevelTable && level.mLevelTable->fHasRow(level.mRow)
                                ? static_cast<s32>(
                                      level.mLevelTable
                                          ->fTextList(tLevelTable::cUnlockRequirementList, level.mRow)
                                          .size())
                                : 0;
                 })})
        .fAddFunction({"isLocked", tFunction::tIntFunction(
                                       [](void* instance, tFuiFunctionArgs& args)
                                       { return fLevel(instance).fIsLocked(fIndexArgument(args)) ? 1 : 0; })})
        .fAddFunction({"secondsLockedRemaining",
                       tFunction::tFloatFunction([](void* instance, tFuiFunctionArgs&)
                                                 { return fLevel(instance).fSecondsLockedRemaining(); })})
        .fAddFunction(fTagFunction("showInLevelTab", "ShowInLevelTab"))
        .fAddFunction({"hasTag", tFunction::tIntFunction(
                                     [](void* instance, tFuiFunctionArgs& args)
                                     { return fLevel(instance).fHasTag(args.fNextStringPtr()) ? 1 : 0; })})
        .fAddFunction(fTagFunction("isSideMissionIndirector", "SideMissionIndirector"))
        .fAddFunction(fTagFunction("isSideMission", "SideMission"))
        .fAddFunction({"gamePlayMode",
                       tFunction::tIntFunction(
                           [](void* instance, tFuiFunctionArgs&)
                           {
                               tLevelUIData& level = fLevel(instance);
                               // -1 means no mode, the same answer as for a row that carries none
                               // of the four modes below.
                               if (!level.mLevelTable || !level.mLevelTable->fHasRow(level.mRow))
                               {
                                   return -1;
                               }
                               const std::vector<s32> flags =
                                   level.mLevelTable->fEnumList(tLevelTable::cGameModeFlags, level.mRow);
                               // OFFENSE, VERSUS, SURVIVAL, CLASSIC, in this order.
                               for (const s32 mode : {4, 1, 3, 5})
                               {
                                   // The outer loop runs over the modes, so their order decides
                                   // and the order in the cell does not matter: flags 1 and 4 give
                                   // 4, flags 3 and 5 give 3.
                                   if (std::find(flags.begin(), flags.end(), mode) != flags.end())
                                   {
                                       return mode;
                                   }
                               }
                               return -1;
                           })})
        .fAddFunction({"decorationAt", tFunction::tObjectFunction(
                                           [](void* instance, tFuiFunctionArgs& args)
                                           {
                                               const u32 index = fIndexArgument(args);
                                               tLevelUIData& level = fLevel(instance);
                                               // The limit is the number of filled slots, not the
                                               // array size: with one decoration, index 1 already
                                               // gives the empty object. The object points into the
                                               // entry itself, so the entry must stay alive and in
                                               // place while a movie uses it.
                                               return index < level.mDecorationCount
                                                          ? tFuiDataStore::fInstance().fObject(
                                                                &level.mDecorations[index],
                                                                tDecorationUIData::cDataStoreName)
                                                          : tDataStoreObject();
                                           })})
        .fAddFunction(
            {"rewardOfferKey", tFunction::tStringFunction(
                                   [](void* instance, tFuiFunctionArgs&)
                                   { return std::string(fLevel(instance).fRewardOfferKey().fView()); })});
}
} // namespace Gav
