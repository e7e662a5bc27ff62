#pragma once

// The weapon-bank state of one networked unit. Attached, it is the unit's state-event component:
// the unit's fire and overcharge records queue on it, and its authority decides whether the unit
// runs AI fire. The records' wire form is not built yet: the component sends nothing of its own.

#include "game/unit/tStateEventSyncComponent.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tUnitLogic;

class tNetWeaponBankSync : public tStateEventSyncComponent
{
public:
    using tStateEventSyncComponent::tStateEventSyncComponent;

    void fAttach(tUnitLogic& unit);
    tUnitLogic* fUnit() const noexcept;

private:
    Ekr::tEntityWeakPtr mUnit;
};
} // namespace Gav
