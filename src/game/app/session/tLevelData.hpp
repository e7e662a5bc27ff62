#pragma once

// The level a lobby is about to play: the table of the level-resources file (its map type) and
// the row of the chosen level, and the candidate maps its players vote on. The reset record
// (table 0, the front end's, and no candidates) names no level. The mode flags, the medal and
// decorations, the customise values and the weekly-war keys come with the lobby screens.

#include "engine/base/core/Types.hpp"

#include <vector>

namespace Gav
{
struct tLevelData
{
    // A level was chosen (a table past the front end's), or maps were put up for the vote.
    bool fHasLevel() const noexcept { return mLevelTableIndex > 0 || !mMapIds.empty(); }
    // Candidate map i; -1 past the list.
    Ekr::s32 fMapId(Ekr::u32 index) const noexcept { return index < mMapIds.size() ? mMapIds[index] : -1; }
    // Stores the chosen level.
    void fSetLevel(Ekr::s32 row, Ekr::s32 tableIndex) noexcept
    {
        mLevelRow = row;
        mLevelTableIndex = tableIndex;
    }

    std::vector<Ekr::s32> mMapIds;
    Ekr::s32 mLevelTableIndex = 0;
    Ekr::s32 mLevelRow = 0;
};
} // namespace Gav
