/*
 * Carries a player's turret and build site actions to another machine and replays them there in
 * order. The calls for the actions queue typed payloads, fSerialize sends them as a counted list,
 * and fDeserialize reads such a list, filters it and appends it to mWaiting. From there
 * fReplayWaiting hands the records to a tHandler and stops at the first whose target is not there
 * yet; fTick tries again and bounds the wait. mCarriedOut counts the records that leave mWaiting,
 * whether replayed, dropped or refused.
 */
#include "game/level/net/tNetBuildActionSync.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/uidata/ProfileArchive.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Gav
{
using namespace Ekr;

// Names a thing by where it stands, so that machines can agree on it without sharing pointers. A
// position of x 12.7 and z -30.9 gives (12, -30). Two things whose x and z truncate alike share a
// key. A null entity gives the default key.
tPositionKey tPositionKey::fOf(const tEntity* entity) noexcept
{
    if (entity == nullptr)
    {
        return {};
    }
    const Math::tVec3f position = entity->fGetPosition();
    return {Ekr::fTruncateSaturated<Ekr::s32>(position.x), Ekr::fTruncateSaturated<Ekr::s32>(position.z)};
}

// The case numbers are the action types, and fReplay and fTurretKeyOf cast by the same numbers, so
// the three must change together. Every type below cTypeCount needs a case here: fDeserialize uses
// the result for those without a null test.
tNetActionRecordPtr tNetBuildActionSync::fCreatePayload(u32 type)
{
    switch (type)
    {
        case 0:
            return tNetActionRecordPtr(new tNetPlaceTurretPayload());
        case 1:
            return tNetActionRecordPtr(new tNetUseBuildSitePayload());
        case 2:
            return tNetActionRecordPtr(new tNetSellTurretPayload());
        case 3:
            return tNetActionRecordPtr(new tNetUpgradeTurretPayload());
        case 4:
            return tNetActionRecordPtr(new tNetUseUnitPayload());
        case 5:
            return tNetActionRecordPtr(new tNetEndUsePayload());
        case 6:
            return tNetActionRecordPtr(new tNetRepairTurretPayload());
        default:
            return tNetActionRecordPtr();
    }
}

// Queues a record with its key set and returns the payload for the caller to fill in the rest. The
// queue owns it; the pointer is good while the record stays queued, even when the vector grows, as
// the payload is a separate object. Null where this machine is not the authority, unless
// eitherSide is set.
template <typename tPayload>
tPayload* tNetBuildActionSync::fQueueRecord(const tPositionKey& site, bool eitherSide)
{
    if (!fIsAuthority() && !eitherSide)
    {
        return nullptr;
    }
    tPayload* payload = new tPayload();
    payload->mKey = site;
    // Counts the authority's records alone: an end of use queued on a replica goes into
    // mReplicaQueue uncounted.
    mQueued += fIsAuthority() ? 1u : 0u;
    (fIsAuthority() ? mAuthorityQueue : mReplicaQueue)
        .push_back({tPayload::cActionKind, tNetActionRecordPtr(payload)});
    return payload;
}

void tNetBuildActionSync::fPlaceTurret(const tPositionKey& site, const Math::tMat3f& transform,
                                       s32 selectionIndex)
{
    // Null means that this machine may not queue the action; the call then does nothing.
    if (tNetPlaceTurretPayload* payload = fQueueRecord<tNetPlaceTurretPayload>(site))
    {
        payload->mTransform = transform;
        payload->mSelectionIndex = selectionIndex;
    }
}

void tNetBuildActionSync::fUpgradeTurret(const tPositionKey& site, s32 upgradeIndex, s32 paid)
{
    if (tNetUpgradeTurretPayload* payload = fQueueRecord<tNetUpgradeTurretPayload>(site))
    {
        payload->mUpgradeIndex = upgradeIndex;
        payload->mPaid = paid;
    }
}

void tNetBuildActionSync::fUseBuildSite(const tPositionKey& site)
{
    fQueueRecord<tNetUseBuildSitePayload>(site);
}
void tNetBuildActionSync::fSellTurret(const tPositionKey& site)
{
    fQueueRecord<tNetSellTurretPayload>(site);
}
void tNetBuildActionSync::fUseUnit(const tPositionKey& site)
{
    fQueueRecord<tNetUseUnitPayload>(site);
}
void tNetBuildActionSync::fRepairTurret(const tPositionKey& site)
{
    fQueueRecord<tNetRepairTurretPayload>(site);
}
void tNetBuildActionSync::fEndUse(const tPositionKey& site)
{
    // An end of use may start on either side: fReplay sends one back when a take-over is refused.
    fQueueRecord<tNetEndUsePayload>(site, true);
}

bool tNetBuildActionSync::fSerialize(tBinaryStream& stream)
{
    // Each side sends from its own queue; the other one serves fDeserialize as scratch.
    std::vector<tRecord>& queue = fIsAuthority() ? mAuthorityQueue : mReplicaQueue;
    if (queue.empty())
    {
        // False tells the caller that nothing was written, not even a count of 0.
        return false;
    }
    fWriteRecordList(stream, queue);
    return true;
}

// Writes a count byte and then, for each record, its type, its class id and its fields. What
// exceeds the bound stays queued for a later send.
void tNetBuildActionSync::fWriteRecordList(tBinaryStream& stream, std::vector<tRecord>& queue)
{
    const std::size_t sent = std::min<std::size_t>(queue.size(), cMaxRecordsPerSend);
    if (sent > 0)
    {
        fLogPrint(LOG_GROUP_NETWORK, "Build actions sent: %u (the first of type %u).\n",
                  static_cast<unsigned>(sent), static_cast<unsigned>(queue.front().mType));
    }
    tArchiveWriter archive(stream);
    // The count travels in one byte, so cMaxRecordsPerSend must not exceed 255.
    u8 count = static_cast<u8>(sent);
    archive.fU8(count);
    for (std::size_t i = 0; i < sent; ++i)
    {
        u32 type = queue[i].mType;
        archive.fU32(type);
        tNetActionRecord::fWrite(stream, queue[i].mPayload.fGetRawPtr());
    }
    // Taking the sent ones from the front keeps the rest in the order in which they were queued.
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(sent));
}

