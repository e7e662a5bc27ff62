/*
 * Moves and fades a combo meter one step per update, then sends its colour, count, timer and alpha
 * to the script. Position and alpha carry over between updates.
 */
#include "game/hud/elements/tComboTimerUI.hpp"

#include "game/hud/base/HudScriptClass.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav::Gui
{
namespace
{
// Both are fractions of the remaining distance covered per update, not per second, so the speed
// follows the update rate.
Ekr::tDevVarFloat gPositionLerp("Gameplay_Stats_Combos_PositionLerp", 0.25f);
Ekr::tDevVarFloat gAlphaLerp("Gameplay_Stats_Combos_AlphaLerp", 0.25f);
} // namespace

tComboTimerUI::tComboTimerUI(const Ekr::tResourcePtr& script, Ekr::tUser* user,
                             const Ekr::tStringPtr& texture)
    : tHudElement(script, user)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateComboTimerUI"), this);
    fForward("SetTexture", texture);
}

void tComboTimerUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName, tHudScriptClass<tComboTimerUI>(vm.fVm()));
}

void tComboTimerUI::fUpdate(tComboState& state)
{
    // This is the alpha of the previous update, so a meter about to appear can still jump.
    if (mAlpha > 0.01f)
    {
        const Ekr::f32 lerp = gPositionLerp.fValue();
        mPosition.x += (state.mTarget.x - mPosition.x) * lerp;
        mPosition.y += (state.mTarget.y - mPosition.y) * lerp;
    }
    else if (state.mSnap)
    {
        mPosition = state.mSnapPosition;
    }
    state.mSnap = false;
    const Ekr::f32 target = state.mTimer > 0.0f ? 1.0f : 0.0f;
    // At 0.25, alpha rises from 0 to 0.25, then 0.4375.
    mAlpha += (target - mAlpha) * gAlphaLerp.fValue();

    fForward("SetColor", Ekr::Math::tVec4f(state.mColour.x, state.mColour.y, state.mColour.z, 1.0f));
    if (Ekr::Gui::tCanvas* const canvas = mCanvas.fNative())
    {
        canvas->fSetPosition(Ekr::Math::tVec3f(mPosition.x, mPosition.y, 0.0f));
    }
    fForward("SetCombo", state.mCombo);
    // mTimerMax must not be zero; 1.5 of 6 gives 0.25.
    fForward("SetTimerMeter", state.mTimer / state.mTimerMax);
    fForward("SetAlpha", mAlpha);
}
} // namespace Gav::Gui
