/*
 * Carries cargo drops from the authority to its peers as pairs of record index and batches
 * remaining. The authority's cargo records pairs as it drops, and serializing sends them and takes
 * them off the list. A peer feeds received pairs through the same recording step, and its cargo
 * reads them on its tick to begin drops and catch up. Each dropped unit also gets a child
 * component here, with a seed and an id drawn in spawn order.
 */
#include "game/unit/tCargoNetSync.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/net/tNetSyncArray.hpp"
#include "game/unit/tCargo.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/math/tRandom.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
tCargoNetSync::tDroppedUnitMaker gDroppedUnitMaker = nullptr;
}

void tCargoNetSync::fSetDroppedUnitMaker(tDroppedUnitMaker maker) noexcept
{
    gDroppedUnitMaker = maker;
}

tCargoNetSync::tDroppedUnitMaker tCargoNetSync::fDroppedUnitMaker() noexcept
{
    return gDroppedUnitMaker;
}

tCargoNetSync::~tCargoNetSync() = default;

void tCargoNetSync::fAttach(tUnitLogic& carrier)
{
    // The old carrier is unlinked only while its cargo still points here, so a link it has since
    // been given to another component survives.
    if (tUnitLogic* previous = fCarrier(); previous != nullptr && previous->fCargoIfAny() != nullptr &&
                                           previous->fCargoIfAny()->fNetSync() == this)
    {
        previous->fCargoIfAny()->fSetNetSync(tCargoNetSyncPtr());
    }
    mCarrier.fReset(&carrier);
    carrier.fCargo().fSetNetSync(tCargoNetSyncPtr(this));
}

tUnitLogic* tCargoNetSync::fCarrier() const noexcept
{
    return static_cast<tUnitLogic*>(mCarrier.fGet());
}

void tCargoNetSync::fRecord(Ekr::s32 index, Ekr::s32 remaining)
{
    // Progress of one drop folds into the last pair: (0, 3) then (0, 2) leaves just (0, 2). A pair
    // at zero is closed, so a repeat of the same index after (0, 0) is appended as a new drop.
    if (!mPairs.empty() && mPairs.back().mIndex == index && mPairs.back().mRemaining != 0)
    {
        mPairs.back().mRemaining = remaining;
        return;
    }
    mPairs.push_back(tPair{index, remaining});
}

void tCargoNetSync::fStartPendingDrop(tCargo& cargo)
{
    // Finished drops go first, so the last pair left is one with batches still to spawn.
    mPairs.erase(
        std::remove_if(mPairs.begin(), mPairs.end(), [](const tPair& p) { return p.mRemaining == 0; }),
        mPairs.end());
    if (!mPairs.empty())
    {
        cargo.fBeginDrop(mPairs.back().mIndex);
    }
}

void tCargoNetSync::fRegisterSpawned(tUnitLogic& unit)
{
    // One draw and one id are used per unit, even without a maker. Two sides that start from the
    // same state and register units in the same order therefore get matching seeds and ids.
    Ekr::tRandom random(mRandomState);
    const Ekr::f32 r = random.fFloatZeroToOne();
    mRandomState = random.fState();
    const Ekr::u32 seed = Ekr::tRandom::fSeedFromDrawSingle(r);
    const Ekr::u16 id = fTakeNextChildId();
    tNetSyncComponentPtr tree(gDroppedUnitMaker != nullptr ? gDroppedUnitMaker(fIsAuthority(), seed, id, unit)
                                                             : nullptr);
    // A maker that returns nothing, or a tree under another id, is replaced by a plain component,
    // so the child always carries the id taken for it.
    if (!tree || tree->fSyncId() != id)
    {
        tree = new tNetSyncComponent(fIsAuthority(), id);
    }
    fAddChild(tree.fGetRawPtr());
    const tUnitLogic* carrier = fCarrier();
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategorySpawnedUnit,
                                              carrier != nullptr ? carrier->fNetId() : -1, &unit);
}

bool tCargoNetSync::fSerialize(Ekr::tBinaryStream& stream)
{
    if (!fIsAuthority() || fCarrier() == nullptr || mPairs.empty())
    {
        return false;
    }
    // One message holds at most cMaxCount pairs; the rest stay queued in order for the next call.
    const std::size_t sent = std::min<std::size_t>(mPairs.size(), NetSyncArray::cMaxCount);
    std::vector<tPair> batch(mPairs.begin(), mPairs.begin() + static_cast<std::ptrdiff_t>(sent));
    tArchiveWriter archive(stream);
    fWriteCountedArray(archive, batch);
    // With the sent pairs gone, the next progress report starts a new pair here, and the peer
    // folds it into the one it already has.
    mPairs.erase(mPairs.begin(), mPairs.begin() + static_cast<std::ptrdiff_t>(sent));
    return true;
}

void tCargoNetSync::fDeserialize(Ekr::tBinaryStream& stream)
{
    if (fIsAuthority())
    {
        return;
    }
    tArchiveReader archive(stream);
    std::vector<tPair> received;
    // An array that fails to read is dropped whole; none of its pairs are recorded.
    if (!fReadCountedArray(archive, received))
    {
        return;
    }
    for (const tPair& pair : received)
    {
        fRecord(pair.mIndex, pair.mRemaining);
    }
}

bool tCargoNetSync::fIsFinished() const
{
    // Its children are the dropped units' trees, dropped once finished.
    return fCarrier() == nullptr && fChildComponents().empty();
}
} // namespace Gav
