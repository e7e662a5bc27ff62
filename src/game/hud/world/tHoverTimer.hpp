#pragma once

// A countdown or an icon above an object, for the local players of a team: a localised label
// (by its key) followed by the whole seconds left in text mode (icon mode 0), or an icon that
// shrinks with the distance from the user's camera in icon mode. Its owner ticks it and, once
// the time has run out, fades it out and polls until it may be removed. Main thread only.

#include "game/hud/world/tWorldSpaceControl.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"

namespace Gav::Gui
{
class tHoverTimer : public Ekr::Gui::tWorldSpaceControl
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 23;

    // Canvases for the local users on the team, in the "ingameui" layer, each told "Setup"(icon
    // mode) and clipped to its user's viewport (hidden for a virtual one).
    tHoverTimer(const Ekr::tStringPtr& textKey, Ekr::f32 duration, Ekr::s32 iconMode, Ekr::s32 team);

    // Text mode: while time is left, it runs down and every canvas shows the label and the
    // whole seconds left ("4s"). Icon mode, every tick: "ScaleIcon" by the camera distance, 1
    // within 10 units and 0.25 from 250 on.
    void fTick(Ekr::f32 seconds);
    // True when the timer may go: at once without canvases; the first call starts the fade
    // ("FadeOut") and answers false; later ones ask each canvas "FadedOut".
    bool fFadeOutAndPoll();
    // The time has run out and the fade has ended (as fFadeOutAndPoll reports it).
    bool fFinished() { return mRemaining <= 0.0f && fFadeOutAndPoll(); }
    void fSetText(const Ekr::tLocalizedString& label) { mLabel = label; }

    Ekr::f32 fTimeLeft() const noexcept { return mRemaining; }
    Ekr::f32 fDuration() const noexcept { return mDuration; }
    Ekr::s32 fIconMode() const noexcept { return mIconMode; }
    Ekr::s32 fTeam() const noexcept { return mTeam; }
    const Ekr::tStringPtr& fTextKey() const noexcept { return mTextKey; }
    const Ekr::tLocalizedString& fLabel() const noexcept { return mLabel; }

    // Script class "HoverTimer" of "Gui", derived from "WorldSpaceControl", with "IconMode".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

protected:
    Ekr::tScriptObject fMakeElementInstance(HSQUIRRELVM vm) override;

private:
    Ekr::f32 mRemaining;
    Ekr::f32 mDuration;
    Ekr::tLocalizedString mLabel;
    Ekr::u32 mFading = 0;
    Ekr::s32 mIconMode;
    Ekr::s32 mTeam;
    Ekr::tStringPtr mTextKey;
};
using tHoverTimerPtr = Ekr::tRefCounterPtr<tHoverTimer>;
} // namespace Gav::Gui
