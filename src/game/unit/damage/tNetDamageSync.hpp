#pragma once

// The hit points of one networked unit: child 0 of every unit's state tree. Attached, it is the
// unit's hit-point component, through which every hit on the unit passes (the authority applies
// hits, a copy queues them for the authority's state); its damage records travel with the
// unit's tree.

#include "game/unit/tHitPointSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"
#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
class tNetDamageSync : public tUnitLinkedSync<tHitPointSyncComponent>
{
public:
    using tUnitLinkedSync::tUnitLinkedSync;
    // The unit hands its hits to this component from now on.
    void fAttach(tUnitLogic& unit)
    {
        unit.fSetHitPointComponent(this);
        fLink(unit);
    }

protected:
    tUnitLogic* fRecordsUnit() const override { return fUnit(); }
};
} // namespace Gav
