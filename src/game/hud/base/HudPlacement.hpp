#pragma once

// Where the HUD puts an element that opens over a player's view: into the HUD layer of the game
// world ("ingameui"), at the centre of the user's viewport rectangle (in the 1280 x 720 layout).

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tScriptObjectPtr;
class tUser;
} // namespace Ekr

namespace Gav::Gui
{
// Adds the element's canvas to the layer (once) and centres it on the user's viewport, at the
// depth given, else at the canvas's own; nothing without a canvas, the layer or a user.
void fAddToInGameLayerAtViewportCentre(Ekr::tScriptObjectPtr& element, const Ekr::tUser* user,
                                       const Ekr::f32* depth = nullptr);
} // namespace Gav::Gui
