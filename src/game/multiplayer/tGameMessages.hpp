#pragma once

// The game's own messages between machines, beside the library's session and replication
// traffic: one record per message type, with the defaults its constructor gives before the
// sender fills it and the field order in which it travels. A message is one little-endian byte
// block without padding whose first field is the type as an unsigned 32-bit number; the
// records visit the fields after it with the profile archive's writer or reader, so what is
// written and what is read cannot drift apart.
//
// Peers are not trusted: every count is checked against the bytes left before anything is made
// for it, a read that runs short stops there and leaves each field it did not reach as the
// record's defaults set it.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/multiplayer/tDataDigest.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/uidata/tLobbyInfo.hpp"

#include <string>
#include <vector>

namespace Gav
{
struct tNetSyncEntry;

enum tGameMessageType : Ekr::u32
{
    cMsgCommandStream = 10,
    cMsgStartLevel = 12,
    cMsgLevelReady = 13,
    cMsgMatchSetUp = 14,
    cMsgHostCamera = 15,
    cMsgJoinRequest = 16,
    cMsgJoinRefused = 17,
    cMsgLobbyRecord = 18,
    cMsgSlotOccupancy = 19,
    cMsgChangeSlot = 20,
    cMsgMapVote = 21,
    cMsgHeroConfig = 22,
    cMsgGameLobbyFromParty = 23,
    cMsgBackToParty = 24,
    cMsgFollowIntoGameLobby = 25,
    cMsgMatchStart = 26,
    cMsgBackToLobby = 27,
    cMsgReady = 28,
    cMsgCountdown = 29,
    cMsgRemoveLocalUsers = 30,
    cMsgPlayerName = 31,
    cMsgAccountStatus = 32,
    cMsgLevelData = 33,
    cMsgTeamChange = 34,
    // What a block too short to hold a type reads as.
    cMsgNone = 35,
    // This game's own, after the types above: a machine that knows only those ignores it.
    cMsgBuildRefused = 36,
    cMsgBuildAnswers = 37,
    cMsgLastType = cMsgBuildAnswers,
};

// The messages that carry nothing after their type.
template <Ekr::u32 tType>
struct tEmptyMessage
{
    static constexpr Ekr::u32 cType = tType;
    template <typename tArchive>
    void fArchive(tArchive&)
    {
    }
};
using tStartLevelMessage = tEmptyMessage<cMsgStartLevel>;
using tLevelReadyMessage = tEmptyMessage<cMsgLevelReady>;
using tBackToPartyMessage = tEmptyMessage<cMsgBackToParty>;
using tBackToLobbyMessage = tEmptyMessage<cMsgBackToLobby>;
using tReadyMessage = tEmptyMessage<cMsgReady>;

// What a packet is built from: an in-game command stream, which writes the commands it has not
// sent yet into a record tree.
class tCommandSource
{
public:
    virtual ~tCommandSource() = default;
    virtual Ekr::u16 fStreamId() const noexcept = 0;
    // Writes the pending commands of the record kinds in the mask into the tree; how many.
    virtual Ekr::u32 fWritePending(tNetSyncEntry& tree, Ekr::u32 recordMask) = 0;
};

// A packet of one command stream: the stream, whether it comes from the sender's own streams
// (1) or from one the receiver owns (0), and the command records as one byte list.
struct tCommandStreamMessage
{
    static constexpr Ekr::u32 cType = cMsgCommandStream;
    static constexpr Ekr::u32 cAllRecords = 0xffff;
    tCommandStreamMessage() noexcept = default;
    // The packet of the stream's pending commands (all record kinds); no command bytes when it
    // has none.
    tCommandStreamMessage(tCommandSource& stream, Ekr::s32 listFlag);
    // Writes the tree into the command bytes, or leaves them empty when no command was written.
    void fSetCommands(const tNetSyncEntry& tree, Ekr::u32 commandCount);
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU16(mStreamId);
        archive.fS32(mListFlag);
        Ekr::u32 count = static_cast<Ekr::u32>(mCommands.size());
        if (archive.fCountOf(count, 1))
        {
            if constexpr (tArchive::cReading)
            {
                std::vector<Ekr::u8> read(count);
                archive.fBytes(read.data(), count);
                if (archive.fOk())
                {
                    mCommands = std::move(read);
                }
            }
            else
            {
                archive.fBytes(mCommands.data(), count);
            }
        }
    }
    Ekr::u16 mStreamId = 0;
    Ekr::s32 mListFlag = 0;
    std::vector<Ekr::u8> mCommands;
    // Not sent: how many commands the stream wrote.
    Ekr::u32 mCommandCount = 0;
};

struct tMatchSetUpMessage
{
    static constexpr Ekr::u32 cType = cMsgMatchSetUp;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mLevelLogicValue);
    }
    Ekr::u8 mLevelLogicValue = 3;
};

// The host's camera: three vectors of three floats.
struct tHostCameraMessage
{
    static constexpr Ekr::u32 cType = cMsgHostCamera;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        for (auto& vector : mVectors)
        {
            for (Ekr::f32& value : vector)
            {
                archive.fF32(value);
            }
        }
    }
    Ekr::f32 mVectors[3][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
};

