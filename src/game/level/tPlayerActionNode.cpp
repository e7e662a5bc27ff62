/*
 * Carries one player's actions between machines and applies those that arrive. fSerialize packs
 * the mOutgoing queue behind a reset counter, adding wave list progress on the local player's
 * machine, and fDeserialize moves what it reads into mReceived. Nothing is applied at that moment:
 * fCarryOutReceived later drains mReceived through fApplyReceived, which gives wave and generator
 * kinds to fApply and the others to fCarryOut. fWriteOutgoing and fReadIncoming work on the same
 * two queues in another layout, with a size before each record, so a block must be read by the
 * partner of its writer.
 */
#include "game/level/tPlayerActionNode.hpp"

#include "game/level/units/tLevelGenerator.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/level/net/tNetSyncArray.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/world/tEntity.hpp"

#include "engine/math/tRandom.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// The action's record when it is of the class, else null.
template <typename tRecord>
const tRecord* fRecordOf(const tPlayerActionNode::tAction& action) noexcept
{
    // The class id is checked before the static_cast, so a record whose class does not fit its
    // action's kind gives null instead of being read as the wrong type.
    return action.mRecord && action.mRecord->fClassId() == tRecord::cClassId
               ? static_cast<const tRecord*>(action.mRecord.fGetRawPtr())
               : nullptr;
}

// The list at the record's index when that list holds the node; null (logged) otherwise.
template <typename tRecord>
tWaveList* fListOf(const tPlayerActionNode& node, const tPlayerActionNode::tAction& action, tWaveManager* manager,
                   const tRecord*& record)
{
    record = fRecordOf<tRecord>(action);
    tWaveList* list = record != nullptr && manager != nullptr ? manager->fList(record->mListIndex) : nullptr;
    // The callers cast mTotalIndex to s32, so 0x7fffffff is the largest index let through;
    // 0x80000000 would turn negative. The owner test keeps one player's node from moving a list
    // steered by another.
    if (list == nullptr || list->fActionNode() != &node || record->mTotalIndex > 0x7fffffffu)
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: a wave-list action (kind %u) names no list of its node; dropped.\n",
                  action.mKind);
        return nullptr;
    }
    return list;
}
} // namespace

namespace
{
tPlayerActionNode::tOwnUnitMaker gOwnUnitMaker = nullptr;
} // namespace

// The constructor reads the maker once, so it has to be set before a node is built; a node built
// earlier keeps the plain component it fell back to.
void tPlayerActionNode::fSetOwnUnitMaker(tOwnUnitMaker maker) noexcept
{
    gOwnUnitMaker = maker;
}

tPlayerActionNode::tOwnUnitMaker tPlayerActionNode::fOwnUnitMaker() noexcept
{
    return gOwnUnitMaker;
}

// An owner outside the range from 0 up to, but not including, cNoSyncId gets cNoSyncId, so owner
// -1 makes a node that a parent's fAddChild will not store. The steps in the body depend on their
// order: the seed draw comes first, then the two ids are taken one after the other.
tPlayerActionNode::tPlayerActionNode(s32 owner, bool local, u32 seed)
    : tNetSyncComponent(local, owner >= 0 && owner < cNoSyncId ? static_cast<u16>(owner) : cNoSyncId),
      mOwner(owner), mLocal(local), mRandomState(seed)
{
    // Ids 0 and 1 belong to the player's own unit and to its build actions; the own unit's
    // seed is the generator's first draw on every machine.
    mOwnUnitSeed = fNextChildSeed();
    const u16 ownUnitId = fTakeNextChildId();
    mOwnUnit = gOwnUnitMaker != nullptr ? gOwnUnitMaker(local, mOwnUnitSeed, ownUnitId) : nullptr;
    // A maker may return null or a component with another id. A plain component then takes the
    // place, so that the id taken for the own unit still names a child on this machine.
    if (!mOwnUnit || mOwnUnit->fSyncId() != ownUnitId)
    {
        mOwnUnit = new tNetSyncComponent(local, ownUnitId);
    }
    fAddChild(mOwnUnit.fGetRawPtr());
    fTakeNextChildId();
    fAddChild(mBuildActions.fGetRawPtr());
}

