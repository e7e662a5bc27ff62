#include "game/unit/tHitPointSyncComponent.hpp"

#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
using namespace Ekr;

f32 tHitPointSyncComponent::fHandOver(tUnitLogic& unit, const tHitRecord& hit)
{
    if (fIsAuthority())
    {
        const f32 damage = unit.fReceiveHitWithOption(hit);
        mDelta -= damage;
        return damage;
    }
    tQueuedHit queued;
    queued.mUnit.fReset(&unit);
    queued.mHit = tHitRecordPtr(new tHitRecord(hit));
    mQueued.push_back(queued);
    return 0.0f;
}

void tHitPointSyncComponent::fApplyQueuedHits()
{
    std::vector<tQueuedHit> queued;
    queued.swap(mQueued);
    for (const tQueuedHit& entry : queued)
    {
        if (tUnitLogic* unit = static_cast<tUnitLogic*>(entry.mUnit.fGet()))
        {
            unit->fReceiveHitWithOption(*entry.mHit);
        }
    }
}
} // namespace Gav
