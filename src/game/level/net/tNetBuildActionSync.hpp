#pragma once

// What a player does to turrets and build sites in a networked game (placing, using a site,
// selling, upgrading, using and leaving a turret, repairing), queued as records by the machine
// that performs it and replayed by the others. The queue is the player's own: its record types
// 0 to 6 are this queue's and have nothing to do with the kinds of the player's other actions.
// Level objects are named by their position key. On the wire a send is a record list: a count
// (one byte, at most 255 records a send; more wait for the next), then per record its type, the
// class id of its payload and the payload's fields. A record whose payload class is not the one
// its type takes is skipped; a list cut short keeps only its whole records. The queue is child 1
// of the player's root and the parent of the state trees of the player's turrets. Main thread
// only.

#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"

#include <vector>

namespace Ekr
{
class tBinaryStream;
class tEntity;
} // namespace Ekr

namespace Gav
{
// A level object named by the world x and z of its entity, each truncated toward zero;
// (-1, -1) names none.
struct tPositionKey
{
    Ekr::s32 mX = -1;
    Ekr::s32 mZ = -1;
    static tPositionKey fOf(const Ekr::tEntity* entity) noexcept;
    bool operator==(const tPositionKey&) const = default;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mX);
        archive.fS32(mZ);
    }
};

// The payloads of the build actions: a key, then their own fields.
template <typename tDerived, Ekr::Rtti::tClassId cId, Ekr::u32 cType>
class tNetBuildPayload : public tNetActionRecordOf<tDerived, cId, cType>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        mKey.fArchive(archive);
        static_cast<tDerived*>(this)->fArchiveFields(archive);
    }
    template <typename tArchive>
    void fArchiveFields(tArchive&)
    {
    }
    tPositionKey mKey;
};

class tNetPlaceTurretPayload : public tNetBuildPayload<tNetPlaceTurretPayload, 0x81ef1446, 0>
{
public:
    template <typename tArchive>
    void fArchiveFields(tArchive& archive)
    {
        fArchiveTransform(archive, mTransform);
        archive.fS32(mSelectionIndex);
    }
    Ekr::Math::tMat3f mTransform = Ekr::Math::tMat3f::cIdentity;
    Ekr::s32 mSelectionIndex = 0;
};
class tNetUseBuildSitePayload : public tNetBuildPayload<tNetUseBuildSitePayload, 0x8be19897, 1>
{
};
class tNetSellTurretPayload : public tNetBuildPayload<tNetSellTurretPayload, 0x4a0a4d1d, 2>
{
};
class tNetUpgradeTurretPayload : public tNetBuildPayload<tNetUpgradeTurretPayload, 0xb60ea957, 3>
{
public:
    template <typename tArchive>
    void fArchiveFields(tArchive& archive)
    {
        archive.fS32(mUpgradeIndex);
        archive.fS32(mPaid);
    }
    Ekr::s32 mUpgradeIndex = 0;
    // What the player paid for it on his machine: another machine makes it only when that is
    // the step's price there (a machine that did not pay for it did not make it).
    Ekr::s32 mPaid = 0;
};
class tNetUseUnitPayload : public tNetBuildPayload<tNetUseUnitPayload, 0x26687099, 4>
{
};
class tNetEndUsePayload : public tNetBuildPayload<tNetEndUsePayload, 0xd69b7997, 5>
{
};
class tNetRepairTurretPayload : public tNetBuildPayload<tNetRepairTurretPayload, 0xfc1b435b, 6>
{
};

class tNetBuildActionSync : public tNetSyncComponent
{
public:
    static constexpr Ekr::u32 cTypeCount = 7;
    static constexpr Ekr::u32 cMaxRecordsPerSend = 255;

    struct tRecord
    {
        Ekr::u32 mType = 0;
        tNetActionRecordPtr mPayload;
    };
    // What the replayed records do on this machine: each finds its build site (and the turret
    // on it) by the key and skips the record when there is none. Each answers whether it
    // replayed its record; the handler's own answers skip every record. A placement replayed
    // on a replica gives its turret tree the next child id here; one that took no id (skipped,
    // or no handler) has the id passed over, with the turret number the owner's machine gave
    // it, so that the player's later turrets keep their ids.
    class tHandler
    {
    public:
        virtual ~tHandler() = default;

