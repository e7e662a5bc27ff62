#pragma once

// The radial action menu of a player: the menu key opens it and, unless it is locked open, the
// next press, a cancel or a level that blocks the menu closes it. While open it follows the
// pointer (the UI cursor with mouse and keyboard, the stick on a gamepad) and a select that
// picks an icon closes it. The menu is made on the first press and lives with its controller.

#include "game/hud/tRadialMenu.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

namespace Gav
{
class tPlayer;

class tActionMenuController
{
public:
    // The game-control actions the menu reads, and the control profile it reads them from.
    static constexpr Ekr::u32 cActionMenu = 63;
    static constexpr Ekr::u32 cSelect = 15;
    static constexpr Ekr::u32 cCancel = 16;
    static constexpr Ekr::u32 cProfile = 0;
    // The HUD script table's entry of the radial menu.
    static constexpr Ekr::u32 cMenuScriptSlot = 7;

    // One frame's input of the menu's user.
    struct tInput
    {
        bool mActionMenu = false;
        bool mSelect = false;
        bool mCancel = false;
        bool mGamepad = false;
        Ekr::Math::tVec2f mCursor{0.0f, 0.0f};
        Ekr::Math::tVec2f mStick{0.0f, 0.0f};
    };

    // Reads the player's controller for this frame's input.
    void fUpdate(tPlayer& player);
    void fUpdate(tPlayer& player, const tInput& input);
    void fOpen();
    void fClose();
    // The menu goes (closed first when open).
    void fRelease();

    bool fIsOpen() const noexcept { return mOpen; }
    bool fLockedOpen() const noexcept { return mLockedOpen; }
    void fSetLockedOpen(bool locked) noexcept { mLockedOpen = locked; }
    Gui::tRadialMenu* fMenu() const noexcept { return mMenu.fGetRawPtr(); }

private:
    void fCreate(tPlayer& player);

    bool mOpen = false;
    bool mLockedOpen = false;
    Gui::tRadialMenuPtr mMenu;
};
} // namespace Gav
