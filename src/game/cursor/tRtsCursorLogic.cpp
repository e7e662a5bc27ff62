/*
 * Runs a player's cursor in the level: it finds the world point the cursor lies on, picks the unit
 * or build site near it, and drives the unit menu, the purchase menu and the ghost turret from
 * that pick. Work is split in two: fCoRenderMT computes the point and leaves a candidate, and
 * fActST takes that candidate over in fRefreshHover, where hover, player selection and site
 * reservation change together. mState decides which update runs in a frame, and changes of it go
 * through fEnterState. Buttons are read at the level fInputLevel gives, because an open menu holds
 * the input at its own level. Each full fActST ends by handing the cursor frame, the hovered unit
 * or ghost, and the mode to mDisplay.
 */
#include "game/cursor/tRtsCursorLogic.hpp"

#include "game/camera/tRTSCamera.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/controls/tGameController.hpp"
#include "game/hud/base/HudPlacement.hpp"
#include "game/hud/base/tHudServices.hpp"
#include "game/level/net/tNetBuildActionSync.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/turret/tTurretServices.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/vehicle/tBatteryChargerLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/world/tPowerUpLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfxscene/tDebugGeometry.hpp"
#include "engine/math/tRay.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

const Ekr::tLogicClassToken tRtsCursorLogic::cClassToken{"tRtsCursorLogic"};

namespace
{
// fActST takes the larger of this speed and the hero's distance times the scale below. With 80 and
// 2 the scale takes over beyond a distance of 40: a hero 100 away gives a speed of 200, one 10
// away still gives 80.
Ekr::tDevVarFloat gFindHeroSpeed("Gameplay_RtsCursor_FindHeroSpeed", 80.0f);
Ekr::tDevVarFloat gFindHeroDistScale("Gameplay_RtsCursor_FindHeroDistScale", 2.0f);
// While this is non-zero, a player who is not a local user gets display mode 2 and fActST returns
// before any menu or hover work.
Ekr::tDevVarS32 gHideNonLocalUsers("Gameplay_RtsCursor_HideNonLocalUsers", 1);
const f32 cCanBuildDefault[4] = {0.398f, 1.0f, 0.398f, 1.0f};
const f32 cCannotBuildDefault[4] = {1.0f, 0.7f, 0.7f, 1.0f};
const f32 cColourMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const f32 cColourMax[4] = {1.0f, 1.0f, 1.0f, 1.0f};
Ekr::tDevVarVec4 gCanBuildColour("Gameplay_RtsCursor_CanBuildHereColor", cCanBuildDefault, cColourMin,
                                 cColourMax, 3);
Ekr::tDevVarVec4 gCannotBuildColour("Gameplay_RtsCursor_CannotBuildHereColor", cCannotBuildDefault,
                                    cColourMin, cColourMax, 3);
Ekr::tDevVarBool gCursorShow("TrailerControls_Cursor_Show", true);
Ekr::tDevVarBool gSelectAllTeams("Gameplay_RtsCursor_SelectAllTeams", false);

constexpr u32 cControls = tGameController::cProfileCamera;
// The count 3 is written out where fOnPause and fDetachCamera pass this array, so adding or
// removing a list means changing both calls.
constexpr u32 cCursorLists[] = {Ekr::cRunListActST, Ekr::cRunListThinkST, Ekr::cRunListCoRenderMT};
constexpr s32 cTutorialPurchaseMenu = 20;
constexpr s32 cTutorialTurretPlaced = 1;
constexpr s32 cTutorialUnitMenu = 9;
constexpr u32 cGhostPartTag = 4;
// A ghost shows whatever its unit's parts were set to: no part stays invisible, hidden or locked
// to its own tint (so the can-build tint reaches every part).
constexpr u32 cGhostClearedFlags = Ekr::Gfx::tRenderableEntity::cFlagInvisible |
                                   Ekr::Gfx::tRenderableEntity::cFlagTintLocked |
                                   Ekr::Gfx::tRenderableEntity::cFlagHidden;
// The cursor's HUD panel lies just in front of the other in-game canvases.
constexpr f32 cCursorUIDepth = 0.04f;
const tVec3f cWorldUp(0.0f, 1.0f, 0.0f);
// How far the ray under the mouse reaches into the scene.
constexpr f32 cMouseRayLength = 5000.0f;

tVec4f fColour(const Ekr::tDevVarVec4& colour)
{
    return tVec4f(colour.mValue[0], colour.mValue[1], colour.mValue[2], colour.mValue[3]);
}

// The unit of the entity's nearest ancestor with a logic (the entity itself first).
tUnitLogic* fUnitAbove(Ekr::tEntity& entity)
{
    Ekr::tEntity* const owner = entity.fFirstAncestorWithLogic();
    return owner != nullptr ? tUnitLogic::fFromEntity(owner) : nullptr;
}

// The nearest hit of the cursor's rays: the ghost, turrets and vehicles are passed through.
struct tGroundVisitor
{
    const Ekr::tEntity* mGhost = nullptr;
    // Starts outside the valid 0 to 1 range, so that any real hit is nearer and a value still
    // above 1 after the search means that nothing was hit.
    f32 mFraction = 2.0f;

    // Keeps the smallest hit fraction along the ray. The cheap box test comes before the exact ray
    // cast, and the ghost is skipped with all its descendants: it stands at the cursor point, so
    // hitting it would put the cursor on top of its own preview.
    void fVisit(const Ekr::Math::tRayf& segment, Ekr::tSpatialObject& object)
    {
        Ekr::tSpatialEntity* const entity = object.mOwner;
        if (entity == nullptr || entity->fIgnoresRays() || !object.mWorldBox.fTestRay(segment) ||
            (mGhost != nullptr && (entity == mGhost || entity->fHasAncestor(mGhost))))
        {
            return;
        }
        Ekr::tEntity* const owner = entity->fFirstAncestorWithLogic();
        if (owner != nullptr &&
            (tTurretLogic::fFromEntity(owner) != nullptr || tVehicleLogic::fFromEntity(owner) != nullptr))
        {
            return;
        }
        Ekr::tRayCastHit hit;
        entity->fRayCast(segment, hit);
        if (hit.mFraction >= 0.0f && hit.mFraction <= 1.0f && hit.mFraction < mFraction)
        {
            mFraction = hit.mFraction;
        }
    }
};
} // namespace

// The display learns here, once, whether there are other players and whether they are allies; both
// answers are fixed for the cursor's lifetime.
tRtsCursorLogic::tRtsCursorLogic(tPlayer* player, tRTSCamera* camera)
    : mPlayer(player), mCamera(camera),
      mDisplay(player, !Gui::tHudServices::fGet().fIsSinglePlayer(), tPlayerHost::fGet().fIsCoOp())
{
    const Ekr::tUser* const user = player != nullptr ? player->fUser() : nullptr;
    // The HUD panel is made just for a local user whose viewport is not virtual. For other players
    // mCursorUI stays null, which is why each later use tests it first.
    if (player != nullptr && player->fIsLocalUser() && !(user != nullptr && user->fIsViewportVirtual()))
    {
        mCursorUI =
            new Gui::tRtsCursorUI(Gui::tHudServices::fGet().fHudScript(Gui::tRtsCursorUI::cHudScriptSlot));
        const f32 depth = cCursorUIDepth;
        Gui::fAddToInGameLayerAtViewportCentre(*mCursorUI, user, &depth);
    }
}

tRtsCursorLogic::~tRtsCursorLogic() = default;

