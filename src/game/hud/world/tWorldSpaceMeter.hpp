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
    // The entries of the UI script table that owners make their meters from.
    static constexpr Ekr::u32 cTurretIndicatorScript = 16;
    static constexpr Ekr::u32 cUnitPickupIndicatorScript = 17;
    static constexpr Ekr::u32 cGeneratorWaveLaunchIndicatorScript = 33;

    tWorldSpaceMeter(const Ekr::tResourcePtr& controlScript, const tUserList& users);

    // An owner's meter: made from the script of the entry for the users who see the world's
    // indicators, floating at the world offset in the owner's space and hung below the owner
    // (once the owner's scene graph takes it). Null while nobody sees it: the owner then
    // shows nothing.
    static Ekr::tRefCounterPtr<tWorldSpaceMeter> fCreateOver(Ekr::u32 scriptEntry, Ekr::tEntity* owner,
                                                             const Ekr::Math::tVec3f& worldOffset);
    // Takes the meter off its owner: deleted with its scene graph's next pass, at once outside
    // one. Null does nothing.
    static void fRemove(const Ekr::tRefCounterPtr<tWorldSpaceMeter>& meter);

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
