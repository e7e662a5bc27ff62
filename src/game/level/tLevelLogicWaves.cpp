#include "game/level/tLevelLogic.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

void tLevelLogic::fOnWaveListFinished(tWaveList& list)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    fCallScriptHook("OnWaveListFinished", vm != nullptr ? fMakeCountedScriptInstance(vm, &list) : tScriptObject());
}

void tLevelLogic::fOnNoWavesOrEnemiesLeft()
{
    fCallScriptHook("OnNoWavesOrEnemiesLeft");
}

bool tLevelLogic::fHasTrenchStartFor(const tStringPtr& trenchName) const
{
    for (u32 i = 0; i < fPathStartCount(cTrenchStart); ++i)
    {
        const tPathEntity* start = fPathStart(cTrenchStart, i);
        if (start == nullptr || start->fGetNameStr().fEmpty() || start->fQueryEnumValue(cEnumUnitType, -1) != -1)
        {
            continue;
        }
        if (trenchName.fEmpty() || StringUtil::fFindNoCase(start->fGetName(), trenchName.fCStr()) != nullptr)
        {
            return true;
        }
    }
    return false;
}
} // namespace Gav
