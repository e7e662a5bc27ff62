#pragma once

// What a unit's script face asks of the paths it walks, which sit above the units: the script
// instance of the unit's path ("UnitPath"). The paths provide it once their script class is
// exported; without them a unit shows no path.

#include "engine/script/tScriptObject.hpp"
#include "game/services/tService.hpp"

namespace Gav
{
class tUnitLogic;

class tUnitPathServices : public tService<tUnitPathServices>
{
public:
    virtual ~tUnitPathServices() = default;

    // The script instance of the unit's path; null when it has none.
    virtual Ekr::tScriptObject fUnitPathScript(tUnitLogic& /*unit*/) { return Ekr::tScriptObject(); }
};
} // namespace Gav
