#pragma once

// The combo timer of a player's kill combos: a meter that follows the combo's place on the
// screen, fades in while its timer runs and out when it stops.

#include "game/hud/base/tHudElement.hpp"

#include "engine/math/tVector.hpp"

namespace Gav::Gui
{
class tComboTimerUI : public tHudElement
{
public:
    static constexpr const char* cScriptName = "ComboTimerUI";

    // What one update shows: the colour, where the meter heads, the timer and its maximum, the
    // combo count, and a place to jump to at once while the meter is hidden.
    struct tComboState
    {
        Ekr::Math::tVec3f mColour{1.0f, 1.0f, 1.0f};
        Ekr::Math::tVec2f mTarget{0.0f, 0.0f};
        Ekr::f32 mTimerMax = 1.0f;
        Ekr::s32 mCombo = 0;
        Ekr::f32 mTimer = 0.0f;
        bool mSnap = false;
        Ekr::Math::tVec2f mSnapPosition{0.0f, 0.0f};
    };

    // "SetTexture"(texture path) once the canvas is made.
    tComboTimerUI(const Ekr::tResourcePtr& script, Ekr::tUser* user, const Ekr::tStringPtr& texture);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // A visible meter glides towards the target; a hidden one (alpha at most 0.01) jumps to the
    // snap position when the state asks for it. The state's snap request is spent either way.
    void fUpdate(tComboState& state);
    void fShow(bool show) { fForward("Show", show ? 1 : 0); }

    Ekr::f32 fAlpha() const noexcept { return mAlpha; }
    const Ekr::Math::tVec2f& fScreenPosition() const noexcept { return mPosition; }

private:
    Ekr::f32 mAlpha = 0.0f;
    Ekr::Math::tVec2f mPosition{0.0f, 0.0f};
};
using tComboTimerUIPtr = Ekr::tRefCounterPtr<tComboTimerUI>;
} // namespace Gav::Gui
