/*
 * Tells the overlay's script to show or hide, and keeps the post-effect stack of the user's
 * viewport in step. The script edits the element's own look through PostEffectData.
 */
#include "game/hud/elements/tBombDropOverlay.hpp"

#include "game/camera/tGamePostEffectManager.hpp"
#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tBombDropOverlay::tBombDropOverlay(const Ekr::tResourcePtr& script, Ekr::tUser* user,
                                   tGamePostEffectManager* postEffects)
    : tHudElement(script, user), mPostEffects(postEffects)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateBarrageOverlay"), this);
}

void tBombDropOverlay::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName, tHudScriptClass<tBombDropOverlay>(vm.fVm())
                                                .fProp("User", &tHudElement::fUser)
                                                .fProp("PostEffectData", &tBombDropOverlay::fPostEffectData));
}

void tBombDropOverlay::fShow(bool shown, const Ekr::tScriptObject& player)
{
    fForward("Show", shown ? 1 : 0, player);
    Ekr::tUser* const user = fUser();
    // The script has been told by now; only the look is skipped. Viewport indices double as row
    // numbers, so with 2 rows only 0 and 1 pass.
    if (mPostEffects == nullptr || user == nullptr || user->fViewportIndex() < 0 ||
        static_cast<Ekr::u32>(user->fViewportIndex()) >= mPostEffects->fRowCount())
    {
        return;
    }
    // Read afresh on each call: a hide reaches the stack its show used only while the user's
    // viewport index stays the same.
    const Ekr::u32 index = static_cast<Ekr::u32>(user->fViewportIndex());
    if (shown)
    {
        mPostEffects->fAddPostEffectOverlay(mLook, index);
    }
    else
    {
        mPostEffects->fRemovePostEffectOverlay(index);
    }
}
} // namespace Gav::Gui
