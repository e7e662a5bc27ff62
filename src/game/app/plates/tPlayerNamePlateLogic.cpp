/*
 * Looks up the unit above its own entity at spawn, then on each update matches a list of plates to
 * the local players and creates or deletes each plate's text and picture as the name or path
 * appears or empties. Every such change runs fLayOut, which stores the row's half length; the
 * pre-render step reads it to place the text for the viewer's camera. While paused, the logic
 * leaves both run lists, so fOnPause applies visibility itself. The hidden flag and the source of
 * local players are shared by all instances.
 */
#include "game/app/plates/tPlayerNamePlateLogic.hpp"

#include "game/hud/world/tBillboardTexture.hpp"
#include "game/hud/world/tTextEntity.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/app/tApplication.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <cfloat>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gAllowShow("Player_NamePlate_AllowShow", true);
tDevVarBool gIgnoreUnderControl("Player_NamePlate_DisplayName_IgnoreUnderControl", false);
tDevVarBool gIgnoreViewport("Player_NamePlate_DisplayName_IgnoreViewport", false);
tDevVarFloat gNameScale("Player_NamePlate_NameScale", 0.07f, 0.0f, FLT_MAX, 2);
tDevVarFloat gPicScale("Player_NamePlate_PicScale", 5.0f, 0.0f, FLT_MAX, 2);
tDevVarFloat gSpacing("Player_NamePlate_Spacing", 0.1f, 0.0f, FLT_MAX, 2);
tDevVarBool gIgnoreTeam("Player_NamePlate_TeamTexture_IgnoreTeam", false);
[[maybe_unused]] tDevVarBool gUseDefault("Player_NamePlate_UseDefault", false);

// One flag for all instances. Setting it touches no entity; each logic picks it up at its next
// fApplyVisibility, from the update or from a pause notice.
bool gAllHidden = false;

// The application's local players, found by index in the level's player list.
void fGameLocalPlayers(const std::function<void(tPlayer&)>& visit)
{
    tApplication* const app = tApplication::fInstance();
    if (app == nullptr)
    {
        return;
    }
    app->fForEachLocalPlayer(
        [&](s32 index)
        {
            // A negative index would turn into a huge unsigned one, so it is dropped before the
            // lookup; an index without a player is skipped as well.
            if (tPlayer* player = index >= 0 ? tLevelServices::fGet().fPlayer(static_cast<u32>(index)) : nullptr)
            {
                visit(*player);
            }
        });
}

tPlayerNamePlateLogic::tLocalPlayers& fLocalPlayers()
{
    // A function-local static is built on first use, so the default is in place however early a
    // caller asks for it.
    static tPlayerNamePlateLogic::tLocalPlayers localPlayers = &fGameLocalPlayers;
    return localPlayers;
}

// The single bit of the viewer's viewport.
u32 fViewerMask(const tPlayer& viewer)
{
    const tUser* const user = viewer.fUser();
    // A player without a user is treated as looking through viewport 0.
    return tBillboardTexture::fViewportBit(user != nullptr ? user->fViewportIndex() : 0);
}

void fRestrictTo(const tEntityWeakPtr& part, const tPlayer& viewer)
{
    // A part that was not made or has just been deleted fails the cast, so callers need not check
    // it first.
    if (auto* renderable = fLogicCast<Gfx::tRenderableEntity>(part.fGet()))
    {
        renderable->mViewMask = fViewerMask(viewer);
    }
}
} // namespace

const tLogicClassToken tPlayerNamePlateLogic::cClassToken{"tPlayerNamePlateLogic"};

void tPlayerNamePlateLogic::fSetLocalPlayers(tLocalPlayers localPlayers)
{
    // An empty function brings the default back, so the stored one is never empty and fActST can
    // call it unchecked.
    fLocalPlayers() = localPlayers ? std::move(localPlayers) : tLocalPlayers(&fGameLocalPlayers);
}

void tPlayerNamePlateLogic::fSetAllHidden(bool hidden) noexcept
{
    gAllHidden = hidden;
}

bool tPlayerNamePlateLogic::fAllHidden() noexcept
{
    return gAllHidden;
}

const tPlayer* tPlayerNamePlateLogic::fNamedPlayer(const tPlayer& viewer, bool hasUnit, bool enemyInRound,
                                                   const tPlayer* controller, bool ignoreViewport,
                                                   bool ignoreUnderControl)
{
    if (hasUnit)
    {
        // Tested before anything else about the unit and final: an enemy's unit shows no name even
        // when ignoreUnderControl is set.
        if (enemyInRound)
        {
            return nullptr;
        }
        if (controller != nullptr && (ignoreViewport || controller != &viewer))
        {
            return controller;
        }
    }
    // Reached without a unit, without a controller, or when the viewer is the controller and
    // ignoreViewport is off.
    return ignoreUnderControl ? &viewer : nullptr;
}

