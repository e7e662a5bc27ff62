#include "game/hud/world/tWorldSpaceMeter.hpp"

#include "engine/base/debug/Log.hpp"
#include "game/hud/base/tHudServices.hpp"

namespace Gav::Gui
{
tWorldSpaceMeter::tWorldSpaceMeter(const Ekr::tResourcePtr& controlScript, const tUserList& users)
    : Ekr::Gui::tWorldSpaceControl(Ekr::tStringPtr(cCreateFunction))
{
    if (Ekr::Gui::tCanvasFrame* const layer = tHudServices::fGet().fHudLayer(tHudServices::cInGameLayer))
    {
        fCreateControls(controlScript, users, *layer);
    }
    for (Ekr::u32 i = 0; i < fControlCount(); ++i)
    {
        if (fCanvas(i) == nullptr)
        {
            Ekr::fLogRaw(0, "Warning: a world-space meter's control script made no control; its commands are "
                            "passed by\n");
            break;
        }
    }
}
} // namespace Gav::Gui