void tRtsCursorLogic::fOnSpawn()
{
    if (Ekr::tSceneGraph* const scene = fOwnerEntity() != nullptr ? fOwnerEntity()->fSceneGraph() : nullptr)
    {
        mDisplay.fAttach(scene->fRootEntity());
    }
    // The cursor draws in the debug look, with the debug geometry's material and buffers.
    if (const auto* const debug = dynamic_cast<const Ekr::Gfx::tDebugGeometry*>(Ekr::tDebugDraw::fInstance());
        debug != nullptr && debug->fMaterial() != nullptr)
    {
        tRTSCursorDisplay::tDrawSetup setup;
        setup.mLineMaterial = debug->fMaterial();
        setup.mLineVertices = debug->fVertexAllocator();
        setup.mLineIndices = debug->fIndexAllocator();
        // The quads draw full bright over white: in their own colours times their tint.
        setup.mQuadMaterialFile = Ekr::Gfx::tDefaultAllocators::fInstance()
                                      .mMaterialFiles[Ekr::Gfx::tDefaultAllocators::cFullBrightFile]
                                      .fGetRawPtr();
        if (const Ekr::Gfx::tScreen* const screen = Gui::tHudServices::fGet().fAppScreen())
        {
            setup.mQuadTexture = screen->fDrawing().fDefaultTexture(Ekr::Gfx::tScreenDrawing::cWhiteTexture);
        }
        setup.mQuadVertices = debug->fQuadVertexAllocator();
        setup.mQuadIndices = debug->fQuadIndexAllocator();
        mDisplay.fSetupDrawing(setup);
    }
    // Spawning goes through the unpaused path of fOnPause, so the run lists and the display mode
    // are set up in one place.
    fOnPause(0);
    fComputeCursorPoint();
    const tPlayer* const player = fPlayer();
    // Must follow fOnPause, which sets the mode from fComputeMode and would overwrite the 2 chosen
    // here.
    if ((player == nullptr || !player->fIsLocalUser()) && gHideNonLocalUsers.mValue != 0)
    {
        mDisplay.fSetMode(2);
    }
}

// Lets go of what the cursor holds in other objects: menus and ghost through fCancel, the
// reservation so that the site's building player goes back to -1, and the display's place in the
// scene. The base class comes last, after the members have been released.
void tRtsCursorLogic::fOnDelete()
{
    mCandidate.fUnlink();
    fCancel();
    mLastPurchase.fRelease();
    mHovered.fUnlink();
    mHoveredUnit = nullptr;
    fReleaseReservation();
    mCursorUI.fRelease();
    mDisplay.fDetach();
    Ekr::tLogic::fOnDelete();
}

// Any set bit in the mask counts as paused. Leaving the pause recomputes the mode instead of
// restoring the old one, since hover or menus may differ by then.
void tRtsCursorLogic::fOnPause(u32 pauseMask)
{
    const bool paused = pauseMask != 0;
    mDisplay.fSetMode(paused ? 2 : fComputeMode());
    fRunListsInsertOrRemove(cCursorLists, 3, paused);
}

// Closes menus and ghost, then forgets the camera and leaves the run lists. mCamera is null from
// here on, so code that reads it has to test it.
void tRtsCursorLogic::fDetachCamera()
{
    fCancel();
    mCamera = nullptr;
    mRtsActive = 0;
    fRunListsRemove(cCursorLists, 3);
}

// The mode is recomputed at once because fComputeMode takes a different branch for each value of
// mRtsActive.
void tRtsCursorLogic::fSetRtsActive(bool active)
{
    mRtsActive = active ? 1 : 0;
    mDisplay.fSetMode(fComputeMode());
}

void tRtsCursorLogic::fClearHoveredUnit()
{
    mHovered.fUnlink();
    mHoveredUnit = nullptr;
}

// The purchase menu comes first, then the unit menu; -1 from a menu means that it holds no level.
// A purchase menu at level 3 gives 3 whatever the unit menu says, and with no menu holding a level
// the result is 0.
s32 tRtsCursorLogic::fInputLevel() const noexcept
{
    // An open menu holds the user's input at a level of its own.
    if (mPurchaseMenu && mPurchaseMenu->fInputLevel() != -1)
    {
        return mPurchaseMenu->fInputLevel();
    }
    return mUnitMenu && mUnitMenu->fInputLevel() != -1 ? mUnitMenu->fInputLevel() : 0;
}

bool tRtsCursorLogic::fPressed(u32 action) const
{
    const tPlayer* const player = fPlayer();
    return player != nullptr && player->fGameController().fButtonDown(cControls, action, fInputLevel());
}

bool tRtsCursorLogic::fHeld(u32 action) const
{
    const tPlayer* const player = fPlayer();
    return player != nullptr && player->fGameController().fButtonHeld(cControls, action, fInputLevel());
}

void tRtsCursorLogic::fConsume(u32 action)
{
    if (tPlayer* const player = fPlayer())
    {
        player->fGameController().fConsumeButtonDown(cControls, action, fInputLevel());
    }
}

// Both buttons are read before either is consumed, and each pressed one is consumed. A
// short-circuit here would leave the second press for another reader in the same frame. Calling
// this has that side effect, so callers test the tutorial locks first.
bool tRtsCursorLogic::fCloseMenuPressed()
{
    tPlayer* const player = fPlayer();
    if (player == nullptr)
    {
        return false;
    }
    tGameController& controller = player->fGameController();
    const s32 level = fInputLevel();
    const bool close = controller.fButtonDown(cControls, cActionCloseMenu, level);
    const bool pause = controller.fButtonDown(tGameController::cProfileUI, cActionMenuPause, level);
    if (close)
    {
        controller.fConsumeButtonDown(cControls, cActionCloseMenu, level);
    }
    if (pause)
    {
        controller.fConsumeButtonDown(tGameController::cProfileUI, cActionMenuPause, level);
    }
    return close || pause;
}

bool tRtsCursorLogic::fInputBlocked() const
{
    return mCamera != nullptr && mCamera->fBlocksCursor();
}

tBuildSiteLogic* tRtsCursorLogic::fMenuSite() const
{
    return tBuildSiteLogic::fOfPlatform(mBuildSite.fGetRawPtr());
}

// The price comes from the player's loadout at the ghost's slot and is 0 when the loadout has no
// turret there.
s32 tRtsCursorLogic::fGhostCost() const
{
    tPlayer* const player = fPlayer();
    tLevelPlayerBotWorld::tLoadoutTurret turret;
    return player != nullptr && tLevelPlayerBotWorld::fLoadoutTurret(*player, mGhostSlot, turret)
               ? turret.mPrice
               : 0;
}

// The building player is reset only if the site is still held by this player; a site that has
// passed to someone else keeps its new holder. The link is dropped in either case.
void tRtsCursorLogic::fReleaseReservation()
{
    if (Ekr::tEntity* const site = mReservedSite.fGetEntity())
    {
        if (tBuildSiteLogic* const logic = tBuildSiteLogic::fOfPlatform(site);
            logic != nullptr && fPlayer() != nullptr &&
            tLevelPlayerBotWorld::fInstance().fSiteHeldBy(*site, *fPlayer()))
        {
            logic->fSetBuildingPlayer(-1);
        }
    }
    mReservedSite.fUnlink();
}

