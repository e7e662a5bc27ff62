/*
 * Runs a site on which a turret can be built and which, on some sites, must be captured first.
 * fOnSpawn finds the site's parts among its children and sets up a proximity scan; fActST runs
 * that scan, and fAnswerProximity offers the site to players and turns a finished capture into an
 * owner. Placing or removing a turret switches the marker, the damage settings and the versus text
 * between occupied and free. The ring shows mOwnerTeam, so a change of that field has to be
 * followed by fRefreshRingState.
 */
#include "game/world/tBuildSiteLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/hud/base/tHudServices.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/world/UnitMenuSetup.hpp"
#include "game/world/tCaptureZoneLogic.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/math/tObb.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <limits>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;
using Math::tVec4f;

const tLogicClassToken tBuildSiteLogic::cClassToken{"tBuildSiteLogic"};

// Accepts the site itself or an entity directly below it. It looks only one level up, so for
// anything deeper it asks the wrong entity and normally finds no site.
tBuildSiteLogic* tBuildSiteLogic::fOfPlatform(tEntity* platform) noexcept
{
    if (platform == nullptr)
    {
        return nullptr;
    }
    if (tBuildSiteLogic* own = fFromEntity(platform))
    {
        return own;
    }
    return fFromEntity(platform->fParent());
}

// Indexed by ring state, so the order has to match the cRing constants. These are offsets, not
// colours: (-1, -1, 0, 0) takes away red and green and leaves blue, while the last entry changes
// nothing.
const std::array<tVec4f, 4> tBuildSiteLogic::cRingColours = {
    tVec4f(-1.0f, -1.0f, 0.0f, 0.0f), tVec4f(-1.0f, 0.0f, -1.0f, 0.0f), tVec4f(0.0f, -1.0f, -1.0f, 0.0f),
    tVec4f(0.0f, 0.0f, 0.0f, 0.0f)};

namespace
{
tShapeEntity* fShapeOf(tEntity& entity)
{
    return fLogicCast<tShapeEntity>(&entity);
}

// Every descendant of the entity, depth first.
template <typename tFunction>
void fForEachDescendant(tEntity& entity, tFunction&& function)
{
    // The callback runs on a child before its own children, and the count is read again on each
    // pass. A callback that adds or removes children would therefore upset the walk.
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        tEntity& child = *entity.fChild(i);
        function(child);
        fForEachDescendant(child, function);
    }
}

// The players of the game, in order.
template <typename tFunction>
void fForEachPlayer(tFunction&& function)
{
    tUnitServices& services = tUnitServices::fGet();
    const u32 count = services.fPlayerCount();
    for (u32 index = 0; index < count; ++index)
    {
        // A slot can be empty, so the count is that of the slots and not of the players visited.
        if (tPlayer* player = services.fPlayerAt(static_cast<s32>(index)))
        {
            function(*player);
        }
    }
}
} // namespace

tBuildSiteLogic::tBuildSiteLogic() = default;

tBuildSiteLogic::~tBuildSiteLogic() = default;

// With a mask of 0 the site joins its two run lists, which is how fOnSpawn starts it; any pause
// bit takes it off them, and the scan, the text and the ring's blending stand still.
void tBuildSiteLogic::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cRunListActST, pauseMask != 0);
    fRunListInsertOrRemove(cRunListAnimateMT, pauseMask != 0);
    tUnitLogic::fOnPause(pauseMask);
}

