#pragma once

// A small indicator over a game object on every local user's view (a turret's indicator, a
// unit's pickup indicator, a generator's wave-launch indicator): a bar with a percentage, an
// icon and an optional caption. Its look is its control script's: the meter makes one control
// per user with the script's "CanvasCreateControl" in the "ingameui" layer and sends the six
// commands to every control, in the order of the users. The meter keeps none of that state. A
// control whose creation made no canvas stays in the list, empty, is logged once and is passed
// by. Main thread only.

#include "game/hud/world/tWorldSpaceControl.hpp"

#include "engine/base/files/tFilePathPtr.hpp"

namespace Gav::Gui
{
class tWorldSpaceMeter : public Ekr::Gui::tWorldSpaceControl
{
public:
    static constexpr const char* cCreateFunction = "CanvasCreateControl";

    tWorldSpaceMeter(const Ekr::tResourcePtr& controlScript, const tUserList& users);

    void fShow() { fCallOnEach("Show"); }
    void fHide() { fCallOnEach("Hide"); }
    // The icon's path as text; no path sends the empty text.
    void fSetIcon(const Ekr::tFilePathPtr& path) { fCallOnEach("SetIcon", path); }
    void fShowCapText() { fCallOnEach("ShowCapText"); }
    void fHideCapText() { fCallOnEach("HideCapText"); }
    // Sent as it is: owners pass what their control script expects.
    void fSetPercent(Ekr::f32 percent) { fCallOnEach("SetPercent", percent); }
};
using tWorldSpaceMeterPtr = Ekr::tRefCounterPtr<tWorldSpaceMeter>;
} // namespace Gav::Gui
