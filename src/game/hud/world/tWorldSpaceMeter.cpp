/*
 * Puts one meter canvas per viewing user in the in-game layer and parents the meter to the entity
 * it belongs to. fCreateOver makes and attaches it; fRemove lets it go through the base class.
 */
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
    // One warning serves for the whole meter, however many canvases are missing. Entries without a
    // canvas stay and still count in fControlCount.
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

tWorldSpaceMeterPtr tWorldSpaceMeter::fCreateOver(Ekr::u32 scriptEntry, Ekr::tEntity* owner,
                                                  const Ekr::Math::tVec3f& worldOffset)
{
    const tHudServices& hud = tHudServices::fGet();
    const tUserList users = hud.fViewingUsers();
    // With nobody to see the meter, or nothing to hang it on, the caller gets a null pointer,
    // which fRemove accepts.
    if (users.empty() || owner == nullptr)
    {
        return tWorldSpaceMeterPtr();
    }
    const tWorldSpaceMeterPtr meter(new tWorldSpaceMeter(hud.fHudScript(scriptEntry), users));
    meter->fSetWorldOffset(worldOffset);
    meter->fReparentDeferred(owner);
    return meter;
}

void tWorldSpaceMeter::fRemove(const tWorldSpaceMeterPtr& meter)
{
    if (!meter)
    {
        return;
    }
    meter->fRemoveFromOwner();
}
} // namespace Gav::Gui