void tBuildSiteLogic::fOnSpawn()
{
    fOnPause(0);
    tUnitLogic::fOnSpawn();
    // Offsets to the ring's colour: none until a layer blends in.
    mTints.mBase = tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
    // One slot each for the highlight and the ownership layer, made before either is set by its
    // index.
    mTints.fResize(2);
    const tUnitTintLayerPtr highlight(new tUnitTintLayer(tVec4f(3.0f, 1.0f, 1.0f, 1.0f), 0.2f));
    // The highlight layer is there from the start but has no effect at intensity 0, so
    // fSetHighlighted only has to change that number.
    highlight->mIntensity = 0.0f;
    highlight->fSetTarget(1.0f);
    mTints.fSetLayer(cTintHighlight, highlight);
    tEntity* site = fOwnerEntity();
    if (site == nullptr)
    {
        return;
    }
    // Values above 2 count as 2, and a site without the value gets -1. Only 1 is treated as large
    // later on.
    mSiteSize = std::min(site->fQueryEnumValue(tLevelLogic::cEnumBuildSite, -1), 2);
    for (u32 i = 0; i < site->fChildCount(); ++i)
    {
        tEntity& child = *site->fChild(i);
        tShapeEntity* shape = fShapeOf(child);
        if (shape != nullptr && child.fQueryEnumValue(tLevelLogic::cEnumBuildSite, -1) != -1)
        {
            // The turret hangs below this child, where fUnit looks for it. If several children
            // qualify, the last one is used.
            mAnchor = &child;
        }
        const tStringPtr& name = child.fGetNameStr();
        if (shape != nullptr && name == tStringPtr("capture"))
        {
            // The presence of this shape is what makes a site capturable, and it also sets the
            // area that is scanned.
            mCaptureArea = shape;
        }
        if (name == tStringPtr("captureRing"))
        {
            mCaptureRing = &child;
        }
    }
    // The strategy camera's marker of the site, with the icon of its size. It marks a free site
    // in every local player's view, not only in the strategy overview: the sites are where a
    // player builds.
    if (!fIconMarker())
    {
        fAddIconMarker(cIconMarkerScript);
    }
    fSetMarkerIcon(fSiteIcon());
    for (const u32 player : tLevelServices::fGet().fLocalPlayers())
    {
        fEnableMarkerForUser(static_cast<s32>(player));
    }
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fRegisterUnit(site);
    }

    mCapturable = mCaptureArea != nullptr ? 1u : 0u;
    if (mCapturable != 0)
    {
        fForEachDescendant(*site,
                           [&](tEntity& entity)
                           {
                               const s32 group = entity.fQueryEnumValue(cEnumStateGroup, -1);
                               if (group >= 0 && group < 4)
                               {
                                   // A group holds the descendants to show in one ring state.
                                   // Group numbers outside 0 to 3 are ignored, as they would index
                                   // past the array.
                                   mStateGroups[static_cast<std::size_t>(group)].push_back(&entity);
                               }
                           });
        for (u32 state = 0; state < 4; ++state)
        {
            // All four are hidden first because fRefreshRingState only hides the group of the
            // state it leaves.
            fShowGroup(state, false);
        }
        // Team 2 stands for no team here, so such a site gets no owner at spawn.
        if (const s32 team = tUnitLogic::fTeam(); team != 2)
        {
            mOwnerTeam = team;
            fRefreshRingState();
        }
        else
        {
            fRefreshRingState();
        }
    }
    else
    {
        // The site's own volume: a unit box at the site. It joins no spatial set, so that the
        // searches for units (the build cursor's) never meet it.
        tBoxEntity* box =
            new tBoxEntity(Math::tAabbf(tVec3f(-1.0f, -1.0f, -1.0f), tVec3f(1.0f, 1.0f, 1.0f)), false);
        mOwnBox = box;
        box->fMoveToXForm(site->fGetMatrix());
        mCaptureArea = box;
    }

    const Math::tObbf area(mCaptureArea->fObjectSpaceBox(), mCaptureArea->fGetMatrix());
    mProximity.fSetInterval(cProximityPeriod);
    // The second argument is the squared length of the extents, not the length: extents of (1, 1,
    // 1) give 3.
    mProximity.fSetSphere(area.mCenter, area.mExtents.fLengthSquared());
    mProximity.mUnitTypeFilter = UNIT_TYPE_INFANTRY;
    // An empty site cannot be hurt. Its hit points stay infinite when a turret later turns damage
    // on, since taking any finite amount from infinity leaves infinity.
    fSetHitPoints(std::numeric_limits<f32>::infinity());
    fSetTakesDamage(false);
    fMakeVersusText();
}