void tRtsCursorLogic::fActST(f32 dt)
{
    tPlayer* const player = fPlayer();
    if (player == nullptr || (!player->fIsLocalUser() && gHideNonLocalUsers.mValue != 0))
    {
        mDisplay.fSetMode(2);
        return;
    }
    // The flag is set by fUpdateHoverCandidate, which runs beside rendering. The reference itself
    // is dropped here, on the main thread.
    if (mForgetLastPurchase)
    {
        mForgetLastPurchase = false;
        mLastPurchase.fRelease();
    }
    const bool cameraActive = mCamera != nullptr && mCamera->fIsActive();
    // A requested menu keeps the state updates running without an active camera, so a player in
    // direct control of a unit can still use a menu opened by fOpenUnitMenuFor or
    // fOpenPurchaseMenuFor.
    if (cameraActive || mMenuRequested != 0)
    {
        switch (mState)
        {
            case cStateFree:
                fUpdateFree(dt);
                break;
            case cStateUnitMenu:
                fUpdateUnitMenu();
                break;
            case cStatePurchaseMenu:
                fUpdatePurchaseMenu();
                break;
            case cStateGhostShown:
                // A time step of 0 gives fUpdateFree a focus step of 0, so hover and input are
                // handled while the camera is not pulled toward the hero.
                fUpdateFree(0.0f);
                break;
        }
        const Ekr::tEntity* const hero = player->fHeroUnit();
        // Only recorded here: the camera is moved by fUpdateFree, which has already run this
        // frame, so the focus takes effect in the next one and stops one frame after the button is
        // let go.
        if (cameraActive && player->fUser() != nullptr && hero != nullptr && fHeld(cActionFocusHero))
        {
            mHeroTransform = hero->fGetMatrix();
            const tVec3f lookAt = mCamera->fTripod().mLookAt;
            mFocusHero = 1;
            mFocusSpeed = std::max(gFindHeroSpeed.mValue,
                                   (hero->fGetPosition() - lookAt).fLength() * gFindHeroDistScale.mValue);
        }
        else
        {
            mFocusHero = 0;
        }
    }
    else
    {
        // In direct control the cursor hovers the unit the player controls.
        tUnitLogic* const controlled = Ekr::fLogicCast<tUnitLogic>(player->fCurrentUnitLogic());
        if (controlled != mHoveredUnit)
        {
            // The controlled unit is fed in as a candidate instead of being written to mHovered,
            // so selection, reservation and the old unit's menu are handled by the same rules as
            // for a cursor pick. A null unit clears the hover.
            mCandidate.fReset(controlled != nullptr ? controlled->fOwnerEntity() : nullptr);
            fRefreshHover();
            mDisplay.fSetMode(fComputeMode());
            mDisplay.fSetRebuild();
        }
        const tLevelLogic* const level = tLevelLogic::fCurrent();
        // Direct control closes menus and ghost each frame, unless the tutorial keeps the place
        // menu up until something is built.
        if (level == nullptr || level->mTutLockPlaceMenuUpUntilBuild == 0)
        {
            fCancel();
        }
    }
    // A ghost tied to no site and with nothing hovered follows the cursor, so its range display
    // has to be rebuilt as it moves.
    if (cameraActive && mGhost && mHovered.fGetEntity() == nullptr && !mBuildSite)
    {
        mDisplay.fSetRebuild();
    }
    // The cursor frame: at the cursor point, no lower than the ground the camera found there,
    // facing the view's heading.
    Ekr::Math::tMat3f frame = Ekr::Math::tMat3f::cIdentity;
    tVec3f at = mCursorPoint;
    if (mCamera != nullptr)
    {
        at.y = std::max(at.y, mCamera->fGroundUnderLookAt());
    }
    tVec3f forward(0.0f, 0.0f, 1.0f);
    if (const Ekr::tUser* const user = player->fUser(); user != nullptr && user->fViewport() != nullptr)
    {
        const Ekr::Gfx::tTripod& view = user->fViewport()->fCamera().fTripod();
        const tVec3f flat(view.mLookAt.x - view.mEye.x, 0.0f, view.mLookAt.z - view.mEye.z);
        const f32 length = flat.fLength();
        // A view straight down has no heading, and dividing by its length of about 0 would spoil
        // the frame; +z is kept then. Otherwise an eye at (0, 10, 0) looking at (3, 0, 4) gives
        // the flat vector (3, 0, 4), length 5 and a heading of (0.6, 0, 0.8).
        if (length > 1e-6f)
        {
            forward = flat / length;
        }
    }
    frame.fSetOrientation(forward, cWorldUp);
    frame.fSetTranslation(at);
    Ekr::tEntity* const hovered = mHovered.fGetEntity();
    // The hover panel shows what the cursor hovers while the player uses no unit and buys
    // nothing.
    const bool hoverText = hovered != nullptr && player->fCurrentUnitLogic() == nullptr &&
                           !(mPurchaseMenu && mPurchaseMenu->fIsOpen());
    // A hovered unit takes precedence over the ghost, so the range display describes what is under
    // the cursor first.
    mDisplay.fUpdate(dt, frame, cHoverRadius, hovered != nullptr ? hovered : mGhost.fGetRawPtr(),
                     player->fGameController().fIsKeyboardMouse(), hoverText);
    mDisplay.fSetMode(gCursorShow ? fComputeMode() : 2);
}

// Picks the display mode. A paused scene or a blocking camera gives 2, which hides the cursor and
// its rings. With the RTS view active an open unit menu gives 1, a hovered build site 3 and
// anything else 0, the free cursor. In direct control a unit with a facing gives 4, where the
// range legs still show, and the rest give 2.
s32 tRtsCursorLogic::fComputeMode() const
{
    const Ekr::tSceneGraph* const scene = fOwnerEntity() != nullptr ? fOwnerEntity()->fSceneGraph() : nullptr;
    if ((scene != nullptr && scene->fIsPaused()) || fInputBlocked())
    {
        return 2;
    }
    // mHoveredUnit is a plain pointer and is trusted only while mHovered still yields an entity,
    // so a unit that has gone counts as nothing hovered. Keep this pairing wherever the pointer is
    // followed.
    const tUnitLogic* const hovered = mHovered.fGetEntity() != nullptr ? mHoveredUnit : nullptr;
    if (mRtsActive != 0)
    {
        if (mUnitMenu && mUnitMenu->fIsOpen())
        {
            return 1;
        }
        return hovered != nullptr && tBuildSiteLogic::fFromEntity(hovered->fOwnerEntity()) != nullptr ? 3 : 0;
    }
    if (hovered == nullptr)
    {
        return 2;
    }
    return hovered->fFacingIndex() != -1 ? 4 : 2;
}

// Computes the point first because the search is centred on it. Apart from these two calls nothing
// is changed here; the hover, the selection and the menus wait for fActST.
void tRtsCursorLogic::fCoRenderMT(f32)
{
    const tPlayer* const player = fPlayer();
    if (player != nullptr && player->fIsLocalUser() && (mRtsActive != 0 || mMenuRequested != 0))
    {
        fComputeCursorPoint();
        fUpdateHoverCandidate();
    }
}

// The extent is the whole ray, not a unit direction, so the hit is the start plus the extent times
// the fraction. From height 10 with an extent of -50, a fraction of 0.2 lands at height 0. On
// failure the hit argument is left untouched.
bool tRtsCursorLogic::fGroundHit(const tVec3f& from, const tVec3f& extent, tVec3f& hit) const
{
    const Ekr::tSceneGraph* const scene = fOwnerEntity() != nullptr ? fOwnerEntity()->fSceneGraph() : nullptr;
    if (scene == nullptr)
    {
        return false;
    }
    Ekr::Math::tRayf ray;
    ray.mOrigin = from;
    ray.mExtent = extent;
    tGroundVisitor visitor;
    visitor.mGhost = mGhost.fGetRawPtr();
    for (u32 i = 0; i < scene->fSpatialSetCount(); ++i)
    {
        Ekr::fRaySearchSet(*scene, ray, visitor, i);
    }
    if (visitor.mFraction > 1.0f)
    {
        return false;
    }
    hit = from + extent * visitor.mFraction;
    return true;
}

void tRtsCursorLogic::fComputeCursorPoint()
{
    // A mouse's cursor lies where the ray under the mouse meets the ground; a gamepad's at the
    // camera's look-at point. Either is then put down on the ground beneath it.
    tVec3f point = mCamera != nullptr ? mCamera->fTripod().mLookAt : mCursorPoint;
    const tPlayer* const player = fPlayer();
    const Ekr::tUser* const user = player != nullptr ? player->fUser() : nullptr;
    const Ekr::Gfx::tViewport* const viewport = user != nullptr ? user->fViewport() : nullptr;
    tVec3f hit;
    // A viewport that is not null implies a user and a player, so neither is tested again inside.
    if (viewport != nullptr && player->fGameController().fIsKeyboardMouse())
    {
        const Ekr::Math::tVec2f mouse = player->fGameController().fUIMousePos(fInputLevel());
        const tVec3f near = user->fScreenToViewport(static_cast<s32>(mouse.x), static_cast<s32>(mouse.y));
        // The ray runs from the eye through the mouse's point in the viewport. If the two coincide
        // there is no direction, and straight down is used.
        const tVec3f along =
            (near - viewport->fRenderCamera().fEye()).fNormalizeSafe(tVec3f(0.0f, -1.0f, 0.0f));
        if (fGroundHit(near, along * cMouseRayLength, hit))
        {
            point = hit;
        }
    }
    // Starting 10 above and reaching 50 down covers ground from 10 above the point to 40 below it.
    // For a point at height 5 that is 15 down to -35; with no ground in that span the point is
    // kept as it is.
    mCursorPoint = fGroundHit(point + cWorldUp * 10.0f, tVec3f(0.0f, -50.0f, 0.0f), hit) ? hit : point;
}