        virtual bool fPlaceTurret(const tNetPlaceTurretPayload& /*place*/) const { return false; }
        // The network id of the player whose actions these are (the base of his turrets' ids);
        // -1 for none.
        virtual Ekr::s32 fOwnerNetId() const { return -1; }
        virtual bool fUseBuildSite(const tPositionKey& /*site*/) const { return false; }
        virtual bool fSellTurret(const tPositionKey& /*site*/) const { return false; }
        virtual bool fUpgradeTurret(const tPositionKey& /*site*/, Ekr::s32 /*upgradeIndex*/,
                                    Ekr::s32 /*paid*/) const
        {
            return false;
        }
        // A refusal (the player could not use the turret) ends its use again.
        enum class tUse
        {
            cSkipped,
            cUsed,
            cRefused,
        };
        virtual tUse fUseUnit(const tPositionKey& /*site*/) const { return tUse::cSkipped; }
        virtual bool fEndUse(const tPositionKey& /*site*/) const { return false; }
        virtual bool fRepairTurret(const tPositionKey& /*site*/) const { return false; }
        // The turret on the site was placed but has not spawned yet (it reads its upgrade
        // tracks and weapons as it spawns): what acts on it waits.
        virtual bool fTurretJoining(const tPositionKey& /*site*/) const { return false; }
        // No build site stands at the key on this level (yet): a use of it waits. A site a
        // level's script brings in comes on each machine at that machine's own frame, and the
        // machines' level clocks stand apart, so the use may come before the site here.
        virtual bool fBuildSiteMissing(const tPositionKey& /*site*/) const { return false; }
    };

    static constexpr Ekr::u16 cSyncId = 1;

    explicit tNetBuildActionSync(bool authority) noexcept : tNetSyncComponent(authority, cSyncId) {}

    // Queued on the authority only (the action already happened there).
    void fPlaceTurret(const tPositionKey& site, const Ekr::Math::tMat3f& transform, Ekr::s32 selectionIndex);
    void fUseBuildSite(const tPositionKey& site);
    void fSellTurret(const tPositionKey& site);
    void fUpgradeTurret(const tPositionKey& site, Ekr::s32 upgradeIndex, Ekr::s32 paid);
    void fUseUnit(const tPositionKey& site);
    void fRepairTurret(const tPositionKey& site);
    // Queued on either side: a replica's end of use reaches the authority.
    void fEndUse(const tPositionKey& site);