// Creates the text for versus games played in rounds. In other modes, or without a viewer or a HUD
// layer, mVersusText stays empty, and the methods that use it check for that.
void tBuildSiteLogic::fMakeVersusText()
{
    // The sites spawn with the level, before its logic: the mode is that of the level played.
    tLevelServices& host = tLevelServices::fGet();
    tEntity* site = fOwnerEntity();
    const tGameMode mode = host.fGameMode().value_or(tLevelLogic::fCurrentGameMode());
    if (site == nullptr || !mode.fIsVersus() || !mode.fIsRoundBased())
    {
        return;
    }
    Ekr::Gui::tWorldSpaceControl::tUserList users;
    mVersusViewers.clear();
    for (const u32 index : host.fLocalPlayers())
    {
        tPlayer* player = host.fPlayer(index);
        tUser* user = player != nullptr ? player->fUserPtr() : nullptr;
        if (user != nullptr && !user->fIsViewportVirtual())
        {
            users.emplace_back(user);
            // The index serves to look the player up afresh on each act, while the counted user
            // picks that viewer's canvas.
            mVersusViewers.emplace_back(index, tRefCounterPtr<tUser>(user));
        }
    }
    Gui::tHudServices& hud = Gui::tHudServices::fGet();
    Ekr::Gui::tCanvasFrame* layer = hud.fHudLayer(Gui::tHudServices::cInGameLayer);
    if (users.empty() || layer == nullptr)
    {
        return;
    }
    mVersusText = new Ekr::Gui::tWorldSpaceControl(tStringPtr("CanvasCreateControl"));
    mVersusText->fCreateControls(hud.fHudScript(cVersusTextScript), users, *layer);
    mVersusText->fSetScreenOffset(Math::tVec2f(0.0f, -75.0f));
    mVersusText->fReparentDeferred(site);
    // Hidden: a disabled canvas is one the control's projection leaves invisible.
    for (u32 i = 0; i < mVersusText->fControlCount(); ++i)
    {
        if (Ekr::Gui::tCanvas* canvas = mVersusText->fCanvas(i))
        {
            canvas->fSetInvisible(true);
            canvas->fSetDisabled(true);
        }
    }
    fSetVersusText("Versus_Message_Build");
}

// Changes the words for every viewer but not whether they are seen; that is decided in
// fShowVersusTextToPlayers.
void tBuildSiteLogic::fSetVersusText(const char* key)
{
    if (mVersusText)
    {
        for (const auto& viewer : mVersusViewers)
        {
            mVersusText->fCallForUser(viewer.second.fGetRawPtr(), "SetLocText", std::string(key));
        }
    }
}

// Runs on every act and works out the visibility from scratch, so a turret placed or a camera
// changed needs no call of its own.
void tBuildSiteLogic::fShowVersusTextToPlayers()
{
    if (!mVersusText)
    {
        return;
    }
    // A free site asks for a turret in the strategy view of each player: while the player looks
    // through its strategy camera (not only while that camera holds its input, which no play
    // does: the text would never show).
    const bool free = !fOccupied();
    tLevelServices& host = tLevelServices::fGet();
    for (const auto& viewer : mVersusViewers)
    {
        const tPlayer* player = host.fPlayer(viewer.first);
        const bool shown = free && player != nullptr && player->fInStrategyView();
        if (Ekr::Gui::tCanvas* canvas = mVersusText->fCanvasForUser(viewer.second.fGetRawPtr()))
        {
            // Shown, the control's projection places it (invisible off screen).
            canvas->fSetDisabled(!shown);
            if (!shown)
            {
                canvas->fSetInvisible(true);
            }
        }
    }
}

// Lasts only until the next act for a user in mVersusViewers, because fShowVersusTextToPlayers
// then sets the same flag again.
void tBuildSiteLogic::fShowVersusText(const tUser* user)
{
    if (Ekr::Gui::tCanvas* canvas = mVersusText ? mVersusText->fCanvasForUser(user) : nullptr)
    {
        canvas->fSetDisabled(false);
    }
}

void tBuildSiteLogic::fHideVersusText(const tUser* user)
{
    if (Ekr::Gui::tCanvas* canvas = mVersusText ? mVersusText->fCanvasForUser(user) : nullptr)
    {
        canvas->fSetInvisible(true);
        canvas->fSetDisabled(true);
    }
}

