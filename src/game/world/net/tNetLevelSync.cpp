/*
 * Keeps a level in step between the machine that owns it and the copies. On the owner, events
 * become queued records, which fSerialize sends together with the level clock; on a copy,
 * fDeserialize parses the whole message first and then applies it through the tNetLevelLink.
 * Reports of the copies' clocks and their players' votes travel the other way. Child ids are taken
 * in the order children are added, so a copy has to add its children in the order of the owner's
 * records. A link has to be set before the root sends or applies anything.
 */
#include "game/world/net/tNetLevelSync.hpp"

#include "game/level/presentation/tVersusRoundState.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/world/tBuildSiteLogic.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/tBinaryStream.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gOverTimeSyncInterval("Network_OverTimeSyncIntervalS", 5.0f);

bool fHas(const std::vector<s32>& list, s32 slot)
{
    return std::find(list.begin(), list.end(), slot) != list.end();
}

// An int list: a one-byte count, then the values as one block.
void fWriteIntList(tArchiveWriter& archive, const std::vector<s32>& list)
{
    // Clamped before the cast to a byte: a list of 300 would otherwise announce 44 values.
    const u32 count = std::min<u32>(static_cast<u32>(list.size()), tNetPlayerVoteSync::cMaxSlots);
    u8 countByte = static_cast<u8>(count);
    archive.fU8(countByte);
    for (u32 i = 0; i < count; ++i)
    {
        s32 slot = list[i];
        archive.fS32(slot);
    }
}

bool fReadIntList(tArchiveReader& archive, std::vector<s32>& list)
{
    u8 count = 0;
    archive.fU8(count);
    // The announced size is checked before the list is touched: a count of 3 needs 12 more bytes,
    // and if they are not there the caller's list stays as it was.
    if (!archive.fOk() || !archive.fStream().fCanRead(4u * count))
    {
        return false;
    }
    list.assign(count, -1);
    for (s32& slot : list)
    {
        archive.fS32(slot);
    }
    return archive.fOk();
}

// Makes an empty payload for a type read from the wire, for the caller to fill. An unknown type
// gives null, on which fDeserialize drops the whole message.
tNetActionRecordPtr fPayloadOf(u32 type)
{
    switch (type)
    {
        case tNetLevelSync::cTypeLevelUnit:
            return tNetActionRecordPtr(new tNetRegisterLevelUnitPayload());
        case tNetLevelSync::cTypeBuildSite:
            return tNetActionRecordPtr(new tNetRegisterBuildSitePayload());
        case tNetLevelSync::cTypeTicket:
            return tNetActionRecordPtr(new tNetAwardTicketPayload());
        case tNetLevelSync::cTypeRoundState:
            return tNetActionRecordPtr(new tNetRoundStatePayload());
        case tNetLevelSync::cTypeMatchEnd:
            return tNetActionRecordPtr(new tNetMatchEndPayload());
        case tNetLevelSync::cTypeSecondState:
            return tNetActionRecordPtr(new tNetSecondStatePayload());
        default:
            return {};
    }
}
bool fIsSide(s32 side)
{
    return side == 0 || side == 1 || side == tVersusRoundState::cNoSide;
}

// A unit no tree replicates: it has no network id, and neither it nor a unit whose hit points it
// shares has a hit-point component.
bool fUnreplicated(const tUnitLogic& unit) noexcept
{
    return unit.fNetId() == -1 && unit.fLinkedHitPointComponent() == nullptr;
}

// The level logic and the session's players as the level services know them.
class tLevelLogicLink final : public tNetLevelLink
{
public:
    explicit tLevelLogicLink(tLevelLogic& level) : mLevel(&level) {}

