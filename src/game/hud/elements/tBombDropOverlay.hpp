#pragma once

// The bomb-drop overlay of the RTS camera: a script canvas with a post-effect look of its own
// that the script may set. Showing it puts a copy of the look in force on top of the user's
// viewport's stack; hiding it takes the top off again, so two shows stack two copies and each
// hide removes one.

#include "game/camera/tGamePostEffectsData.hpp"
#include "game/hud/base/tHudElement.hpp"

namespace Gav
{
class tGamePostEffectManager;
}

namespace Gav::Gui
{
class tBombDropOverlay : public tHudElement
{
public:
    static constexpr const char* cScriptName = "BombDropOverlay";

    // The script file the camera was given, in its compiled form; the manager whose viewport
    // stacks the look joins (none: the look is only kept).
    tBombDropOverlay(const Ekr::tResourcePtr& script, Ekr::tUser* user, tGamePostEffectManager* postEffects);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // "Show"(shown, player), then the look pushed on or removed from the user's viewport.
    void fShow(bool shown, const Ekr::tScriptObject& player);
    // "SetAngle" with the angle negated.
    void fSetAngle(Ekr::f32 angle) { fForward("SetAngle", -angle); }
    tGamePostEffectsData* fPostEffectData() noexcept { return &mLook; }

private:
    tGamePostEffectManager* mPostEffects;
    tGamePostEffectsData mLook;
};
using tBombDropOverlayPtr = Ekr::tRefCounterPtr<tBombDropOverlay>;
} // namespace Gav::Gui