// Returns the number of records replayed during this call, which can include ones that waited from
// earlier lists. Records that cannot go yet stay in mWaiting for fTick or fReplayReady.
u32 tNetBuildActionSync::fDeserialize(tBinaryStream& stream, const tHandler& handler)
{
    // The other side's queue serves as the scratch list, as the sender's side never fills it.
    std::vector<tRecord>& scratch = fIsAuthority() ? mReplicaQueue : mAuthorityQueue;
    scratch.clear();
    tArchiveReader archive(stream);
    u8 count = 0;
    archive.fU8(count);
    // The count comes from the other machine and is not relied on: a count of 200 over data for 3
    // records ends in the fourth round, when the stream runs out.
    for (u32 i = 0; i < count && archive.fOk(); ++i)
    {
        tRecord record;
        archive.fU32(record.mType);
        // The class id is read here and not by tNetActionRecord::fRead, which makes its records
        // from the table of its own nine classes; these payloads come from fCreatePayload.
        u32 classId = 0;
        archive.fU32(classId);
        if (!archive.fOk())
        {
            break;
        }
        // The payload is read by its own class; only the seven classes are made.
        for (u32 type = 0; type < cTypeCount && !record.mPayload; ++type)
        {
            // Makes an empty payload of each type in turn until one has the class id; those that
            // do not match are freed at the end of their round.
            tNetActionRecordPtr payload = fCreatePayload(type);
            if (payload->fClassId() == classId)
            {
                record.mPayload = std::move(payload);
            }
        }
        if (!record.mPayload)
        {
            // The fields of an unknown class cannot be skipped: the rest of the list is unreadable.
            fLogPrint(
                LOG_GROUP_NONE,
                "Warning: a build action carries payload class 0x%08x; the rest of its list is dropped.\n",
                static_cast<unsigned>(classId));
            break;
        }
        record.mPayload->fSerialize(archive);
        if (!archive.fOk())
        {
            // A record cut short ends the list, but the whole ones read before it are kept and
            // replayed.
            break;
        }
        // A payload of another class than the type takes is skipped.
        if (record.mPayload->fActionKind() == record.mType)
        {
            // Class and type agree from here on, which the casts by mType in fReplay and
            // fTurretKeyOf depend on. The fields of a mismatched record have been read by now, so
            // the next record still starts at the right byte.
            scratch.push_back(std::move(record));
        }
    }
    u32 replayed = 0;
    // The player's own machine holds his tree: what another machine sends it may only end a
    // use there (its turret refused him); a placement, sale, upgrade or use from elsewhere is
    // no action of his. One line a list.
    u32 refused = 0;
    u32 firstRefused = 0;
    for (tRecord& record : scratch)
    {
        if (fIsAuthority() && record.mType != tNetEndUsePayload::cActionKind)
        {
            // Keeps the type of the first one refused: types 2, 0 and 3 in a row end with refused
            // 3 and firstRefused 2.
            firstRefused = refused++ == 0 ? record.mType : firstRefused;
            continue;
        }
        mWaiting.push_back(std::move(record));
    }
    scratch.clear();
    if (refused > 0)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: another machine sends this machine's player %u build actions other than ends of "
                  "use (the first of type %u); refused.\n",
                  static_cast<unsigned>(refused), static_cast<unsigned>(firstRefused));
    }
    if (mWaiting.size() > cMaxRecordsPerSend)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: %u build actions wait for their turrets to spawn; the %u newest are dropped.\n",
                  static_cast<unsigned>(mWaiting.size()),
                  static_cast<unsigned>(mWaiting.size() - cMaxRecordsPerSend));
        // The dropped records count as carried out as well, so mCarriedOut still moves by one for
        // each record that was taken into mWaiting. With a bound of 4 and 6 waiting it grows by 2.
        mCarriedOut += static_cast<u32>(mWaiting.size() - cMaxRecordsPerSend);
        // Cuts at the end, where the newest are; the oldest keep their place and order.
        mWaiting.resize(cMaxRecordsPerSend);
    }
    replayed += fReplayWaiting(handler, false);
    fLogPrint(LOG_GROUP_NETWORK, "Build actions of another machine: %u came, %u replayed, %u wait.\n",
              static_cast<unsigned>(count), static_cast<unsigned>(replayed),
              static_cast<unsigned>(mWaiting.size()));
    return replayed;
}