// Build sites are judged by being empty and unreserved, not by team, while other units must be on
// the player's team. Both must also have their selection enabled. The ghost is ruled out by
// pointer, so the cursor cannot hover its own preview.
bool tRtsCursorLogic::fSelectable(Ekr::tEntity& entity) const
{
    const tPlayer* const player = fPlayer();
    tUnitLogic* const unit = fUnitAbove(entity);
    if (player == nullptr || unit == nullptr || unit == mGhostUnit)
    {
        return false;
    }
    if (tBuildSiteLogic* const site = tBuildSiteLogic::fFromEntity(unit->fOwnerEntity()))
    {
        // Free, or held by this player's reservation.
        Ekr::tEntity& siteEntity = *unit->fOwnerEntity();
        if (site->fTurret() != nullptr ||
            (site->fBuildingPlayer() >= 0 &&
             !tLevelPlayerBotWorld::fInstance().fSiteHeldBy(siteEntity, *player)))
        {
            return false;
        }
    }
    else if (unit->fTeam() != player->fTeam())
    {
        return false;
    }
    return unit->fSelectionEnabled();
}

void tRtsCursorLogic::fUpdateHoverCandidate()
{
    // A turret just bought stays the candidate wherever the cursor lies, as long as it is in the
    // scene, alive and selectable. No search runs meanwhile; fUpdateFree ends this when SELECT is
    // held.
    if (Ekr::tEntity* const last = mForgetLastPurchase ? nullptr : mLastPurchase.fGetRawPtr())
    {
        const tUnitLogic* const unit = tUnitLogic::fFromEntity(last);
        if (last->fSceneGraph() != nullptr && unit != nullptr && unit->fHitPoints() > 0.0f &&
            unit->fSelectionEnabled())
        {
            mCandidate.fReset(last);
            return;
        }
        // Let go on the main thread: the search runs beside rendering.
        mForgetLastPurchase = true;
    }
    // The old candidate is cleared before the early return, so an open or requested menu, or a
    // blocking camera, leaves no stale pick behind.
    mCandidate.fUnlink();
    const Ekr::tSceneGraph* const scene = fOwnerEntity() != nullptr ? fOwnerEntity()->fSceneGraph() : nullptr;
    if (scene == nullptr || fInputBlocked() || mMenuRequested != 0 ||
        (mPurchaseMenu && mPurchaseMenu->fIsOpen()))
    {
        return;
    }
    Ekr::tEntity* best = nullptr;
    f32 bestDistance = 0.0f;
    Ekr::fSearchAllSets(*scene, Ekr::Math::tSpheref(mCursorPoint, cHoverRadius),
                        [&](const Ekr::Math::tSpheref&, Ekr::tSpatialObject& object)
                        {
                            Ekr::tSpatialEntity* const entity = object.mOwner;
                            if (entity == nullptr || !fSelectable(*entity))
                            {
                                return;
                            }
                            // fSelectable has already found a unit above this entity, so the
                            // result cannot be null here.
                            Ekr::tEntity* const owner = fUnitAbove(*entity)->fOwnerEntity();
                            const f32 distance = (owner->fGetPosition() - mCursorPoint).fLengthSquared();
                            // Distance is measured to the unit's own position, not to the part
                            // that was found. A unit with several parts in the sphere is therefore
                            // compared with equal values and changes nothing, and on a tie the
                            // first one found stays.
                            if (best == nullptr || distance < bestDistance)
                            {
                                best = owner;
                                bestDistance = distance;
                            }
                        });
    mCandidate.fReset(best);
}

// Turns the candidate into the hovered unit and moves everything that depends on it: the unit
// menu, the site reservation, the player's selection and the display. The candidate is unlinked on
// each way out, so one pick is applied once.
void tRtsCursorLogic::fRefreshHover()
{
    Ekr::tEntity* const candidate = mCandidate.fGetEntity();
    Ekr::tEntity* const hovered = mHovered.fGetEntity();
    if (candidate == hovered)
    {
        if (candidate == nullptr)
        {
            fReleaseReservation();
        }
        mCandidate.fUnlink();
        return;
    }
    // A menu prepared for the previous unit must not be opened for the new one. In the unit menu
    // state it is already open for mMenuUnit and is kept.
    if (mState != cStateUnitMenu)
    {
        mUnitMenu.fRelease();
    }
    mHoveredUnit = nullptr;
    mHovered.fUnlink();
    // The reservation survives if the new candidate is the very site it is for; otherwise it is
    // given up before another site is taken.
    if (mReservedSite.fGetEntity() != candidate)
    {
        fReleaseReservation();
    }
    tPlayer* const player = fPlayer();
    tUnitLogic* const unit = candidate != nullptr ? tUnitLogic::fFromEntity(candidate) : nullptr;
    if (player != nullptr && unit != nullptr && tBuildSiteLogic::fFromEntity(candidate) != nullptr)
    {
        const tLevelPlayerBotWorld& world = tLevelPlayerBotWorld::fInstance();
        tBuildSiteLogic* const site = tBuildSiteLogic::fOfPlatform(candidate);
        if (site->fBuildingPlayer() < 0)
        {
            world.fHoldSite(*candidate, *player);
            // Holding the site is a request that need not succeed, so the reservation is recorded
            // only after asking who holds it now.
            if (world.fSiteHeldBy(*candidate, *player))
            {
                mReservedSite.fReset(candidate);
            }
        }
        else if (!world.fSiteHeldBy(*candidate, *player))
        {
            // Another player's site: the unit hovered before stays selected.
            player->fSelectUnit(hovered);
            mCandidate.fUnlink();
            return;
        }
    }
    mHoveredUnit = unit;
    // The camera is bumped when going from nothing to something, not when the cursor passes from
    // one unit straight to the next.
    if (candidate != nullptr && hovered == nullptr && mCamera != nullptr)
    {
        mCamera->fSpeedBump();
    }
    mHovered.fReset(candidate);
    if (player != nullptr)
    {
        // With nothing hovered the selection falls back to the ghost, or to none if there is no
        // ghost.
        player->fSelectUnit(candidate != nullptr ? candidate : mGhost.fGetRawPtr());
    }
    mDisplay.fSetRebuild();
    mCandidate.fUnlink();
}

