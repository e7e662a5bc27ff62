#pragma once

// A lobby record of a networked game: which lobby it is (1 the party lobby, 2 the game lobby),
// the level it plays, its four player slots, the machine hosting it and its countdown. The
// session keeps three of them; the lobby screens show the second.
//
// `fArchive` visits the members in the order in which they travel between machines. A reader
// refuses the slots unless the bytes left can hold four of the smallest slots and the three
// values after them, so a lying record stops before anything is made for it.

#include "engine/base/core/Types.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLobbySlot.hpp"

namespace Gav
{
// The lobby dev variables.
extern Ekr::tDevVarS32 gNetworkMaxPlayerCount;
extern Ekr::tDevVarS32 gNetworkLobbyEnterMapTimeS;
extern Ekr::tDevVarS32 gNetworkReturnToLobbyTimeS;

class tLobbyInfo
{
public:
    static constexpr Ekr::u32 cSlotCount = 4;
    static constexpr Ekr::u8 cPartyLobby = 1;
    static constexpr Ekr::u8 cGameLobby = 2;
    static constexpr Ekr::u8 cLocalLobby = 3;
    // A seat index that names no seat.
    static constexpr Ekr::u32 cNoSlot = 255;
    static constexpr const char* cDataStoreName = "class Gav::tLobbyInfo";
    // The fewest bytes the four slots and the host and countdown values take.
    static constexpr Ekr::u32 cMinSlotsStreamBytes = cSlotCount * tLobbySlot::cMinStreamBytes + 12;

    // A new record has free seats whose ready flags are clear and no countdown; the network
    // manager's start checks count on both until a reset.
    explicit tLobbyInfo(Ekr::u8 recordNumber = 0) noexcept : mRecordNumber(recordNumber) {}

    // Level and seats reset, no host, the countdown at its configured length; the tag stays.
    void fReset() noexcept;
    // Everything but the tag.
    void fCopy(const tLobbyInfo& other);

    // False when a slot held by a machine is not marked ready yet.
    bool fAllSlotsSet() const noexcept;
    // Seat i; null from 4 on.
    tLobbySlot* fPlayerData(Ekr::u32 index) noexcept { return index < cSlotCount ? &mSlots[index] : nullptr; }
    const tLevelData& fLevelData() const noexcept { return mLevelData; }
    tLevelData& fLevelData() noexcept { return mLevelData; }
    // The occupied seats.
    Ekr::s32 fPlayerCount() const noexcept;
    // Room left: 2 in online co-op, else "Network_MaxPlayerCount", less the occupied seats; never
    // below 0.
    Ekr::s32 fFreeSlots() const noexcept;
    bool fIsFull() const noexcept { return fFreeSlots() == 0; }
    // Room left on a team: half the capacity (online ranked), 2 on team 0 and none on others
    // (online co-op), else the capacity, less the team's seats; never below 0.
    Ekr::s32 fFreeTeamSeats(Ekr::s32 team) const noexcept;
    Ekr::s32 fTeamCount(Ekr::s32 team) const noexcept;
    bool fTeamIsEmpty(Ekr::s32 team) const noexcept { return fTeamCount(team) == 0; }

    // The record in the first free seat (its machine then hosting, when `host`); the index, or
    // cNoSlot when every seat is taken.
    Ekr::u32 fAddPlayer(const tLobbySlot& record, bool host);
    bool fHasReservation(Ekr::u64 userId) const noexcept;
    // The record in the seat reserved for its user; the index, or cNoSlot.
    Ekr::u32 fFillReservation(const tLobbySlot& record);
    Ekr::u32 fFindSlot(Ekr::s32 machine, Ekr::u32 localIndex) const noexcept;
    bool fUpdateSlot(const tLobbySlot& record);
    bool fSetTeam(Ekr::s32 machine, Ekr::u32 localIndex, Ekr::s32 team) noexcept;
    bool fSetHero(Ekr::s32 machine, Ekr::u32 localIndex, const tHeroConfigInfoPtr& hero);
    bool fSetName(Ekr::s32 machine, Ekr::u32 localIndex, const std::u16string& name);
    bool fSetOrviaAccountStatus(Ekr::s32 machine, Ekr::u32 localIndex, Ekr::s32 status) noexcept;
    bool fSetVote(Ekr::s32 machine, Ekr::u32 localIndex, Ekr::s32 mapIndex) noexcept;
    void fClearVotes() noexcept;
    bool fSwapSlots(Ekr::u32 a, Ekr::u32 b) noexcept;
    bool fRemoveMachine(Ekr::s32 machine) noexcept;
    bool fRemovePlayer(Ekr::s32 machine, Ekr::u32 localIndex) noexcept;
    bool fHasMachine(Ekr::s32 machine) const noexcept { return fSlotOfMachine(machine) != nullptr; }
    const tLobbySlot* fSlotOfMachine(Ekr::s32 machine) const noexcept;
    // The seat of the platform user id, occupied or not.
    const tLobbySlot* fFindByUserId(Ekr::u64 userId) const noexcept;
    // Every seat with a machine's user id names the same one.
    bool fAllOnOneMachine() const noexcept;
    void fClearReady() noexcept;
    void fSetMachineReady(Ekr::s32 machine) noexcept;
    Ekr::u32 fIsMachineReady(Ekr::s32 machine) const noexcept;
    bool fAllMachinesReady() const noexcept;
    void fSetCountdown(Ekr::s32 seconds) noexcept
    {
        mCountdownSeconds = seconds;
        mCountdownElapsed = 0;
    }
    void fAddCountdownTime(Ekr::u32 seconds, Ekr::u32 cap) noexcept;
    static Ekr::s32 fLobbyEnterMapTime() noexcept;
    static Ekr::s32 fReturnToLobbyTime() noexcept;

    // The UI classes of the lobby, its seats and its level: "PlayerData", "LevelData" and
    // "PlayerCount" here.
    static void fExportFuiInterface();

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