// The key of the turret that a record acts on, or null for a placement and a use of a build site,
// which name a site instead. The pointer leads into the payload and lives no longer than it.
const tPositionKey* tNetBuildActionSync::fTurretKeyOf(const tRecord& record) noexcept
{
    switch (record.mType)
    {
        case 2:
            return &static_cast<const tNetSellTurretPayload&>(*record.mPayload).mKey;
        case 3:
            return &static_cast<const tNetUpgradeTurretPayload&>(*record.mPayload).mKey;
        case 4:
            return &static_cast<const tNetUseUnitPayload&>(*record.mPayload).mKey;
        case 5:
            return &static_cast<const tNetEndUsePayload&>(*record.mPayload).mKey;
        case 6:
            return &static_cast<const tNetRepairTurretPayload&>(*record.mPayload).mKey;
        default:
            return nullptr;
    }
}

// Whether the record's target has yet to appear on this machine. A use of a build site waits while
// the site is missing, an action on a turret while the turret is joining. A placement never waits,
// as it has no turret key.
bool tNetBuildActionSync::fStillWaits(const tRecord& record, const tHandler& handler)
{
    if (record.mType == tNetUseBuildSitePayload::cActionKind)
    {
        return handler.fBuildSiteMissing(static_cast<const tNetUseBuildSitePayload&>(*record.mPayload).mKey);
    }
    const tPositionKey* const key = fTurretKeyOf(record);
    return key != nullptr && handler.fTurretJoining(*key);
}

