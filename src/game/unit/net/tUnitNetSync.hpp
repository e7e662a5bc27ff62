#pragma once

// The network replicator a vehicle holds: it records the logic events the peers must hear
// (user control begin and end, the goal box reached), keeps the vehicle's turrets as child
// components, and smooths the transform the authority sends on the machines that do not drive
// the vehicle. The network code makes it and hands it to the vehicle.

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/net/tNetSyncComponent.hpp"

#include <vector>

namespace Gav
{
// Follows the latest transform received: each update closes cRate x dt of the gap (all of it
// from 1/cRate s on), the orientation by slerp.
class tNetTransformInterpolator
{
public:
    static constexpr Ekr::f32 cRate = 10.0f;

    // Current and target both.
    void fSetInitial(const Ekr::Math::tVec3f& position, const Ekr::Math::tQuatf& orientation) noexcept;
    void fSetTarget(const Ekr::Math::tVec3f& position, const Ekr::Math::tQuatf& orientation) noexcept;
    void fUpdate(Ekr::f32 dt) noexcept;
    const Ekr::Math::tVec3f& fPosition() const noexcept { return mPosition; }
    const Ekr::Math::tQuatf& fOrientation() const noexcept { return mOrientation; }
    // The current orientation and position as a transform.
    Ekr::Math::tMat3f fXForm() const noexcept;

private:
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tQuatf mOrientation = Ekr::Math::tQuatf::cIdentity;
    Ekr::Math::tVec3f mTargetPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tQuatf mTargetOrientation = Ekr::Math::tQuatf::cIdentity;
};

class tUnitNetSync : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;

    // The logic events recorded for the peers, in order.
    void fRecordEvent(Ekr::u32 eventId) { mEvents.push_back(eventId); }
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
