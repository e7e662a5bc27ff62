#include "game/player/tScreenSpaceHealthBarList.hpp"

#include "game/controls/tBaseInGameMenu.hpp"
#include "game/hud/base/HudScriptClass.hpp"
#include "game/player/tInGameMenu.hpp"

#include "engine/scene/world/tLogic.hpp"

namespace Gav::Gui
{
void tScreenSpaceHealthBarList::fAddBoss(Ekr::tThreadSafeRefCounter& boss, const Ekr::tStringPtr& icon,
                                         const std::u16string& name, Ekr::u32 stageCount)
{
    mBosses.fPushBack(Ekr::tRefCounterPtr<Ekr::tThreadSafeRefCounter>(&boss));
    fForEachHud([&](tInGameMenu& hud) { hud.fShowBossHealthBar(icon, name, stageCount); });
}

void tScreenSpaceHealthBarList::fAddBoss(Ekr::tLogic& boss)
{
    Ekr::tStringPtr icon;
    std::u16string name;
    Ekr::u32 stages = 0;
    tMenuServices::fGet().fBossBar(boss, icon, name, stages);
    fAddBoss(boss, icon, name, stages);
}

void tScreenSpaceHealthBarList::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName, tHudScriptClass<tScreenSpaceHealthBarList>(vm.fVm()));
}

void tScreenSpaceHealthBarList::fHideAll()
{
    fForEachHud([](tInGameMenu& hud) { hud.fHideBossHealthBar(); });
}

void tScreenSpaceHealthBarList::fSetHealth(Ekr::f32 fraction)
{
    fForEachHud([fraction](tInGameMenu& hud) { hud.fUpdateBossHealth(fraction); });
}

void tScreenSpaceHealthBarList::fSetStage(Ekr::u32 stage, Ekr::f32 value)
{
    fForEachHud([stage, value](tInGameMenu& hud) { hud.fUpdateBossStage(stage, value); });
}

void tScreenSpaceHealthBarList::fSetColor(Ekr::f32 r, Ekr::f32 g, Ekr::f32 b, Ekr::f32 a)
{
    fForEachHud([=](tInGameMenu& hud) { hud.fUpdateBossHealthColor(r, g, b, a); });
}
} // namespace Gav::Gui