    f32 fLevelTime() const override { return mLevel->fLevelTime(); }
    void fSetLevelTime(f32 seconds) override { mLevel->fSetLevelTime(seconds); }
    tUnitLogic* fLevelUnitAt(const tPositionKey& key) const override
    {
        tUnitLogic* const registered = tUnitLogic::fFromEntity(mLevel->fFindLevelUnitAt(key.mX, key.mZ));
        // A registered unit without a hit-point component wins at once. One that has a component
        // was given its tree earlier, so the search goes on for another unit at the same key.
        if (registered != nullptr && registered->fLinkedHitPointComponent() == nullptr)
        {
            return registered;
        }
        // A unit of the level that nothing else replicates: the first in the level's order at
        // the key that has no tree yet (the owner registers them in that order, and two may
        // share a key, as riders on a vehicle do).
        for (u32 i = 0; i < mLevel->fAllUnits().fCount(); ++i)
        {
            tEntity* const entity = mLevel->fAllUnits()[i].fGetEntity();
            tUnitLogic* const unit = tUnitLogic::fFromEntity(entity);
            if (unit != nullptr && fUnreplicated(*unit) && tPositionKey::fOf(entity) == key)
            {
                return unit;
            }
        }
        // Reached when no unit without a tree is left at the key: either the registered unit,
        // although it has a component, or null, for which fDeserialize adds a placeholder.
        return registered;
    }
    tBuildSiteLogic* fBuildSiteAt(const tPositionKey& key) const override
    {
        return tBuildSiteLogic::fOfPlatform(mLevel->fFindBuildSiteAt(key.mX, key.mZ));
    }
    void fAwardRationTicket(s32 ticket) override { mLevel->fAwardRationTicket(ticket); }
    std::vector<s32> fPlayerSlots() const override
    {
        tLevelServices& host = tLevelServices::fGet();
        std::vector<s32> slots;
        for (u32 i = 0; i < host.fPlayerCount(); ++i)
        {
            fAddSlot(slots, host.fPlayer(i));
        }
        return slots;
    }
    std::vector<s32> fLocalPlayerSlots() const override
    {
        tLevelServices& host = tLevelServices::fGet();
        std::vector<s32> slots;
        // The local list holds indices into the players, not network slots, so each goes through
        // fPlayer to find its slot.
        for (const u32 i : host.fLocalPlayers())
        {
            fAddSlot(slots, host.fPlayer(i));
        }
        return slots;
    }
    void fFollowMatchEnd(bool quit, bool won, const tMatchEndTally& tally) override
    {
        mLevel->fFollowMatchEnd(quit, won, tally);
    }
    void fFollowRoundState(const tNetRoundStatePayload& state) override
    {
        mLevel->fFollowRoundState(state.mPhase, state.mAttackingSide, state.mFirstAttackingSide,
                                  state.mRoundsPlayed, state.mPhaseTimer);
    }

private:
    static void fAddSlot(std::vector<s32>& slots, const tPlayer* player)
    {
        if (player != nullptr)
        {
            slots.push_back(player->fNetSlotIndex());
        }
    }

    // The level detaches the root before it goes (fDetachLevel), so this never dangles.
    tLevelLogic* mLevel;
};
} // namespace

bool tNetRoundStatePayload::fIsValid() const noexcept
{
    // Checked on a copy before the state reaches the level, since the fields come from the wire as
    // they are. The finite test also turns away a timer that is not a number, which would pass no
    // later comparison.
    return mPhase >= tVersusRoundState::cPhaseNone && mPhase <= tVersusRoundState::cPhaseRoundOver &&
           fIsSide(mAttackingSide) && fIsSide(mFirstAttackingSide) && mRoundsPlayed >= 0 &&
           std::isfinite(mPhaseTimer);
}

// The vote --------------------------------------------------------------------------------------

void tNetPlayerVoteSync::fAddVote(s32 slot)
{
    // The owner counts the vote at once, whether it was cast locally or came in through
    // fDeserialize. A copy only queues it: its mVoters stays empty and its mAllVoted comes from
    // the owner.
    if (fIsAuthority())
    {
        if (!fHas(mVoters, slot))
        {
            mVoters.push_back(slot);
        }
        // Runs for a repeated vote too, which picks up any change in the session's players since
        // the last one.
        fUpdateAllVoted();
    }
    else if (!fHas(mOutgoing, slot))
    {
        mOutgoing.push_back(slot);
    }
}

void tNetPlayerVoteSync::fVoteLocalPlayers()
{
    if (const tNetLevelLink* link = fLink())
    {
        for (const s32 slot : link->fLocalPlayerSlots())
        {
            fAddVote(slot);
        }
    }
}