void tBuildSiteLogic::fOnDelete()
{
    mTurret.fUnlink();
    mProximity.fClear();
    if (mCaptureZoneEntity)
    {
        // The zone was spawned below the level's root and not below the site, so it would outlive
        // the site if it were not deleted here.
        mCaptureZoneEntity->fDelete();
        mCaptureZoneEntity.fRelease();
    }
    mCaptureZone = nullptr;
    if (mVersusText)
    {
        mVersusText->fRemoveFromOwner();
        mVersusText.fRelease();
    }
    mVersusViewers.clear();
    tUnitLogic::fOnDelete();
}

void tBuildSiteLogic::fActST(f32 dt)
{
    tUnitLogic::fActST(dt);
    fShowVersusTextToPlayers();
    if (mProximity.fUpdate(dt))
    {
        fAnswerProximity();
    }
    if (mCaptureRing != nullptr)
    {
        // Kept in a statement of its own so that the tick always runs: to the right of the || it
        // would be skipped whenever the changed flag was set, and the blend would lose that time.
        const bool ticked = mTints.fTick(dt);
        if (mTints.fTakeChanged() || ticked)
        {
            Gfx::tRenderableEntity::fSetTintRecursive(*mCaptureRing, mTints.fColour());
        }
    }
}

void tBuildSiteLogic::fAnswerProximity()
{
    tEntity* site = fOwnerEntity();
    // The site's own team, asked of the base class on purpose: the override in this class answers
    // with the turret's team while one stands here.
    const s32 ownTeam = tUnitLogic::fTeam();
    for (const tPlayerProximity::tPlayers::value_type& player : mProximity.fEntered())
    {
        const s32 team = player->fTeam();
        // A site that cannot be captured is offered to its own team. A capturable one is offered
        // to everybody while it has no owner, so that it can be captured, and afterwards to the
        // owner's team alone.
        const bool offered = mCapturable == 0 ? ownTeam == team : (mOwnerTeam == -1 || mOwnerTeam == team);
        if (offered)
        {
            player->fSetNearbyBuildSite(site, true);
        }
    }
    for (const tPlayerProximity::tPlayers::value_type& player : mProximity.fExited())
    {
        player->fSetNearbyBuildSite(site, false);
    }
    // The zone's logic is looked up here and not at its spawning, and the lookup is repeated at
    // each scan until it succeeds. Only then can the capture be noticed.
    if (mCaptureZone == nullptr && mCaptureZoneEntity)
    {
        mCaptureZone = tCaptureZoneLogic::fFromEntity(mCaptureZoneEntity.fGetRawPtr());
    }
    if (mOwnerTeam == -1 && mCaptureZone != nullptr && mCaptureZone->mCapturedTeam != -1)
    {
        const s32 captured = mCaptureZone->mCapturedTeam;
        // Cleared before the entity is deleted, so the raw pointer does not outlast the logic it
        // points to. The team was copied out just above for the same reason.
        mCaptureZone = nullptr;
        if (site != nullptr)
        {
            const tVec3f position = site->fGetPosition();
            fLogPrint(LOG_GROUP_NONE, "Build site %s at (%.1f, %.1f): captured by team %d.\n",
                      site->fGetNameStr().fCStr(), static_cast<double>(position.x),
                      static_cast<double>(position.z), static_cast<int>(captured));
        }
        if (mCaptureZoneEntity)
        {
            mCaptureZoneEntity->fDelete();
            mCaptureZoneEntity.fRelease();
        }
        // Comes last because it clears mProximity, whose lists of entered and exited players are
        // walked above.
        fSetOwnerTeam(captured);
    }
}

// The wish is stored even if the layer does not exist yet, as before fOnSpawn; the ring itself
// changes only when there is a layer.
void tBuildSiteLogic::fSetHighlighted(bool on)
{
    mHighlighted = on;
    if (tUnitTintLayer* layer = mTints.fLayer(cTintHighlight))
    {
        layer->mIntensity = on ? 1.0f : 0.0f;
        // The intensity was written straight into the layer, so the tints have to be told; fActST
        // then passes the new colour to the ring.
        mTints.fMarkChanged();
    }
}