void tRtsCursorLogic::fUpdateFree(f32 dt)
{
    tPlayer* const player = fPlayer();
    if (mFocusHero != 0 && mCamera != nullptr)
    {
        const tVec3f lookAt = mCamera->fTripod().mLookAt;
        const tVec3f hero = mHeroTransform.fTranslation();
        // Height is left out, so the camera slides level toward the hero instead of climbing or
        // sinking.
        tVec3f way(hero.x - lookAt.x, 0.0f, hero.z - lookAt.z);
        const f32 length = way.fLength();
        const f32 step = mFocusSpeed * dt;
        // A step longer than the remaining way is not scaled, so the camera lands on the hero
        // without passing it. For a hero at (30, 0, 40) from the look-at point the length is 50;
        // at speed 100 and a dt of 0.1 the step is 10 and the move is (6, 0, 8).
        if (length > step && length > 0.0f)
        {
            way = way * (step / length);
        }
        mCamera->fTranslate(way);
    }
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    // In the free state a purchase menu is left standing only while the tutorial's lock asks for
    // it.
    if (mPurchaseMenu && (level == nullptr || level->mTutLockPlaceMenuUpUntilBuild == 0))
    {
        fClosePurchaseMenu();
    }
    if (player == nullptr || fInputBlocked())
    {
        return;
    }
    // An aiming camera's cursor only shows where the aim goes: its SELECT confirms the aim, so
    // it neither hovers the player's units nor opens their menus (the aim starts over the unit
    // the player left, whose menu would take the press).
    if (mCamera != nullptr && mCamera->fBombDropper())
    {
        return;
    }
    // Letting go of the last purchase allows the search to pick by position again; until then the
    // bought turret stays hovered.
    if (fHeld(cActionSelect))
    {
        mLastPurchase.fRelease();
    }
    fRefreshHover();
    tUnitLogic* const hovered = mHovered.fGetEntity() != nullptr ? mHoveredUnit : nullptr;
    Ekr::tEntity* const hoveredEntity = mHovered.fGetEntity();
    const bool site = hoveredEntity != nullptr && tBuildSiteLogic::fFromEntity(hoveredEntity) != nullptr;
    const bool unitMenusOff = level != nullptr && level->mTutDisableSelectionMenu != 0;
    // Hovering a unit creates its menu without opening it, and the frame ends there. The menu must
    // exist before SELECT can open it or its hot keys can be tried, which happens in later frames.
    if (hovered != nullptr && !site && hovered->fIsAliveAndDamageable() && player->fIsLocalUser() &&
        !mUnitMenu && !unitMenusOff)
    {
        fGetUnitMenu();
        return;
    }
    // Hot keys work on the prepared menu without opening it. A key that was taken ends the frame,
    // so the same input does not also open a menu or turn the unit.
    if (mUnitMenu && mUnitMenu->fTryHotKeys(&player->fGameController()))
    {
        return;
    }
    bool refused = false;
    if (site)
    {
        // The site is remembered before the tutorial's refusal is worked out, and refusing stops
        // just the opening of the menu. Size 0 is checked against the lock for small units and
        // size 1 against the one for large units.
        mBuildSite = hoveredEntity;
        const s32 size = hovered->fAttributeSize();
        refused = level != nullptr &&
                  ((size == 0 && level->mTutDisablePlaceSmallUnits != 0) ||
                   (size == 1 && level->mTutDisablePlaceLargeUnits != 0) || level->mTutDisablePlaceMenu != 0);
        if (fPressed(cActionSelect) && !refused)
        {
            fOpenPurchaseMenu();
        }
    }
    else if (hovered != nullptr && fPressed(cActionSelect) && !unitMenusOff && mUnitMenu)
    {
        fOpenUnitMenu();
    }
    if (fPressed(cActionSelect) && player->fGameController().fIsKeyboardMouse() && !mGhost &&
        mCamera != nullptr)
    {
        mCamera->fMoveToCursor(0.33f);
    }
    // Left counts +1 and right -1, so pressing both in one frame cancels to 0 and nothing turns.
    const s32 turn = (fPressed(cActionRotateLeft) ? 1 : 0) - (fPressed(cActionRotateRight) ? 1 : 0);
    if (turn != 0)
    {
        // A hovered unit is turned in preference to the ghost, and the ghost turns only when
        // nothing is hovered. A facing index of -1 marks a unit that has no facing to turn.
        if (hovered != nullptr && hovered->fSelectionEnabled() && hovered->fFacingIndex() != -1)
        {
            hovered->fRotateFacing(turn, false);
        }
        else if (hovered == nullptr && mGhostUnit != nullptr)
        {
            mGhostUnit->fRotateFacing(turn, false);
        }
    }
    fUpdateBuildSitesMode();
}

// Leaving the unit menu state gives the unit back the highlight that fOpenUnitMenu took away,
// unless a user now controls it. Writing mState directly would skip this and leave mMenuUnit
// linked.
void tRtsCursorLogic::fEnterState(s32 state) noexcept
{
    if (mState == cStateUnitMenu && state != cStateUnitMenu)
    {
        if (tUnitLogic* const unit =
                mMenuUnit.fGetEntity() != nullptr ? tUnitLogic::fFromEntity(mMenuUnit.fGetEntity()) : nullptr;
            unit != nullptr && !unit->fUnderUserControl())
        {
            unit->fSetHighlighted(true);
        }
        mMenuUnit.fUnlink();
    }
    mState = state;
}

// Asks the hovered unit's own kind for its menu, the first matching logic deciding. mUnitMenu can
// still be null afterwards, for a unit of no listed kind or a generator this player may not use,
// so callers have to test it.
void tRtsCursorLogic::fGetUnitMenu()
{
    tPlayer* const player = fPlayer();
    Ekr::tEntity* const hovered = mHovered.fGetEntity();
    if (player == nullptr || hovered == nullptr)
    {
        return;
    }
    if (tTurretLogic* const turret = tTurretLogic::fFromEntity(hovered))
    {
        turret->fCreateMenu(mUnitMenu, *player);
    }
    else if (tVehicleLogic* const vehicle = tVehicleLogic::fFromEntity(hovered))
    {
        vehicle->fCreateRadialMenu(mUnitMenu, *player);
    }
    else if (tBatteryChargerLogic* const charger = tBatteryChargerLogic::fFromEntity(hovered))
    {
        charger->fCreateRadialMenu(mUnitMenu, *player);
    }
    else if (auto* const hero = Ekr::fLogicCast<tUserControllableCharacterLogic>(hovered->fLogic()))
    {
        mUnitMenu = hero->fCreateMenu(*player);
    }
    else if (tPowerUpLogic* const powerUp = tPowerUpLogic::fFromEntity(hovered))
    {
        mUnitMenu = powerUp->fMakeIndicator(*player);
    }
    else if (tGeneratorLogic* const generator = tGeneratorLogic::fFromEntity(hovered))
    {
        // A player's own generator offers the waves the player may send from it.
        if (generator->fCanBeUsedBy(*player))
        {
            generator->fCreateRadialMenu(mUnitMenu, *player);
        }
    }
    if (mUnitMenu)
    {
        const Ekr::tUser* const user = player->fUser();
        mUnitMenu->fCall("SetVirtualViewport", user != nullptr && user->fIsViewportVirtual());
    }
}

void tRtsCursorLogic::fOpenUnitMenu()
{
    // The ghost goes before the checks below, so it is gone even if no menu can be opened.
    fDestroyGhostTurret();
    Ekr::tEntity* const hovered = mHovered.fGetEntity();
    if (!mUnitMenu || hovered == nullptr)
    {
        return;
    }
    if (tUnitLogic* const unit = tUnitLogic::fFromEntity(hovered))
    {
        unit->fSetHighlighted(false);
    }
    // The menu's unit is kept apart from the hovered one, so the open menu stays with its unit
    // even if the hover changes.
    mMenuUnit.fReset(hovered);
    if (const tPlayer* const player = fPlayer())
    {
        Gui::fAddToInGameLayerAtViewportCentre(*mUnitMenu, player->fUser());
    }
    mUnitMenu->fFadeIn();
    fEnterState(cStateUnitMenu);
    tTurretServices::fGet().fTutorialEvent(cTutorialUnitMenu, false, Ekr::tStringPtr());
}

// Returning to the free state restores the unit's highlight, and clearing the request lets the
// hover search run again.
void tRtsCursorLogic::fCloseUnitMenu()
{
    if (mUnitMenu)
    {
        mUnitMenu->fFadeOut();
        mUnitMenu.fRelease();
    }
    fEnterState(cStateFree);
    mMenuRequested = 0;
}