bool tNetPlayerVoteSync::fAllVoted() const noexcept
{
    // On the owner the last vote sets mAllVoted while mSentAllVoted is still false, so the answer
    // stays false. Once fSerialize has written the flag both are true and so is the answer; the
    // owner therefore does not move on before the flag is written for the copies.
    return fIsAuthority() ? mAllVoted && mSentAllVoted == mAllVoted : mAllVoted;
}

void tNetPlayerVoteSync::fReset()
{
    // Acts on this machine alone. Both flags end up equal, so the owner has nothing to send about
    // it, and a copy needs a reset of its own.
    mOutgoing.clear();
    mSent.clear();
    mAllVoted = false;
    mSentAllVoted = false;
    mVoters.clear();
}

void tNetPlayerVoteSync::fUpdateAllVoted()
{
    if (!fIsAuthority())
    {
        return;
    }
    // Starts from true and looks for a player who has not voted: with players 0 and 2 and only 0
    // among the voters, slot 2 makes it false. An empty player list leaves it true.
    mAllVoted = true;
    if (const tNetLevelLink* link = fLink())
    {
        for (const s32 slot : link->fPlayerSlots())
        {
            if (!fHas(mVoters, slot))
            {
                mAllVoted = false;
                break;
            }
        }
    }
}

void tNetPlayerVoteSync::fOnPlayerLeft(s32 slot)
{
    // Counted again only while the vote is still open. The slot stays in mVoters, so a departure
    // completes the vote only if the link's player list no longer names the one who left.
    if (!fAllVoted())
    {
        fUpdateAllVoted();
    }
    tNetSyncComponent::fOnPlayerLeft(slot);
}

bool tNetPlayerVoteSync::fSerialize(tBinaryStream& stream)
{
    tArchiveWriter archive(stream);
    if (fIsAuthority())
    {
        // The flag goes out only when it differs from the one sent last; returning false means
        // that nothing was written.
        if (mAllVoted == mSentAllVoted)
        {
            return false;
        }
        u8 flag = mAllVoted ? 1 : 0;
        archive.fU8(flag);
        mSentAllVoted = mAllVoted;
        return true;
    }
    // Votes that merely repeat the last send are held back. After sending 1 and 2, new votes for 2
    // and 1 match mSent and wait; a vote for 3 changes the size, and all three go. The owner drops
    // the repeats.
    if (mOutgoing.empty() ||
        (mOutgoing.size() == mSent.size() &&
         std::all_of(mOutgoing.begin(), mOutgoing.end(), [this](s32 slot) { return fHas(mSent, slot); })))
    {
        return false;
    }
    // Past 255 slots the rest go with the next send.
    const std::size_t sent = std::min<std::size_t>(mOutgoing.size(), cMaxSlots);
    mSent.assign(mOutgoing.begin(), mOutgoing.begin() + static_cast<std::ptrdiff_t>(sent));
    fWriteIntList(archive, mSent);
    // Only what was written leaves the queue: of 300 slots, 255 go now and 45 remain, and their
    // different count lets the next call send them.
    mOutgoing.erase(mOutgoing.begin(), mOutgoing.begin() + static_cast<std::ptrdiff_t>(sent));
    return true;
}

void tNetPlayerVoteSync::fDeserialize(tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    // The two directions have different layouts: a copy reads the owner's single flag byte, the
    // owner reads a copy's slot list. A message cut short changes nothing on either side.
    if (!fIsAuthority())
    {
        u8 flag = 0;
        archive.fU8(flag);
        if (archive.fOk())
        {
            mAllVoted = flag != 0;
        }
        return;
    }
    std::vector<s32> received;
    if (!fReadIntList(archive, received))
    {
        return;
    }
    for (const s32 slot : received)
    {
        fAddVote(slot);
    }
}

// The level's units and build sites --------------------------------------------------------------

void tNetLevelUnitSync::fBuild(tUnitLogic& unit)
{
    // The child inherits the role of its parent, and its id comes from this unit's own counter
    // rather than the root's.
    auto* damage = new tNetDamageSync(fIsAuthority(), fTakeNextChildId());
    damage->fAttach(unit);
    fAddChild(damage);
}

tNetBuildSiteSync::~tNetBuildSiteSync() = default;

