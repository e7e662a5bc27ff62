/*
 * Turns each boss event of a level into one call per local player's in-game menu, so that the HUDs
 * show the same bar. A boss given as a logic is first described by the menu services and then
 * takes the same path as one given with icon, name and stage count. Adding a boss is the one event
 * that changes the list itself; health, stage and colour are passed on without being stored.
 */
#include "game/player/tScreenSpaceHealthBarList.hpp"

#include "game/controls/tBaseInGameMenu.hpp"
#include "game/hud/base/HudScriptClass.hpp"
#include "game/hud/base/tHudServices.hpp"
#include "game/player/tInGameMenu.hpp"

#include "engine/scene/world/tLogic.hpp"
#include "engine/user/tUser.hpp"

namespace Gav::Gui
{
tScreenSpaceHealthBarList::tScreenSpaceHealthBarList(tForEachHud forEachHud, const Ekr::tResourcePtr& script,
                                                     Ekr::tUser* user)
    : tBossHealthBars(script), mUser(user), mForEachHud(std::move(forEachHud))
{
    if (script)
    {
        fCreateCanvas(Ekr::tStringPtr(cCreateFunction), this);
    }
}

tScreenSpaceHealthBarList::~tScreenSpaceHealthBarList() = default;

void tScreenSpaceHealthBarList::fPutOnHudLayer(const char* layer)
{
    Ekr::Gui::tCanvasFrame* const frame = tHudServices::fGet().fHudLayer(layer);
    // A layer that is not found, or a list built without a script and so without a canvas, leaves
    // everything as it was.
    if (frame != nullptr && mCanvas.fNative() != nullptr)
    {
        fAddToFrame(*frame);
    }
}

void tScreenSpaceHealthBarList::fAddBoss(Ekr::tThreadSafeRefCounter& boss, const Ekr::tStringPtr& icon,
                                         const std::u16string& name, Ekr::u32 stageCount)
{
    // The counted pointer keeps the boss alive as long as the list, and nothing checks for
    // duplicates: a boss added twice is held twice.
    mBosses.fPushBack(Ekr::tRefCounterPtr<Ekr::tThreadSafeRefCounter>(&boss));
    fForEachHud([&](tInGameMenu& hud) { hud.fShowBossHealthBar(icon, name, stageCount); });
}

void tScreenSpaceHealthBarList::fAddBoss(Ekr::tLogic& boss)
{
    Ekr::tStringPtr icon;
    std::u16string name;
    Ekr::u32 stages = 0;
    // The locals start empty, so a logic for which nothing is filled in still gives a defined bar
    // with zero stages.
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

void tScreenSpaceHealthBarList::fSetColor(const Ekr::Math::tVec4f& colour)
{
    // The capture by reference relies on the visitor making its calls before it returns.
    fForEachHud([&colour](tInGameMenu& hud)
                { hud.fUpdateBossHealthColor(colour.x, colour.y, colour.z, colour.w); });
}
} // namespace Gav::Gui