void tRtsCursorLogic::fUpdateUnitMenu()
{
    tPlayer* const player = fPlayer();
    if (player == nullptr || !mUnitMenu || fInputBlocked())
    {
        return;
    }
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    const Ekr::tEntity* const entity = mMenuUnit.fGetEntity();
    const tUnitLogic* const unit =
        entity != nullptr ? tUnitLogic::fFromEntity(const_cast<Ekr::tEntity*>(entity)) : nullptr;
    const bool locked = level != nullptr && level->mTutLockSelectionMenuUpUntilUse != 0;
    // A tutorial lock is tested before the close button, so a locked menu neither closes on the
    // press nor consumes it. A unit that is gone, dead or taken over by a user closes the menu
    // despite the lock.
    if (unit == nullptr || !unit->fIsAliveAndDamageable() || (!locked && fCloseMenuPressed()) ||
        unit->fUnderUserControl())
    {
        fCloseUnitMenu();
        return;
    }
    const tGameController& controller = player->fGameController();
    if (controller.fIsKeyboardMouse())
    {
        mUnitMenu->fHighlightByPosition(controller.fUIMousePos(fInputLevel()), 20.0f);
    }
    else
    {
        const Ekr::Math::tVec2f stick = controller.fAimStick(cControls, fInputLevel());
        // The angle runs from the stick's +x axis: (1, 0) gives 0 and (0, 1) gives about 1.57. The
        // magnitude goes along, so that the menu can judge a stick that is barely moved.
        mUnitMenu->fHighlightByAngle(std::atan2(stick.y, stick.x),
                                     controller.fAimStickMagnitude(cControls, fInputLevel()));
    }
    if (fPressed(cActionSelect) && mUnitMenu->fSelectActiveIcon())
    {
        fCloseUnitMenu();
    }
}

void tRtsCursorLogic::fOpenUnitMenuFor(Ekr::tEntity* unit)
{
    // Set even when the checks below return early: a menu already open still needs it to be
    // updated without an active camera.
    mMenuRequested = 1;
    if (unit == nullptr || mState == cStateUnitMenu)
    {
        return;
    }
    // Consumed before the menu exists, because a new menu may change the level fInputLevel returns
    // and the press that asked for the menu was made at the present one.
    fConsume(cActionSelect);
    // fGetUnitMenu and fOpenUnitMenu both read mHovered, so the given unit has to become the
    // hovered one first, through the usual hover rules.
    mCandidate.fReset(unit);
    fRefreshHover();
    fGetUnitMenu();
    fOpenUnitMenu();
}

void tRtsCursorLogic::fOpenPurchaseMenuFor(Ekr::tEntity* site)
{
    mMenuRequested = 1;
    if (site == nullptr || mState == cStatePurchaseMenu)
    {
        return;
    }
    fConsume(cActionSelect);
    mBuildSite = site;
    fOpenPurchaseMenu();
    // The menu now belongs to mBuildSite, so the hover can be dropped without losing the site.
    fClearHoveredUnit();
}

// An empty site leads to the purchase menu, and a site whose turret belongs to this player leads
// to that turret's menu. False tells the caller that nothing was opened, as for another player's
// turret.
bool tRtsCursorLogic::fUseBuildSite(Ekr::tEntity* site)
{
    const tBuildSiteLogic* const logic = site != nullptr ? tBuildSiteLogic::fFromEntity(site) : nullptr;
    const tPlayer* const player = fPlayer();
    if (logic == nullptr || player == nullptr)
    {
        return false;
    }
    Ekr::tEntity* const standing = logic->fTurret();
    if (standing == nullptr)
    {
        fOpenPurchaseMenuFor(site);
        return true;
    }
    const tUnitLogic* const unit = tUnitLogic::fFromEntity(standing);
    if (unit != nullptr && unit->fOwningPlayer() == player->fPlayerId() && unit->fSelectionEnabled())
    {
        fOpenUnitMenuFor(standing);
        return true;
    }
    return false;
}

void tRtsCursorLogic::fOpenPurchaseMenu()
{
    tPlayer* const player = fPlayer();
    if (player == nullptr)
    {
        return;
    }
    const tUnitLogic* const site = mBuildSite ? tUnitLogic::fFromEntity(mBuildSite.fGetRawPtr()) : nullptr;
    mPurchaseMenu = new Gui::tRadialMenu(Gui::tHudServices::fGet().fHudScript(cPurchaseMenuScript),
                                         player->fUser(), &player->fGameController());
    // The script receives this cursor and the site's size, which lets it call back into the
    // functions bound in fExportScriptInterface. Without a site the size is 0.
    mPurchaseMenu->fCall("DefaultSetup", this, site != nullptr ? site->fAttributeSize() : 0);
    const Ekr::tUser* const user = player->fUser();
    Gui::fAddToInGameLayerAtViewportCentre(*mPurchaseMenu, user);
    mPurchaseMenu->fFadeIn();
    mPurchaseMenu->fCall("SetVirtualViewport", user != nullptr && user->fIsViewportVirtual());
    mPurchaseMenu->fHighlightByAngle(mMenuAngle, mMenuMagnitude);
    tTurretServices::fGet().fTutorialEvent(cTutorialPurchaseMenu, false, Ekr::tStringPtr());
    fEnterState(cStatePurchaseMenu);
    if (!mGhost)
    {
        // The script makes the ghost of the icon it selects.
        mPurchaseMenu->fSelectActiveIcon();
    }
}

// Closes the menu and forgets the site, but leaves the ghost, the state and the menu request
// alone. fBuyGhostTurret relies on that; fDropPurchaseMenu is the one that clears everything.
void tRtsCursorLogic::fClosePurchaseMenu()
{
    if (mPurchaseMenu)
    {
        mPurchaseMenu->fFadeOut();
        mPurchaseMenu.fRelease();
    }
    mBuildSite.fRelease();
}

void tRtsCursorLogic::fDropPurchaseMenu()
{
    fClosePurchaseMenu();
    fDestroyGhostTurret();
    fEnterState(cStateFree);
    mMenuRequested = 0;
}

void tRtsCursorLogic::fUpdatePurchaseMenu()
{
    tPlayer* const player = fPlayer();
    if (player == nullptr || fInputBlocked() || !mPurchaseMenu)
    {
        return;
    }
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    const bool closing =
        (level == nullptr || level->mTutLockPlaceMenuUpUntilBuild == 0) && fCloseMenuPressed();
    const tGameController& controller = player->fGameController();
    if (!closing)
    {
        if (controller.fIsKeyboardMouse())
        {
            mPurchaseMenu->fHighlightByPosition(controller.fUIMousePos(fInputLevel()), 20.0f);
        }
        else
        {
            const Ekr::Math::tVec2f stick = controller.fAimStick(cControls, fInputLevel());
            const f32 angle = std::atan2(stick.y, stick.x);
            const f32 magnitude = controller.fAimStickMagnitude(cControls, fInputLevel());
            // The angle is remembered only when the menu accepted it, so a released stick does not
            // overwrite the last real choice used by fOpenPurchaseMenu.
            if (mPurchaseMenu->fHighlightByAngle(angle, magnitude))
            {
                // atan2 returns values from -pi to pi, and negative ones are moved up by a full
                // turn: -1.57 is stored as about 4.71.
                mMenuAngle = angle < 0.0f ? angle + 6.28318530718f : angle;
                mMenuMagnitude = magnitude;
            }
        }
    }
    // Someone else may have built here while the menu was open. The menu is then dropped before
    // the ghost is placed or a purchase tried.
    const bool occupied = mBuildSite && tLevelPlayerBotWorld::fInstance().fSiteOccupied(*mBuildSite);
    if (closing || occupied)
    {
        fDropPurchaseMenu();
        return;
    }
    fUpdateGhost();
    fUpdateBuildSitesMode();
    // Placing and showing the ghost come first, so the purchase below copies this frame's
    // position.
    if (mGhost && fPressed(cActionSelect))
    {
        // A click on none of the ring's choices closes it without buying (the stick always
        // points at one).
        if (!mPurchaseMenu->fSelectActiveIcon() && controller.fIsKeyboardMouse())
        {
            fConsume(cActionSelect);
            fDropPurchaseMenu();
            return;
        }
        // A refused purchase leaves menu and ghost standing, so the player can try again. After a
        // successful one the menu is already closed, and the ghost, state and request are cleared
        // here.
        if (fBuyGhostTurret())
        {
            fDestroyGhostTurret();
            fEnterState(cStateFree);
            mMenuRequested = 0;
            // With a mouse the new turret is not kept as the hover, since the pointer is free to
            // point elsewhere at once. With a gamepad it stays hovered until SELECT is held.
            if (controller.fIsKeyboardMouse())
            {
                mLastPurchase.fRelease();
            }
            fConsume(cActionSelect);
        }
    }
}

