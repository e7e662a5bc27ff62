#pragma once

// What the menus see of one level of a level list: the level's row in the level-resources
// tables (the map type's table index and the row; -1 and -1 when unknown, with the shared view
// of that table once the entry is initialised), its two keys, the list it belongs to (a level
// table's name, or a weekly-war week) and its name in that list, the tracker its progress
// questions go to, and its first two decorations as they were when the entry was built. The UI
// class "tLevelUIData" shows them; without a loaded tracker or a score record it answers
// neutrally.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/uidata/tLevelProgress.hpp"

namespace Gav
{
struct tLevelUIData
{
    static constexpr const char* cDataStoreName = "tLevelUIData";
    static constexpr Ekr::u32 cMaxDecorations = 2;

    bool fHasRow() const noexcept { return mTableIndex >= 0 && mRow >= 0; }

    // Keeps the keys and the tracker, takes the level's row from the tracker and the decorations
    // it reports, up to two.
    void fInit(const Ekr::tStringPtr& tableKey, const Ekr::tStringPtr& levelKey,
               const tLevelProgressPtr& tracker);
    // The level's record in the tracker's store; null without one or without a loaded tracker.
    tLevelScores* fScores() const;
    // The tracker's answers; false, false, -1, -1 and empty without a loaded tracker.
    bool fIsLocked(Ekr::u32 difficulty) const;
    bool fIsComplete(Ekr::u32 difficulty) const;
    Ekr::s32 fSortKey() const;
    Ekr::f32 fSecondsLockedRemaining() const;
    Ekr::tStringPtr fRewardOfferKey() const;
    // Whether the row's "Tags" hold the tag.
    bool fHasTag(const Ekr::tStringPtr& tag) const;

    static void fExportFuiInterface();

    Ekr::s32 mTableIndex = -1;
    Ekr::s32 mRow = -1;
    Ekr::tStringPtr mTableKey;
    Ekr::tStringPtr mLevelKey;
    tLevelTablePtr mLevelTable;
    tLevelProgressPtr mTracker;
    tDecorationUIData mDecorations[cMaxDecorations];
    Ekr::u32 mDecorationCount = 0;

private:
    bool fTrackerLoaded() const { return mTracker && mTracker->fIsLoaded(); }
};
} // namespace Gav