void tNetBuildSiteSync::fBuild(tBuildSiteLogic& site)
{
    // The site is handed a counted pointer to this component, while mSite refers back weakly, so
    // the two do not keep each other alive. The component must therefore live on the heap.
    site.fSetSyncComponent(tNetSyncComponentPtr(this));
    mSite.fReset(&site);
    mUseLock = new tNetUseLockSync(fIsAuthority(), fTakeNextChildId());
    mUseLock->fAttach(site);
    fAddChild(mUseLock.fGetRawPtr());
}

tBuildSiteLogic* tNetBuildSiteSync::fSite() const noexcept
{
    // The downcast holds because fBuild fills mSite with a build site.
    return static_cast<tBuildSiteLogic*>(mSite.fGet());
}

// The level root ------------------------------------------------------------------------------------

f32 tNetLevelSync::fOverTimeInterval() noexcept
{
    return gOverTimeSyncInterval.mValue;
}

void tNetLevelSync::fSetOverTimeInterval(f32 seconds) noexcept
{
    gOverTimeSyncInterval.mValue = seconds;
}

tNetLevelSync::tNetLevelSync(bool authority, u16 syncId) : tNetSyncComponent(authority, syncId)
{
    // The vote takes its id in the constructor, ahead of every unit and site, which makes it the
    // first child on each machine. It gets the address of mLink rather than its value, so it
    // follows later calls of fSetLink, fLinkToLevel and fDetachLevel without being told.
    mVote = new tNetPlayerVoteSync(authority, fTakeNextChildId(), &mLink);
    fAddChild(mVote.fGetRawPtr());
}

tNetLevelSync::~tNetLevelSync() = default;

void tNetLevelSync::fAddLevelUnit(tUnitLogic& unit)
{
    // Runs on both sides: the owner calls it for its own units, a copy from fDeserialize for each
    // register record. Only the owner queues a record, so a copy does not echo what it received.
    auto* tree = new tNetLevelUnitSync(fIsAuthority(), fTakeNextChildId());
    tree->fBuild(unit);
    fAddChild(tree);
    if (fIsAuthority())
    {
        auto* payload = new tNetRegisterLevelUnitPayload();
        // The key is taken from the entity's position now, and a copy finds its own unit by it, so
        // the unit has to stand at the same place there. The lookup uses the key alone, not the
        // unit type.
        payload->mKey = tPositionKey::fOf(unit.fOwnerEntity());
        payload->mUnitType = unit.fUnitType();
        mQueue.push_back({cTypeLevelUnit, tNetActionRecordPtr(payload)});
    }
}

void tNetLevelSync::fAddBuildSite(tBuildSiteLogic& site)
{
    auto* tree = new tNetBuildSiteSync(fIsAuthority(), fTakeNextChildId());
    tree->fBuild(site);
    fAddChild(tree);
    if (fIsAuthority())
    {
        auto* payload = new tNetRegisterBuildSitePayload();
        payload->mKey = tPositionKey::fOf(site.fOwnerEntity());
        mQueue.push_back({cTypeBuildSite, tNetActionRecordPtr(payload)});
    }
}

void tNetLevelSync::fAwardTicket(s32 ticket)
{
    if (fIsAuthority())
    {
        auto* payload = new tNetAwardTicketPayload();
        payload->mTicket = ticket;
        mQueue.push_back({cTypeTicket, tNetActionRecordPtr(payload)});
    }
}

void tNetLevelSync::fAddLevelUnitOf(tEntity& entity)
{
    if (tUnitLogic* unit = tUnitLogic::fFromEntity(&entity))
    {
        // Returns here so that the warning below is left for entities without unit logic.
        return fAddLevelUnit(*unit);
    }
    fLogPrint(LOG_GROUP_NONE, "Warning: the level unit %s has no unit logic; its state is not kept.\n",
              entity.fGetNameStr().fCStr());
}

void tNetLevelSync::fAddUnreplicatedUnitOf(tEntity& entity)
{
    // Says nothing when it skips, unlike fAddLevelUnitOf: units that already have a network id or
    // a hit-point component are expected here, and a second tree for them would shift the ids that
    // follow.
    if (tUnitLogic* unit = tUnitLogic::fFromEntity(&entity); unit != nullptr && fUnreplicated(*unit))
    {
        fAddLevelUnit(*unit);
    }
}