s32 tPlayerNamePlateLogic::fPictureTeam(s32 turretTeam, const tPlayer& viewer, bool ignoreTeam)
{
    // The range check also makes the result a valid index into mTeamTextures: 2 passes, 3 and -1
    // do not.
    if (turretTeam < 0 || turretTeam >= static_cast<s32>(cTeamCount))
    {
        return -1;
    }
    return ignoreTeam || viewer.fIsEnemyTeam(turretTeam) ? turretTeam : -1;
}

f32 tPlayerNamePlateLogic::fHalfLength(bool picture, bool text, f32 textWidth)
{
    // With the default scales and a name 40 wide: 2.5 for the picture, 40 x 0.07 / 2 = 1.4 for the
    // name and 0.05 for the gap, 3.95 in all.
    f32 half = 0.0f;
    if (picture)
    {
        half += gPicScale.fValue() * 0.5f;
    }
    if (text)
    {
        half += textWidth * gNameScale.fValue() * 0.5f;
    }
    if (picture && text)
    {
        half += gSpacing.fValue() * 0.5f;
    }
    return half;
}

Math::tMat3f tPlayerNamePlateLogic::fTextFrame(const Math::tMat3f& cameraAxes, f32 halfLength, bool picture,
                                               f32 lineHeight)
{
    const f32 scale = gNameScale.fValue();
    const f32 pic = gPicScale.fValue();
    const Math::tVec3f x = cameraAxes.fXAxis();
    const Math::tVec3f y = cameraAxes.fYAxis();
    // Where the name begins on a row that runs from -L to L. For L = 3.95 with a picture that is
    // 0.1 + 5 - 3.95 = 1.15; a name 40 wide covers 2.8 and so ends at 3.95. Alone, the name starts
    // at -L.
    const f32 along = picture ? gSpacing.fValue() + pic - halfLength : -halfLength;
    const f32 across = (pic - lineHeight * scale) * 0.5f;
    Math::tMat3f frame(Math::tMat3f::cIdentity);
    frame.fSetXAxis(x * scale);
    frame.fSetYAxis(y * scale);
    frame.fSetZAxis(cameraAxes.fZAxis() * scale);
    frame.fSetTranslation(x * along + y * across);
    return frame;
}

tPlayerNamePlateLogic::tPlayerNamePlateLogic() = default;
tPlayerNamePlateLogic::~tPlayerNamePlateLogic() = default;

void tPlayerNamePlateLogic::fOnSpawn()
{
    tEntity* unitEntity = nullptr;
    // Climbs from the logic's own entity and stops at the nearest unit; with none above, nothing
    // is watched.
    for (tEntity* entity = fOwnerEntity(); entity != nullptr && unitEntity == nullptr; entity = entity->fParent())
    {
        if (tUnitLogic* unit = tUnitLogic::fFromEntity(entity))
        {
            unitEntity = unit->fOwnerEntity();
        }
    }
    mWatched.fReset(unitEntity);
    const tSceneGraph* const sceneGraph = fSceneGraph();
    // A logic spawned during a pause takes that state from the scene graph here. Unpaused, the
    // same call puts it on the run lists, without which neither fActST nor fPreRenderST would be
    // run.
    fOnPause(sceneGraph != nullptr ? sceneGraph->fPauseMask() : 0);
}

void tPlayerNamePlateLogic::fOnDelete()
{
    // Texts and pictures are entities of their own, so they are deleted one by one before the list
    // that refers to them is cleared.
    for (tPlate& plate : mPlates)
    {
        fDeletePart(plate.mText);
        fDeletePart(plate.mPicture);
        fLayOut(plate);
    }
    mPlates.clear();
    tLogic::fOnDelete();
}

void tPlayerNamePlateLogic::fOnPause(u32 pauseMask)
{
    // Any bit in the mask counts as paused, so the logic returns to the run lists only when the
    // last one is cleared.
    const bool paused = pauseMask != 0;
    fRunListInsertOrRemove(cRunListActST, paused);
    fRunListInsertOrRemove(cRunListPreRenderST, paused);
    // Paused, the frame's update no longer runs: the plates take the hidden state now.
    fApplyVisibility();
}

void tPlayerNamePlateLogic::fApplyVisibility()
{
    if (tEntity* owner = fOwnerEntity())
    {
        Gfx::tRenderableEntity::fSetInvisibleRecursive(*owner, gAllHidden || !static_cast<bool>(gAllowShow));
    }
}

