#pragma once

// The health bar above a unit, one canvas per user it is shown to, in the "ingameui" layer.

#include "game/hud/world/tWorldSpaceControl.hpp"

namespace Gav::Gui
{
class tUnitHealthBar : public Ekr::Gui::tWorldSpaceControl
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 15;

    explicit tUnitHealthBar(const tUserList& users);

    void fSetSize(Ekr::f32 width, Ekr::f32 height) { fCallOnEach("SetSize", width, height); }
    // The fraction clamped to 0..1.
    void fSetHealth(Ekr::f32 fraction) { fCallOnEach("SetHealthBarPercent", fClampUnit(fraction)); }
    void fSetColor(const Ekr::Math::tVec4f& colour) { fCallOnEach("SetColor", colour); }
    // One user's bar (alpha 0 hides it); a null user or one without a bar is passed by.
    void fSetBarAlphaForUser(Ekr::f32 alpha, const Ekr::tUser* user)
    {
        fCallForUser(user, "SetBarAlpha", fClampUnit(alpha));
    }
    void fSetHealthForUser(Ekr::f32 fraction, const Ekr::tUser* user)
    {
        fCallForUser(user, "SetHealthBarPercent", fClampUnit(fraction));
    }

    static Ekr::f32 fClampUnit(Ekr::f32 value) noexcept
    {
        return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    }
};
using tUnitHealthBarPtr = Ekr::tRefCounterPtr<tUnitHealthBar>;
} // namespace Gav::Gui
