#include "game/hud/world/tUnitHealthBar.hpp"

#include "game/hud/base/tHudServices.hpp"

namespace Gav::Gui
{
tUnitHealthBar::tUnitHealthBar(const tUserList& users)
    : Ekr::Gui::tWorldSpaceControl(Ekr::tStringPtr("CanvasCreateControl"))
{
    const tHudServices& hud = tHudServices::fGet();
    if (Ekr::Gui::tCanvasFrame* const layer = hud.fHudLayer(tHudServices::cInGameLayer))
    {
        fCreateControls(hud.fHudScript(cHudScriptSlot), users, *layer);
    }
}

void tUnitHealthBar::fCallForUser(const char* name, Ekr::f32 value, const Ekr::tUser* user)
{
    if (user == nullptr)
    {
        return;
    }
    for (const tEntry& entry : mEntries)
    {
        if (entry.mUser.fGetRawPtr() == user && entry.mControl->fCanvas().fNative() != nullptr)
        {
            entry.mControl->fCallMethod(name, fClampUnit(value));
            return;
        }
    }
}
} // namespace Gav::Gui
