/*
 * Puts a HUD element's canvas in the in-game layer and moves it to the middle of its user's own
 * viewport, so in split screen it stands in that player's part.
 */
#include "game/hud/base/HudPlacement.hpp"

#include "game/hud/base/tHudServices.hpp"

#include "engine/math/tRect.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"
#include "engine/user/tUser.hpp"

namespace Gav::Gui
{
void fAddToInGameLayerAtViewportCentre(Ekr::tScriptObjectPtr& element, const Ekr::tUser* user,
                                       const Ekr::f32* depth)
{
    Ekr::Gui::tCanvas* const canvas = element.fCanvas().fNative();
    Ekr::Gui::tCanvasFrame* const layer = tHudServices::fGet().fHudLayer(tHudServices::cInGameLayer);
    // Without a canvas, layer or user, the element keeps its parent and position.
    if (canvas == nullptr || layer == nullptr || user == nullptr)
    {
        return;
    }
    // Repeated calls only move a canvas the layer already holds.
    if (canvas->fParent() != layer)
    {
        element.fAddToFrame(*layer);
    }
    const Ekr::Math::tRect rect = user->fComputeViewportRect();
    // A view from 640 to 1280 across gives x = 960; a null depth keeps the canvas's current z.
    canvas->fSetPosition(Ekr::Math::tVec3f((rect.mLeft + rect.mRight) * 0.5f,
                                           (rect.mTop + rect.mBottom) * 0.5f,
                                           depth != nullptr ? *depth : canvas->fPosition().z));
}
} // namespace Gav::Gui