// While a turret stands here the site answers with the turret's team, so others see the two as one
// unit. If the unit found has no unit logic, the site's own team is used. fUnitType follows the
// same rule.
s32 tBuildSiteLogic::fTeam() const noexcept
{
    const tEntity* unit = fUnit();
    const tUnitLogic* turret = unit != nullptr ? tUnitLogic::fFromEntity(unit) : nullptr;
    return turret != nullptr ? turret->fTeam() : tUnitLogic::fTeam();
}

s32 tBuildSiteLogic::fUnitType() const noexcept
{
    const tEntity* unit = fUnit();
    const tUnitLogic* turret = unit != nullptr ? tUnitLogic::fFromEntity(unit) : nullptr;
    return turret != nullptr ? turret->fUnitType() : tUnitLogic::fUnitType();
}

// Both must allow it: a turret that takes no damage protects the site, and the site's own flag,
// set while a turret is placed, can still refuse damage for both.
bool tBuildSiteLogic::fTakesDamage() const noexcept
{
    const tEntity* unit = fUnit();
    const tUnitLogic* turret = unit != nullptr ? tUnitLogic::fFromEntity(unit) : nullptr;
    const bool own = tUnitLogic::fTakesDamage();
    return turret != nullptr ? turret->fTakesDamage() && own : own;
}

// The anchor's first child comes before mTurret, so a turret attached there occupies the site even
// if fSetTurret was never called. mTurret covers one that hangs elsewhere.
tEntity* tBuildSiteLogic::fUnit() const
{
    if (mAnchor != nullptr && mAnchor->fChildCount() > 0)
    {
        return mAnchor->fChild(0);
    }
    return mTurret.fGetEntity();
}

bool tBuildSiteLogic::fOccupied() const
{
    return fUnit() != nullptr;
}

// Null clears the site, but only while mTurret still refers to an entity, so clearing twice runs
// the removal once. A turret attached to the anchor without having been set here is not removed by
// it.
void tBuildSiteLogic::fSetTurret(tEntity* turret)
{
    if (turret != nullptr)
    {
        fOnTurretPlaced(turret);
    }
    else if (mTurret.fGetEntity() != nullptr)
    {
        fOnTurretRemoved();
    }
}

// Size 1 gets the large icon; every other value, including the -1 of a site without a size, gets
// the small one.
tFilePathPtr tBuildSiteLogic::fSiteIcon() const
{
    return tFilePathPtr(mSiteSize == 1 ? "gui/textures/units/build_site_lg_g.png"
                                       : "gui/textures/units/build_site_sm_g.png");
}

// Leaves mOwnerTeam alone: building on a captured site does not change who owns it.
void tBuildSiteLogic::fOnTurretPlaced(tEntity* turret)
{
    mTurret.fReset(turret);
    mBuildingPlayer = -1;
    // A site holding a turret is no place to build: its marker goes.
    fSetMarkerIcon(tFilePathPtr());
    if (tEntity* site = fOwnerEntity())
    {
        // Marks the site's entity as occupied for code that only queries its values.
        // fOnTurretRemoved removes the value and does not set it to 0, so a query then gets its
        // own default.
        site->fSetEnumValue(cEnumOccupied, 1);
    }
    fSetTakesDamage(true);
    // Undoes the modifier of 0 that fOnTurretRemoved leaves behind; without this a second turret
    // on the site would stand with that 0 still in force.
    fSetDamageModifier(1.0f);
    if (mCapturable != 0)
    {
        fRefreshRingState();
    }
    fSetVersusText("Versus_Message_Service");
}

