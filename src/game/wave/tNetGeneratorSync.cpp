/*
 * Builds the replicated tree of a generator and carries the reports of its dead units from the
 * owner to the copies. Ids and seeds are not sent by this component: each machine draws them in
 * the same order, so trees must be made in the same sequence everywhere. On the owner a counted
 * death goes into the outbox and leaves with the next send. On a copy the received ids collect in
 * the reported list, where each waits until the matching unit is counted out.
 */
#include "game/wave/tNetGeneratorSync.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/trees/tNetSpawnedUnitSync.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/wave/tWaveSpawn.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

tNetGeneratorSync::tNetGeneratorSync(tLogic* player, tGeneratorLogic* generator, bool authority, u32 seed,
                                     u16 syncId)
    : tNetSyncComponent(authority, syncId), mRandomState(seed)
{
    mGenerator.fReset(generator);
    mPlayer.fReset(player);
}

tNetGeneratorSync::~tNetGeneratorSync() = default;

tGeneratorLogic* tNetGeneratorSync::fGenerator() const noexcept
{
    // The cast holds because the constructor and fBuildTree put only a tGeneratorLogic into this
    // pointer. The result is null once the generator is gone, so callers test it.
    return static_cast<tGeneratorLogic*>(mGenerator.fGet());
}

tNetGeneratorSync* tNetGeneratorSync::fAddGeneratorTree(tPlayerActionNode& root, tEntity& generator, tLogic* player)
{
    tGeneratorLogic* const logic = tGeneratorLogic::fFromEntity(&generator);
    if (logic == nullptr)
    {
        return nullptr;
    }
    // Both draws advance the root's counters. An extra or a skipped draw on one machine would
    // shift the seed and id of every later child there.
    const u32 seed = root.fNextChildSeed();
    auto* const tree = new tNetGeneratorSync(player, logic, root.fIsAuthority(), seed, root.fTakeNextChildId());
    root.fAddChild(tree);
    tree->fBuildTree(*logic);
    // A generator that already has a network id keeps it, so the ids numbered from it stay valid.
    if (logic->fNetId() == tNetObjectRegistry::cNoId)
    {
        tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryGenerator, 0, logic);
    }
    return tree;
}

u32 tNetGeneratorSync::fAddLevelGenerators(tPlayerActionNode& root, const tLevelLogic& level, tLogic* player)
{
    u32 joined = 0;
    for (u32 i = 0; i < level.fGeneratorCount(); ++i)
    {
        tEntity* const entity = level.fGeneratorEntity(i);
        const tGeneratorLogic* const logic = entity != nullptr ? tGeneratorLogic::fFromEntity(entity) : nullptr;
        // Passed over are entities without a generator, those with a player id of 0 or more (a
        // missing value reads as -1), and those already held with a tree. The last test makes a
        // repeated call return 0.
        if (logic == nullptr || entity->fQueryEnumValue(tLevelLogic::cEnumPlayerId, -1) >= 0 ||
            (root.fHasGenerator(*entity) && logic->fNetSync() != nullptr))
        {
            continue;
        }
        // The host's own player may have taken the generator as the level registered it (its
        // root was given before the level loaded), without a tree: the tree is made here all the
        // same, as on the other machines. Without one the owner would keep its launched units
        // tracked and make each one that leaves again, and its copies would wait for reports of
        // units gone that never come.
        if (!root.fHasGenerator(*entity))
        {
            root.fAddGenerator(*entity);
        }
        if (logic->fNetSync() == nullptr)
        {
            fAddGeneratorTree(root, *entity, player);
        }
        ++joined;
    }
    return joined;
}

void tNetGeneratorSync::fBuildTree(tGeneratorLogic& generator)
{
    mGenerator.fReset(&generator);
    // In a new component this takes child id 0, so the spawned units start at 1. It therefore has
    // to run before the first unit is added.
    mUseLock = new tNetUseLockSync(fIsAuthority(), fTakeNextChildId());
    mUseLock->fAttach(generator);
    fAddChild(mUseLock.fGetRawPtr());
    generator.fSetNetSync(this);
}

tNetGeneratorSync* tNetGeneratorSync::fOf(const tGeneratorLogic& generator)
{
    return dynamic_cast<tNetGeneratorSync*>(generator.fNetSync());
}

void tNetGeneratorSync::fAddSpawnedUnit(tUnitLogic& unit)
{
    if (mPlayer.fIsNull())
    {
        return;
    }
    // The generator's random stream lives on in mRandomState between calls, with one draw for each
    // unit. The third unit thus gets the third draw on every machine, whenever it is spawned
    // there.
    tRandom random(mRandomState);
    const f32 r = random.fFloatZeroToOne();
    mRandomState = random.fState();
    auto* tree = new tNetSpawnedUnitSync(fIsAuthority(), tRandom::fSeedFromDrawSingle(r), fTakeNextChildId());
    fAddChild(tree);
    tree->fAttach(unit);
    const tGeneratorLogic* generator = fGenerator();
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategorySpawnedUnit,
                                              generator != nullptr ? generator->fNetId() : -1, &unit);
}

s32 tNetGeneratorSync::fSyncIdOf(const tUnitLogic& unit)
{
    const tNetSyncComponent* tree = unit.fSpawnedUnitSync();
    // The wider signed result leaves -1 free to mean "no id", since a valid u16 id is never
    // negative.
    return tree != nullptr && tree->fSyncId() != cNoSyncId ? tree->fSyncId() : -1;
}

