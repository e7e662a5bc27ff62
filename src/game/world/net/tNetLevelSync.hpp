#pragma once

// The level's own replicated root in a networked game, beside the players' roots. The machine
// that started the level owns it. It keeps every machine's level clock on the owner's (sent
// with every message, and on its own every `Network_OverTimeSyncIntervalS` seconds, 5 by
// default, when nothing else goes), registers the level's units and build sites so that their
// state trees get the same ids everywhere, replays ration-ticket awards, and carries the
// players' vote (child 0).
//
// Its message is a record list with time: a one-byte count, per record its type (u32), the
// class id of its payload and the payload's fields, then the level time (f32). Types: 0
// registers the level unit at a position key (with its unit type), 1 the build site at a key,
// 2 awards a ration ticket, 3 carries the round state of round-based versus play (phase,
// attacking side, first side, rounds played, phase timer; one out of range is ignored), 4 the
// owner's match end (quit and won, each 0 or 1, then its units spawned and killed and waves
// passed, none negative; other values are ignored), which the copy's level ends with once it
// has come as far, 5 the owner's state of a whole second (tNetSecondState), which a copy keeps
// until it is taken. Only the owner's list is read, on a copy. A copy sends its owner the owner's
// clock as it last arrived there and its own level's clock, whenever either moved (and for the
// first clock it takes, though neither did), with the
// copy's machine (s32, then the two clocks, f32): the owner keeps the newest of each clock of
// each machine (`fReachedBy`, `fClockOf`); a report that is cut, names no machine or whose
// clocks are not finite is taken not at all. A copy
// whose register record finds no object at its key still adds a placeholder child with that id,
// so that the ids of the children after it stay the owner's; the miss is logged. A list that is
// cut, lies about its count, names a class of no record of its type or carries a clock that is
// not finite is applied not at all.
//
// The vote (tNetPlayerVoteSync): a copy sends the slots of the players who voted on it, the
// owner collects the voters and sends whether every player of the session has voted; that is
// `fAllVoted` on the owner once the flag went out, and on a copy once it arrived. A completed
// vote holds further votes back until the level resets it. A player's departure can complete
// it. Main thread only.

#include "game/level/net/tNetBuildActionSync.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace Gav
{
class tBuildSiteLogic;
class tLevelLogic;
class tNetUseLockSync;
class tUnitLogic;

class tNetRegisterLevelUnitPayload : public tNetBuildPayload<tNetRegisterLevelUnitPayload, 0xdea37c68, 0>
{
public:
    template <typename tArchive>
    void fArchiveFields(tArchive& archive)
    {
        archive.fS32(mUnitType);
    }
    Ekr::s32 mUnitType = 0;
};
class tNetRegisterBuildSitePayload : public tNetBuildPayload<tNetRegisterBuildSitePayload, 0x84722f41, 1>
{
};
class tNetAwardTicketPayload : public tNetActionRecordOf<tNetAwardTicketPayload, 0xf8ac055b, 2>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mTicket);
    }
    Ekr::s32 mTicket = 0;
};

class tNetRoundStatePayload : public tNetActionRecordOf<tNetRoundStatePayload, 0x5c1e93a7, 3>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mPhase);
        archive.fS32(mAttackingSide);
        archive.fS32(mFirstAttackingSide);
        archive.fS32(mRoundsPlayed);
        archive.fF32(mPhaseTimer);
    }
    // The phase is one of 0 to 7, each side 0, 1 or 3 (none), the rounds not negative and the
    // timer finite.
    bool fIsValid() const noexcept;
    Ekr::s32 mPhase = 0;
    Ekr::s32 mAttackingSide = 3;
    Ekr::s32 mFirstAttackingSide = 3;
    Ekr::s32 mRoundsPlayed = 0;
    Ekr::f32 mPhaseTimer = 0.0f;
};

class tNetMatchEndPayload : public tNetActionRecordOf<tNetMatchEndPayload, 0x3be0d5a1, 4>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mQuit);
        archive.fS32(mWon);
        archive.fS32(mTally.mUnitsSpawned);
        archive.fS32(mTally.mUnitsKilled);
        archive.fS32(mTally.mWavesPassed);
    }
    bool fIsValid() const noexcept
    {
        return (mQuit == 0 || mQuit == 1) && (mWon == 0 || mWon == 1) && mTally.mUnitsSpawned >= 0 &&
               mTally.mUnitsKilled >= 0 && mTally.mWavesPassed >= 0;
    }
    Ekr::s32 mQuit = 0;
    Ekr::s32 mWon = 0;
    tMatchEndTally mTally;
};

