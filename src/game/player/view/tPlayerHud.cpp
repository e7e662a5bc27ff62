// The HUD a player owns during a level: its in-game menu and the script-built elements (focus
// prompt, power pool, capture display, out-of-bounds indicator), made and dropped by the level
// hooks and fed by the gameplay tick.

#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/camera/tRTSCameraCursor.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/level/units/tLevelBuildSite.hpp"
#include "game/level/tPlayerActionNode.hpp"

#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "game/controls/tBaseInGameMenu.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
namespace
{
Ekr::u32 fGaugeValue(Ekr::f32 value)
{
    // The movie's numbers are unsigned: a negative or unreadable figure shows 0.
    return value > 0.0f ? static_cast<Ekr::u32>(std::min(value, 4294967040.0f)) : 0u;
}
} // namespace

void tPlayer::fCreateFocalPrompt()
{
    mControl->mFocalPrompt =
        new Gui::tFocalPrompt(fPlayerHost().fHudScript(Gui::tFocalPrompt::cHudScriptSlot), fUserPtr());
    // Laid out about the middle of the player's own view (in split screen, its half's).
    mControl->mFocalPrompt->fCentreCanvasInView(fComputeViewportRect());
}

void tPlayer::fCreatePowerPool()
{
    const tPlayerHost& host = fPlayerHost();
    mPowerPool = new Gui::tPowerPoolUI(host.fHudScript(Gui::tPowerPoolUI::cHudScriptSlot), fUserPtr());
    host.fAddToHudLayer(*mPowerPool, fHudLayerName());
    mPowerPool->fSetCanvasHidden(!fIsLocalUser());
    // Its script lays it out from the corner of a view 720 high, in the HUD's 1280 x 720 units,
    // at its bottom: the canvas goes where such a view would have its top for the bottom left of
    // the part of the player's own view the HUD is drawn in (in split screen, its half's; a half
    // 360 high has it 360 above its top). Off 16:9 the view reaches past the HUD's frame, which
    // would cut the panel off.
    const Ekr::Math::tRect view = Ekr::Gfx::tViewport::fDrawnPart(fComputeViewportRect());
    mPowerPool->fSetCanvasPosition(view.mLeft, view.mBottom > view.mTop ? view.mBottom - 720.0f : view.mTop);
}

void tPlayer::fRefitHudToView()
{
    if (!mInGameMenu)
    {
        return;
    }
    // The same menu in the movie of the new layout: what it shows goes on.
    mInGameMenu->fRefit(fPlayerHost().fLocalPlayerCount());
    fUpdateGauges();
    if (mPowerPool)
    {
        fCreatePowerPool();
    }
    const Ekr::Math::tRect view = fComputeViewportRect();
    if (mControl->mFocalPrompt)
    {
        mControl->mFocalPrompt->fCentreCanvasInView(view);
    }
    if (mScreenNotification)
    {
        mScreenNotification->fCentreCanvasInView(view);
    }
    if (mOutOfBounds)
    {
        mOutOfBounds->fCentreCanvasInView(view);
    }
}

void tPlayer::fCreateCaptureDisplay()
{
    mCaptureDisplay =
        new Gui::tPointCaptureUI(fPlayerHost().fHudScript(Gui::tPointCaptureUI::cHudScriptSlot), fUserPtr());
}

void tPlayer::fCreateScreenNotification()
{
    mScreenNotification = new Gui::tScreenSpaceNotification(
        fPlayerHost().fHudScript(Gui::tScreenSpaceNotification::cHudScriptSlot), fUserPtr());
    mScreenNotification->fCentreCanvasInView(fComputeViewportRect());
}

void tPlayer::fCreateOutOfBoundsIndicator()
{
    mOutOfBounds = new Gui::tOutOfBoundsIndicator(
        fPlayerHost().fHudScript(Gui::tOutOfBoundsIndicator::cHudScriptSlot), fUserPtr());
    mOutOfBounds->fCentreCanvasInView(fComputeViewportRect());
}

