/*
 * Keeps a C++ copy of the spawned texts beside the script's canvas; mVisible decides whether a new
 * text is stored and forwarded or dropped.
 */
#include "game/hud/elements/tScreenSpaceNotification.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::Gui
{
tScreenSpaceNotification::tScreenSpaceNotification(const Ekr::tResourcePtr& script, Ekr::tUser* user)
    : tHudElement(script, user)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateScreenSpaceNotification"), this);
}

void tScreenSpaceNotification::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(
        "ScreenSpaceNotification",
        Ekr::tScriptClass<tScreenSpaceNotification, Ekr::tScriptNoConstructor<tScreenSpaceNotification>>(
            vm.fVm()));
}

void tScreenSpaceNotification::fSetVisible(bool visible)
{
    mVisible = visible ? 1 : 0;
    fSetCanvasHidden(!visible);
    // Hiding empties both the stored texts and the script's, so neither brings old texts back when
    // the line is shown again.
    if (!visible)
    {
        mTexts.clear();
        fForward("Clear");
    }
}

void tScreenSpaceNotification::fSpawnText(const std::string& text, const Ekr::Math::tVec4f& colour)
{
    if (mVisible != 0)
    {
        // A 17th text pushes out the oldest, so mTexts holds at most 16.
        if (mTexts.size() >= cKeptTexts)
        {
            mTexts.erase(mTexts.begin());
        }
        mTexts.push_back(tText{text, colour});
        fForward("SpawnText", text, colour);
    }
}
} // namespace Gav::Gui