// The wave manager is told only when a player link is set and a level is current; the children are
// told in either case.
void tPlayerActionNode::fDeleteOwnedObjects()
{
    tLevelLogic* const level = mPlayerLink != nullptr ? tLevelLogic::fCurrent() : nullptr;
    if (level != nullptr && level->mWaveManager)
    {
        level->mWaveManager->fRemovePlayer(mOwner);
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}

u32 tPlayerActionNode::fSeedOf(f32 r) noexcept
{
    return tRandom::fSeedFromDrawSingle(r);
}

// Draws one number and stores the advanced state back, so each call continues the sequence. Two
// machines get equal seeds only if they start from the same seed and make the same number of
// draws; an extra call on one side shifts every later seed.
u32 tPlayerActionNode::fNextChildSeed() noexcept
{
    tRandom random(mRandomState);
    const f32 r = random.fFloatZeroToOne();
    mRandomState = random.fState();
    return fSeedOf(r);
}


tPlayerActionNode::~tPlayerActionNode() = default;

// Adding a tracked unit again changes nothing, so the turret flag of the first call stays.
void tPlayerActionNode::fTrackUnit(tEntity& unit, bool turret)
{
    if (!fTracksUnit(unit))
    {
        mUnits.push_back({tRefCounterPtr<tEntity>(&unit), turret});
    }
}

bool tPlayerActionNode::fTracksUnit(const tEntity& unit) const noexcept
{
    return fTrackedAsTurret(unit) != -1;
}

// Returns 1 for a tracked turret, 0 for another tracked unit and -1 for an untracked one. Do not
// test the result as a bool, since -1 counts as true.
s32 tPlayerActionNode::fTrackedAsTurret(const tEntity& unit) const noexcept
{
    for (const tTrackedUnit& tracked : mUnits)
    {
        if (tracked.mUnit.fGetRawPtr() == &unit)
        {
            return tracked.mTurret ? 1 : 0;
        }
    }
    return -1;
}

void tPlayerActionNode::fUntrackUnit(const tEntity& unit)
{
    std::erase_if(mUnits, [&unit](const tTrackedUnit& tracked) { return tracked.mUnit.fGetRawPtr() == &unit; });
}

void tPlayerActionNode::fAddGenerator(tEntity& generator)
{
    // A generator already held is skipped whole, so its logic is not given the node a second time.
    if (!fHasGenerator(generator))
    {
        mGenerators.emplace_back(&generator);
        // The units the generator puts out are kept in step through this node.
        if (tLevelGenerator* logic = tLevelGenerator::fFromEntity(&generator))
        {
            logic->fSetActionNode(this);
        }
    }
}

namespace
{
bool fHolds(const std::vector<tRefCounterPtr<tEntity>>& list, const tEntity& entity) noexcept
{
    return std::any_of(list.begin(), list.end(),
                       [&entity](const tRefCounterPtr<tEntity>& held) { return held.fGetRawPtr() == &entity; });
}
} // namespace

bool tPlayerActionNode::fHasGenerator(const tEntity& generator) const noexcept
{
    return fHolds(mGenerators, generator);
}

// Claims only lists that have no node yet, so lists of another player stay as they are and a
// repeated call takes just the lists added since. fListOf drops wave actions for lists not claimed
// by this node.
u32 tPlayerActionNode::fSteerWaveLists(tWaveManager& manager)
{
    u32 taken = 0;
    for (const tWaveListPtr& list : manager.fLists())
    {
        if (list && list->fActionNode() == nullptr)
        {
            list->fSetOwnerActionNode(tPlayerActionNodePtr(this));
            ++taken;
        }
    }
    return taken;
}

void tPlayerActionNode::fAddDamageTree(tEntity& unit)
{
    if (!fSyncsDamageOf(unit))
    {
        mDamageUnits.emplace_back(&unit);
    }
}

bool tPlayerActionNode::fSyncsDamageOf(const tEntity& unit) const noexcept
{
    return fHolds(mDamageUnits, unit);
}

// The logic is told while mGenerators still holds its reference, because the erase below may
// release the last one and destroy the entity.
void tPlayerActionNode::fReleaseGenerator(const tEntity& generator)
{
    for (const tRefCounterPtr<tEntity>& held : mGenerators)
    {
        tLevelGenerator* logic = held.fGetRawPtr() == &generator ? tLevelGenerator::fFromEntity(held.fGetRawPtr()) : nullptr;
        if (logic != nullptr)
        {
            logic->fOnActionNodeReleased();
        }
    }
    std::erase_if(mGenerators,
                  [&generator](const tRefCounterPtr<tEntity>& held) { return held.fGetRawPtr() == &generator; });
}

// Gives up the references to level entities only; the queued actions and the child components
// stay.
void tPlayerActionNode::fReleaseLevelObjects()
{
    mUnits.clear();
    mGenerators.clear();
    mDamageUnits.clear();
}

// Writes the count, then for each action its kind, its record's size and the record's bytes. The
// queue is empty afterwards, so the caller must deliver the stream or the actions are lost.
void tPlayerActionNode::fWriteOutgoing(tBinaryStream& stream)
{
    tArchiveWriter archive(stream);
    u32 count = static_cast<u32>(mOutgoing.size());
    archive.fU32(count);
    for (tAction& action : mOutgoing)
    {
        // The record goes to a stream of its own first because its size has to stand before its
        // bytes. Platform and version are copied so that it is encoded like the stream around it.
        tBinaryStream record;
        record.mPlatform = stream.mPlatform;
        record.mVersion = stream.mVersion;
        tNetActionRecord::fWrite(record, action.mRecord.fGetRawPtr());
        u32 size = record.fBuffer().fCount();
        archive.fU32(action.mKind);
        archive.fU32(size);
        stream.fWrite(record.fBuffer().fBegin(), size);
    }
    mOutgoing.clear();
}

u32 tPlayerActionNode::fReadIncoming(tBinaryStream& stream)
{
    // Each action takes at least its kind, its record's size and its record's class id.
    constexpr u32 cLeastActionBytes = 12;
    tArchiveReader archive(stream);
    u32 count = 0;
    archive.fU32(count);
    if (!archive.fOk())
    {
        return 0;
    }
    // Bounds the count by what the bytes could hold: with 30 bytes left, 30 / 12 = 2, so a count
    // of 1000 is lowered to 2.
    if (count > stream.fBytesLeft() / cLeastActionBytes)
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: a block of %u network actions holds fewer; reading what it holds.\n",
                  count);
        count = stream.fBytesLeft() / cLeastActionBytes;
    }
    u32 read = 0;
    for (; read < count; ++read)
    {
        tAction action;
        u32 size = 0;
        archive.fU32(action.mKind);
        archive.fU32(size);
        // Checked before the record's stream is built, so that stream cannot reach past the block.
        // Actions read before the cut stay in mReceived and are counted in the result.
        if (!archive.fOk() || size > stream.fBytesLeft())
        {
            fLogPrint(LOG_GROUP_NONE, "Warning: a block of network actions is cut short after %u.\n", read);
            break;
        }
        // The record reads from its own bytes only: a foreign or short record cannot pull the
        // next action's bytes in.
        tBinaryStream record(stream.fCursor(), size);
        record.mPlatform = stream.mPlatform;
        record.mVersion = stream.mVersion;
        tNetActionRecord::fRead(record, action.mRecord);
        // Skips the stated size, however much of it the record used, which leaves the cursor at
        // the next action's kind.
        stream.fSkip(size);
        mReceived.push_back(std::move(action));
    }
    return read;
}

