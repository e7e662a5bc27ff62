#pragma once

// The weapons' aim points of one networked unit. Only the link to its unit is built: the
// component sends nothing of its own yet.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

namespace Gav
{
class tNetWeaponAimSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    using tUnitLinkedSync::tUnitLinkedSync;
    void fAttach(tUnitLogic& unit) { fLink(unit); }
};
} // namespace Gav
