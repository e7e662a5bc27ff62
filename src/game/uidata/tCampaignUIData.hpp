#pragma once

// The levels of one level list as the campaign and level-select screens show them, with the
// level currently chosen. The chosen index is not checked against the list: a rebuilt list may
// be shorter, and then no level is chosen.

#include "engine/base/containers/tGrowableArray.hpp"
#include "game/uidata/tLevelUIData.hpp"

namespace Gav
{
struct tCampaignUIData
{
    // The entry at the index; null past the end.
    const tLevelUIData* fLevel(Ekr::s32 index) const noexcept
    {
        return index >= 0 && static_cast<Ekr::u32>(index) < mLevels.fCount()
                   ? &mLevels[static_cast<Ekr::u32>(index)]
                   : nullptr;
    }
    const tLevelUIData* fCurrentLevel() const noexcept { return fLevel(mCurrentLevelIndex); }

    Ekr::s32 mCurrentLevelIndex = 0;
    Ekr::tGrowableArray<tLevelUIData> mLevels;
};
} // namespace Gav
