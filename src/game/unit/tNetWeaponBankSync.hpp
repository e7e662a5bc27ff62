#pragma once

// The weapon-bank state of one networked unit. Attached, it is the unit's state-event component:
// the unit's fire and overcharge records queue on it, and its authority decides whether the unit
// runs AI fire. The records' wire form is not built yet: the component sends nothing of its own.

#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"
#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
class tNetWeaponBankSync : public tUnitLinkedSync<tStateEventSyncComponent>
{
public:
    using tUnitLinkedSync::tUnitLinkedSync;
    void fAttach(tUnitLogic& unit)
    {
        unit.fSetStateEvents(this);
        fLink(unit);
    }
};
} // namespace Gav