// Undoes fOnTurretPlaced step by step, so a change to one of the two usually needs its counterpart
// in the other.
void tBuildSiteLogic::fOnTurretRemoved()
{
    mTurret.fUnlink();
    fSetMarkerIcon(fSiteIcon());
    if (tEntity* site = fOwnerEntity())
    {
        site->fRemoveEnumValue(cEnumOccupied);
    }
    fSetDamageModifier(0.0f);
    fSetTakesDamage(false);
    if (mCapturable != 0)
    {
        // A capturable site that loses its turret becomes neutral and has to be captured again.
        // The field is set directly and not through fSetOwnerTeam, so no captured or lost message
        // appears.
        mOwnerTeam = -1;
        fRefreshRingState();
    }
    // Free again, the site asks for a turret once more.
    fSetVersusText("Versus_Message_Build");
}

// Returns true only when a zone was spawned. The capture finishes later, when fAnswerProximity
// sees the zone's captured team; the player is used only for the log and may be null.
bool tBuildSiteLogic::fSpawnCaptureZone(tPlayer* player)
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* root = level != nullptr ? level->fOwnerEntity() : nullptr;
    const tEntity* site = fOwnerEntity();
    // A site owned, or already under capture, has nothing to start: a use of it that another
    // machine sends changes nothing.
    if (mCapturable == 0 || mOwnerTeam != -1 || mCaptureZoneEntity || root == nullptr || site == nullptr ||
        mCaptureZonePath.fNull())
    {
        return false;
    }
    // Placed before it joins the level: the zone measures its reach where it stands as it spawns
    // (at the scene graph's next tick).
    tEntity* zone = root->fSpawnChild(mCaptureZonePath);
    if (zone == nullptr)
    {
        return false;
    }
    // Takes over the site's position alone, so a turned or scaled site does not turn or scale its
    // capture zone.
    Math::tMat3f at = Math::tMat3f::cIdentity;
    at.fSetTranslation(site->fGetMatrix().fTranslation());
    zone->fMoveToXForm(at);
    mCaptureZoneEntity = zone;
    // Makes fAnswerProximity look up the logic of this new zone.
    mCaptureZone = nullptr;
    const tVec3f position = site->fGetPosition();
    fLogPrint(LOG_GROUP_NONE,
              "Build site %s at (%.1f, %.1f): player %d of team %d starts its capture; its capture zone is "
              "spawned.\n",
              site->fGetNameStr().fCStr(), static_cast<double>(position.x), static_cast<double>(position.z),
              player != nullptr ? static_cast<int>(player->fPlayerId()) : -1,
              player != nullptr ? static_cast<int>(player->fTeam()) : -1);
    return true;
}

// Sets the owner, redraws the ring and tells the players. The offers to those inside were made
// under the old owner, so they are withdrawn first and made again by a later scan.
void tBuildSiteLogic::fSetOwnerTeam(s32 team)
{
    mOwnerTeam = team;
    fRefreshRingState();
    tEntity* site = fOwnerEntity();
    // Has to run before fClear, which empties the list of players inside; afterwards nobody would
    // be left to withdraw the offer from.
    for (const tPlayerProximity::tPlayers::value_type& player : mProximity.fInside())
    {
        player->fSetNearbyBuildSite(site, false);
    }
    // The players inside come in again at the next scan, offered the site by the new owner.
    mProximity.fClear();
    const bool large = mSiteSize == 1;
    fForEachPlayer(
        [&](tPlayer& player)
        {
            tInGameMenu* menu = player.fInGameMenu();
            if (menu == nullptr)
            {
                return;
            }
            // Judged for each player against the new owner: its team reads that the site was
            // captured, and all others read that it was lost.
            const bool captured = player.fTeam() == team;
            const s32 message = large ? (captured ? ON_SCREEN_MESSAGE_LARGE_BUILD_SITE_CAPTURED
                                                  : ON_SCREEN_MESSAGE_LARGE_BUILD_SITE_LOST)
                                      : (captured ? ON_SCREEN_MESSAGE_BUILD_SITE_CAPTURED
                                                  : ON_SCREEN_MESSAGE_BUILD_SITE_LOST);
            menu->fShowOnScreenMessage(static_cast<u32>(message));
        });
}

bool tBuildSiteLogic::fTryToUse(s32 player)
{
    tPlayer* const user = tUnitServices::fGet().fPlayerAt(player);
    return user != nullptr && fTryToUse(*user);
}