namespace
{
// An action in the root's counted array: its kind, then its record class-tagged. A class id
// of no record class fails the stream: the record's bytes cannot be told from what follows.
struct tActionWire
{
    // The smallest action is a kind of 4 bytes and a class id of 4 bytes; this layout has no size
    // field.
    static constexpr u32 cMinWireBytes = 8;
    tPlayerActionNode::tAction mAction;

    void fArchive(tArchiveWriter& archive)
    {
        archive.fU32(mAction.mKind);
        tNetActionRecord::fWrite(archive.fStream(), mAction.mRecord.fGetRawPtr());
    }
    void fArchive(tArchiveReader& archive)
    {
        archive.fU32(mAction.mKind);
        tNetActionRecord::fRead(archive.fStream(), mAction.mRecord, true);
    }
};
} // namespace

// Sends the oldest actions first, at most cMaxActionsPerSend at a time. The rest stay queued in
// order, and since mOutgoing is then not empty, the next fSerialize has something to send again.
void tPlayerActionNode::fWriteActions(tArchiveWriter& archive)
{
    const std::size_t sent = std::min<std::size_t>(mOutgoing.size(), cMaxActionsPerSend);
    std::vector<tActionWire> batch;
    batch.reserve(sent);
    for (std::size_t i = 0; i < sent; ++i)
    {
        batch.push_back({mOutgoing[i]});
    }
    fWriteCountedArray(archive, batch);
    mOutgoing.erase(mOutgoing.begin(), mOutgoing.begin() + static_cast<std::ptrdiff_t>(sent));
}

