/*
 * Puts a unit's health bar and icon marker into the world for a set of viewers, as controls hung
 * below an owner entity. The marker drives its scripted control by calling named script functions,
 * either for one user or on each user's copy. Its canvases start disabled, and a viewer's canvas
 * is enabled once that player's strategy camera input is found frozen, which is checked at
 * construction and at each icon change.
 */
#include "game/unit/tHudUnitControls.hpp"

#include "game/hud/base/tHudServices.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/script/tScriptTable.hpp"
#include "engine/ui/canvas/tCanvas.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// Built on the first call and kept, so the returned reference stays valid.
const tStringPtr& fCreateFunction()
{
    static const tStringPtr cName("CanvasCreateControl");
    return cName;
}

// Keeps the viewers' order and drops their player index and player object.
Gui::tHudServices::tUserList fUsersOf(const tUnitControlViewers& viewers)
{
    Gui::tHudServices::tUserList users;
    for (const tUnitControlViewer& viewer : viewers)
    {
        users.push_back(viewer.mUser);
    }
    return users;
}

// Below the owner at its origin: the control's point is its offset in the owner's space.
void fHangBelow(tEntity& control, tEntity* owner)
{
    // Without an owner the control is left unparented.
    if (owner != nullptr)
    {
        control.fReparentDeferred(owner);
    }
}

void fDeleteControl(Ekr::Gui::tWorldSpaceControl& control)
{
    control.fRemoveFromOwner();
}
} // namespace

tHudHealthBar::tHudHealthBar(const tUnitControlViewers& viewers, tEntity* owner)
    : mBar(new Gui::tUnitHealthBar(fUsersOf(viewers)))
{
    fHangBelow(*mBar, owner);
}

tHudHealthBar::~tHudHealthBar()
{
    fDeleteControl(*mBar);
}

tHudIconMarker::tHudIconMarker(const tResourcePtr& script, const tUnitControlViewers& viewers, tUnitLogic& unit,
                               tEntity* owner)
    : mControl(new Ekr::Gui::tWorldSpaceControl(fCreateFunction())), mViewers(viewers)
{
    // With no in-game layer no controls are created; the viewer loop below then skips each viewer
    // that has no canvas.
    if (Ekr::Gui::tCanvasFrame* const layer = Gui::tHudServices::fGet().fHudLayer(Gui::tHudServices::cInGameLayer))
    {
        mControl->fCreateControls(script, fUsersOf(viewers), *layer);
    }
    fHangBelow(*mControl, owner);
    for (const tUnitControlViewer& viewer : mViewers)
    {
        Ekr::Gui::tCanvas* const canvas = mControl->fCanvasForUser(viewer.mUser.fGetRawPtr());
        if (canvas == nullptr)
        {
            continue;
        }
        const tScriptObject value = mControl->fControlForUser(viewer.mUser.fGetRawPtr());
        // The table is made in the script VM of this viewer's own control, so each viewer gets a
        // separate one.
        tScriptTable setup(value.fVm());
        setup.fSetInstance("Unit", &unit);
        // A viewer without a player object gets a setup table with no "Player" entry.
        if (viewer.mPlayerObject != nullptr)
        {
            setup.fSetInstance("Player", viewer.mPlayerObject);
        }
        mControl->fCallForUser(viewer.mUser.fGetRawPtr(), "Setup", static_cast<const tScriptObject&>(setup));
        canvas->fSetInvisible(true);
        canvas->fSetDisabled(true);
    }
    // Has to follow the loop, which disables each canvas it sets up and would undo an earlier
    // enable.
    fEnableForStrategyViews();
    mControl->fRefreshViewports();
}

tHudIconMarker::~tHudIconMarker()
{
    // Runs before the members are destroyed, so mControl is still valid here.
    fDeleteControl(*mControl);
}

// Only ever enables: a viewer whose camera input is no longer frozen is passed over, not disabled
// again.
void tHudIconMarker::fEnableForStrategyViews()
{
    for (const tUnitControlViewer& viewer : mViewers)
    {
        if (viewer.mPlayerObject != nullptr && viewer.mPlayerObject->fRTSCameraInputFrozen() != 0)
        {
            fEnableForPlayer(viewer.mPlayer);
        }
    }
}

void tHudIconMarker::fSetHealthBarVisible(s32 visible)
{
    mControl->fCallOnEach("HealthBarVisible", visible);
}

void tHudIconMarker::fSetHealth(f32 fraction)
{
    mControl->fCallOnEach("SetHealth", fraction);
}

void tHudIconMarker::fSetIcon(const tFilePathPtr& path)
{
    // Checked again here, so a player whose camera input froze after construction is enabled at
    // the next icon change.
    fEnableForStrategyViews();
    mControl->fCallOnEach("SetIcon", std::string(path.fCStr()));
}

void tHudIconMarker::fSetIconBackground(const tFilePathPtr& path)
{
    fEnableForStrategyViews();
    mControl->fCallOnEach("SetIconBg", std::string(path.fCStr()));
}

void tHudIconMarker::fEnableForPlayer(s32 player)
{
    // Goes through the whole list, so viewers sharing a player index are all enabled; an index no
    // viewer has does nothing. The invisible flag is left as it is.
    for (const tUnitControlViewer& viewer : mViewers)
    {
        if (viewer.mPlayer == player)
        {
            if (Ekr::Gui::tCanvas* const canvas = mControl->fCanvasForUser(viewer.mUser.fGetRawPtr()))
            {
                canvas->fSetDisabled(false);
            }
        }
    }
}
} // namespace Gav