Gui::tRadialMenuPtr tBuildSiteLogic::fMakeMenu(tPlayer& player)
{
    const Gui::tRadialMenuPtr menu(new Gui::tRadialMenu(tUnitServices::fGet().fOptionsMenuScript(),
                                                        player.fUserPtr(), &player.fGameController()));
    fUnitMenuDefaultSetup(*menu, *this, player);
    return menu;
}

// Buys the platform and reports it to the level, which is given the site to act on. If there is no
// level or the purchase fails, the site stays as it was.
bool tBuildSiteLogic::fTryToUse(tPlayer& player)
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    // The level is tested first because the price is read from it. The price is cut to a whole
    // number, so 149.9 costs 149.
    if (level == nullptr ||
        !player.fAttemptPurchase(Ekr::fTruncateSaturated<Ekr::s32>(level->mPlatformPrice), false))
    {
        return false;
    }
    tEntity* site = fOwnerEntity();
    level->fOnPlatformPurchased(site);
    fSetHighlighted(false);
    return true;
}

// The state indexes the groups unchecked and must be 0 to 3. Everything below a listed entity is
// shown or hidden with it.
void tBuildSiteLogic::fShowGroup(u32 state, bool show)
{
    for (tEntity* entity : mStateGroups[state])
    {
        Gfx::tRenderableEntity::fSetInvisibleRecursive(*entity, !show);
    }
}

// Works out the state from mOwnerTeam and switches groups and colour only when it differs from the
// one shown.
void tBuildSiteLogic::fRefreshRingState()
{
    u32 state = cRingNeutral;
    if (mOwnerTeam != -1)
    {
        const tPlayer* local = fPlayerHost().fPrimaryPlayer();
        // Own and other are seen from the primary local player, so two machines can show the same
        // site in different states. Without such a player, an owned site shows as the other
        // team's.
        state = local != nullptr && local->fTeam() == mOwnerTeam ? cRingOwnTeam : cRingOtherTeam;
    }
    // Without this return, a repeated call, as when a turret is placed on a site already owned,
    // would restart the colour's blend.
    if (state == mRingState)
    {
        return;
    }
    if (mRingState < 4)
    {
        fShowGroup(mRingState, false);
    }
    fShowGroup(state, true);
    mPreviousRingState = mRingState;
    mRingState = state;
    mRingColour = cRingColours[state];
    // The new state's colour blends in from nothing; the ring takes it as the tints tick.
    const tUnitTintLayerPtr ownership(new tUnitTintLayer(mRingColour, 0.5f));
    ownership->fSetTarget(1.0f);
    // Takes the place of the previous ownership layer in its slot. The highlight has a slot of its
    // own and is not disturbed.
    mTints.fSetLayer(cTintOwnership, ownership);
}

namespace
{
// A script may pass null for the player; that counts as a use that failed.
bool fScriptTryToUse(tBuildSiteLogic& site, tPlayer* player)
{
    return player != nullptr && site.fTryToUse(*player);
}
bool fScriptOccupied(tBuildSiteLogic& site)
{
    return site.fOccupied();
}
tEntity* fScriptUnit(tBuildSiteLogic& site)
{
    return site.fUnit();
}
s32 fScriptOwnerTeam(tBuildSiteLogic& site)
{
    return site.fOwnerTeam();
}
} // namespace

// CaptureZonePath is the one field scripts can write. fSpawnCaptureZone refuses a null path, so a
// capturable site needs it set before its capture can start.
void tBuildSiteLogic::fExportScriptInterface(tScriptVm& vm)
{
    tScriptDerivedClass<tBuildSiteLogic, tUnitLogic, tScriptCountedAlloc<tBuildSiteLogic>> site(vm.fVm());
    site.fFunc("TryToUse", &fScriptTryToUse)
        .fFunc("Occupied", &fScriptOccupied)
        .fFunc("Unit", &fScriptUnit)
        .fFunc("OwnerTeam", &fScriptOwnerTeam)
        .fVar("CaptureZonePath", &tBuildSiteLogic::mCaptureZonePath);
    vm.fRootTable().fBind("BuildSiteLogic", site);
}
} // namespace Gav