// The caller's vector is touched only after the whole array has been read, so a failed read adds
// nothing to it.
bool tPlayerActionNode::fReadActions(tArchiveReader& archive, std::vector<tAction>& read)
{
    std::vector<tActionWire> wire;
    if (!fReadCountedArray(archive, wire))
    {
        return false;
    }
    for (tActionWire& action : wire)
    {
        read.push_back(std::move(action.mAction));
    }
    return true;
}

// Returns false, with nothing written, when there is no news. On true the counters, the progress
// and the actions count as sent and are not repeated, so the stream has to reach the other side.
// The layout depends on mLocal: the local side writes counter, progress, actions; the other side
// writes counter, actions.
bool tPlayerActionNode::fSerialize(tBinaryStream& stream)
{
    tArchiveWriter archive(stream);
    if (!mLocal)
    {
        if (mReplicaResets == mLastReplicaSent && mOutgoing.empty())
        {
            return false;
        }
        mLastReplicaSent = mReplicaResets;
        archive.fU32(mReplicaResets);
        fWriteActions(archive);
        return true;
    }
    // Compared before mLastAuthoritySent is overwritten; the other way round a reset would never
    // be noticed.
    bool changed = mAuthorityResets != mLastAuthoritySent;
    mLastAuthoritySent = mAuthorityResets;
    if (mWaveListLink != nullptr)
    {
        std::vector<tWaveListProgress> progress = mWaveListLink->fWaveListProgress();
        // The full list is compared and remembered, also the part beyond the count limit. With 300
        // lists, a change in list 280 still causes a send, although only the first 255 are
        // written.
        if (progress != mProgressSent)
        {
            mProgressSent = std::move(progress);
            changed = true;
        }
    }
    if (!changed && mOutgoing.empty())
    {
        return false;
    }
    archive.fU32(mAuthorityResets);
    // More wave lists than a count carries: the first 255 travel.
    std::vector<tWaveListProgress> progress(
        mProgressSent.begin(), mProgressSent.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                          mProgressSent.size(), NetSyncArray::cMaxCount)));
    fWriteCountedArray(archive, progress);
    fWriteActions(archive);
    return true;
}

// Reads the layout the opposite side wrote, so progress is expected only when mLocal is false.
// State is changed only after the actions have been read, which is why everything goes into local
// variables first.
void tPlayerActionNode::fDeserialize(tBinaryStream& stream)
{
    // The record is taken whole or not at all.
    tArchiveReader archive(stream);
    u32 counter = 0;
    std::vector<tWaveListProgress> progress;
    std::vector<tAction> actions;
    archive.fU32(counter);
    if (!mLocal)
    {
        fReadCountedArray(archive, progress);
    }
    if (!fReadActions(archive, actions))
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: a player's state record does not read whole; dropped.\n");
        return;
    }
    if (mLocal)
    {
        // The counter here is the other side's mReplicaResets. A reset is asked for only when it
        // is ahead: 3 against 2 resets the lists, 2 against 2 does nothing.
        if (mAuthorityResets < counter && mWaveListLink != nullptr)
        {
            mWaveListLink->fResetWaveLists();
        }
        // Another machine may only report its wave updates.
        for (tAction& action : actions)
        {
            if (action.mKind == tWaveSkippedAction::cActionKind)
            {
                mReceived.push_back(std::move(action));
            }
        }
        return;
    }
    if (mWaveListLink != nullptr)
    {
        // Progress is applied before the reset check, so a record that carries both ends with the
        // lists reset.
        mWaveListLink->fApplyWaveListProgress(progress);
        if (mAuthorityResets < counter)
        {
            // The flag is true just for the length of this call, which marks the reset as one that
            // follows the owner.
            mFollowingOwner = true;
            mWaveListLink->fResetWaveLists();
            mFollowingOwner = false;
        }
    }
    // Takes the sender's value as it is, whatever the reset above did to the counter, so the same
    // record arriving again resets nothing.
    mAuthorityResets = counter;
    for (tAction& action : actions)
    {
        mReceived.push_back(std::move(action));
    }
}