// The owner's state of a whole second (type 5).
class tNetSecondStatePayload : public tNetActionRecordOf<tNetSecondStatePayload, 0x6d2f41c3, 5>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        mState.fArchive(archive);
    }
    tNetSecondState mState;
};

// What the level root and its vote ask of the level and of the session.
class tNetLevelLink
{
public:
    virtual ~tNetLevelLink() = default;
    virtual Ekr::f32 fLevelTime() const = 0;
    virtual void fSetLevelTime(Ekr::f32 seconds) = 0;
    // The registered level unit and the build site at the key; null for none.
    virtual tUnitLogic* fLevelUnitAt(const tPositionKey& key) const = 0;
    virtual tBuildSiteLogic* fBuildSiteAt(const tPositionKey& key) const = 0;
    // The level awards the ticket (on a copy it queues nothing back).
    virtual void fAwardRationTicket(Ekr::s32 ticket) = 0;
    // The network slots of the session's players, and of this machine's own.
    virtual std::vector<Ekr::s32> fPlayerSlots() const = 0;
    virtual std::vector<Ekr::s32> fLocalPlayerSlots() const = 0;
    // The owner's round state arrived (checked).
    virtual void fFollowRoundState(const tNetRoundStatePayload& /*state*/) {}
    // The owner's match end arrived (checked).
    virtual void fFollowMatchEnd(bool /*quit*/, bool /*won*/, const tMatchEndTally& /*tally*/) {}
};

class tNetPlayerVoteSync : public tNetSyncComponent
{
public:
    static constexpr Ekr::u32 cMaxSlots = 255;

    tNetPlayerVoteSync(bool authority, Ekr::u16 syncId, const tNetLevelLink* const* link)
        : tNetSyncComponent(authority, syncId), mLink(link)
    {
    }

    // A slot's vote: counted once on the owner, sent once from a copy.
    void fAddVote(Ekr::s32 slot);
    void fVoteLocalPlayers();
    bool fAllVoted() const noexcept;
    void fReset();
    // The owner's flag: set when every slot of the session has voted.
    void fUpdateAllVoted();
    bool fAllVotedFlag() const noexcept { return mAllVoted; }
    const std::vector<Ekr::s32>& fVoters() const noexcept { return mVoters; }

    bool fIsReady() const override { return !fAllVoted(); }
    void fOnPlayerLeft(Ekr::s32 slot) override;
    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;

private:
    const tNetLevelLink* fLink() const noexcept { return mLink != nullptr ? *mLink : nullptr; }

    const tNetLevelLink* const* mLink;
    std::vector<Ekr::s32> mOutgoing;
    std::vector<Ekr::s32> mSent;
    bool mAllVoted = false;
    bool mSentAllVoted = false;
    std::vector<Ekr::s32> mVoters;
};

// A level unit: its damage component is child 0.
class tNetLevelUnitSync : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;
    void fBuild(tUnitLogic& unit);
};

// A build site: its use lock is child 0.
class tNetBuildSiteSync : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;
    ~tNetBuildSiteSync() override;
    void fBuild(tBuildSiteLogic& site);
    tNetUseLockSync* fUseLock() const noexcept { return mUseLock.fGetRawPtr(); }
    tBuildSiteLogic* fSite() const noexcept;

private:
    Ekr::tRefCounterPtr<tNetUseLockSync> mUseLock;
    Ekr::tEntityWeakPtr mSite;
};

class tNetLevelSync : public tNetSyncComponent, public tNetLevelRoot
{
public:
    static constexpr Ekr::u32 cTypeLevelUnit = 0;
    static constexpr Ekr::u32 cTypeBuildSite = 1;
    static constexpr Ekr::u32 cTypeTicket = 2;
    static constexpr Ekr::u32 cTypeRoundState = 3;
    static constexpr Ekr::u32 cTypeMatchEnd = 4;
    static constexpr Ekr::u32 cTypeSecondState = 5;

    using tRecord = tNetBuildActionSync::tRecord;

    // The seconds between the owner's messages when nothing else goes, as the dev variable holds
    // them.
    static Ekr::f32 fOverTimeInterval() noexcept;
    static void fSetOverTimeInterval(Ekr::f32 seconds) noexcept;

    tNetLevelSync(bool authority, Ekr::u16 syncId);
    ~tNetLevelSync() override;

