#pragma once

// A lobby record of a networked game: which lobby it is (1 the party lobby, 2 the game lobby),
// the level it plays, its four player slots, the machine hosting it and its countdown. The
// session keeps three of them; the lobby screens show the second.
//
// `fArchive` visits the members in the order in which they travel between machines. A reader
// refuses the slots unless the bytes left can hold four of the smallest slots and the three
// values after them, so a lying record stops before anything is made for it.

#include "engine/base/core/Types.hpp"
#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLobbySlot.hpp"

namespace Gav
{
class tLobbyInfo
{
public:
    static constexpr Ekr::u32 cSlotCount = 4;
    static constexpr Ekr::u8 cPartyLobby = 1;
    static constexpr Ekr::u8 cGameLobby = 2;
    static constexpr const char* cDataStoreName = "class Gav::tLobbyInfo";
    // The fewest bytes the four slots and the host and countdown values take.
    static constexpr Ekr::u32 cMinSlotsStreamBytes = cSlotCount * tLobbySlot::cMinStreamBytes + 12;

    explicit tLobbyInfo(Ekr::u8 recordNumber = 0) noexcept : mRecordNumber(recordNumber) {}

    // False when a slot held by a machine is not marked ready yet.
    bool fAllSlotsSet() const noexcept;
    // The slots held by a machine.
    Ekr::s32 fPlayerCount() const noexcept;

    // The UI class: "PlayerData" and "LevelData" (no player or level data yet: null) and
    // "PlayerCount".
    static void fExportFuiInterface();

    const tLevelData& fLevelData() const noexcept { return mLevelData; }

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mRecordNumber);
        mLevelData.fArchive(archive);
        if constexpr (tArchive::cReading)
        {
            if (archive.fOk() && !archive.fStream().fCanRead(cMinSlotsStreamBytes))
            {
                return;
            }
        }
        for (tLobbySlot& slot : mSlots)
        {
            slot.fArchive(archive);
        }
        archive.fS32(mHostMachineId);
        archive.fS32(mCountdownSeconds);
        archive.fS32(mCountdownElapsed);
    }

    Ekr::u8 mRecordNumber = 0;
    tLevelData mLevelData;
    tLobbySlot mSlots[cSlotCount];
    Ekr::s32 mHostMachineId = -1;
    Ekr::s32 mCountdownSeconds = 0;
    Ekr::s32 mCountdownElapsed = 0;
};
} // namespace Gav
