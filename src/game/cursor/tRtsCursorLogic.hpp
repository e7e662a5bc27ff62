#pragma once

// The RTS build cursor of one player: the logic its strategy camera makes and holds. Each frame
// it puts the cursor on the ground (at the camera's look-at point), finds the nearest entity
// within 4.0 that the player may act on (a free build site, a turret or unit of the player's
// team), opens a build site's purchase menu on SELECT, shows a ghost of the turret the menu
// highlights on the site, tinted by whether it can be bought there, buys it on SELECT through
// the player's purchase, turns an artillery facing with the rotate keys and moves the camera to
// the hero while FOCUS_HERO is held. A purchase the player cannot afford leaves the ghost up.
//
// The hover search runs on the co-render run list and writes only the candidate; the frame
// update reads it on the main thread after the list is joined. Script class "RtsCursorLogic".

#include "game/camera/tRTSCameraCursor.hpp"
#include "game/cursor/tRTSCursorDisplay.hpp"
#include "game/hud/elements/tRtsCursorUI.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/level/units/tDerivedLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerWeakPtr.hpp"

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <string>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tBuildSiteLogic;
class tRTSCamera;
class tUnitLogic;

class tRtsCursorLogic : public tDerivedLogic<tRtsCursorLogic, Ekr::tLogic>, public tRTSCameraCursor
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // The game actions the cursor reads (on the camera's control set).
    static constexpr Ekr::u32 cActionSelect = 15;
    static constexpr Ekr::u32 cActionRotateLeft = 26;
    static constexpr Ekr::u32 cActionRotateRight = 27;
    static constexpr Ekr::u32 cActionCloseMenu = 62;
    // The menus' pause of the UI control set, which opens the pause screen (Esc, a gamepad's
    // Start): an open menu closes on it first.
    static constexpr Ekr::u32 cActionMenuPause = 3;
    static constexpr Ekr::u32 cActionFocusHero = 65;
    // The states: free, a unit menu open, the purchase menu open, the menu closed with its ghost.
    static constexpr Ekr::s32 cStateFree = 0;
    static constexpr Ekr::s32 cStateUnitMenu = 1;
    static constexpr Ekr::s32 cStatePurchaseMenu = 2;
    static constexpr Ekr::s32 cStateGhostShown = 3;
    // How far from the cursor an entity is hovered.
    static constexpr Ekr::f32 cHoverRadius = 4.0f;
    // The purchase menu's script in the HUD script table.
    static constexpr Ekr::u32 cPurchaseMenuScript = 0;

    // The camera holds the cursor and outlives it; the player is held weakly.
    tRtsCursorLogic(tPlayer* player, tRTSCamera* camera);
    ~tRtsCursorLogic() override;

    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    // The frame update (the act list).
    void fActST(Ekr::f32 dt) override;
    // The cursor point and the hover candidate (the co-render list).
    void fCoRenderMT(Ekr::f32 dt) override;

    // The camera's face.
    void fSetRtsActive(bool active) override;
    void fClearHoveredUnit() override;
    Ekr::Math::tVec3f fCursorPoint() const override { return mCursorPoint; }

    // The camera goes: the cursor forgets it and leaves its run lists before its entity is
    // deleted.
    void fDetachCamera();

    // The player's requests for a build site or a unit near it.
    void fOpenPurchaseMenuFor(Ekr::tEntity* site);
    void fOpenUnitMenuFor(Ekr::tEntity* unit);
    bool fUseBuildSite(Ekr::tEntity* site) override;
    // Through the placement the network's peers and the replays make as well, then the
    // tutorial's turret-placed event.
    Ekr::tRefCounterPtr<Ekr::tEntity> fSpawnTurret(Ekr::tEntity& mount, const Ekr::Math::tMat3f& transform,
                                                   Ekr::s32 slot) override;
    // Closes the purchase menu, takes the ghost down, lets the unit menu go, back to free.
    void fCancel() override;

    // The ghost of the loadout turret of that slot, at the purchase menu's site or the cursor.
    bool fCreateGhostTurret(Ekr::s32 slot);
    void fDestroyGhostTurret();
    // How far the ghost's guns reach (its unit's largest weapon range), for the purchase menu to
    // show; 0 without a ghost.
    Ekr::f32 fGhostRange() const noexcept;
    // How far the ghost's guns would reach after its next range upgrade; its reach without one,
    // 0 without a ghost.
    Ekr::f32 fGhostUpgradedRange() const;
    // What the purchase menu offers in a slot of the player's loadout: the turret's unit id
    // (empty for an empty slot), its price (0 then) and its icon, the unit's icon of kind 4 in
    // its country's units table (empty for none).
    Ekr::tStringPtr fOfferUnitId(Ekr::s32 slot) const;
    Ekr::s32 fOfferPrice(Ekr::s32 slot) const;
    Ekr::tFilePathPtr fOfferIconPath(Ekr::s32 slot) const;
    // The unit's purchase text on the cursor's HUD element (at least two characters; otherwise,
    // and without a name, the unit info is hidden).
    void fShowPurchaseTextForUnit(const std::string& unitId, Ekr::s32 value);
    Gui::tRtsCursorUI* fCursorUI() const noexcept { return mCursorUI.fGetRawPtr(); }
    // The ghost bought on the purchase menu's site; false when refused (the ghost stays), as
    // in a networked level before the player's action node has come.
    bool fBuyGhostTurret();

    // Placing the cursor and choosing what it hovers (the co-render list's steps).
    void fComputeCursorPoint();
    void fUpdateHoverCandidate();
    // The candidate becomes the hovered entity (reserving a build site for the player).
    void fRefreshHover();
    // Whether the player may act on the entity (its nearest ancestor with a logic).
    bool fSelectable(Ekr::tEntity& entity) const;

    tPlayer* fPlayer() const noexcept { return mPlayer.fGet(); }
    Ekr::s32 fState() const noexcept { return mState; }
    Ekr::tEntity* fHovered() const noexcept { return mHovered.fGetEntity(); }
    Ekr::tEntity* fCandidate() const noexcept { return mCandidate.fGetEntity(); }
    Ekr::tEntity* fGhost() const noexcept { return mGhost.fGetRawPtr(); }
    Ekr::tEntity* fLastPurchase() const noexcept { return mLastPurchase.fGetRawPtr(); }
    Gui::tRadialMenu* fPurchaseMenu() const noexcept { return mPurchaseMenu.fGetRawPtr(); }
    Gui::tRadialMenu* fUnitMenu() const noexcept { return mUnitMenu.fGetRawPtr(); }
    const Ekr::Math::tVec4f& fGhostTint() const noexcept { return mGhostTint; }
    bool fFocusHero() const noexcept { return mFocusHero != 0; }
    Ekr::f32 fFocusSpeed() const noexcept { return mFocusSpeed; }
    // 0 the cursor, 1 a unit menu, 2 hidden, 3 over a build site, 4 over a unit with a facing.
    Ekr::s32 fDisplayMode() const noexcept { return mDisplay.fMode(); }
    const tRTSCursorDisplay& fDisplay() const noexcept { return mDisplay; }
    // The hover panel shows again all it shows of the hovered unit (the level's logic asks when
    // what the panel shows of it changed).
    void fRefreshHoverText() { mDisplay.fRefreshHoverText(); }

    // "RtsCursorLogic": "CreateGhostTurret"(slot), "ShowPurchaseTextForUnit"(name, value),
    // "DestroyGhostTurret"(), "Player".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    void fUpdateFree(Ekr::f32 dt);
    void fUpdatePurchaseMenu();
    void fUpdateUnitMenu();
    // The hovered unit's action menu for the player (a turret's or a vehicle's), kept unopened.
    void fGetUnitMenu();
    void fOpenUnitMenu();
    void fCloseUnitMenu();
    void fUpdateGhost();
    void fUpdateBuildSitesMode();
    void fOpenPurchaseMenu();
    void fClosePurchaseMenu();
    // The purchase menu closes without a purchase: the ghost goes and the cursor is free.
    void fDropPurchaseMenu();
    // Leaving the unit menu's state gives its unit the highlight back.
    void fEnterState(Ekr::s32 state) noexcept;
    Ekr::s32 fComputeMode() const;
    // The ray steps: the nearest hit of the segment, leaving out the ghost, turrets and
    // vehicles; false on a miss.
    bool fGroundHit(const Ekr::Math::tVec3f& from, const Ekr::Math::tVec3f& extent,
                    Ekr::Math::tVec3f& hit) const;
    Ekr::s32 fInputLevel() const noexcept;
    bool fPressed(Ekr::u32 action) const;
    bool fHeld(Ekr::u32 action) const;
    void fConsume(Ekr::u32 action);
    // Whether an open menu's close was pressed this frame: its CLOSE_MENU, or the press that
    // would pause the match, which is hidden from the rest of the frame (the pause screen hears
    // the user again once the menu has closed, and would open on the same press).
    bool fCloseMenuPressed();
    bool fInputBlocked() const;
    void fReleaseReservation();
    tBuildSiteLogic* fMenuSite() const;
    Ekr::s32 fGhostCost() const;

    tPlayerWeakPtr mPlayer;
    tRTSCamera* mCamera;
    Ekr::s32 mState = cStateFree;
    tRTSCursorDisplay mDisplay;
    Ekr::Math::tVec3f mCursorPoint{0.0f, 0.0f, 0.0f};
    // The point the co-render list found this frame, placed on the ground.
    Ekr::Math::tVec3f mFoundPoint{0.0f, 0.0f, 0.0f};
    Ekr::Math::tMat3f mHeroTransform = Ekr::Math::tMat3f::cIdentity;
    Ekr::s32 mFocusHero = 0;
    Ekr::f32 mFocusSpeed = 70.0f;
    Ekr::tEntityWeakPtr mHovered;
    Ekr::tEntityWeakPtr mCandidate;
    Ekr::tEntityWeakPtr mReservedSite;
    tUnitLogic* mHoveredUnit = nullptr;
    // The site of the open purchase menu.
    Ekr::tRefCounterPtr<Ekr::tEntity> mBuildSite;
    Ekr::tRefCounterPtr<Ekr::tEntity> mLastPurchase;
    // The hover search found the last purchase gone; the frame update lets it go.
    bool mForgetLastPurchase = false;
    Ekr::s32 mGhostSlot = -1;
    Ekr::tRefCounterPtr<Ekr::tEntity> mGhost;
    tUnitLogic* mGhostUnit = nullptr;
    Ekr::Math::tVec4f mGhostTint{1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::u8 mRtsActive = 0;
    Ekr::u8 mNeedsBuildSite = 1;
    Gui::tRtsCursorUIPtr mCursorUI;
    Gui::tRadialMenuPtr mPurchaseMenu;
    Gui::tRadialMenuPtr mUnitMenu;
    Ekr::tEntityWeakPtr mMenuUnit;
    Ekr::f32 mMenuAngle = 1.5707964f;
    Ekr::f32 mMenuMagnitude = 1.0f;
    Ekr::s32 mMenuRequested = 0;
};
} // namespace Gav
