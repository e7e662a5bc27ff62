#pragma once

// A mark on an entity (typically a character's equipment item) naming the weapons it stands
// for (script class "WeaponTagLogic"): the item's weapon id, its melee weapon id and the
// session statistic its shots count towards, which the equipment manager fills from the
// hero's row. It does nothing by itself; other code finds it through the entity's logic.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tWeaponTagLogic : public tDerivedLogic<tWeaponTagLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // The script class, derived from "Logic", with the three names read and written.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::tStringPtr mWeaponID;
    Ekr::tStringPtr mWeaponPlayerShotStat;
    Ekr::tStringPtr mMeleeWeaponID;
};
} // namespace Gav
