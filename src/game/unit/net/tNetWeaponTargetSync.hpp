#pragma once

// The weapons' AI targets of one networked unit, sent by network id. Only the link to its unit
// is built: the component sends nothing of its own yet.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

namespace Gav
{
class tNetWeaponTargetSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    using tUnitLinkedSync::tUnitLinkedSync;
    void fAttach(tUnitLogic& unit) { fLink(unit); }
};
} // namespace Gav
