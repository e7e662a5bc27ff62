#pragma once

// One of the four player places of a lobby: the machine and local user holding it, the user's
// ids and names, the hero the user brings, the user's vote and team, and a reservation kept for
// a party member who follows its host. A free slot has machine id -1; a slot counts as occupied
// when either of its two user ids is set.
//
// `fArchive` visits the members in the order in which they travel between machines; the hero
// configuration goes as a presence word (0: none) followed by its own form.

#include "engine/base/core/Types.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"

#include <string>

namespace Gav
{
class tLobbySlot
{
public:
    // The fewest bytes a slot takes between machines: no hero configuration and empty names.
    static constexpr Ekr::u32 cMinStreamBytes =
        1 + 4 + 8 + 8 + 12 + 4 + 4 + 4 + 4 + 4 + 8 + 4 + 8 + 4 + 4 + 4 + 8;
    static constexpr Ekr::s32 cTeamUnassigned = 2;
    // The user record's three values are the user's identity values in their order: the previous
    // and the current sign-in state, then the local flag (1 for a user of this machine).
    static constexpr Ekr::u32 cLocalFlagValue = 2;

    // A player's platform identity as a seat records it.
    struct tIdentity
    {
        Ekr::u64 mPlatformUserId = 0;
        Ekr::u64 mSecondUserId = 0;
        Ekr::u32 mLocalFlag = 0;
        std::u16string mName;
    };
    static constexpr const char* cDataStoreName = "class Gav::tLobbySlot";

    bool fIsOccupied() const noexcept { return mPlatformUserId != 0 || mSecondUserId != 0; }
    // Back to a free slot.
    void fClear() noexcept { *this = tLobbySlot(); }
    // A free seat whose machine-ready flag is set, as a lobby's reset leaves its seats.
    void fReset() noexcept
    {
        fClear();
        mReady = 1;
    }
    void fCopy(const tLobbySlot& other) { *this = other; }
    // Stores every value given (the identity only when there is one); the vote, the ready flag
    // and the team stay.
    void fSet(Ekr::s32 machine, Ekr::u8 localIndex, const tIdentity* identity, const tHeroConfigInfoPtr& hero,
              const std::u16string& name, Ekr::s32 accountStatus, Ekr::u64 userId, Ekr::u64 machineId,
              Ekr::s32 reserved, Ekr::s32 reservationMs, Ekr::s32 voiceId1, Ekr::s32 voiceId2);

    // Occupied by a local user of one of the application's players.
    bool fIsLocal() const;
    // Writes fIsLocal into the identity's local flag.
    void fRefreshIsLocal() { mUserValues[cLocalFlagValue] = fIsLocal() ? 1 : 0; }
    Ekr::s32 fReservedTimeInSec() const noexcept { return static_cast<Ekr::s32>(Ekr::u32(mReservationMs) / 1000u); }
    std::string fMachineIdText() const { return std::to_string(mOwnerId); }
    // The hero's experience level; 0 without a hero.
    Ekr::s32 fHeroLevel() const noexcept;
    // The hero's key; empty without a hero.
    Ekr::tStringPtr fCurrentHeroKey() const;
    // The two voice chatter ids: the low and the high half of the chatter word.
    Ekr::s32 fVoiceId(Ekr::u32 half) const noexcept
    {
        return static_cast<Ekr::s32>(static_cast<Ekr::u64>(mChatterId) >> (half == 0 ? 0 : 32));
    }
    Ekr::s32 fVoiceChatState() const;

    // The UI class: the team and reservation members, the seat's values and names.
    static void fExportFuiInterface();

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mLocalIndex);
        archive.fS32(mMachineId);
        archive.fU64(mPlatformUserId);
        archive.fU64(mSecondUserId);
        for (Ekr::u32& value : mUserValues)
        {
            archive.fU32(value);
        }
        archive.fWideText(mUserName);
        archive.fS32(mReady);
        fArchiveHero(archive, mHeroConfig);
        archive.fS32(mMapVote);
        archive.fWideText(mDisplayName);
        archive.fU64(mGroupId);
        archive.fS32(mAccountStatus);
        archive.fU64(mOwnerId);
        archive.fS32(mTeam);
        archive.fS32(mReserved);
        archive.fS32(mReservationMs);
        archive.fS64(mChatterId);
        if constexpr (tArchive::cReading)
        {
            fFixUpAfterRead();
        }
    }

    // A slot that came from another machine describes a user of that machine as that machine
    // saw it: the user is not one of this machine's, whatever the sender's local flag said.
    void fFixUpAfterRead() noexcept { mUserValues[cLocalFlagValue] = 0; }

    // A counted hero configuration: the presence word, then the configuration. Reading a
    // present one into a slot without one makes a fresh configuration.
    template <typename tArchive>
    static void fArchiveHero(tArchive& archive, tHeroConfigInfoPtr& hero)
    {
        Ekr::u32 present = hero ? 1 : 0;
        archive.fU32(present);
        if (!archive.fOk() || present == 0)
        {
            if constexpr (tArchive::cReading)
            {
                if (archive.fOk())
                {
                    hero = tHeroConfigInfoPtr();
                }
            }
            return;
        }
        if constexpr (tArchive::cReading)
        {
            if (!hero)
            {
                hero = tHeroConfigInfoPtr(new tHeroConfigInfo);
            }
        }
        hero->fArchive(archive);
    }

    Ekr::u8 mLocalIndex = 0;
    Ekr::s32 mMachineId = -1;
    Ekr::u64 mPlatformUserId = 0;
    Ekr::u64 mSecondUserId = 0;
    Ekr::u32 mUserValues[3] = {0, 0, 0};
    std::u16string mUserName;
    Ekr::s32 mReady = 0;
    tHeroConfigInfoPtr mHeroConfig;
    Ekr::s32 mMapVote = -1;
    std::u16string mDisplayName;
    Ekr::u64 mGroupId = 0;
    Ekr::s32 mAccountStatus = 0;
    Ekr::u64 mOwnerId = 0;
    Ekr::s32 mTeam = cTeamUnassigned;
    Ekr::s32 mReserved = 0;
    Ekr::s32 mReservationMs = 0;
    Ekr::s64 mChatterId = -1;
};
static_assert(tLobbySlot::cMinStreamBytes == 93);
} // namespace Gav
