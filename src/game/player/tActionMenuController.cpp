#include "game/player/tActionMenuController.hpp"

#include "game/controls/tGameController.hpp"
#include "game/hud/base/HudPlacement.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include <cmath>

namespace Gav
{
namespace
{
// The tutorial's event of the action menu opening.
constexpr Ekr::s32 cMenuOpenedEvent = 11;
// How far from an icon the cursor still highlights it.
constexpr Ekr::f32 cHighlightReach = 20.0f;
} // namespace

void tActionMenuController::fUpdate(tPlayer& player)
{
    tInput input;
    const tGameController& controller = player.fGameController();
    // An open menu holds an input level of its own: its user's presses arrive there.
    const Ekr::s32 level = mMenu && mMenu->fIsOpen() ? mMenu->fInputLevel() : 0;
    input.mActionMenu = controller.fButtonDown(cProfile, cActionMenu, level);
    input.mSelect = controller.fButtonDown(cProfile, cSelect, level);
    input.mCancel = controller.fButtonDown(cProfile, cCancel, level);
    input.mGamepad = controller.fIsUsingGamePad();
    input.mCursor = controller.fUIMousePos(level);
    input.mStick = controller.fMenuStick(level);
    fUpdate(player, input);
}

void tActionMenuController::fUpdate(tPlayer& player, const tInput& input)
{
    if (mMenu)
    {
        mMenu->fCall("UpdateIcons");
    }
    if (!mLockedOpen &&
        (input.mCancel || (mOpen && input.mActionMenu) || fPlayerHost().fActionMenuBlocked()))
    {
        fClose();
        return;
    }
    if (mMenu && mMenu->fIsOpen())
    {
        if (input.mGamepad)
        {
            mMenu->fHighlightByAngle(std::atan2(input.mStick.y, input.mStick.x),
                                     std::hypot(input.mStick.x, input.mStick.y));
        }
        else
        {
            mMenu->fHighlightByPosition(input.mCursor, cHighlightReach);
        }
        if (input.mSelect && mMenu->fSelectActiveIcon())
        {
            fClose();
        }
        return;
    }
    if (input.mActionMenu)
    {
        fPlayerHost().fFireTutorialEvent(tTutorialEvent::fConstruct(cMenuOpenedEvent, 0));
        if (!mMenu)
        {
            fCreate(player);
        }
        fOpen();
    }
}

void tActionMenuController::fOpen()
{
    if (!mOpen && mMenu && !mMenu->fIsOpen())
    {
        mOpen = true;
        mMenu->fFadeIn();
    }
}

void tActionMenuController::fClose()
{
    if (mMenu && mMenu->fIsOpen())
    {
        mOpen = false;
        mMenu->fFadeOut();
    }
}

void tActionMenuController::fRelease()
{
    fClose();
    mOpen = false;
    mMenu.fRelease();
}

void tActionMenuController::fCreate(tPlayer& player)
{
    mMenu = new Gui::tRadialMenu(fPlayerHost().fHudScript(cMenuScriptSlot), player.fUserPtr(),
                                 &player.fGameController());
    mMenu->fCall("DefaultSetup", &player);
    mMenu->fCall("FinalizeIconSetup");
    // Its canvas joins the in-game HUD layer at the centre of the player's viewport, and is
    // told, as the other radial menus are, whether that viewport is shown on no screen.
    const Ekr::tUser* const user = player.fUser();
    Gui::fAddToInGameLayerAtViewportCentre(*mMenu, user);
    mMenu->fCall("SetVirtualViewport", user != nullptr && user->fIsViewportVirtual());
}
} // namespace Gav