// A machine that joined a session asks its host for slots. The slots follow only when the
// session name is the receiver's own (`mExpectedName`, set before reading); a reader given
// another name stops after it and `mNameMatches` says so.
struct tJoinRequestMessage
{
    static constexpr Ekr::u32 cType = cMsgJoinRequest;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fText(mSessionName);
        if constexpr (tArchive::cReading)
        {
            mNameMatches = archive.fOk() && mSessionName == mExpectedName;
            if (!mNameMatches)
            {
                return;
            }
            Ekr::u32 count = 0;
            if (archive.fCountOf(count, tLobbySlot::cMinStreamBytes))
            {
                std::vector<tLobbySlot> read(count);
                for (tLobbySlot& slot : read)
                {
                    slot.fArchive(archive);
                }
                if (archive.fOk())
                {
                    mSlots = std::move(read);
                }
            }
        }
        else
        {
            Ekr::u32 count = static_cast<Ekr::u32>(mSlots.size());
            archive.fCountOf(count, tLobbySlot::cMinStreamBytes);
            for (tLobbySlot& slot : mSlots)
            {
                slot.fArchive(archive);
            }
        }
        archive.fU8(mInvited);
        mData.fArchive(archive);
    }
    Ekr::tStringPtr mSessionName;
    std::vector<tLobbySlot> mSlots;
    Ekr::u8 mInvited = 0;
    // The joiner's data tree, after the fields above (none from a machine that sends only them).
    tDataDigest mData;
    Ekr::tStringPtr mExpectedName;
    bool mNameMatches = false;
};

struct tJoinRefusedMessage
{
    static constexpr Ekr::u32 cType = cMsgJoinRefused;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fText(mReason);
        mData.fArchive(archive);
    }
    Ekr::tStringPtr mReason;
    // The host's data tree where its data refused the join ("WrongData").
    tDataDigest mData;
};

// A lobby record (types 18 and 23); a new one is the lobby of the number given.
template <Ekr::u32 tType>
struct tLobbyMessage
{
    static constexpr Ekr::u32 cType = tType;
    explicit tLobbyMessage(Ekr::u8 recordNumber = tLobbyInfo::cGameLobby) noexcept : mLobby(recordNumber) {}
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        mLobby.fArchive(archive);
    }
    tLobbyInfo mLobby;
};
using tLobbyRecordMessage = tLobbyMessage<cMsgLobbyRecord>;
using tGameLobbyFromPartyMessage = tLobbyMessage<cMsgGameLobbyFromParty>;

struct tSlotOccupancyMessage
{
    static constexpr Ekr::u32 cType = cMsgSlotOccupancy;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        for (Ekr::s32& id : mMachineIds)
        {
            archive.fS32(id);
        }
    }
    Ekr::s32 mMachineIds[tLobbyInfo::cSlotCount] = {-1, -1, -1, -1};
};

struct tChangeSlotMessage
{
    static constexpr Ekr::u32 cType = cMsgChangeSlot;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mFrom);
        archive.fU8(mTo);
    }
    Ekr::u8 mFrom = 0;
    Ekr::u8 mTo = 0;
};

struct tMapVoteMessage
{
    static constexpr Ekr::u32 cType = cMsgMapVote;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mLocalIndex);
        archive.fS32(mVote);
    }
    Ekr::u8 mLocalIndex = 0;
    Ekr::s32 mVote = 0;
};

struct tHeroConfigMessage
{
    static constexpr Ekr::u32 cType = cMsgHeroConfig;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mOwnerMachineId);
        archive.fS32(mLocalIndex);
        tLobbySlot::fArchiveHero(archive, mHeroConfig);
    }
    Ekr::s32 mOwnerMachineId = -1;
    Ekr::s32 mLocalIndex = 0;
    tHeroConfigInfoPtr mHeroConfig;
};

struct tFollowIntoGameLobbyMessage
{
    static constexpr Ekr::u32 cType = cMsgFollowIntoGameLobby;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fText(mSessionName);
        archive.fU64(mSessionAddress);
    }
    Ekr::tStringPtr mSessionName;
    Ekr::u64 mSessionAddress = 0;
};

struct tMatchStartMessage
{
    static constexpr Ekr::u32 cType = cMsgMatchStart;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        mLobby.fArchive(archive);
        archive.fU32(mRandomBase);
    }
    tLobbyInfo mLobby{tLobbyInfo::cGameLobby};
    Ekr::u32 mRandomBase = 0;
};

struct tCountdownMessage
{
    static constexpr Ekr::u32 cType = cMsgCountdown;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mPhase);
        archive.fS32(mLength);
        archive.fS32(mElapsed);
    }
    Ekr::u8 mPhase = 0;
    Ekr::s32 mLength = 0;
    Ekr::s32 mElapsed = 0;
};

// The player-mask message: bit i names the player of local index i on the receiving machine.
struct tRemoveLocalUsersMessage
{
    static constexpr Ekr::u32 cType = cMsgRemoveLocalUsers;
    void fAddLocalIndex(Ekr::u32 localIndex) noexcept
    {
        mMask = static_cast<Ekr::u8>(mMask | (localIndex < 8 ? 1u << localIndex : 0u));
    }
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mMask);
    }
    Ekr::u8 mMask = 0;
};