void tPlayer::fCreateMinimap()
{
    mMinimap.fRelease();
    if (fIsLocalUser() && !fPlayerHost().fIsFrontEnd() && Gui::tMinimapView::fEnabled())
    {
        Gui::tMinimapView::tOwnerAccess access;
        access.mMovie = [this]() -> Ekr::tFuiPlayer*
        { return mInGameMenu && mInGameMenu->fBase() != nullptr ? mInGameMenu->fBase()->fMovie() : nullptr; };
        access.mUser = [this]() -> const Ekr::tUser* { return fUserPtr(); };
        access.mHealth = [](const Ekr::tEntity& entity, Ekr::f32& health)
        {
            const Ekr::tLogic* const logic = entity.fLogic();
            return logic != nullptr && fPlayerHost().fUnitHealth(*logic, health);
        };
        // The third axis of the level's orientation of the player's team, when it has one.
        access.mForward = [this](Ekr::f32& x, Ekr::f32& z)
        {
            const tLevelLogic* const level = tLevelLogic::fCurrent();
            const Ekr::Math::tMat3f* const team =
                level != nullptr ? level->fTeamOrientation(static_cast<Ekr::u32>(fTeam())) : nullptr;
            if (team == nullptr)
            {
                return false;
            }
            const Ekr::Math::tVec3f axis = team->fZAxis();
            x = axis.x;
            z = axis.z;
            return true;
        };
        access.mTeam = [this]() { return fTeam(); };
        mMinimap = new Gui::tMinimapView(*this, std::move(access));
    }
}

void tPlayer::fOpenRadialMenu(Gui::tRadialMenuPtr menu, const Ekr::Math::tVec3f& worldPosition)
{
    mRadialMenu = std::move(menu);
    mRadialMenuPosition = worldPosition;
}

void tPlayer::fCloseRadialMenus()
{
    mRadialMenu.fRelease();
    if (auto* const cursor = dynamic_cast<tRTSCameraCursor*>(fCursorLogic()))
    {
        cursor->fCancel();
    }
}

void tPlayer::fShowOnScreenMessage(Ekr::u32 message)
{
    if (mInGameMenu)
    {
        mInGameMenu->fShowOnScreenMessage(message);
    }
}

void tPlayer::fClosePurchasePanelView()
{
    if (mInGameMenu)
    {
        mInGameMenu->fShowHeroPurchaseOptions(0);
    }
}

// The menu's unit display reads the player's current unit itself.
void tPlayer::fUpdateUnitDisplay(Ekr::tEntity*)
{
    if (mInGameMenu)
    {
        mInGameMenu->fUpdateUnitDisplay();
    }
}

void tPlayer::fRefreshInGameMenu()
{
    if (mInGameMenu)
    {
        mInGameMenu->fRefresh();
    }
}

void tPlayer::fHideHud()
{
    if (!mInGameMenu || !fIsLocalUser())
    {
        return;
    }
    mInGameMenu->fHideHUD();
    fCloseRadialMenus();
    fSetDamageEffectDisabled(true);
}

void tPlayer::fSetCursor(Ekr::tEntity* cursor) noexcept
{
    mCursor.fReset(cursor);
}

void tPlayer::fSetNearbyBuildSite(Ekr::tEntity* site, bool entering)
{
    if (entering)
    {
        mNearbyBuildSite.fReset(site);
    }
    else if (site == mNearbyBuildSite.fGetEntity())
    {
        mNearbyBuildSite.fUnlink();
    }
    else
    {
        return;
    }
    if (mInGameMenu)
    {
        mInGameMenu->fSetBuildSitePrompt(entering ? 1u : 0u);
    }
}

void tPlayer::fSetNearbyBatteryCharger(Ekr::tEntity* charger, bool entering)
{
    if (entering)
    {
        mNearbyBatteryCharger.fReset(charger);
    }
    else if (charger == mNearbyBatteryCharger.fGetEntity())
    {
        mNearbyBatteryCharger.fUnlink();
    }
    else
    {
        return;
    }
    if (mInGameMenu)
    {
        mInGameMenu->fSetChargerPrompt(entering ? 1u : 0u);
    }
}