// Replays from the front and stops at the first record that must wait, so that those behind it
// cannot overtake it even if their own targets are ready. With five waiting and the third not
// ready, two are replayed and erased and three remain. When waitedLongEnough is set, nothing is
// held back and the whole queue goes to the handler. Returns how many the handler accepted.
u32 tNetBuildActionSync::fReplayWaiting(const tHandler& handler, bool waitedLongEnough)
{
    u32 replayed = 0;
    std::size_t next = 0;
    for (; next < mWaiting.size(); ++next)
    {
        if (!waitedLongEnough && fStillWaits(mWaiting[next], handler))
        {
            break;
        }
        // A replay may queue records (an end of use), never touch the waiting ones.
        const tRecord record = mWaiting[next];
        replayed += fReplay(record, handler) ? 1u : 0u;
    }
    mWaiting.erase(mWaiting.begin(), mWaiting.begin() + static_cast<std::ptrdiff_t>(next));
    // Counts what left the queue, including records that the handler did not accept; replayed can
    // be smaller.
    mCarriedOut += static_cast<u32>(next);
    // A list that only joins the records behind one still waiting does not start its wait
    // again: a key that names nothing here holds the queue no longer than the bound.
    if (next > 0 || mWaiting.empty())
    {
        mWaitedTicks = 0;
    }
    return replayed;
}

// Tries the waiting records at once, between ticks, without adding to their wait. Without a
// handler they stay as they are.
u32 tNetBuildActionSync::fReplayReady()
{
    return mReplayHandler != nullptr && !mWaiting.empty() ? fReplayWaiting(*mReplayHandler, false) : 0;
}

// Gives up all waiting records without asking the handler, with one log line each that carries the
// reason. Returns how many there were.
u32 tNetBuildActionSync::fRefuseWaiting(const char* why)
{
    static const char* const cNames[cTypeCount] = {"a placement", "a use of a build site", "a sale",
                                                   "an upgrade",  "a take-over",           "an end of use",
                                                   "a repair"};
    for (const tRecord& record : mWaiting)
    {
        // Stays the default key for a type that none of the branches below knows.
        tPositionKey key;
        if (const tPositionKey* turret = fTurretKeyOf(record))
        {
            key = *turret;
        }
        else if (record.mType == tNetUseBuildSitePayload::cActionKind)
        {
            key = static_cast<const tNetUseBuildSitePayload&>(*record.mPayload).mKey;
        }
        else if (record.mType == tNetPlaceTurretPayload::cActionKind)
        {
            key = static_cast<const tNetPlaceTurretPayload&>(*record.mPayload).mKey;
        }
        fLogPrint(LOG_GROUP_NONE,
                  "Warning: a build action of another machine (%s at (%d, %d)) is refused: %s.\n",
                  record.mType < cTypeCount ? cNames[record.mType] : "a record", static_cast<int>(key.mX),
                  static_cast<int>(key.mZ), why);
    }
    const u32 refused = static_cast<u32>(mWaiting.size());
    mCarriedOut += refused;
    mWaiting.clear();
    mWaitedTicks = 0;
    return refused;
}

// Keeps the largest value seen of each count, so an older answer that comes late cannot turn it
// back: 5 followed by 3 stays 5.
void tNetBuildActionSync::fTakeAnswers(u32 carriedOut, u32 refused, u32 usesSettled) noexcept
{
    mAnsweredCarriedOut = std::max(mAnsweredCarriedOut, carriedOut);
    mAnsweredRefused = std::max(mAnsweredRefused, refused);
    mAnsweredUses = std::max(mAnsweredUses, usesSettled);
}

