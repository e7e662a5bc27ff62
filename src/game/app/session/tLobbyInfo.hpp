#pragma once

// A lobby record of a networked game: the level the lobby plays and its four player slots. The
// session keeps three of them; the lobby screens fill them once lobbies exist. A slot is in use
// while its slot index is not -1, and set once its flag is.

#include "engine/base/core/Types.hpp"
#include "game/app/session/tLevelData.hpp"

namespace Gav
{
class tLobbyInfo
{
public:
    static constexpr Ekr::u32 cSlotCount = 4;
    static constexpr const char* cDataStoreName = "class Gav::tLobbyInfo";

    struct tSlot
    {
        Ekr::s32 mSlotIndex = -1;
        Ekr::s32 mFlag = 0;
    };

    // False when a slot in use is not set yet.
    bool fAllSlotsSet() const noexcept;
    // The slots in use.
    Ekr::s32 fPlayerCount() const noexcept;

    // The UI class: "PlayerData" and "LevelData" (no player or level data yet: null) and
    // "PlayerCount".
    static void fExportFuiInterface();

    const tLevelData& fLevelData() const noexcept { return mLevelData; }

    tSlot mSlots[cSlotCount];
    tLevelData mLevelData;
};
} // namespace Gav
