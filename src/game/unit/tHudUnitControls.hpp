#pragma once

// The controls above a unit as the HUD draws them: world-space controls of the "ingameui" layer
// made for the users of the players that see them (in the players' order), hanging below the
// unit's entity so that they follow it. The health bar's canvases come from the enemy health
// bar script, the marker's from the script the unit names; each marker canvas is set up with
// the unit and its user's player ("Setup" with a table of "Unit" and "Player"), then starts
// hidden and disabled until its player's strategy view enables it. Deleting one takes its
// canvases out of their layer.

#include "game/hud/world/tUnitHealthBar.hpp"
#include "game/hud/world/tWorldSpaceControl.hpp"
#include "game/unit/controls/tUnitWorldControls.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <vector>

namespace Gav
{
class tPlayer;
class tUnitLogic;

// A player whose user sees the unit's controls.
struct tUnitControlViewer
{
    Ekr::s32 mPlayer = -1;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    tPlayer* mPlayerObject = nullptr;
};
using tUnitControlViewers = std::vector<tUnitControlViewer>;

class tHudHealthBar final : public tUnitHealthBar
{
public:
    tHudHealthBar(const tUnitControlViewers& viewers, Ekr::tEntity* owner);
    ~tHudHealthBar() override;

    void fSetSize(Ekr::f32 width, Ekr::f32 height) override { mBar->fSetSize(width, height); }
    void fSetOffset(const Ekr::Math::tVec3f& offset) override { mBar->fSetWorldOffset(offset); }
    void fSetPercent(Ekr::f32 fraction) override { mBar->fSetHealth(fraction); }
    void fSetColour(const Ekr::Math::tVec4f& colour) override { mBar->fSetColor(colour); }

    Gui::tUnitHealthBar& fBar() const noexcept { return *mBar; }

private:
    Gui::tUnitHealthBarPtr mBar;
};

class tHudIconMarker final : public tUnitIconMarker
{
public:
    tHudIconMarker(const Ekr::tResourcePtr& script, const tUnitControlViewers& viewers, tUnitLogic& unit,
                   Ekr::tEntity* owner);
    ~tHudIconMarker() override;

    void fSetHealthBarVisible(Ekr::s32 visible) override;
    void fSetHealth(Ekr::f32 fraction) override;
    void fSetIcon(const Ekr::tFilePathPtr& path) override;
    void fSetIconBackground(const Ekr::tFilePathPtr& path) override;
    // Clears "Disabled" of the player's canvas ("Invisible" is the control script's).
    void fEnableForPlayer(Ekr::s32 player) override;

    Ekr::Gui::tWorldSpaceControl& fControl() const noexcept { return *mControl; }
    const tUnitControlViewers& fViewers() const noexcept { return mViewers; }

private:
    // Players in the strategy view may see the marker before it changes its icon.
    void fEnableForStrategyViews();

    Ekr::Gui::tWorldSpaceControlPtr mControl;
    tUnitControlViewers mViewers;
};
} // namespace Gav