    // This side's queue: the authority's on the authority, else the replica's.
    const std::vector<tRecord>& fQueue() const noexcept
    {
        return fIsAuthority() ? mAuthorityQueue : mReplicaQueue;
    }
    // Writes this side's queue as a record list and empties it (the records past 255 stay for
    // the next send); false, writing nothing, when it is empty.
    bool fSerialize(Ekr::tBinaryStream& stream) override;
    // Reads a record list the other side wrote and replays its records in order through the
    // handler; a placement whose transform holds a NaN or an infinity is skipped. A sale,
    // upgrade, use, end of use or repair of a turret still joining its site, and a use of a
    // build site not on this level yet, waits, with every record after it, until its turret
    // has spawned or its site has come. The waiting is bounded: once the first waiting record
    // has waited 50 ticks (5 s of this machine's level at the default 10 sends a second) with no
    // record replayed, every waiting record is replayed as it stands (a site use whose site
    // never came is then skipped with a warning), however many lists come meanwhile; at most
    // 255 records wait, a later one is dropped and logged. The records replayed.
    Ekr::u32 fDeserialize(Ekr::tBinaryStream& stream, const tHandler& handler);
    // The records waiting for their turret to spawn or their site to come.
    Ekr::u32 fWaitingCount() const noexcept { return static_cast<Ekr::u32>(mWaiting.size()); }
    // After each send: the waiting records that need wait no longer are replayed through the
    // replay handler (skipped without one), then the children are ticked.
    void fTick() override;
    // The waiting records that need wait no longer (their turret has joined, their site has
    // come) are replayed now through the replay handler, without a tick of the wait: where
    // nothing is sent (a host holding its match's end) no send ticks them. Nothing is replayed
    // without a handler. The records replayed.
    Ekr::u32 fReplayReady();
    // What the player's machine learns of how the machine that checks his actions (a match's
    // host) answered them. Counted from the tree's start: the records this side queued (on the
    // authority) and the other side's records carried out here, replayed, skipped or dropped
    // (on a replica, whose machine reports the count back).
    Ekr::u32 fQueuedCount() const noexcept { return mQueued; }
    Ekr::u32 fCarriedOutCount() const noexcept { return mCarriedOut; }
    // On the player's machine: the checking machine's answer so far, the records of this queue
    // it carried out, the refusals it sent for this player (of these records and of the uses of
    // his action bar) and the uses of his bar it settled (made or refused); the greatest of each
    // is kept. And each refusal heard here, and each use of his bar sent from here that the
    // checking machine checks (the player's queue sends those, not this one's).
    void fTakeAnswers(Ekr::u32 carriedOut, Ekr::u32 refused, Ekr::u32 usesSettled) noexcept;
    void fNoteRefusalHeard() noexcept { ++mRefusalsHeard; }
    void fNoteUseSent() noexcept { ++mUsesSent; }
    Ekr::u32 fUsesSentCount() const noexcept { return mUsesSent; }
    // Every record queued here was carried out there, every use sent was settled there, and
    // every refusal it sent was heard.
    bool fAllAnswered() const noexcept
    {
        return mAnsweredCarriedOut >= mQueued && mAnsweredUses >= mUsesSent &&
               mRefusalsHeard >= mAnsweredRefused;
    }
    // The player's machine left the game: the records still waiting are replayed no more.
    // Each is refused with a line of its own (its type and key, and `why`), and the queue
    // empties. The records refused.
    Ekr::u32 fRefuseWaiting(const char* why);
    static constexpr Ekr::u32 cMaxWaitTicks = 50;
    // What the player's tree replays its received records through; it outlives its use here.
    // Without one every record is skipped.
    void fSetReplayHandler(const tHandler* handler) noexcept { mReplayHandler = handler; }
    void fDeserialize(Ekr::tBinaryStream& stream) override
    {
        static const tHandler cSkipAll;
        fDeserialize(stream, mReplayHandler != nullptr ? *mReplayHandler : cSkipAll);
    }
    // Entries for turret trees not placed yet wait for them; those of ids already given out
    // are dropped.
    void fOnOrphanEntry(const tNetSyncEntry& entry) override { fKeepUnmadeChildEntry(entry); }
    // A new default payload of the class the type takes; null for a type outside 0 to 6.
    static tNetActionRecordPtr fCreatePayload(Ekr::u32 type);
    // The oldest records of the queue (up to 255) as a record list; they leave the queue.
    static void fWriteRecordList(Ekr::tBinaryStream& stream, std::vector<tRecord>& queue);

private:
    // The new record's payload; null, queueing nothing, on a replica unless either side may.
    template <typename tPayload>
    tPayload* fQueueRecord(const tPositionKey& site, bool eitherSide = false);
    bool fReplay(const tRecord& record, const tHandler& handler);
    // Replays the waiting records in order until one still waits; the records replayed. The
    // wait's ticks start again only when a record was replayed.
    Ekr::u32 fReplayWaiting(const tHandler& handler, bool waitedLongEnough);
    static const tPositionKey* fTurretKeyOf(const tRecord& record) noexcept;
    // The record's turret is joining or its build site has not come.
    static bool fStillWaits(const tRecord& record, const tHandler& handler);
    void fPassOverPlacement(const tPositionKey& site, Ekr::s32 owner);

    std::vector<tRecord> mAuthorityQueue;
    std::vector<tRecord> mReplicaQueue;
    const tHandler* mReplayHandler = nullptr;
    std::vector<tRecord> mWaiting;
    Ekr::u32 mWaitedTicks = 0;
    Ekr::u32 mQueued = 0;
    Ekr::u32 mCarriedOut = 0;
    Ekr::u32 mAnsweredCarriedOut = 0;
    Ekr::u32 mAnsweredRefused = 0;
    Ekr::u32 mRefusalsHeard = 0;
    Ekr::u32 mUsesSent = 0;
    Ekr::u32 mAnsweredUses = 0;
};
} // namespace Gav