bool tNetGeneratorSync::fIsUnitReported(const tUnitLogic& unit) const
{
    const s32 id = fSyncIdOf(unit);
    return id >= 0 && std::find(mReported.begin(), mReported.end(), static_cast<u16>(id)) != mReported.end();
}

void tNetGeneratorSync::fReportUnitGone(const tUnitLogic& unit)
{
    const s32 id = fSyncIdOf(unit);
    if (id < 0)
    {
        return;
    }
    if (fIsAuthority())
    {
        mOutbox.push_back(static_cast<u16>(id));
        return;
    }
    const auto found = std::find(mReported.begin(), mReported.end(), static_cast<u16>(id));
    // The order of the reports carries no meaning, so the last one fills the gap instead of
    // shifting the rest. One call uses up one report.
    if (found != mReported.end())
    {
        *found = mReported.back();
        mReported.pop_back();
    }
}

bool tNetGeneratorSync::fCountUnitGone(tNetGeneratorSync* sync, const tUnitLogic& unit, bool forced)
{
    // A copy that has no report yet gets false and nothing changes, so the same unit can be asked
    // about again later. Without a component there is nobody to wait for and the unit counts at
    // once.
    const bool counted = sync == nullptr || sync->fIsAuthority() || forced || sync->fIsUnitReported(unit);
    if (counted && sync != nullptr)
    {
        sync->fReportUnitGone(unit);
    }
    return counted;
}

bool tNetGeneratorSync::fSerialize(tBinaryStream& stream)
{
    if (mOutbox.empty())
    {
        return false;
    }
    // The count has to fit its single byte. With 300 ids queued, 255 go now and 45 stay for the
    // next send; ten ids make a record of 1 + 10 * 2 = 21 bytes.
    const u32 count = std::min<u32>(static_cast<u32>(mOutbox.size()), 0xff);
    tArchiveWriter archive(stream);
    u8 countByte = static_cast<u8>(count);
    archive.fU8(countByte);
    for (u32 i = 0; i < count; ++i)
    {
        u16 id = mOutbox[i];
        archive.fU16(id);
    }
    mOutbox.erase(mOutbox.begin(), mOutbox.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

void tNetGeneratorSync::fDeserialize(tBinaryStream& stream)
{
    // Only the owner reports units gone: a record reaching the owner comes from a copy and is
    // not taken.
    if (fIsAuthority())
    {
        return;
    }
    tArchiveReader archive(stream);
    u8 count = 0;
    archive.fU8(count);
    // The announced length is checked before anything is stored: a count of 3 needs 6 more bytes,
    // so a record with only 2 left is dropped.
    if (!archive.fOk() || !stream.fCanRead(2u * count))
    {
        return;
    }
    // The ids go into a local list first, so a read that fails midway leaves mReported unchanged.
    std::vector<u16> ids(count, 0);
    for (u16& id : ids)
    {
        archive.fU16(id);
    }
    if (!archive.fOk())
    {
        return;
    }
    // Has to happen before the spawns are asked below, since a unit counts as reported only once
    // its id is in this list.
    mReported.insert(mReported.end(), ids.begin(), ids.end());
    // A unit that left here first is counted out as its report arrives, not a sweep later.
    if (const tGeneratorLogic* generator = fGenerator())
    {
        for (u32 i = 0; i < generator->fWaveSpawnCount(); ++i)
        {
            if (const tWaveSpawnPtr spawn{generator->fWaveSpawn(i)})
            {
                spawn->fCountOutReported();
            }
        }
    }
}

void tNetGeneratorSync::fOnOrphanEntry(const tNetSyncEntry& entry)
{
    // The entry is kept first, whichever of the returns below is taken.
    fKeepUnmadeChildEntry(entry);
    const tGeneratorLogic* const generator = fGenerator();
    // An id below the next child id belongs to a child that was already made here, so hurrying a
    // spawn could not bring it. After one unit the next id is 2: an entry for 3 hurries the spawn,
    // an entry for 1 does not.
    if (fIsAuthority() || generator == nullptr || entry.mId < fNextChildId())
    {
        return;
    }
    // The generator puts out the units of its spawns strictly one spawn after the other.
    for (u32 i = 0; i < generator->fWaveSpawnCount(); ++i)
    {
        tWaveSpawn* const spawn = generator->fWaveSpawn(i);
        // The first spawn still short of its total is the one at work, so only that one is hurried
        // and later spawns keep their pace.
        if (spawn != nullptr && spawn->fSpawnedCount() < spawn->fTotal())
        {
            spawn->fHurry();
            return;
        }
    }
}

bool tNetGeneratorSync::fIsFinished() const
{
    if (fGenerator() != nullptr)
    {
        return false;
    }
    const auto& children = fChildComponents();
    // Only spawned-unit trees keep the component going after its generator. The use lock is a
    // child too, but does not count here.
    return std::none_of(children.begin(), children.end(), [](const tNetSyncComponentPtr& child)
                        { return dynamic_cast<const tNetSpawnedUnitSync*>(child.fGetRawPtr()) != nullptr; });
}

void tNetGeneratorSync::fDeleteOwnedObjects()
{
    // The generator may still be alive when its tree is taken down, so its links to the root and
    // to this component are cut here. If it went first, only the children are left to clear.
    if (tGeneratorLogic* generator = fGenerator())
    {
        generator->fResetWaves();
        generator->fStopGenerating();
        generator->fSetActionNode(nullptr);
        generator->fSetNetSync(nullptr);
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}
} // namespace Gav
