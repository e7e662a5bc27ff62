#pragma once

// The network replicator a vehicle holds: it records the logic events the peers must hear
// (user control begin and end, the goal box reached), keeps the vehicle's turrets as child
// components, and smooths the transform the authority sends on the machines that do not drive
// the vehicle. The network code makes it and hands it to the vehicle.

#include "engine/scene/world/tEntity.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tNetTransformInterpolator.hpp"

#include <vector>

namespace Gav
{
class tUnitNetSync : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;

    // The logic events recorded for the peers, in order.
    virtual void fRecordEvent(Ekr::u32 eventId) { mEvents.push_back(eventId); }
    const std::vector<Ekr::u32>& fEvents() const noexcept { return mEvents; }
    // A turret of the vehicle replicated as a child component.
    void fAddChild(Ekr::tEntity* entity) { mChildren.emplace_back(entity); }
    const std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>>& fChildren() const noexcept { return mChildren; }
    tNetTransformInterpolator& fInterpolator() noexcept { return mInterpolator; }

private:
    std::vector<Ekr::u32> mEvents;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mChildren;
    tNetTransformInterpolator mInterpolator;
};

using tUnitNetSyncPtr = Ekr::tRefCounterPtr<tUnitNetSync>;
} // namespace Gav