void tPlayerNamePlateLogic::fSetTeamTexturePath(u32 team, const tFilePathPtr& path)
{
    if (team >= cTeamCount || mTeamTextures[team] == path)
    {
        return;
    }
    mTeamTextures[team] = path;
    for (tPlate& plate : mPlates)
    {
        // fUpdatePicture creates a picture only where there is none and would not notice a new
        // path, so the old one has to go first. The row is laid out in between because no new
        // picture may follow.
        fDeletePart(plate.mPicture);
        fLayOut(plate);
        fUpdatePicture(plate);
    }
}

tUnitLogic* tPlayerNamePlateLogic::fWatchedUnit() const
{
    return tUnitLogic::fFromEntity(mWatched.fGetEntity());
}

void tPlayerNamePlateLogic::fActST(f32)
{
    bool underUnit = false;
    for (tEntity* entity = fOwnerEntity(); entity != nullptr && !underUnit; entity = entity->fParent())
    {
        underUnit = tUnitLogic::fFromEntity(entity) != nullptr;
    }
    // Without a unit anywhere above, the update ends here and the plates stay as they were.
    if (!underUnit)
    {
        return;
    }
    // Plates of players gone or without an entity go, the last plate taking each one's place.
    for (u32 i = fPlateCount(); i-- > 0;)
    {
        const tPlayer* const viewer = mPlates[i].mViewer.fGet();
        if (viewer == nullptr || viewer->fOwnerEntity() == nullptr)
        {
            fDeletePart(mPlates[i].mText);
            fDeletePart(mPlates[i].mPicture);
            if (i + 1 != fPlateCount())
            {
                // The loop runs from the back, so the plate moved into this slot has been checked
                // already: of three plates, dropping plate 0 moves in plate 2, which was looked at
                // first. The parts are deleted beforehand because this overwrites their handles.
                mPlates[i] = mPlates.back();
            }
            mPlates.pop_back();
        }
    }
    // A player who already has a plate is passed over, so repeated visits add nothing. New plates
    // are added before the loop below and get their text and picture in the same update.
    fLocalPlayers()(
        [this](tPlayer& player)
        {
            for (const tPlate& plate : mPlates)
            {
                if (plate.mViewer.fGet() == &player)
                {
                    return;
                }
            }
            mPlates.emplace_back();
            mPlates.back().mViewer.fReset(&player);
        });
    for (tPlate& plate : mPlates)
    {
        fUpdateText(plate);
        fUpdatePicture(plate);
    }
    // Comes after the parts are made, so that a text or picture created in this update takes on
    // the hidden state at once.
    fApplyVisibility();
}

std::u16string tPlayerNamePlateLogic::fDisplayName(const tPlayer& viewer) const
{
    const tUnitLogic* const unit = fWatchedUnit();
    bool enemyInRound = false;
    const tPlayer* controller = nullptr;
    if (unit != nullptr)
    {
        const tLevelLogic* const level = tLevelLogic::fCurrent();
        // Without a current level no unit counts as an enemy's, and the name is not held back.
        enemyInRound = level != nullptr && level->fGameMode().fIsRoundBased() && viewer.fIsEnemyTeam(unit->fTeam());
        const s32 index = unit->fControllingPlayer() >= 0 ? unit->fControllingPlayer() : unit->fDriverPlayer();
        // An index still negative after the fallback to the driver means nobody is in control.
        controller = index >= 0 ? tUnitServices::fGet().fPlayerAt(index) : nullptr;
    }
    const tPlayer* const named =
        fNamedPlayer(viewer, unit != nullptr, enemyInRound, controller, gIgnoreViewport, gIgnoreUnderControl);
    return named != nullptr ? StringUtil::fUtf8ToWide(named->fName().fCStr()) : std::u16string();
}

tFilePathPtr tPlayerNamePlateLogic::fPicturePath(const tPlayer& viewer) const
{
    // A watched entity that is no turret, or no watched entity, goes in as team -1 and ends as an
    // empty path, which fUpdatePicture takes as no picture.
    const tTurretLogic* const turret = tTurretLogic::fFromEntity(mWatched.fGetEntity());
    const s32 team = fPictureTeam(turret != nullptr ? turret->fTeam() : -1, viewer, gIgnoreTeam);
    return team >= 0 ? mTeamTextures[team] : tFilePathPtr();
}