    // The level and session (null: none; a root without one sends and applies nothing). The
    // link outlives its use here or is cleared.
    void fSetLink(const tNetLevelLink* link) noexcept { mLink = link; }
    tNetLevelLink* fLink() const noexcept { return const_cast<tNetLevelLink*>(mLink); }
    // Links the root to the level logic (its clock, units, sites, tickets and rounds) and the
    // session's players as the level services know them, and hands the root to the level.
    void fLinkToLevel(tLevelLogic& level);

    tNetPlayerVoteSync& fVote() noexcept { return *mVote; }
    // Each adds the object's tree with the next child id; the owner queues its registration.
    void fAddLevelUnit(tUnitLogic& unit);
    void fAddBuildSite(tBuildSiteLogic& site);
    // The owner queues the award; a copy, nothing.
    void fAwardTicket(Ekr::s32 ticket) override;
    void fAddLevelUnitOf(Ekr::tEntity& entity) override;
    void fAddBuildSiteOf(Ekr::tEntity& entity) override;
    void fAddUnreplicatedUnitOf(Ekr::tEntity& entity) override;
    void fSendRoundState(const tVersusRoundState& state) override;
    void fSendMatchEnd(bool quit, bool won, const tMatchEndTally& tally) override;
    void fDetachLevel() noexcept override;
    bool fOwnsLevel() const noexcept override { return fIsAuthority(); }
    void fSendSecondState(const tNetSecondState& state) override;
    std::vector<tNetSecondState> fTakeSecondStates() override;
    void fSetMachine(Ekr::s32 machine) noexcept override { mMachine = machine; }
    Ekr::f32 fReachedBy(Ekr::s32 machine) const override;
    Ekr::f32 fClockOf(Ekr::s32 machine) const override;
    Ekr::f32 fTakenClock() const noexcept override { return mTookClock ? mLevelTime : -1.0f; }
    // A copy whose frames go back to back, held to the owner's pace, plays on to the owner's
    // clock rather than jumping to it: a clock that arrives at most `seconds` ahead of its
    // level's is not set (unless it brings the owner's match end), so that what its level does
    // keeps the clock's time. 0 (the default): every clock is set.
    void fSetClockSlack(Ekr::f32 seconds) noexcept override { mClockSlack = seconds; }
    void fSendClockAgain() noexcept override { mClockAgain = fIsAuthority(); }
    Ekr::f32 fEndSentAt() const noexcept override { return mEndSentAt; }
    // A replay of the owner's recording: the clock its end went out with, as recorded.
    void fTakeRecordedEndSentAt(Ekr::f32 clock) noexcept
    {
        if (mEndSentAt < 0.0f)
        {
            mEndSentAt = clock;
        }
    }
    const std::vector<tRecord>& fQueue() const noexcept { return mQueue; }
    Ekr::f32 fLastSentTime() const noexcept { return mLastSentTime; }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;

private:
    // A child that stands for an object the copy did not find.
    void fAddPlaceholder(const char* what, const tPositionKey& key);
    // The owner reads a copy's report of the clock it reached.
    void fReadReport(Ekr::tBinaryStream& stream);

    const tNetLevelLink* mLink = nullptr;
    // The link to the level logic when the root made it (fLinkToLevel).
    std::unique_ptr<tNetLevelLink> mLevelLink;
    Ekr::tRefCounterPtr<tNetPlayerVoteSync> mVote;
    std::vector<tRecord> mQueue;
    Ekr::f32 mLevelTime = 0.0f;
    bool mTookClock = false;
    Ekr::f32 mClockSlack = 0.0f;
    Ekr::f32 mLastSentTime = 0.0f;
    bool mClockAgain = false;
    Ekr::f32 mEndSentAt = -1.0f;
    // The owner's seconds that arrived here and were not taken yet.
    std::vector<tNetSecondState> mArrivedSeconds;
    // A copy: its machine and the clocks it reported last. The owner: the newest clocks
    // reported by each machine.
    struct tReport
    {
        Ekr::s32 mMachine = -1;
        Ekr::f32 mReached = -1.0f;
        Ekr::f32 mOwnClock = -1.0f;
    };
    const tReport* fReportOf(Ekr::s32 machine) const;
    Ekr::s32 mMachine = -1;
    Ekr::f32 mReportedTime = 0.0f;
    Ekr::f32 mReportedOwnClock = 0.0f;
    bool mReportedTaken = false;
    std::vector<tReport> mReports;
};
using tNetLevelSyncPtr = Ekr::tRefCounterPtr<tNetLevelSync>;
} // namespace Gav
