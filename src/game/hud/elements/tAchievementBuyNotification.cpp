/*
 * Builds the notice's canvas and gives its script the player and index. It belongs to no user, so
 * fUser() is null.
 */
#include "game/hud/elements/tAchievementBuyNotification.hpp"

#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tAchievementBuyNotification::tAchievementBuyNotification(const Ekr::tResourcePtr& script,
                                                         const Ekr::tScriptObject& player, Ekr::s32 index)
    : tHudElement(script, nullptr), mIndex(index), mPlayer(player)
{
    // Index and player are already set by the initialisers, so the creation function can read
    // both.
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateAchievementBuyNotification"), this);
}

void tAchievementBuyNotification::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName, tHudScriptClass<tAchievementBuyNotification>(vm.fVm())
                                                .fProp("Player", &tAchievementBuyNotification::fPlayer)
                                                .fVar("Index", &tAchievementBuyNotification::mIndex));
}
} // namespace Gav::Gui