struct tPlayerNameMessage
{
    static constexpr Ekr::u32 cType = cMsgPlayerName;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mOwnerMachineId);
        archive.fS32(mLocalIndex);
        archive.fWideText(mName);
    }
    Ekr::s32 mOwnerMachineId = -1;
    Ekr::s32 mLocalIndex = 0;
    std::u16string mName;
};

struct tAccountStatusMessage
{
    static constexpr Ekr::u32 cType = cMsgAccountStatus;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mOwnerMachineId);
        archive.fS32(mLocalIndex);
        archive.fS32(mAccountStatus);
    }
    Ekr::s32 mOwnerMachineId = -1;
    Ekr::s32 mLocalIndex = 0;
    Ekr::s32 mAccountStatus = 0;
};

// Read into a record of its own: a short block, or one with bytes past the level data, fails
// whole and leaves the lobby's level as it was.
struct tLevelDataMessage
{
    static constexpr Ekr::u32 cType = cMsgLevelData;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        if constexpr (tArchive::cReading)
        {
            tLevelData read;
            read.fArchive(archive);
            if (archive.fOk() && archive.fStream().fBytesLeft() != 0)
            {
                archive.fStream().fSetFailed();
            }
            if (archive.fOk())
            {
                mLevelData = std::move(read);
            }
        }
        else
        {
            mLevelData.fArchive(archive);
        }
    }
    tLevelData mLevelData;
};

// The team travels before the local user's index.
struct tTeamChangeMessage
{
    static constexpr Ekr::u32 cType = cMsgTeamChange;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mTeam);
        archive.fS32(mLocalIndex);
    }
    Ekr::u8 mTeam = 0;
    Ekr::s32 mLocalIndex = 0;
};

// The match's host refused a build action that a machine's player told it of (its checks found
// he could not have made it): his network id, the record's type (0 to 6 of his build actions)
// and its key, so that his own machine takes back what it made. A use of his action bar (a
// delivery or a barrage) goes as cPlayerActionBase plus the kind of its record in his action
// node (2, 3 or 8), with the key (-1, -1).
struct tBuildRefusedMessage
{
    static constexpr Ekr::u32 cType = cMsgBuildRefused;
    static constexpr Ekr::u32 cPlayerActionBase = 16;
    static constexpr Ekr::u32 cPlayerActionKinds = 10;
    static bool fIsPlayerAction(Ekr::u32 type) noexcept
    {
        return type >= cPlayerActionBase && type - cPlayerActionBase < cPlayerActionKinds;
    }
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mPlayerNetId);
        archive.fU32(mActionType);
        archive.fS32(mX);
        archive.fS32(mZ);
    }
    Ekr::s32 mPlayerNetId = -1;
    Ekr::u32 mActionType = 0;
    Ekr::s32 mX = -1;
    Ekr::s32 mZ = -1;
};

// How far the match's host has answered a machine's player (his network id): the records of
// his build actions it has carried out, the refusals it has sent him (tBuildRefusedMessage), and
// the uses of his action bar it has settled (made or refused), each counted from the match's
// start. His machine ends its match once all three have reached what it sent and heard, so that
// it has taken back all the host refused before the end.
struct tBuildAnswersMessage
{
    static constexpr Ekr::u32 cType = cMsgBuildAnswers;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mPlayerNetId);
        archive.fU32(mCarriedOut);
        archive.fU32(mRefused);
        archive.fU32(mUsesSettled);
    }
    Ekr::s32 mPlayerNetId = -1;
    Ekr::u32 mCarriedOut = 0;
    Ekr::u32 mRefused = 0;
    Ekr::u32 mUsesSettled = 0;
};

// The message's type, or `cMsgNone` when the block cannot hold one.
Ekr::u32 fReadMessageType(const void* data, Ekr::u32 size) noexcept;

// The whole block of a message: its type, then its fields.
template <typename tMessage>
std::vector<Ekr::u8> fWriteMessage(tMessage& message)
{
    Ekr::tBinaryStream stream;
    tArchiveWriter writer(stream);
    Ekr::u32 type = tMessage::cType;
    writer.fU32(type);
    message.fArchive(writer);
    const Ekr::tGrowableArray<Ekr::u8>& written = stream.fBuffer();
    return std::vector<Ekr::u8>(written.fBegin(), written.fBegin() + written.fCount());
}

// Reads a block of the message's type into it; false when the block is of another type or
// runs short, in which case the fields not reached keep what the record held.
template <typename tMessage>
bool fReadMessage(tMessage& message, const void* data, Ekr::u32 size)
{
    if (fReadMessageType(data, size) != tMessage::cType)
    {
        return false;
    }
    Ekr::tBinaryStream stream(data, size);
    tArchiveReader reader(stream);
    Ekr::u32 type = 0;
    reader.fU32(type);
    message.fArchive(reader);
    return reader.fOk();
}
} // namespace Gav