void tNetLevelSync::fAddBuildSiteOf(tEntity& entity)
{
    if (tBuildSiteLogic* site = tBuildSiteLogic::fOfPlatform(&entity))
    {
        return fAddBuildSite(*site);
    }
    fLogPrint(LOG_GROUP_NONE, "Warning: the platform %s has no build site logic; its state is not kept.\n",
              entity.fGetNameStr().fCStr());
}

void tNetLevelSync::fSendRoundState(const tVersusRoundState& state)
{
    if (!fIsAuthority())
    {
        return;
    }
    // A snapshot: the record keeps the values of this moment even if the round moves on before the
    // queue is sent.
    auto* payload = new tNetRoundStatePayload();
    payload->mPhase = state.fPhase();
    payload->mAttackingSide = state.fAttackingSide();
    payload->mFirstAttackingSide = state.fFirstAttackingSide();
    payload->mRoundsPlayed = state.fRoundsPlayed();
    payload->mPhaseTimer = state.fPhaseTimer();
    mQueue.push_back({cTypeRoundState, tNetActionRecordPtr(payload)});
}

void tNetLevelSync::fSendMatchEnd(bool quit, bool won, const tMatchEndTally& tally)
{
    if (!fIsAuthority())
    {
        return;
    }
    auto* payload = new tNetMatchEndPayload();
    // Written as exactly 0 or 1, the only values fIsValid accepts on the copy.
    payload->mQuit = quit ? 1 : 0;
    payload->mWon = won ? 1 : 0;
    payload->mTally = tally;
    mQueue.push_back({cTypeMatchEnd, tNetActionRecordPtr(payload)});
}

void tNetLevelSync::fSendSecondState(const tNetSecondState& state)
{
    if (!fIsAuthority())
    {
        return;
    }
    auto* payload = new tNetSecondStatePayload();
    payload->mState = state;
    mQueue.push_back({cTypeSecondState, tNetActionRecordPtr(payload)});
}

void tNetLevelSync::fReadReport(tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    s32 machine = -1;
    f32 reached = 0.0f;
    f32 clock = 0.0f;
    archive.fS32(machine);
    archive.fF32(reached);
    archive.fF32(clock);
    // All three values are read into locals and checked together, so a bad report cannot update
    // one clock and leave the other.
    if (!archive.fOk() || machine < 0 || !std::isfinite(reached) || !std::isfinite(clock))
    {
        return;
    }
    auto found = std::find_if(mReports.begin(), mReports.end(),
                              [machine](const tReport& report) { return report.mMachine == machine; });
    if (found == mReports.end())
    {
        mReports.push_back({machine, reached, clock});
        return;
    }
    // Each clock only moves forward, independently of the other: a report of 12.0 that arrives
    // after one of 12.5 leaves 12.5.
    found->mReached = std::max(found->mReached, reached);
    found->mOwnClock = std::max(found->mOwnClock, clock);
}

const tNetLevelSync::tReport* tNetLevelSync::fReportOf(s32 machine) const
{
    const auto found = std::find_if(mReports.begin(), mReports.end(),
                                    [machine](const tReport& report) { return report.mMachine == machine; });
    // Points into mReports, so it must not be kept across a call of fReadReport, which may grow
    // the vector.
    return found == mReports.end() ? nullptr : &*found;
}

f32 tNetLevelSync::fReachedBy(s32 machine) const
{
    const tReport* const report = fReportOf(machine);
    // -1 stands for a machine that has not reported yet.
    return report != nullptr ? report->mReached : -1.0f;
}

f32 tNetLevelSync::fClockOf(s32 machine) const
{
    const tReport* const report = fReportOf(machine);
    return report != nullptr ? report->mOwnClock : -1.0f;
}

std::vector<tNetSecondState> tNetLevelSync::fTakeSecondStates()
{
    // Leaves the list empty, so each state is handed out once.
    return std::exchange(mArrivedSeconds, {});
}