// Empties mReceived once and returns how many actions took effect. Those that need a player link
// wait in the queue until one is set; wave and generator kinds need none. An action that fails is
// dropped, not tried again.
u32 tPlayerActionNode::fApplyReceived(tWaveManager* manager)
{
    std::vector<tAction> kept;
    u32 applied = 0;
    // A copy: applying may reach the script, which may queue on this node.
    const std::vector<tAction> received = std::move(mReceived);
    mReceived.clear();
    for (const tAction& action : received)
    {
        const bool handled = action.mKind == tWaveLaunchedAction::cActionKind ||
                             action.mKind == tWaveSkippedAction::cActionKind ||
                             action.mKind == tGeneratorLaunchAction::cActionKind;
        if (!handled && mPlayerLink == nullptr)
        {
            kept.push_back(action);
        }
        else if (!handled)
        {
            applied += fCarryOut(action) ? 1u : 0u;
        }
        else if (fApply(action, manager))
        {
            ++applied;
        }
    }
    // Waiting actions go in front of those queued during the loop, which keeps arrival order. If A
    // waits and applying B queues C, the queue ends as A, C.
    kept.insert(kept.end(), mReceived.begin(), mReceived.end());
    mReceived = std::move(kept);
    return applied;
}

// Performs one action through the player link and returns whether it did. A case that breaks out
// of the switch, because its record has the wrong class or its transform is not finite, ends at
// the warning below and returns false.
bool tPlayerActionNode::fCarryOut(const tAction& action)
{
    tPlayerLink* const player = mPlayerLink;
    if (player == nullptr)
    {
        return false;
    }
    switch (action.mKind)
    {
    case tHeroDeliveryAction::cActionKind:
        if (const tHeroDeliveryAction* record = fRecordOf<tHeroDeliveryAction>(action))
        {
            // Without a transform the hero is spawned by the player link itself, so mTransform is
            // not looked at.
            if (record->mHasTransform == 0)
            {
                player->fSpawnHeroUnit();
                return true;
            }
            if (fIsFiniteTransform(record->mTransform))
            {
                player->fDeliverHero(record->mTransform);
                return true;
            }
        }
        break;
    case tVehicleDeliveryAction::cActionKind:
        if (const tVehicleDeliveryAction* record = fRecordOf<tVehicleDeliveryAction>(action);
            record != nullptr && fIsFiniteTransform(record->mTransform))
        {
            player->fDeliverVehicle(record->mTransform, record->mVehicleIndex);
            return true;
        }
        break;
    case cBossDeliveryKind:
    {
        // One box per boss wave list, each at a spawn point of the team; the first list
        // without one ends the deliveries.
        for (const tStringPtr& unit : player->fBossWaveUnits())
        {
            Math::tMat3f at = Math::tMat3f::cIdentity;
            if (!player->fTeamSpawnPoint(at))
            {
                // Leaves only the loop, not the switch: the action still counts as carried out,
                // even when no box was delivered.
                break;
            }
            player->fDeliverBoss(at, unit);
        }
        return true;
    }
    case tOffensiveWaveLaunchAction::cActionKind:
        if (const tOffensiveWaveLaunchAction* record = fRecordOf<tOffensiveWaveLaunchAction>(action))
        {
            player->fStartGeneratorWave(record->mGenerator, record->mWaveName);
            return true;
        }
        break;
    case tOffensiveWavePurchaseAction::cActionKind:
        if (const tOffensiveWavePurchaseAction* record = fRecordOf<tOffensiveWavePurchaseAction>(action))
        {
            player->fLaunchOffensiveWave(record->mWaveName);
            return true;
        }
        break;
    case tBarragePurchaseAction::cActionKind:
        if (const tBarragePurchaseAction* record = fRecordOf<tBarragePurchaseAction>(action))
        {
            player->fGiveInstantBarrage(record->mBarrageName);
            return true;
        }
        break;
    case tBarrageTargetAction::cActionKind:
        if (const tBarrageTargetAction* record = fRecordOf<tBarrageTargetAction>(action);
            record != nullptr && fIsFiniteTransform(record->mTransform))
        {
            player->fTargetBarrage(record->mTransform);
            return true;
        }
        break;
    default:
        break;
    }
    fLogPrint(LOG_GROUP_NONE, "Warning: a network action of kind %u is not carried out; dropped.\n", action.mKind);
    return false;
}