f32 tRtsCursorLogic::fGhostRange() const noexcept
{
    if (mGhostUnit == nullptr)
    {
        return 0.0f;
    }
    // Read from its weapons' table rows: the stations sum their weapons' reach up only as the
    // ghost spawns, some frames after the menu that shows the reach has opened.
    f32 reach = 0.0f;
    for (u32 s = 0; s < mGhostUnit->fWeaponStationCount(); ++s)
    {
        const tWeaponStation& station = *mGhostUnit->fWeaponStationPtr(s);
        for (u32 b = 0; b < station.fBankCount(); ++b)
        {
            const tWeaponBank& bank = *station.fBankPtr(b);
            for (u32 w = 0; w < bank.fWeaponCount(); ++w)
            {
                const tWeapon& weapon = *bank.fWeaponPtr(w);
                reach = std::max(reach, weapon.fDesc().fMaxRange(&weapon.fOverrides()));
            }
        }
    }
    return reach;
}

// fUpgradedRanges takes both ranges by reference, so they start as the present ones and only the
// outer result is returned. The ghost itself is not changed.
f32 tRtsCursorLogic::fGhostUpgradedRange() const
{
    if (mGhostUnit == nullptr)
    {
        return 0.0f;
    }
    f32 inner = mGhostUnit->fInnerRange();
    f32 outer = mGhostUnit->fOuterRange();
    tRTSCursorDisplay::fUpgradedRanges(*mGhostUnit, inner, outer);
    return outer;
}

// Like fOfferPrice and fOfferIconPath below, this looks the slot up afresh on each call and
// answers with an empty value when the loadout has no turret there, so the script needs no
// separate test.
Ekr::tStringPtr tRtsCursorLogic::fOfferUnitId(s32 slot) const
{
    tPlayer* const player = fPlayer();
    tLevelPlayerBotWorld::tLoadoutTurret turret;
    return player != nullptr && tLevelPlayerBotWorld::fLoadoutTurret(*player, slot, turret)
               ? turret.mUnitId
               : Ekr::tStringPtr();
}

s32 tRtsCursorLogic::fOfferPrice(s32 slot) const
{
    tPlayer* const player = fPlayer();
    tLevelPlayerBotWorld::tLoadoutTurret turret;
    return player != nullptr && tLevelPlayerBotWorld::fLoadoutTurret(*player, slot, turret) ? turret.mPrice
                                                                                            : 0;
}

Ekr::tFilePathPtr tRtsCursorLogic::fOfferIconPath(s32 slot) const
{
    tPlayer* const player = fPlayer();
    tLevelPlayerBotWorld::tLoadoutTurret turret;
    return player != nullptr && tLevelPlayerBotWorld::fLoadoutTurret(*player, slot, turret)
               ? fPlayerHost().fUnitIcons(turret.mUnitId, turret.mCountry).mOfferIcon
               : Ekr::tFilePathPtr("");
}

bool tRtsCursorLogic::fCreateGhostTurret(s32 slot)
{
    // The former ghost goes first, even if the new one cannot be made; a false result therefore
    // means that there is no ghost at all.
    fDestroyGhostTurret();
    tPlayer* const player = fPlayer();
    Ekr::tEntity* const self = fOwnerEntity();
    Ekr::tSceneGraph* const scene = self != nullptr ? self->fSceneGraph() : nullptr;
    tLevelPlayerBotWorld::tLoadoutTurret turret;
    if (player == nullptr || scene == nullptr || !tLevelPlayerBotWorld::fLoadoutTurret(*player, slot, turret))
    {
        return false;
    }
    Ekr::tEntity* const ghost =
        tTurretServices::fGet().fSpawnUnitScene(turret.mUnitId, turret.mCountry, scene->fRootEntity());
    tUnitLogic* const unit = ghost != nullptr ? tUnitLogic::fFromEntity(ghost) : nullptr;
    if (unit == nullptr)
    {
        // A scene that spawned without a unit logic is useless as a ghost and is deleted, or it
        // would stay in the level with nothing referring to it.
        if (ghost != nullptr)
        {
            ghost->fDelete();
        }
        return false;
    }
    Ekr::Math::tMat3f placement = Ekr::Math::tMat3f::cIdentity;
    placement.fSetTranslation(mBuildSite ? mBuildSite->fGetPosition() : mCursorPoint);
    mGhostSlot = slot;
    mGhost = ghost;
    mGhostUnit = unit;
    ghost->fMoveToXForm(placement);
    unit->fSetCreationType(tUnitLogic::cCreationGhost);
    unit->fSetHighlighted(false);
    unit->fSetSelectable(false);
    // Rays that skip tag 4 (the legs' and the cursor's own) pass through the ghost's parts; it
    // shows once the purchase menu places it.
    using Ekr::Gfx::tRenderableEntity;
    tRenderableEntity::fSetFlagsRecursive(*ghost, cGhostClearedFlags, false);
    ghost->fForEachChild(
        [](Ekr::tEntity& child)
        {
            child.fAddGameTagsRecursive(cGhostPartTag);
            tRenderableEntity::fSetFlagsRecursive(child, tRenderableEntity::cFlagCreation4, true);
        });
    // Must come after the flags are cleared above, because the invisible flag is among them and
    // the ghost would otherwise show before it is placed.
    Ekr::Gfx::tRenderableEntity::fSetInvisibleRecursive(*ghost, true);
    player->fSelectUnit(ghost);
    mDisplay.fSetRebuild();
    return true;
}

void tRtsCursorLogic::fDestroyGhostTurret()
{
    // Reset before the early return, so the next purchase menu starts from pi/2, the angle of a
    // stick pushed along +y, even if there was no ghost to destroy.
    mMenuAngle = 1.5707964f;
    mMenuMagnitude = 1.0f;
    if (!mGhost)
    {
        return;
    }
    mGhost->fDelete();
    mGhost.fRelease();
    mGhostUnit = nullptr;
    mGhostSlot = -1;
    if (tPlayer* const player = fPlayer())
    {
        // The ghost may have been the player's selection, so it passes to the hovered unit, or to
        // none.
        player->fSelectUnit(mHovered.fGetEntity());
    }
    if (mCursorUI)
    {
        mCursorUI->fSetNoMoney(0, 0, 0);
    }
    if (tLevelLogic* const level = tLevelLogic::fCurrent())
    {
        level->fSetBuildSitesMode(-1);
    }
}

void tRtsCursorLogic::fShowPurchaseTextForUnit(const std::string& unitId, s32 value)
{
    const tPlayer* const player = fPlayer();
    if (!mCursorUI)
    {
        return;
    }
    const Ekr::tLocalizedString text = !unitId.empty() && player != nullptr
                                           ? Gui::tHudServices::fGet().fUnitPurchaseText(
                                                 Ekr::tStringPtr(unitId.c_str()), player->fCountry(), value)
                                           : Ekr::tLocalizedString();
    // A text of fewer than two characters counts as no text and hides the panel. An empty unit id
    // ends up here too, which gives scripts a way to clear it.
    if (text.fLength() >= 2)
    {
        mCursorUI->fShowUnitInfo(text);
    }
    else
    {
        mCursorUI->fHideUnitInfo();
    }
}

