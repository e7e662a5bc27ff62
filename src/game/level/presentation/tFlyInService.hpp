#pragma once

// What the in-game fly-in movie shows of the level being played: its name, its description and
// its decorations (the level's optional goals) with their earned or not-earned icons.
// `tFlyInData` is the object the movie reads; `tFlyInService`, made by the level logic from the
// level's load record and kept for the life of the level, hands it to the movie.
//
// The decorations come from the profile's level-progress tracker and the decoration table;
// neither exists yet, so a level shows none.

#include "game/level/data/tLevelLoadInfo.hpp"

namespace Gav
{
class tFlyInData
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tFlyInData";
    static constexpr Ekr::u32 cMaxDecorations = 2;

    tFlyInData() = default;
    explicit tFlyInData(const tLevelLoadInfo& record) : mRecord(record) {}

    const tLevelLoadInfo& fRecord() const noexcept { return mRecord; }
    Ekr::u32 fDecorationCount() const noexcept { return mDecorationCount; }
    // The record's display name, and the text of its description id.
    Ekr::tLocalizedString fTitle() const { return mRecord.mMapDisplayName; }
    Ekr::tLocalizedString fDescription() const;

    // The UI class: "Title", "Description", "DecorationCount", and by index "DecorationName",
    // "DecorationDescription" and "DecorationPath" (empty past the count).
    static void fExportFuiInterface();

private:
    tLevelLoadInfo mRecord;
    Ekr::u32 mDecorationCount = 0;
};

class tFlyInService
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tFlyInService";

    tFlyInService() = default;
    explicit tFlyInService(const tLevelLoadInfo& record) : mData(record) {}

    tFlyInData& fData() noexcept { return mData; }

    // The UI class: "fFlyInData" answers the data.
    static void fExportFuiInterface();

private:
    tFlyInData mData;
};
} // namespace Gav