// The order matters: ready build actions go first, then the received ones, and the player link
// settles last. It settles even when nothing was applied. Without a current level the manager is
// null, and wave actions are then dropped with a warning.
u32 tPlayerActionNode::fCarryOutReceived()
{
    // A build action that waited for the turret placed before it goes as soon as the turret
    // has joined, also where nothing is sent any more to tick it (a host holding its match's
    // end for the other machine's last actions).
    mBuildActions->fReplayReady();
    tLevelLogic* const level = tLevelLogic::fCurrent();
    const u32 applied = fApplyReceived(level != nullptr ? level->mWaveManager.fGetRawPtr() : nullptr);
    if (mPlayerLink != nullptr)
    {
        mPlayerLink->fSettleActions();
    }
    return applied;
}

// Ends the queues of a player whose machine is gone. Build actions that are ready still go
// through, waiting ones are refused, and received actions are applied only if they are of a wave
// or generator kind. Unlike in fApplyReceived, nothing is kept for later. Returns the number
// refused.
u32 tPlayerActionNode::fSettleAsOwnerLeaves()
{
    static constexpr const char* cWhy = "its player's machine left the game";
    mBuildActions->fReplayReady();
    u32 refused = mBuildActions->fRefuseWaiting(cWhy);
    tLevelLogic* const level = tLevelLogic::fCurrent();
    tWaveManager* const manager = level != nullptr ? level->mWaveManager.fGetRawPtr() : nullptr;
    // Taken out of the member first, so that anything queued while applying does not disturb the
    // loop.
    const std::vector<tAction> received = std::move(mReceived);
    mReceived.clear();
    for (const tAction& action : received)
    {
        if (action.mKind == tWaveLaunchedAction::cActionKind ||
            action.mKind == tWaveSkippedAction::cActionKind ||
            action.mKind == tGeneratorLaunchAction::cActionKind)
        {
            // The result is not looked at: an action that fails here is logged by fApply or
            // fListOf and is not part of the refused count.
            fApply(action, manager);
            continue;
        }
        ++refused;
        fLogPrint(LOG_GROUP_NONE, "Warning: a network action of kind %u of player %d is refused: %s.\n",
                  static_cast<unsigned>(action.mKind), static_cast<int>(mOwner), cWhy);
    }
    return refused;
}

// Handles the kinds that need no player link. Wave kinds only set an index on the list, and
// fListOf has already logged a failure, so they return directly without a second warning.
bool tPlayerActionNode::fApply(const tAction& action, tWaveManager* manager)
{
    switch (action.mKind)
    {
    case tWaveLaunchedAction::cActionKind:
    {
        const tWaveLaunchedAction* record = nullptr;
        tWaveList* list = fListOf(*this, action, manager, record);
        if (list != nullptr)
        {
            list->fSetAuthorisedIndex(static_cast<s32>(record->mTotalIndex));
        }
        return list != nullptr;
    }
    case tWaveSkippedAction::cActionKind:
    {
        const tWaveSkippedAction* record = nullptr;
        tWaveList* list = fListOf(*this, action, manager, record);
        if (list != nullptr)
        {
            list->fSetSkipToIndex(static_cast<s32>(record->mTotalIndex));
        }
        return list != nullptr;
    }
    case tGeneratorLaunchAction::cActionKind:
    {
        // The launch itself follows from the list's authorised index; the generator must
        // stand where the record says.
        const tLevelLogic* level = tLevelLogic::fCurrent();
        const tGeneratorLaunchAction* record = fRecordOf<tGeneratorLaunchAction>(action);
        // Only X and Z are compared, so the height in the record has no influence. Without a
        // current level the action is dropped.
        if (record != nullptr && level != nullptr &&
            level->fFindGeneratorAt(record->mGenerator.mX, record->mGenerator.mZ) != nullptr)
        {
            return true;
        }
        break;
    }
    default:
        break;
    }
    fLogPrint(LOG_GROUP_NONE, "Warning: a network action of kind %u is not handled here; dropped.\n", action.mKind);
    return false;
}
} // namespace Gav
