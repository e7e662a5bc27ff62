/*
 * Makes the bar's canvases for the given users if the in-game layer exists; without it the
 * constructor makes none.
 */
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

} // namespace Gav::Gui