void tNetLevelSync::fLinkToLevel(tLevelLogic& level)
{
    mLevelLink = std::make_unique<tLevelLogicLink>(level);
    mLink = mLevelLink.get();
    // Comes last, so that the link is in place by the time the level holds the root.
    level.fSetNetLevelSync(tNetSyncComponentPtr(this));
}

void tNetLevelSync::fDetachLevel() noexcept
{
    // Compared before the reset, because afterwards mLevelLink is null and mLink would be left
    // pointing at the destroyed link. A link given through fSetLink is a different one and stays.
    if (mLink == mLevelLink.get())
    {
        mLink = nullptr;
    }
    mLevelLink.reset();
}

void tNetLevelSync::fAddPlaceholder(const char* what, const tPositionKey& key)
{
    fLogPrint(LOG_GROUP_NONE,
              "Warning: the level names a %s at (%d, %d) that is not here; its state is not kept.\n", what,
              static_cast<int>(key.mX), static_cast<int>(key.mZ));
    // A bare component uses up one id of the root, just as a unit's or a site's tree would; the
    // ids inside such a tree come from the tree's own counter.
    fAddChild(new tNetSyncComponent(fIsAuthority(), fTakeNextChildId()));
}

bool tNetLevelSync::fSerialize(tBinaryStream& stream)
{
    if (mLink == nullptr)
    {
        return false;
    }
    if (!fIsAuthority())
    {
        // The owner's clock as it last arrived here and this machine's own, whenever either
        // moved, with this machine: the owner keeps its fast frames to the pace of this one's.
        // The own clock is not before the one taken (a level that did not take it yet).
        const f32 own = std::max(mLink->fLevelTime(), mLevelTime);
        // The first clock taken is reported though neither moved: an owner waiting for this
        // machine's first report would otherwise wait for a copy that waits for it.
        if ((mLevelTime == mReportedTime && own == mReportedOwnClock && mReportedTaken == mTookClock) ||
            mMachine < 0)
        {
            return false;
        }
        mReportedTaken = mTookClock;
        mReportedTime = mLevelTime;
        mReportedOwnClock = own;
        tArchiveWriter archive(stream);
        s32 machine = mMachine;
        archive.fS32(machine);
        f32 reached = mLevelTime;
        archive.fF32(reached);
        f32 clock = own;
        archive.fF32(clock);
        return true;
    }
    const f32 clock = mLink->fLevelTime();
    // Queued records or a requested repeat go at once; otherwise the interval decides. With 5
    // seconds and a last send at 10.0, a clock of 14.9 sends nothing and 15.0 does. The interval
    // is measured in level time, so a level clock that stands still causes no sends by itself.
    if (mQueue.empty() && !mClockAgain && clock - mLastSentTime < fOverTimeInterval())
    {
        return false;
    }
    mClockAgain = false;
    mLastSentTime = clock;
    mLevelTime = clock;
    // The list takes only so many records a message: the end may go with a later one.
    const auto sent = mQueue.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                           mQueue.size(), tNetBuildActionSync::cMaxRecordsPerSend));
    // Looks only at the records that fit into this message, and does so before the queue is handed
    // to the writer. The first time found is kept, and it equals the clock written below, so it is
    // the time that copies receive along with the end.
    if (mEndSentAt < 0.0f && std::any_of(mQueue.begin(), sent,
                                         [](const tRecord& record) { return record.mType == cTypeMatchEnd; }))
    {
        mEndSentAt = clock;
    }
    tNetBuildActionSync::fWriteRecordList(stream, mQueue);
    tArchiveWriter archive(stream);
    // The clock follows the records; fDeserialize reads them in the same order.
    archive.fF32(mLevelTime);
    return true;
}