void tNetBuildActionSync::fTick()
{
    if (!mWaiting.empty())
    {
        // Stands in when no handler is set, so that the wait still counts up and the queue cannot
        // be held forever.
        static const tHandler cSkipAll;
        const u32 waited = mWaitedTicks + 1;
        const std::size_t before = mWaiting.size();
        // The count includes this tick: with a bound of 3, the first two ticks leave a blocked
        // record in place and the third sends the whole queue through.
        fReplayWaiting(mReplayHandler != nullptr ? *mReplayHandler : cSkipAll, waited >= cMaxWaitTicks);
        // The size has to be taken before the replay to tell whether something left. If so, the
        // record now in front starts a wait of its own.
        mWaitedTicks = mWaiting.size() < before ? 0 : waited;
    }
    tNetSyncComponent::fTick();
}

// Uses up the tree id and the turret number that the placement would have taken. If the next id is
// 7, it is spent here and the following turret gets the one after it, as on the owner's machine.
void tNetBuildActionSync::fPassOverPlacement(const tPositionKey& site, s32 owner)
{
    // The owner's machine gave its turret this tree id and its next turret number; without them
    // here every later turret of the player would be named one off.
    const u16 treeId = fTakeNextChildId();
    tNetObjectRegistry::fInstance().fPassOverNumber(tNetObjectRegistry::cCategoryTurret, owner);
    fLogPrint(LOG_GROUP_NONE,
              "Warning: a turret placement at (%d, %d) was not replayed; its tree id %u and turret number "
              "are passed over.\n",
              static_cast<int>(site.mX), static_cast<int>(site.mZ), static_cast<unsigned>(treeId));
}

// Hands one record to the handler call for its type and tells whether it was carried out. The
// casts rely on the type having been matched to the payload's class when the list was read.
bool tNetBuildActionSync::fReplay(const tRecord& record, const tHandler& handler)
{
    const tNetActionRecord& payload = *record.mPayload;
    switch (record.mType)
    {
        case 0:
        {
            const auto& place = static_cast<const tNetPlaceTurretPayload&>(payload);
            const u16 treeId = fNextChildId();
            // A transform with a NaN or an infinity would poison the turret's entity.
            const bool replayed = fIsFiniteTransform(place.mTransform) && handler.fPlaceTurret(place);
            // An unchanged next id shows that the placement took none. Comparing ids and not the
            // handler's result matters: a placement that took its id and then failed must not use
            // up a second one.
            if (!fIsAuthority() && fNextChildId() == treeId)
            {
                fPassOverPlacement(place.mKey, handler.fOwnerNetId());
            }
            return replayed;
        }
        case 1:
            return handler.fUseBuildSite(static_cast<const tNetUseBuildSitePayload&>(payload).mKey);
        case 2:
            return handler.fSellTurret(static_cast<const tNetSellTurretPayload&>(payload).mKey);
        case 3:
        {
            const auto& upgrade = static_cast<const tNetUpgradeTurretPayload&>(payload);
            return handler.fUpgradeTurret(upgrade.mKey, upgrade.mUpgradeIndex, upgrade.mPaid);
        }
        case 4:
        {
            const tPositionKey key = static_cast<const tNetUseUnitPayload&>(payload).mKey;
            const tHandler::tUse use = handler.fUseUnit(key);
            if (use == tHandler::tUse::cRefused)
            {
                // Tells the other side that the take-over was refused. The record goes into this
                // side's own queue and leaves with a later fSerialize.
                fEndUse(key);
            }
            // A refused use counts as replayed, since it was decided and answered; a skipped one
            // does not.
            return use != tHandler::tUse::cSkipped;
        }
        case 5:
            return handler.fEndUse(static_cast<const tNetEndUsePayload&>(payload).mKey);
        case 6:
            return handler.fRepairTurret(static_cast<const tNetRepairTurretPayload&>(payload).mKey);
        default:
            return false;
    }
}
} // namespace Gav