void tRtsCursorLogic::fUpdateGhost()
{
    tPlayer* const player = fPlayer();
    if (!mGhost || player == nullptr)
    {
        return;
    }
    // Starting from the ghost's present matrix keeps the rotation and replaces only the position.
    Ekr::Math::tMat3f placement = mGhost->fGetMatrix();
    placement.fSetTranslation(mBuildSite ? mBuildSite->fGetPosition() : mCursorPoint);
    mGhost->fMoveToXForm(placement);
    const s32 cost = fGhostCost();
    const bool affordable = player->fCanAfford(cost);
    if (mCursorUI)
    {
        // The notice is for a ghost the player cannot pay for while nothing is hovered. A cost of
        // 300 that is out of reach then gives (1, 0, 300); hovering a unit or having the money
        // turns the first value to 0.
        mCursorUI->fSetNoMoney(!(mHovered.fGetEntity() != nullptr || affordable) ? 1 : 0, 0, cost);
    }
    // The ghost takes the cannot-build tint when it needs a site and has none, or when the money
    // is short.
    const bool cannot = (mNeedsBuildSite != 0 && !mBuildSite) || !affordable;
    mGhostTint = fColour(cannot ? gCannotBuildColour : gCanBuildColour);
    Ekr::Gfx::tRenderableEntity::fSetTintRecursive(*mGhost, mGhostTint);
}

void tRtsCursorLogic::fUpdateBuildSitesMode()
{
    if (mGhost)
    {
        // The purchase menu update calls this right after fUpdateGhost, so the ghost becomes
        // visible in the frame in which it has been put in its place.
        Ekr::Gfx::tRenderableEntity::fSetInvisibleRecursive(*mGhost, false);
    }
    tLevelLogic* const level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return;
    }
    if (mGhostUnit != nullptr)
    {
        // The ghost's size is passed on while the player is still looking for a place; -1 is
        // passed as soon as something is hovered or there is no ghost.
        level->fSetBuildSitesMode(mHovered.fGetEntity() != nullptr ? -1 : mGhostUnit->fAttributeSize());
    }
    else
    {
        level->fSetBuildSitesMode(-1);
    }
}

// All refusals come before the payment, so a false result has cost the player nothing. A true
// result leaves the purchase menu closed and the ghost hidden but still existing; the caller
// destroys it.
bool tRtsCursorLogic::fBuyGhostTurret()
{
    tPlayer* const player = fPlayer();
    if (player == nullptr || !mGhost || mGhostUnit == nullptr)
    {
        return false;
    }
    const tLevelPlayerBotWorld& world = tLevelPlayerBotWorld::fInstance();
    const tBuildSiteLogic* const site = fMenuSite();
    // A purchase before the player's action node has come would place a turret no other
    // machine hears of.
    if ((mNeedsBuildSite != 0 && !mBuildSite) || fInputBlocked() ||
        tLevelPlayerBotWorld::fAwaitsActionNode(*player))
    {
        return false;
    }
    // The site is checked again at the moment of buying, since it may have changed while the menu
    // was open. It must not be smaller than the turret: a ghost of size 1 is refused on a site of
    // size 0, while a ghost of size 0 fits a site of size 1.
    if (mBuildSite &&
        (world.fSiteOccupied(*mBuildSite) ||
         (site != nullptr && site->fAttributeSize() < mGhostUnit->fAttributeSize()) ||
         (site != nullptr && site->fBuildingPlayer() >= 0 && !world.fSiteHeldBy(*mBuildSite, *player))))
    {
        return false;
    }
    if (!player->fAttemptPurchase(fGhostCost(), false))
    {
        return false;
    }
    const Ekr::Math::tMat3f placement = mGhost->fGetMatrix();
    const s32 facing = mGhostUnit->fFacingIndex();
    Ekr::Gfx::tRenderableEntity::fSetInvisibleRecursive(*mGhost, true);
    Ekr::tRefCounterPtr<Ekr::tEntity> bought;
    if (mBuildSite)
    {
        world.fHoldSite(*mBuildSite, *player);
        bought = fSpawnTurret(*mBuildSite, placement, mGhostSlot);
        // The placement is sent on only if the turret really came into being here, with the site
        // named by its position key and the turret by its loadout slot.
        if (tPlayerActionNode* const node = player->fActionNode(); node != nullptr && bought)
        {
            node->fBuildActions().fPlaceTurret(tPositionKey::fOf(mBuildSite.fGetRawPtr()), placement,
                                               mGhostSlot);
        }
    }
    // The spawn takes only the transform, so the facing chosen on the ghost is carried over
    // separately; -1 means that the ghost had none.
    if (tUnitLogic* const unit = bought ? tUnitLogic::fFromEntity(bought.fGetRawPtr()) : nullptr;
        unit != nullptr && facing != -1)
    {
        unit->fSetFacingIndex(facing);
    }
    mLastPurchase = bought;
    if (player->fIsLocalUser())
    {
        player->fStats().fIncStat(SessionStatIds::fTurretsBuilt(), 1.0f);
    }
    fClosePurchaseMenu();
    if (tLevelLogic* const level = tLevelLogic::fCurrent())
    {
        // This purchase is what the tutorial's lock on the place menu was waiting for.
        level->mTutLockPlaceMenuUpUntilBuild = 0;
    }
    return true;
}

Ekr::tRefCounterPtr<Ekr::tEntity> tRtsCursorLogic::fSpawnTurret(Ekr::tEntity& mount,
                                                                const Ekr::Math::tMat3f& transform, s32 slot)
{
    tPlayer* const player = fPlayer();
    if (player == nullptr)
    {
        return {};
    }
    Ekr::tRefCounterPtr<Ekr::tEntity> turret =
        tLevelPlayerBotWorld::fSpawnLoadoutTurret(*player, mount, slot, transform);
    if (const tUnitLogic* const unit = turret ? tUnitLogic::fFromEntity(turret.fGetRawPtr()) : nullptr)
    {
        tTurretServices::fGet().fTutorialEvent(cTutorialTurretPlaced, false, unit->fUnitId());
    }
    return turret;
}

// Brings the cursor back to the free state from any other. It may be called with nothing open, as
// fActST does each frame in direct control, since every step tests what it closes.
void tRtsCursorLogic::fCancel()
{
    fClosePurchaseMenu();
    fDestroyGhostTurret();
    if (mUnitMenu)
    {
        mUnitMenu->fFadeOut();
        mUnitMenu.fRelease();
    }
    fEnterState(cStateFree);
    // A request whose menu is gone would keep the hover search off for good.
    mMenuRequested = 0;
}

// The quoted names are what scripts call, so renaming one breaks the scripts that use it. Scripts
// cannot construct a cursor; the purchase menu's script gets one from fOpenPurchaseMenu.
void tRtsCursorLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tRtsCursorLogic, Ekr::tScriptNoConstructor<tRtsCursorLogic>> cursor(vm.fVm());
    cursor.fFunc("CreateGhostTurret", &tRtsCursorLogic::fCreateGhostTurret);
    cursor.fFunc("DestroyGhostTurret", &tRtsCursorLogic::fDestroyGhostTurret);
    cursor.fFunc("GhostRange", &tRtsCursorLogic::fGhostRange);
    cursor.fFunc("GhostUpgradedRange", &tRtsCursorLogic::fGhostUpgradedRange);
    cursor.fFunc("OfferUnitId", &tRtsCursorLogic::fOfferUnitId);
    cursor.fFunc("OfferPrice", &tRtsCursorLogic::fOfferPrice);
    cursor.fFunc("OfferIconPath", &tRtsCursorLogic::fOfferIconPath);
    cursor.fFunc("ShowPurchaseTextForUnit", &tRtsCursorLogic::fShowPurchaseTextForUnit);
    cursor.fProp("Player", &tRtsCursorLogic::fPlayer);
    vm.fRootTable().fBind("RtsCursorLogic", cursor);
}
} // namespace Gav