void tNetLevelSync::fDeserialize(tBinaryStream& stream)
{
    if (mLink == nullptr)
    {
        return;
    }
    // What reaches the owner is a copy's report, which has a layout of its own.
    if (fIsAuthority())
    {
        return fReadReport(stream);
    }
    tArchiveReader archive(stream);
    u8 count = 0;
    archive.fU8(count);
    // Each record takes at least its type and its payload's class id.
    if (!archive.fOk() || !stream.fCanRead(8u * count))
    {
        return;
    }
    // Records are gathered here and applied only after the clock has been read too, so a message
    // that fails halfway leaves the level and the child ids untouched.
    std::vector<tRecord> records;
    for (u32 i = 0; i < count; ++i)
    {
        tRecord record;
        archive.fU32(record.mType);
        u32 classId = 0;
        archive.fU32(classId);
        record.mPayload = fPayloadOf(record.mType);
        if (!archive.fOk() || !record.mPayload || record.mPayload->fClassId() != classId)
        {
            // An unknown class's fields cannot be skipped: nothing of the list is taken.
            return;
        }
        // Reads the fields, as the archive is a reader. A payload that is cut short is not noticed
        // here but by the check after the clock, which then drops all the records.
        record.mPayload->fSerialize(archive);
        records.push_back(std::move(record));
    }
    f32 clock = 0.0f;
    archive.fF32(clock);
    if (!archive.fOk() || !std::isfinite(clock))
    {
        return;
    }
    tNetLevelLink& link = *fLink();
    mLevelTime = clock;
    // From here on fTakenClock gives the clock instead of -1, and the next fSerialize has a first
    // clock to report.
    mTookClock = true;
    const bool ends = std::any_of(records.begin(), records.end(),
                                  [](const tRecord& record) { return record.mType == cTypeMatchEnd; });
    // With a slack of 0.5 and the level at 10.0, a clock of 10.3 lets the level play on, while
    // 10.6 sets it forward and 9.9 sets it back. A match end sets the clock in every case.
    const f32 ahead = clock - link.fLevelTime();
    if (ends || ahead < 0.0f || ahead > mClockSlack)
    {
        link.fSetLevelTime(clock);
    }
    // Applied in the owner's order, as each register record takes the next child id, and after the
    // clock, so that what the records set off sees the adjusted level time.
    for (const tRecord& record : records)
    {
        switch (record.mType)
        {
            case cTypeLevelUnit:
            {
                const tPositionKey key =
                    static_cast<const tNetRegisterLevelUnitPayload&>(*record.mPayload).mKey;
                if (tUnitLogic* unit = link.fLevelUnitAt(key))
                {
                    fAddLevelUnit(*unit);
                }
                else
                {
                    // Skipping the record instead would give every later child an id one lower
                    // than the owner's.
                    fAddPlaceholder("unit", key);
                }
                break;
            }
            case cTypeBuildSite:
            {
                const tPositionKey key =
                    static_cast<const tNetRegisterBuildSitePayload&>(*record.mPayload).mKey;
                if (tBuildSiteLogic* site = link.fBuildSiteAt(key))
                {
                    fAddBuildSite(*site);
                }
                else
                {
                    fAddPlaceholder("build site", key);
                }
                break;
            }
            case cTypeTicket:
                link.fAwardRationTicket(static_cast<const tNetAwardTicketPayload&>(*record.mPayload).mTicket);
                break;
            case cTypeRoundState:
                // A bad value costs only this record; the rest of the message still applies.
                if (const auto& state = static_cast<const tNetRoundStatePayload&>(*record.mPayload);
                    state.fIsValid())
                {
                    link.fFollowRoundState(state);
                }
                else
                {
                    fLogPrint(LOG_GROUP_NONE, "Warning: a round state out of range was ignored.\n");
                }
                break;
            case cTypeMatchEnd:
                if (const auto& end = static_cast<const tNetMatchEndPayload&>(*record.mPayload);
                    end.fIsValid())
                {
                    link.fFollowMatchEnd(end.mQuit != 0, end.mWon != 0, end.mTally);
                }
                else
                {
                    fLogPrint(LOG_GROUP_NONE, "Warning: a match end out of range was ignored.\n");
                }
                break;
            case cTypeSecondState:
                // Kept for whoever looks at the seconds; a copy nobody asks keeps only the last.
                if (mArrivedSeconds.size() >= cKeptSecondStates)
                {
                    mArrivedSeconds.erase(mArrivedSeconds.begin());
                }
                mArrivedSeconds.push_back(
                    static_cast<const tNetSecondStatePayload&>(*record.mPayload).mState);
                break;
            // Not reached by records from the wire, since fPayloadOf has already refused other
            // types.
            default:
                break;
        }
    }
}
} // namespace Gav
