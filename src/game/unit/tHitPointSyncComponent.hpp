#pragma once

#include "game/unit/state/tHitRecord.hpp"
#include "game/level/net/tNetSyncComponent.hpp"

#include <vector>

namespace Gav
{
class tUnitLogic;

// Hit points: the authority applies the hits it is handed and records the changes for the
// peers; a copy queues them, to be applied as the authority's state arrives.
class tHitPointSyncComponent : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;

    // The damage the unit took (0 while the hit waits in a copy's queue).
    Ekr::f32 fHandOver(tUnitLogic& unit, const tHitRecord& hit);
    // A gain of hit points (regeneration, a reset) to replicate.
    void fRecordGain(Ekr::f32 amount) noexcept { mDelta += amount; }
    // The change recorded since the last send, and taking it for sending.
    Ekr::f32 fRecordedDelta() const noexcept { return mDelta; }
    Ekr::f32 fTakeRecordedDelta() noexcept
    {
        const Ekr::f32 delta = mDelta;
        mDelta = 0.0f;
        return delta;
    }
    // Applies the queued hits to their units, once a frame.
    void fApplyQueuedHits();
    Ekr::u32 fQueuedHitCount() const noexcept { return static_cast<Ekr::u32>(mQueued.size()); }

private:
    struct tQueuedHit
    {
        Ekr::tEntityWeakPtr mUnit;
        tHitRecordPtr mHit;
    };
    Ekr::f32 mDelta = 0.0f;
    std::vector<tQueuedHit> mQueued;
};
} // namespace Gav
