#pragma once

// The weapons' AI targets of one networked unit, sent by network id. Only the link to its unit
// is built: the component sends nothing of its own yet.

#include "game/level/tNetSyncComponent.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tUnitLogic;

class tNetWeaponTargetSync : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;

    void fAttach(tUnitLogic& unit);
    tUnitLogic* fUnit() const noexcept;

private:
    Ekr::tEntityWeakPtr mUnit;
};
} // namespace Gav
