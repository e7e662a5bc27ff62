#include "game/level/tLevelLogic.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

void tLevelLogic::fOnWaveListFinished(tWaveList& list)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    fCallScriptHook("OnWaveListFinished", vm != nullptr ? fMakeCountedScriptInstance(vm, &list) : tScriptObject());
}

tWaveList* tLevelLogic::fAddWaveList(const tStringPtr& name)
{
    return mWaveManager ? mWaveManager->fAddWaveList(name) : nullptr;
}

namespace
{
tStringPtr fSuffixed(const tStringPtr& name, const std::function<tStringPtr()>& suffix)
{
    const tStringPtr part = suffix ? suffix() : tStringPtr();
    return part.fEmpty() ? name : tStringPtr((std::string(name.fCStr()) + "_" + part.fCStr()).c_str());
}
} // namespace

tWaveList* tLevelLogic::fAddAllyWaveList(const tStringPtr& name)
{
    return fAddWaveList(fSuffixed(name, tWaveManager::fHost().mAllyHeroRow));
}

tWaveList* tLevelLogic::fAddEnemyWaveList(const tStringPtr& name)
{
    return fAddWaveList(fSuffixed(name, tWaveManager::fHost().mEnemyHeroName));
}

tWaveList* tLevelLogic::fWaveList(s32 index) const noexcept
{
    return mWaveManager && index >= 0 ? mWaveManager->fList(static_cast<u32>(index)) : nullptr;
}

u32 tLevelLogic::fWaveListCount() const noexcept
{
    return mWaveManager ? static_cast<u32>(mWaveManager->fLists().size()) : 0u;
}

void tLevelLogic::fSetUIWaveList(const tStringPtr& name)
{
    if (mWaveManager)
    {
        mWaveManager->fSetUIWaveList(name);
    }
}

void tLevelLogic::fShowWaveListUI(s32 index)
{
    if (mWaveManager && index == 0)
    {
        mWaveManager->fSetUIWaveList(tStringPtr());
        mWaveManager->fClearUIWaveList();
    }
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