bool tPlayer::fOpenPurchaseMenu(Ekr::tEntity* charger)
{
    if (charger == nullptr)
    {
        return false;
    }
    mPurchaseTarget.fReset(charger);
    if (mInGameMenu)
    {
        mInGameMenu->fShowHeroPurchaseOptions(1);
    }
    return true;
}

Ekr::s32 tPlayer::fClosePurchaseMenu()
{
    if (mInGameMenu)
    {
        mInGameMenu->fShowHeroPurchaseOptions(0);
    }
    mPurchaseTarget.fUnlink();
    return 0;
}

bool tPlayer::fUseNearbyBuildSite()
{
    Ekr::tEntity* const site = mNearbyBuildSite.fGetEntity();
    if (site == nullptr)
    {
        return false;
    }
    // A site the team may not use (a neutral one that can be captured: one another team owns
    // is never offered) is the player's to capture: its capture zone comes, and over the
    // network the player's other machines hear of the use.
    if (tLevelBuildSite* const face = tLevelBuildSite::fFromEntity(site);
        face != nullptr && !face->fCanTeamUse(mTeam))
    {
        if (!face->fStartCapture(*this))
        {
            return false;
        }
        if (tPlayerActionNode* const node = fActionNode())
        {
            node->fBuildActions().fUseBuildSite(tPositionKey::fOf(site));
        }
        return true;
    }
    // A site of another team that cannot be captured is not the player's either.
    const tLevelUnit* const unit = tLevelUnit::fFromEntity(site);
    const Ekr::s32 team = unit != nullptr ? unit->fTeam() : cTeamNone;
    if (team != cTeamNone && team != mTeam)
    {
        return false;
    }
    auto* const cursor = dynamic_cast<tRTSCameraCursor*>(fCursorLogic());
    return cursor != nullptr && cursor->fUseBuildSite(site);
}

Ekr::tLogic* tPlayer::fCursorLogic() const noexcept
{
    const Ekr::tEntity* const cursor = mCursor.fGetEntity();
    return cursor != nullptr ? cursor->fLogic() : nullptr;
}

void tPlayer::fUpdateGauges()
{
    if (!mInGameMenu)
    {
        return;
    }
    mInGameMenu->fSetScore(fGaugeValue(fPlayerHost().fRationTicketScore(mTeam) * 100.0f));
    mInGameMenu->fSetMoney(fGaugeValue(static_cast<Ekr::f32>(mMoney)));
    mInGameMenu->fSetXP(fGaugeValue(mSessionStats->fStat(SessionStatIds::fKills())));
}

void tPlayer::fShowOverchargeMeter(bool show)
{
    if (!mPowerPool)
    {
        return;
    }
    mPowerPool->fSetCanvasHidden(!show);
    if (show && mCurrentUnit != nullptr)
    {
        if (Ekr::Gui::tCanvas* const canvas = mPowerPool->fCanvas().fNative())
        {
            Ekr::Math::tVec4f rgba = canvas->fRgba();
            rgba.w = 0.0f;
            canvas->fSetRgba(rgba);
        }
        mPowerPool->fShow(1);
    }
}

void tPlayer::fTickHud(Ekr::f32 dt)
{
    const tPlayerHost& host = fPlayerHost();
    if (mInGameMenu)
    {
        Ekr::f32 health = 0.0f;
        if (mCurrentUnit != nullptr && host.fUnitHealth(*mCurrentUnit, health))
        {
            if (mVehicleShown == 0)
            {
                mInGameMenu->fSetVehicleDisplay(true, true);
                mVehicleShown = 1;
            }
            mInGameMenu->fVehicleHealth(health);
        }
        else
        {
            mInGameMenu->fSetVehicleDisplay(false, false);
            mVehicleShown = 0;
        }
        mInGameMenu->fTick(dt);
    }
    if (mMinimap)
    {
        mMinimap->fTick();
    }
    if (mPowerPool && !host.fIsFrontEnd())
    {
        // Past a full meter the bar shows the second level's progress on top of the first.
        const Ekr::f32 meter = mSessionStats->fComboMeter();
        const Ekr::f32 progress = mSessionStats->fComboProgress();
        mPowerPool->fSet(meter > 1.0f ? progress + 1.0f : meter, progress);
    }
}
} // namespace Gav