void tPlayerNamePlateLogic::fUpdateText(tPlate& plate)
{
    const tPlayer* const viewer = plate.mViewer.fGet();
    if (viewer == nullptr)
    {
        return;
    }
    const std::u16string name = fDisplayName(*viewer);
    if (!name.empty())
    {
        if (plate.mText.fIsNull())
        {
            const tRefCounterPtr<tTextEntity> text =
                tTextEntity::fCreateTextEntity(fOwnerEntity(), tLocMgr::fInstance().fFontForIndex(0), name.c_str(), -1, 0);
            plate.mText.fReset(text.fGetRawPtr());
            fLayOut(plate);
        }
    }
    else if (!plate.mText.fIsNull())
    {
        fDeletePart(plate.mText);
        fLayOut(plate);
    }
    // Set on every update, not just on creation, so the text follows its viewer to another
    // viewport.
    fRestrictTo(plate.mText, *viewer);
}

void tPlayerNamePlateLogic::fUpdatePicture(tPlate& plate)
{
    const tPlayer* const viewer = plate.mViewer.fGet();
    if (viewer == nullptr)
    {
        return;
    }
    const tFilePathPtr path = fPicturePath(*viewer);
    if (!path.fEmpty())
    {
        if (plate.mPicture.fIsNull())
        {
            tBillboardTexture* const picture = tBillboardTexture::fCreate(
                path, fOwnerEntity(), gPicScale.fValue(), Math::tVec3f(1.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, -1.0f, 0.0f));
            // Creation may fail. The handle then stays empty, and the next update tries again.
            if (picture != nullptr)
            {
                picture->fSetOwner(viewer->fUser());
            }
            plate.mPicture.fReset(picture);
            fLayOut(plate);
        }
    }
    else if (!plate.mPicture.fIsNull())
    {
        fDeletePart(plate.mPicture);
        fLayOut(plate);
    }
    fRestrictTo(plate.mPicture, *viewer);
}

// Works from the parts present now, so it has to run after every change to a handle. With neither
// part left the half length returns to 0.
void tPlayerNamePlateLogic::fLayOut(tPlate& plate)
{
    const auto* text = fLogicCast<tTextEntity>(plate.mText.fGet());
    auto* picture = fLogicCast<tBillboardTexture>(plate.mPicture.fGet());
    plate.mHalfLength = fHalfLength(picture != nullptr, text != nullptr, text != nullptr ? text->fGeometry().fWidth() : 0.0f);
    // A picture of size 5 in a row with L = 3.95 is offset by 2.5 - 3.95 = -1.45 and reaches from
    // -3.95 to 1.05, leaving the gap of 0.1 before a name at 1.15.
    if (picture != nullptr)
    {
        // The row starts at -L: the picture's left edge, with the name after it.
        picture->fSetAnchorOffset(Math::tVec3f(picture->fSize() * 0.5f - plate.mHalfLength, 0.0f, 0.0f));
    }
}

void tPlayerNamePlateLogic::fPreRenderST(f32)
{
    const tEntity* const owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    for (tPlate& plate : mPlates)
    {
        const tPlayer* const viewer = plate.mViewer.fGet();
        auto* text = fLogicCast<tTextEntity>(plate.mText.fGet());
        const tUser* const user = viewer != nullptr ? viewer->fUser() : nullptr;
        const Gfx::tViewport* const viewport = user != nullptr ? user->fViewport() : nullptr;
        // Without a text there is nothing to place, and without a viewport no camera to face; an
        // existing text keeps its last transform.
        if (text == nullptr || viewport == nullptr)
        {
            continue;
        }
        // The text's transform is relative to the owner, so the camera's axes are first brought
        // into the owner's space; otherwise the name would turn with the unit. This is redone each
        // frame because either may have moved.
        const Math::tMat3f axes = tBillboardTexture::fCameraFrameIn(owner->fGetMatrix(), viewport->fCamera().fCameraToWorld());
        text->fSetParentRelativeXForm(
            fTextFrame(axes, plate.mHalfLength, !plate.mPicture.fIsNull(), text->fGeometry().fHeight()));
    }
}

void tPlayerNamePlateLogic::fDeletePart(tEntityWeakPtr& part)
{
    // Let go first: outside a scene graph the deletion frees the entity at once.
    tEntity* const entity = part.fGetEntity();
    part.fReset(nullptr);
    if (entity != nullptr)
    {
        entity->fDelete();
    }
}

void tPlayerNamePlateLogic::fExportScriptInterface(tScriptVm& vm)
{
    // Scripts get the class as a child of tLogic with this one method added; the plates themselves
    // are run from the engine's callbacks.
    vm.fRootTable().fBind("PlayerNamePlateLogic",
                          tScriptDerivedClass<tPlayerNamePlateLogic, tLogic, tScriptCountedAlloc<tPlayerNamePlateLogic>>(vm.fVm())
                              .fFunc("SetTeamTexturePath", &tPlayerNamePlateLogic::fSetTeamTexturePath));
}
} // namespace Gav
