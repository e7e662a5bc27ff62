#pragma once

// The hover panel of the unit under a player's RTS cursor: its name, whether it can be used,
// its number, its health and, for a turret or a wave generator, its upgrades or the first waves
// of the player's wave lists. A full refresh runs when the unit or its use-availability
// changes; otherwise only a changed health is sent.

#include "game/hud/world/tHoverUnit.hpp"
#include "game/hud/world/tWorldSpaceControl.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav::Gui
{
class tRtsHoverText : public Ekr::Gui::tWorldSpaceControl
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 20;

    // Canvases for the player's user, 15 pixels below the unit's point, each told
    // "SetPlayer"(player); the player (a logic) is followed without being kept.
    tRtsHoverText(Ekr::tUser* user, Ekr::tLogic* player, const Ekr::tScriptObject& playerInstance);

    void fSetUnit(const tHoverUnit* unit);
    void fForceRefresh();
    void fHide() { fCallOnEach("SetVisibility", 0); }
    const Ekr::tLogic* fPlayer() const noexcept { return mPlayer.fGet(); }

private:
    void fRefresh();

    const tHoverUnit* mHovered = nullptr;
    const tHoverUnit* mPrevious = nullptr;
    Ekr::f32 mLastHealth = -1.0f;
    Ekr::u32 mLastUsable = 1;
    Ekr::tEntityWeakPtr mPlayer;
};
using tRtsHoverTextPtr = Ekr::tRefCounterPtr<tRtsHoverText>;
} // namespace Gav::Gui
