#pragma once

// What the menus see of one level of a level list: the level's row in the level-resources
// tables (the table of its map type and the row there; -1 and -1 when unknown), and its two keys,
// the list it belongs to (a level table's name, or a weekly-war week) and its name in that list.
// Its texts, pictures, progress and decorations come with the level-progress tracker.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
struct tLevelUIData
{
    bool fHasRow() const noexcept { return mTableIndex >= 0 && mRow >= 0; }

    Ekr::s32 mTableIndex = -1;
    Ekr::s32 mRow = -1;
    Ekr::tStringPtr mTableKey;
    Ekr::tStringPtr mLevelKey;
};
} // namespace Gav
