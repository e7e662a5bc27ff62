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
    // A tree of its own for a breakable unit below the parent (a player's root): the parent's
    // authority and next child id, attached to the unit and added. Null for an entity that is
    // no unit.
    static tNetDamageSync* fAddDamageTree(tNetSyncComponent& parent, Ekr::tEntity& unit)
    {
        tUnitLogic* const logic = tUnitLogic::fFromEntity(&unit);
        if (logic == nullptr)
        {
            return nullptr;
        }
        auto* const tree = new tNetDamageSync(parent.fIsAuthority(), parent.fTakeNextChildId());
        parent.fAddChild(tree);
        tree->fAttach(*logic);
        return tree;
    }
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
