#pragma once

// The hit points of one networked unit: child 0 of every unit's state tree. Attached, it is the
// unit's hit-point component, through which every hit on the unit passes (the authority applies
// hits, a copy queues them for the authority's state). The damage records' wire form is not
// built yet: the component sends nothing of its own.

#include "game/unit/tHitPointSyncComponent.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tUnitLogic;

class tNetDamageSync : public tHitPointSyncComponent
{
public:
    using tHitPointSyncComponent::tHitPointSyncComponent;

    // Links the unit, which from then on hands its hits to this component.
    void fAttach(tUnitLogic& unit);
    tUnitLogic* fUnit() const noexcept;

private:
    Ekr::tEntityWeakPtr mUnit;
};
} // namespace Gav
