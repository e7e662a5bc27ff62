#pragma once

// The levels of one level list as the campaign and level-select screens show them, with the
// level currently chosen and the list's overall medal progress. The chosen index is not checked
// against the list: a rebuilt list may be shorter, and then no level is chosen. In the game
// lobby a newly chosen level is handed to the lobby's level data, which a host sends on.

#include "engine/base/containers/tGrowableArray.hpp"
#include "game/uidata/tLevelUIData.hpp"

namespace Gav
{
struct tCampaignUIData
{
    static constexpr const char* cDataStoreName = "tCampaignUIData";
    // The network manager's session state while the players sit in the game lobby.
    static constexpr Ekr::u32 cGameLobbyState = 9;
    // DIFFICULTY_NORMAL: the difficulty whose medal the lobby shows.
    static constexpr Ekr::u32 cDifficultyNormal = 1;

    // Rebuilds the list from the tracker's records of the table, sorted by the tracker's level
    // index (a level it cannot place last); a tracker without the table leaves the list as it
    // was. The chosen index is kept.
    void fBuild(const tLevelProgressPtr& tracker, const Ekr::tStringPtr& table);

    // The entry at the index; null past the end.
    const tLevelUIData* fLevel(Ekr::s32 index) const noexcept
    {
        return index >= 0 && static_cast<Ekr::u32>(index) < mLevels.fCount()
                   ? &mLevels[static_cast<Ekr::u32>(index)]
                   : nullptr;
    }
    const tLevelUIData* fCurrentLevel() const noexcept { return fLevel(mCurrentLevelIndex); }

    // Stores the index; in the game lobby the level at it (when there is one) becomes the
    // lobby's level.
    void fSetCurrentLevelIndex(Ekr::s32 index);

    // The fraction of the best medals earned on the difficulty over the levels shown in the
    // level tab that are neither side missions nor tutorials; 0 when no level counts.
    Ekr::f32 fProgressPercent(Ekr::u32 difficulty) const;

    // The UI class: "currentLevelIndex" (read, or write with a number), "level", "progressPercent".
    static void fExportFuiInterface();

    Ekr::s32 mCurrentLevelIndex = 0;
    Ekr::tGrowableArray<tLevelUIData> mLevels;
};
} // namespace Gav
