#pragma once

// What the in-game fly-in movie shows of the level being played: its name, its description and
// its decorations (the level's optional goals) with their earned or not-earned icons.
// `tFlyInData` is the object the movie reads; `tFlyInService`, made by the level logic from the
// level's load record and kept for the life of the level, hands it to the movie.
//
// The decorations (at most two) come from the level-progress tracker that holds the level's
// progress; their icons follow the tracker at each request. Without a tracker a level shows none.

#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/uidata/tLevelProgress.hpp"

namespace Gav
{
class tFlyInData
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tFlyInData";
    static constexpr Ekr::u32 cMaxDecorations = 2;

    tFlyInData() = default;
    // The record's progress keys (table and level) find the level's decorations in the tracker.
    explicit tFlyInData(const tLevelLoadInfo& record, const tLevelProgressPtr& tracker = tLevelProgressPtr());

    const tLevelLoadInfo& fRecord() const noexcept { return mRecord; }
    Ekr::u32 fDecorationCount() const noexcept { return mDecorationCount; }
    // The record's display name, and the text of its description id.
    Ekr::tLocalizedString fTitle() const { return mRecord.mMapDisplayName; }
    Ekr::tLocalizedString fDescription() const;
    // Decoration i's localised name and description, and its complete icon when the tracker
    // reports it earned, else its incomplete one; empty past the count.
    Ekr::tLocalizedString fDecorationName(Ekr::u32 i) const;
    Ekr::tLocalizedString fDecorationDescription(Ekr::u32 i) const;
    Ekr::tFilePathPtr fDecorationPath(Ekr::u32 i) const;

    // The UI class: "Title", "Description", "DecorationCount", and by index "DecorationName",
    // "DecorationDescription" and "DecorationPath" (empty past the count).
    static void fExportFuiInterface();

private:
    tLevelLoadInfo mRecord;
    tLevelProgressPtr mTracker;
    tDecorationRowRef mDecorations[cMaxDecorations];
    Ekr::u32 mDecorationCount = 0;
};

class tFlyInService
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tFlyInService";

    tFlyInService() = default;
    explicit tFlyInService(const tLevelLoadInfo& record,
                           const tLevelProgressPtr& tracker = tLevelProgressPtr())
        : mData(record, tracker)
    {
    }

    tFlyInData& fData() noexcept { return mData; }

    // The UI class: "fFlyInData" answers the data.
    static void fExportFuiInterface();

private:
    tFlyInData mData;
};
} // namespace Gav
