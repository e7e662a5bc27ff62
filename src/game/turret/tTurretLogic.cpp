/*
 * Runs a turret through its life: spawning and registering with the level, build site and
 * services, the per-frame updates, the users who take control, the crew's animation, events and
 * quick save. fOnSpawn sets up the aim, tracks and indicators, and fOnDelete undoes the
 * registrations. Between them fActST drives the master goal, and fHandleLogicEvent offers each
 * event to that goal before the turret reacts itself. The user list in mControlState is shared
 * state: adding or removing a user must be followed by fSyncStationPlayer so that station 0
 * follows the same player. The last part answers the goals' questions about whether to act, aim or
 * keep firing.
 */
#include "game/turret/tTurretLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/turret/TurretDevVars.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/turret/tTurretServices.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tTurretLogic::cClassToken{"tTurretLogic"};

namespace
{

f32 fDrawRandomAnimTime()
{
    // Both limits are read at each draw, so a changed dev variable applies from the next draw on.
    // With limits 2 and 6 and a random value of 0.25 the result is 2 + 4 * 0.25 = 3.
    const f32 low = TurretDevVars::gRandomAnimMin.mValue;
    const f32 high = TurretDevVars::gRandomAnimMax.mValue;
    return low + (high - low) * tUnitLogic::fRandom().fFloatZeroToOne();
}

// Texts of the quick-save record: a count and the bytes.
void fWriteText(tBinaryStream& stream, const tStringPtr& text)
{
    // A text is stored as a 4-byte length and then its bytes, with no terminator: "abc" takes 7
    // bytes. fReadText must keep to the same layout.
    const std::string_view view = text.fView();
    const u32 length = static_cast<u32>(view.size());
    stream.fWrite(&length, 4);
    stream.fWrite(view.data(), length);
}

bool fReadText(tBinaryStream& stream, tStringPtr& text)
{
    u32 length = 0;
    stream.fRead(&length, 4);
    if (stream.fFailed())
    {
        return false;
    }
    // The length has to be put in this platform's byte order before it is compared with anything;
    // unswapped, a small count could look huge.
    fEndianSwapForPlatform(&length, 4, stream.mPlatform, 1);
    // The length comes from the stream, so it is checked before it sizes a string: a length of 10
    // with 6 bytes left marks the stream failed and leaves the text as it was. Marking the stream
    // also makes later fFailed checks stop the load.
    if (length > tTurretSaveRecord::cMaxTextBytes || length > stream.fBytesLeft())
    {
        stream.fSetFailed();
        return false;
    }
    text = tStringPtr(std::string(reinterpret_cast<const char*>(stream.fCursor()), length));
    stream.fSkip(length);
    return !stream.fFailed();
}
} // namespace

// Life cycle -----------------------------------------------------------------------------------

tTurretLogic::tTurretLogic()
{
    mAnimatable.fSetOwnerLogic(this);
    // The flip's settings are copied from the dev variables at construction, so this turret keeps
    // these values when the variables change, unless something sets mFlipLerp again.
    mFlipLerp.mBegin = TurretDevVars::gUpgradeFlipLerpBegin.mValue;
    mFlipLerp.mEnd = TurretDevVars::gUpgradeFlipLerpEnd.mValue;
    mFlipLerp.mRampTime = TurretDevVars::gUpgradeFlipTime.mValue;
    // Starting with a drawn time instead of 0 keeps the first random crew animation from starting
    // on the first update, and spreads it between turrets built together.
    mRandomAnimTimer = fDrawRandomAnimTime();
    fSetLogicType(0);
}

tTurretLogic::~tTurretLogic() = default;

tWeaponBank* tTurretLogic::fBank0() const noexcept
{
    // Station, bank and weapon can each be missing, so fBank0 and fWeapon0 give null at the first
    // gap and their callers test for it.
    const tWeaponStation* station = fStation0();
    return station != nullptr ? station->fBankPtr(0) : nullptr;
}

tWeapon* tTurretLogic::fWeapon0() const noexcept
{
    const tWeaponBank* bank = fBank0();
    return bank != nullptr && bank->fWeaponCount() > 0 ? bank->fWeaponPtr(0) : nullptr;
}

void tTurretLogic::fOnSpawn()
{
    tEntity* owner = fOwnerEntity();
    fApplyRowSettings();
    // The rate at which the turret's orient tracks turn it: its row's column 29, 0 (no turn)
    // when the row or the column is missing.
    if (const tUnitTables* tables = tUnitServices::fGet().fUnitTables())
    {
        // Read before the base class spawns and well before fBuildTracks.
        mTableTurnRate = tables->fFloat(fUnitId(), fCountry(), cColumnTurnRate);
    }
    // The passenger seats below the owner are the crew (their personalities come with the seats).
    tUnitLogic::fOnSpawn();
    fAddDefaultCollisionBox();
    fAttachToBase();
    mAnimatable.fOnSpawn();
    // A mask of 0 takes the unpaused path of fOnPause, which settles the turret's place in the run
    // lists before its first frame.
    fOnPause(0);
    if (!mUpgradeTable.mFile)
    {
        fFindUpgradeTable();
    }
    fApplyShotStats();
    if (owner != nullptr)
    {
        // Ties a turret already placed under a build site to that site. A turret loaded with the
        // level may have no site yet; fSnapOntoBuildSite looks for one further down.
        if (tBuildSiteLogic* site = tBuildSiteLogic::fFromEntity(owner->fParent()))
        {
            site->fSetTurret(owner);
        }
    }
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (level != nullptr && owner != nullptr)
    {
        level->fAddTurret(owner);
    }
    // Read once, before fSnapOntoBuildSite can change the type. A level turret that snaps onto a
    // site therefore still counts as cCreationFromLevel in the rest of this method, and does not
    // play the build sounds below.
    const s32 creation = fCreationType();
    if (creation == cCreationGhost || creation == cCreationDisplayPurposes)
    {
        // A ghost shows its owner's aim; nothing more of a placed turret applies, and it never
        // shoots: its banks stay off and its goals do not run (`fActST`).
        fSetStationsEnabled(false);
    }
    else
    {
        if (level != nullptr && owner != nullptr && owner->fHasAnyGameTag(cTagSelectable))
        {
            level->fRegisterControllableUnit(owner);
        }
        // Only a free-standing turret that has no state event queue yet joins the online tree; one
        // mounted on a vehicle is left out. fAICanAct later uses the queue to find the authority.
        if (!mOnVehicle && fStateEventQueue() == nullptr)
        {
            tTurretServices::fGet().fJoinOnlineTree(*this);
        }
        fAddHealthBar();
        fPostSpawnHook();
        mStatusIndicator = new tTurretStatusIndicator(fControlViewers(false, false), owner);
        mStatusIndicator->mMeter = Gui::tWorldSpaceMeter::fCreateOver(
            Gui::tWorldSpaceMeter::cTurretIndicatorScript, owner, Math::tVec3f(0.0f, 0.0f, 0.0f));
        if (!mOnVehicle && !mOnCharacter)
        {
            mStatusIndicator->fSetIcon(fRowPath(3));
        }
        for (u32 i = 0; i < fWeaponStationCount(); ++i)
        {
            fWeaponStationPtr(i)->fSetTriggerHeld(!mFlipReversed);
        }
        if (creation == cCreationFromLevel)
        {
            fSnapOntoBuildSite();
        }
    }
    tWeapon* weapon = fWeapon0();
    if (weapon != nullptr && fFacingIndex() != -1)
    {
        // Weapon 0 aims within the constraint's step about the facing.
        weapon->fSetAimCone(fLocalToWorldDir(fFacingDir()), fFacingStepAngle());
    }
    // An entity already set on the weapon is kept; the owner only fills the gap.
    if (weapon != nullptr && weapon->fTurretEntity() == nullptr)
    {
        weapon->fSetTurretEntity(owner);
    }
    // With an idle target the resting direction points from the owner to that target, turned into
    // local space; otherwise it is the direction of the placed facing. It is set before
    // fUpdateAimDirection and fBuildTracks run.
    mFacing = mIdleTarget && owner != nullptr
                  ? fWorldToLocalDir(mIdleTarget->fGetPosition() - owner->fGetPosition())
                  : fFacingDir();
    fUpdateAimDirection();
    fBuildTracks();
    fApplyEntityUpgradeLevels();
    if (mClockEntity && owner != nullptr)
    {
        mClockEntity->fReparent(owner);
    }
    if (mConstructing)
    {
        // Sent near the end of the spawn, when the goal-independent setup (aim, tracks, upgrade
        // levels, clock) is in place for whoever handles the event.
        fSendEvent(GAME_EVENT_UPGRADE_BEGIN);
        if (creation == cCreationFromBuildSite)
        {
            fPostAudioEvent(cAudioClock);
            fPostAudioEvent(cAudioBuildSpawn);
        }
    }
    if (weapon != nullptr)
    {
        constexpr f32 cDegToRad = 0.017453292f;
        // The weapon gives its pitch limits in degrees and the camera limits are kept in radians:
        // -10 degrees becomes about -0.175.
        mControlState->mCameraMinPitch = weapon->fMinPitch() * cDegToRad;
        mControlState->mCameraMaxPitch = weapon->fMaxPitch() * cDegToRad;
    }
    if (tTurretServices::fGet().fRoundBasedVersus())
    {
        // The marker sits 75 units off the owner's projected point on the screen's y axis; fFollow
        // adds this offset after projecting.
        mVersusMarker =
            new tTurretStatusIndicator(fControlViewers(true, true), owner, Ekr::Math::tVec2f(0.0f, -75.0f));
        mVersusMarker->mShown = true;
    }
}

std::vector<tTurretStatusIndicator::tViewer> tTurretLogic::fControlViewers(bool remote, bool visible)
{
    std::vector<tTurretStatusIndicator::tViewer> viewers;
    for (const s32 player : tTurretServices::fGet().fControlViewers(remote))
    {
        viewers.push_back({player, visible});
    }
    return viewers;
}

void tTurretLogic::fSnapOntoBuildSite()
{
    tEntity* owner = fOwnerEntity();
    tLevelLogic* level = tLevelLogic::fCurrent();
    // Turrets of size 2 or more never snap. Size 1 looks only in platform list 1, while size 0
    // tries list 1 first and then falls back to list 0.
    const s32 size = fAttributeSize();
    if (owner == nullptr || level == nullptr || size >= 2)
    {
        return;
    }
    const auto nearest = [&](s32 list) -> tEntity*
    {
        tEntity* best = nullptr;
        // The search radius doubles as the first best distance, so a platform at exactly 1.5 is
        // not taken. With platforms at 1.2 and 0.9 the second wins; of two at the same distance
        // the first in the list stays.
        f32 bestDistance = 1.5f;
        for (u32 i = 0; i < level->fPlatformCount(list); ++i)
        {
            tEntity* site = level->fPlatform(list, i);
            if (site == nullptr)
            {
                continue;
            }
            const f32 distance = (site->fGetPosition() - owner->fGetPosition()).fLength();
            if (distance < bestDistance)
            {
                best = site;
                bestDistance = distance;
            }
        }
        return best;
    };
    tEntity* site = nearest(1);
    if (site == nullptr && size == 0)
    {
        site = nearest(0);
    }
    if (site == nullptr)
    {
        return;
    }
    // From here on the turret counts as built on a site, a type that fCreateSaveState also
    // accepts. With no platform in range the method has already returned and the type stays as it
    // was.
    fSetCreationType(cCreationFromBuildSite);
    owner->fReparent(site);
    if (tBuildSiteLogic* logic = tBuildSiteLogic::fFromEntity(site))
    {
        logic->fSetTurret(owner);
    }
}

void tTurretLogic::fOnDelete()
{
    tEntity* owner = fOwnerEntity();
    // The owner is read first because the steps below still need it to leave the level and the
    // build site; the base class's fOnDelete comes last for the same reason.
    mBaseEntity.fRelease();
    if (tLevelLogic* level = tLevelLogic::fCurrent(); level != nullptr && owner != nullptr)
    {
        level->fUnregisterControllableUnit(owner);
        level->fRemoveTurret(owner);
        fEndAllUse();
    }
    if (owner != nullptr)
    {
        if (tBuildSiteLogic* site = tBuildSiteLogic::fFromEntity(owner->fParent()))
        {
            // The site may by now hold another turret, and clearing it without this test would
            // drop that one.
            if (site->fTurret() == owner)
            {
                site->fSetTurret(nullptr);
            }
        }
    }
    const SQObjectType type = mDeleteCallback.fGetObjectCopy()._type;
    // The callback is optional: a null or any other non-function object is skipped, and so is one
    // whose script machine is no longer live. It runs before the goal, crew, indicators and
    // animatable are released, so the script still finds them in place.
    if ((type == OT_CLOSURE || type == OT_NATIVECLOSURE) && mDeleteCallback.fIsLive())
    {
        // Called with the root table as "this".
        HSQUIRRELVM vm = mDeleteCallback.fVm();
        sq_pushroottable(vm);
        HSQOBJECT root;
        sq_getstackobj(vm, -1, &root);
        const tScriptFunction callback(vm, root, mDeleteCallback.fGetObject());
        // The pop balances the push of the root table before the call, so the callback starts with
        // the stack as it was found.
        sq_pop(vm, 1);
        callback.fCall();
    }
    mDeleteCallback = tScriptObject();
    mMasterGoal.fRelease();
    mMasterGoal = AI::tGoalRef();
    mSoldiers.fSetCount(0);
    mMasterTurretEntity.fRelease();
    mControlState->mUsers.clear();
    mAnimatable.fOnDelete();
    mIdleTarget.fRelease();
    mStatusIndicator.fRelease();
    mClockEntity.fRelease();
    tUnitLogic::fOnDelete();
}

void tTurretLogic::fOnPause(u32 pauseMask)
{
    // The run lists only care whether any pause bit is set, so masks 1 and 4 act alike here; the
    // base class gets the mask itself.
    fRunListsInsertOrRemove(cRunLists, static_cast<u32>(std::size(cRunLists)), pauseMask != 0);
    tUnitLogic::fOnPause(pauseMask);
}

void tTurretLogic::fOnAnimatableReady()
{
    mAnimatable.fAddEventReceiver(this);
}

void tTurretLogic::fOnUpgradeChild(tEntity* child)
{
    // Only passenger seats join the crew.
    if (tVehiclePassengerLogic::fFromEntity(child) != nullptr)
    {
        mSoldiers.fPushBack(tRefCounterPtr<tEntity>(child));
    }
}

bool tTurretLogic::fIsAliveAndDamageable() const noexcept
{
    // The service's switch overrides the unit's own state for every turret.
    if (tTurretServices::fGet().fTurretsInvulnerable())
    {
        return false;
    }
    return tUnitLogic::fIsAliveAndDamageable();
}

void tTurretLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    tUnitLogic::fApplyDamage(hit, result);
    // Comes after the base class has taken the damage, so the marker is updated from the new
    // health.
    fUpdateMarkerHealth();
}

bool tTurretLogic::fTurretSelectionEnabled() const noexcept
{
    // A turret under repair or upgrade can't be selected, whatever the unit's own selection
    // setting says.
    return !mRepairing && !mUpgrading && fSelectionEnabled();
}

f32 tTurretLogic::fSellValue() const
{
    return tUnitLogic::fSellValue() + static_cast<f32>(mSellValueBonus);
}

f32 tTurretLogic::fRepairCost() const
{
    return tUnitLogic::fRepairCost() + static_cast<f32>(mRepairCostBonus);
}

// Per frame -----------------------------------------------------------------------------------

void tTurretLogic::fActST(f32 frameTime)
{
    tUnitLogic::fActST(frameTime);
    // Perks tick before the ghost test below, so they also run on ghosts and display turrets,
    // whose goals do not.
    tUnitLogic::fPerkTick(frameTime);
    if (fCreationType() == cCreationGhost || fCreationType() == cCreationDisplayPurposes)
    {
        return;
    }
    // A copy: the goal may replace itself while it runs.
    const AI::tGoalRef master = mMasterGoal;
    if (AI::tGoal* goal = master.fGoal())
    {
        // Activation is asked for on every frame, ahead of the processing. The goal gets the
        // scaled frame time, while the base class above got the raw one.
        master.fActivate();
        goal->fOnProcess(master, fScaledFrameTime(frameTime));
    }
}

void tTurretLogic::fSetMasterGoal(const tScriptObject& goal)
{
    // The old goal is released before the new one is stored, and the new one is told of this logic
    // at once, so it knows its turret before fActST first processes it.
    mMasterGoal.fRelease();
    mMasterGoal = AI::tGoalRef(goal, 1.0f);
    mMasterGoal.fOnInsertion(this);
}

void tTurretLogic::fAnimateMT(f32 frameTime)
{
    tUnitLogic::fAnimateMT(frameTime);
    const f32 dt = fScaledFrameTime(frameTime);
    // The tint layers (damage flash, selection, the cursor's pulse) reach the turret's
    // renderables every frame.
    fUpdateTint(dt);
    mAnimatable.fAnimate(dt);
}

void tTurretLogic::fCoRenderMT(f32 frameTime)
{
    tUnitLogic::fCoRenderMT(fScaledFrameTime(frameTime));
}

void tTurretLogic::fPreRenderST(f32 frameTime)
{
    tUnitLogic::fPreRenderST(frameTime);
    tUnitServices& units = tUnitServices::fGet();
    for (tTurretStatusIndicator* indicator : {mStatusIndicator.fGetRawPtr(), mVersusMarker.fGetRawPtr()})
    {
        const tEntity* entity = indicator != nullptr ? indicator->fEntity() : nullptr;
        if (entity == nullptr)
        {
            continue;
        }
        for (const tTurretStatusIndicator::tViewer& viewer : indicator->mViewers)
        {
            tUnitPlayerLooks::tView view;
            // Placements are updated only for players with a view on this machine; a remote viewer
            // in the list is passed over.
            if (units.fPlayerView(viewer.mPlayer, view) && view.mLocalUser)
            {
                indicator->fFollow(viewer.mPlayer, view, entity->fGetMatrix());
            }
        }
    }
}

void tTurretStatusIndicator::fFollow(s32 player, const tUnitPlayerLooks::tView& view,
                                     const Math::tMat3f& entity)
{
    tPlacement placement;
    placement.mPlayer = player;
    if (view.mCamera != nullptr && view.mWidth > 0.0f && view.mHeight > 0.0f)
    {
        // Projects the entity's origin into the player's own view, measured from 0,0. A depth
        // outside 0 to 1 lies before the near plane or beyond the far one, so the indicator is
        // hidden then.
        const Math::tVec3f at = Gfx::tViewport::fProject(entity.fTranslation(), *view.mCamera,
                                                         Math::tRect(0.0f, 0.0f, view.mWidth, view.mHeight));
        placement.mVisible = at.z >= 0.0f && at.z <= 1.0f;
        placement.mPoint = Math::tVec2f(at.x + mScreenOffset.x, at.y + mScreenOffset.y);
    }
    // There is one placement per player: an old one is replaced, never doubled. Without a camera
    // or with an empty view the replacement holds only the defaults, so no stale point survives.
    const auto found = std::find_if(mPlacements.begin(), mPlacements.end(),
                                    [player](const tPlacement& p) { return p.mPlayer == player; });
    if (found != mPlacements.end())
    {
        *found = placement;
    }
    else
    {
        mPlacements.push_back(placement);
    }
}

const tTurretStatusIndicator::tPlacement* tTurretStatusIndicator::fPlacement(s32 player) const noexcept
{
    const auto found = std::find_if(mPlacements.begin(), mPlacements.end(),
                                    [player](const tPlacement& p) { return p.mPlayer == player; });
    return found != mPlacements.end() ? &*found : nullptr;
}

// Users ---------------------------------------------------------------------------------------

void tTurretLogic::fAddUser(tPlayer* player)
{
    if (player != nullptr)
    {
        // A player added twice takes two entries, and fRemoveUser takes out one per call.
        mControlState->mUsers.push_back(tTurretUser{tPlayerPtr(player)});
        fSyncStationPlayer();
    }
}

void tTurretLogic::fSyncStationPlayer()
{
    tWeaponStation* station = fStation0();
    if (station == nullptr)
    {
        return;
    }
    // Makes station 0's player match fFirstUserPlayer: the last user's leaving releases control,
    // and a player already set is not set again.
    tPlayer* player = fFirstUserPlayer();
    if (player == nullptr)
    {
        station->fReleaseControl();
    }
    else if (station->fPlayer() != player)
    {
        station->fSetPlayer(player);
    }
}

void tTurretLogic::fRemoveUser(tPlayer* player)
{
    auto& users = mControlState->mUsers;
    for (auto i = users.begin(); i != users.end(); ++i)
    {
        if (i->mPlayer.fGetRawPtr() == player)
        {
            users.erase(i);
            fSyncStationPlayer();
            // The erase invalidates the iterator, so the loop must end here.
            return;
        }
    }
}

const tTurretUser* tTurretLogic::fAnyUser() const noexcept
{
    const auto& users = mControlState->mUsers;
    if (users.empty())
    {
        return nullptr;
    }
    // The local primary player comes before the one who joined first: with users A and B, and B
    // primary here, B is returned. Machines can therefore disagree on the "first" user. The
    // pointer goes into the user vector and is stale once a user is added or removed.
    if (tPlayer* primary = tTurretServices::fGet().fLocalPrimaryPlayer())
    {
        for (const tTurretUser& user : users)
        {
            if (user.mPlayer.fGetRawPtr() == primary)
            {
                return &user;
            }
        }
    }
    return &users.front();
}

void tTurretLogic::fCreateMenu(Gui::tRadialMenuPtr& out, tPlayer& player)
{
    tUnitServices& host = tUnitServices::fGet();
    out = new Gui::tRadialMenu(host.fOptionsMenuScript(), player.fUserPtr(), &player.fGameController());
    out->fCall("DefaultSetup", this, &player);
}

tPlayer* tTurretLogic::fFirstUserPlayer() const noexcept
{
    const tTurretUser* user = fAnyUser();
    return user != nullptr ? user->mPlayer.fGetRawPtr() : nullptr;
}

bool tTurretLogic::fFirstUserIsLocal() const noexcept
{
    // A person of this machine, or the bot this machine runs for a seat nobody signed in to.
    const tPlayer* player = fFirstUserPlayer();
    return player != nullptr && (player->fIsLocalUser() || fBotDrives());
}

bool tTurretLogic::fBotDrives() const noexcept
{
    const tPlayer* player = fFirstUserPlayer();
    // A bot's seat is told by a player that has a bot but no signed-in user.
    return player != nullptr && player->fUserPtr() == nullptr && player->fPlayerBot() != nullptr;
}

tPlayer* tTurretLogic::fSteeringController() const noexcept
{
    return fFirstUserIsLocal() ? fFirstUserPlayer() : nullptr;
}

Math::tVec3f tTurretLogic::fAimPoint() const noexcept
{
    const tWeapon* weapon = fWeapon0();
    return weapon != nullptr ? weapon->fAimPoint() : Math::tVec3f(0.0f, 0.0f, 0.0f);
}

void tTurretLogic::fSetAimPoint(const Math::tVec3f& point) noexcept
{
    if (tWeapon* weapon = fWeapon0())
    {
        weapon->fSetForcedAimPoint(point);
    }
}

// Events --------------------------------------------------------------------------------------

void tTurretLogic::fSendEvent(u32 id, tEventContext* context)
{
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fHandleLogicEvent(tLogicEvent(id, context));
    }
}

void tTurretLogic::fKeyFrameFire(const tStringPtr& parameter)
{
    tWeapon* weapon = fWeapon0();
    if (weapon == nullptr)
    {
        return;
    }
    // A parameter whose first character names no muzzle of weapon 0 fires as one without a
    // parameter.
    s32 muzzle = -1;
    // Only the first character counts, so "12" names muzzle 1. With two muzzles "0" and "1" are
    // valid, while "2" falls back to firing without a target.
    const std::string_view text = parameter.fView();
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
    {
        const s32 index = text[0] - '0';
        if (static_cast<u32>(index) < weapon->fInstanceParams().mMuzzleCount)
        {
            muzzle = index;
        }
    }
    if (muzzle < 0)
    {
        weapon->fBeginFire(nullptr, false);
    }
    else
    {
        const tScreenTargetPtr target(new tScreenTarget());
        target->mMuzzleIndex = muzzle;
        weapon->fBeginFire(target.fGetRawPtr(), false);
    }
    // Begin and end come in the same call, so one key frame acts as one short pull of the trigger
    // and never leaves it held.
    weapon->fEndFire();
}

bool tTurretLogic::fHandleLogicEvent(const tLogicEvent& event)
{
    // The goal has the first say: when it returns true, neither the reactions below nor the base
    // class see the event. The reference is copied because handling an event may replace
    // mMasterGoal.
    if (const AI::tGoalRef master = mMasterGoal; master.fGoal() != nullptr && master.fHandleLogicEvent(event))
    {
        return true;
    }
    if (event.mId == GAME_EVENT_ANIMATION)
    {
        const tKeyFrameEventContext* context = event.fContextAs<tKeyFrameEventContext>();
        if (context != nullptr && context->mValue.mType == cKeyFrameFire)
        {
            fKeyFrameFire(context->mValue.mTag);
        }
    }
    else if (event.mId == GAME_EVENT_UNIT_DESTROYED)
    {
        if (fUnderUserControl())
        {
            fEndAllUse();
        }
        const std::vector<tPlayer*> players = tTurretServices::fGet().fPlayers();
        if (const tUnitPerkState* perks = fPerkState())
        {
            const s32 refund = perks->fTurretRefund();
            // Each seat of the turret's team gets the full refund; it is not shared out. A refund
            // of 50 with three seats pays 150 in all.
            if (refund > 0)
            {
                for (tPlayer* player : tTurretServices::fGet().fTeamSeats(fTeam()))
                {
                    player->fAddInGameMoney(refund);
                }
            }
        }
        for (tPlayer* player : players)
        {
            // Every player's statistics change, on both sides: the turret's own team counts it as
            // lost, everyone else as destroyed.
            player->fStats().fIncStat(player->fTeam() == fTeam() ? SessionStatIds::fTurretsLost()
                                                                 : SessionStatIds::fTurretsDestroyed(),
                                      1.0f);
        }
    }
    else if (event.mId == GAME_EVENT_WEAPON_ACTION)
    {
        const tIntEventContext* action = event.fContextAs<tIntEventContext>();
        tWeaponStation* station = fStation0();
        if (action != nullptr && station != nullptr)
        {
            // Values 0 and 1 set or clear the held trigger, 4 and 5 switch all banks of station 0
            // on or off. Other values do nothing here but still reach the base class.
            if (action->mValue == 0 || action->mValue == 1)
            {
                station->fSetTriggerHeld(action->mValue == 0);
            }
            else if (action->mValue == 4 || action->mValue == 5)
            {
                for (u32 i = 0; i < station->fBankCount(); ++i)
                {
                    station->fBankPtr(i)->fSetEnabled(action->mValue == 4);
                }
            }
        }
    }
    else if (event.mId == GAME_EVENT_ALT_FIRE_BEGIN || event.mId == GAME_EVENT_ALT_FIRE_END)
    {
        for (u32 i = 0; i < mSoldiers.fCount(); ++i)
        {
            mSoldiers[i]->fHandleLogicEvent(event);
        }
        fEquipmentLogicEvent(event);
    }
    return tUnitLogic::fHandleLogicEvent(event);
}

void tTurretLogic::fDebugText(std::ostream& out)
{
    out << "tTurretLogic:\n";
    for (u32 i = 0; i < fWeaponStationCount(); ++i)
    {
        const tWeaponStation* station = fWeaponStationPtr(i);
        for (u32 j = 0; j < station->fBankCount(); ++j)
        {
            const tWeaponBank* bank = station->fBankPtr(j);
            for (u32 k = 0; k < bank->fWeaponCount(); ++k)
            {
                const tLogic* target = bank->fWeapon(k).fCurrentTarget();
                const tEntity* entity = target != nullptr ? target->fOwnerEntity() : nullptr;
                out << " +(" << i << ":" << j << ":" << k
                    << ") Target: " << (entity != nullptr ? entity->fGetName() : "NONE") << "\n";
            }
        }
    }
    tUnitLogic::fDebugText(out);
}

// Crew ----------------------------------------------------------------------------------------

f32 tTurretLogic::fPowerUpTimeScale() const
{
    // With no user the scale stays 1, so only a player's active overcharge speeds up the crew.
    tPlayer* player = fFirstUserPlayer();
    return player != nullptr && tTurretServices::fGet().fOverchargeActive(*player)
               ? TurretDevVars::gPowerUpSpeedUp.mValue
               : 1.0f;
}

tScriptObject tTurretLogic::fCrewMotionParameters() const
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    if (vm == nullptr)
    {
        return tScriptObject();
    }
    const tWeapon* weapon = fWeapon0();
    // Each sq_newslot pops its key and value, which leaves the table on top again for the next
    // entry; that is why the index is always -3. The table is wrapped while still on the stack and
    // then popped, so the stack ends as it began.
    sq_newtable(vm);
    sq_pushstring(vm, "Turret", -1);
    const_cast<tTurretLogic*>(this)->fPushScriptInstance(vm);
    sq_newslot(vm, -3, SQFalse);
    sq_pushstring(vm, "AmmoCount", -1);
    sq_pushinteger(vm, static_cast<SQInteger>(weapon != nullptr ? weapon->fAmmoCount() : 0));
    sq_newslot(vm, -3, SQFalse);
    sq_pushstring(vm, "TimeScale", -1);
    sq_pushfloat(vm, fPowerUpTimeScale());
    sq_newslot(vm, -3, SQFalse);
    sq_pushstring(vm, "reloadTimeScale", -1);
    sq_pushfloat(vm, fReloadTimeScaleModifier());
    sq_newslot(vm, -3, SQFalse);
    const tScriptObject table(vm, static_cast<SQInteger>(-1));
    sq_pop(vm, 1);
    return table;
}

void tTurretLogic::fApplyMotionStateToSoldiers(const tStringPtr& name, bool alsoSelf)
{
    // The table is built once and shared by the crew and the turret, so all start the state with
    // the same ammo count and time scales.
    const tScriptObject parameters = fCrewMotionParameters();
    for (u32 i = 0; i < mSoldiers.fCount(); ++i)
    {
        tLogic* seat = mSoldiers[i]->fLogic();
        tAnimatable* animatable = seat != nullptr ? seat->fAnimatable() : nullptr;
        if (animatable != nullptr && animatable->fMotionMapNative() != nullptr)
        {
            animatable->fExecuteMotionState(name, parameters);
        }
    }
    if (!alsoSelf)
    {
        return;
    }
    if (mAnimatable.fMotionMapNative() != nullptr)
    {
        mAnimatable.fExecuteMotionState(name, parameters);
    }
    // What the turret carries moves with it.
    fEquipmentMotionState(name);
}

void tTurretLogic::fStartRandomCrewAnim(s32 kind, f32 dt)
{
    mRandomAnimTimer -= dt;
    // The timer fires on going below 0: at 0.1 with a dt of 0.25 it reaches -0.15, and the crew is
    // told. The overshoot is dropped, since a new time is drawn. Time passes only while a caller
    // keeps calling this.
    if (mRandomAnimTimer >= 0.0f)
    {
        return;
    }
    mRandomAnimTimer = fDrawRandomAnimTime();
    for (u32 i = 0; i < mSoldiers.fCount(); ++i)
    {
        mSoldiers[i]->fHandleLogicEvent(
            tLogicEvent(GAME_EVENT_RANDOM_CHARACTER_ANIM, new tIntEventContext(kind)));
    }
}

// Quick save ----------------------------------------------------------------------------------

tUnitSaveStatePtr tTurretLogic::fCreateSaveState(bool)
{
    const s32 creation = fCreationType();
    // Turrets of any other creation type, ghosts included, give a null state, which the caller has
    // to expect.
    if (creation != cCreationFromLevel && creation != cCreationFromBuildSite)
    {
        return tUnitSaveStatePtr();
    }
    const tRefCounterPtr<tTurretSaveRecord> record(new tTurretSaveRecord());
    // A turret caught in mid-upgrade is saved as the unit it is turning into, so the record never
    // holds a half-done upgrade.
    record->mUnitId = mUpgrading && !mUpgradeUnitId.fEmpty() ? mUpgradeUnitId : fUnitId();
    record->mCountry = fCountry();
    // 255 stands for "no facing" (index -1), because the record has only one unsigned byte for the
    // step.
    record->mFacingStep = fFacingIndex() >= 0 ? static_cast<u8>(fFacingIndex()) : 255;
    record->mCreationType = static_cast<u8>(creation);
    const tEntity* owner = fOwnerEntity();
    record->mSelectable = owner != nullptr && owner->fHasAnyGameTag(cTagSelectable) ? 1 : 0;
    record->mNoSceneGraph = owner == nullptr || fSceneGraph() == nullptr ? 1 : 0;
    if (record->mNoSceneGraph == 0)
    {
        record->mTransform = fWorldRestXForm();
    }
    return tUnitSaveStatePtr(record.fGetRawPtr());
}

bool tTurretSaveRecord::fSerialize(tBinaryStream& stream)
{
    if (stream.fIsReading())
    {
        // The two branches must keep the same order: both texts, three single bytes, then twelve
        // floats, which makes 51 bytes after the texts. A field added to one has to be added to
        // the other at the same place.
        if (!fReadText(stream, mUnitId) || !fReadText(stream, mCountry))
        {
            return false;
        }
        stream.fRead(&mFacingStep, 1);
        stream.fRead(&mCreationType, 1);
        stream.fRead(&mSelectable, 1);
        f32 words[12];
        stream.fRead(words, sizeof(words));
        if (stream.fFailed())
        {
            return false;
        }
        fEndianSwapForPlatform(words, 4, stream.mPlatform, 12);
        for (u32 r = 0; r < 3; ++r)
        {
            for (u32 c = 0; c < 4; ++c)
            {
                // The matrix is stored row by row, four words to a row: element (1, 2) is word 1 *
                // 4 + 2 = 6.
                mTransform(r, c) = words[r * 4 + c];
            }
        }
        return true;
    }
    fWriteText(stream, mUnitId);
    fWriteText(stream, mCountry);
    stream.fWrite(&mFacingStep, 1);
    stream.fWrite(&mCreationType, 1);
    stream.fWrite(&mSelectable, 1);
    for (u32 r = 0; r < 3; ++r)
    {
        for (u32 c = 0; c < 4; ++c)
        {
            const f32 word = mTransform(r, c);
            stream.fWrite(&word, 4);
        }
    }
    return !stream.fFailed();
}

void tTurretSaveRecord::fRegisterLoadInPlace()
{
    Rtti::tClassFactoryEntry native;
    // The factory hands out a plain new record, and the family entry marks it as a kind of unit
    // save state.
    native.mCreate = [](u32) -> void* { return new tTurretSaveRecord(); };
    native.mFamily = tUnitSaveState::fFamily();
    Rtti::fRegisterNativeClass(cClassId, native);
}
} // namespace Gav

// The goals' face ----------------------------------------------------------------------------

namespace Gav
{
using namespace Ekr;

bool tTurretLogic::fAICanAct() const
{
    // Nothing may act during a flip. Under user control the machine of the first user decides;
    // otherwise it is the authority of the event queue, or this machine when there is no queue.
    // This keeps two machines from both sending the same phase change.
    if (mFlipping)
    {
        return false;
    }
    if (fUnderUserControl())
    {
        return fFirstUserIsLocal();
    }
    const tStateEventSyncComponent* events = fStateEventQueue();
    return events == nullptr || events->fIsAuthority();
}

bool tTurretLogic::fStillShouldFire() const
{
    if (mFlipping)
    {
        return false;
    }
    // Without a user the bank decides, by having a weapon ready to shoot. With a user the trigger
    // decides, and the fire lockout applies to this case alone.
    if (!fUnderUserControl())
    {
        const tWeaponBank* bank = fBank0();
        return bank != nullptr && bank->fAnyReadyToShoot();
    }
    if (tTurretServices::fGet().fFireLockout())
    {
        return false;
    }
    tPlayer* player = fFirstUserPlayer();
    // Control without a known player counts as still firing, so a missing entry does not cut the
    // fire short.
    return player == nullptr || (tTurretServices::fGet().fFireHeld(*player));
}

void tTurretLogic::fUserFire(f32 dt)
{
    tWeaponStation* station = fStation0();
    // The station must already have its player, which fSyncStationPlayer provides; a user without
    // it cannot fire.
    if (mFlipping || (tTurretServices::fGet().fFireLockout()) || !fUnderUserControl() || station == nullptr ||
        station->fPlayer() == nullptr)
    {
        return;
    }
    // A bot has no controller (nor a camera to aim with): it aims weapon 0 at its target and
    // holds the trigger while the bank can shoot.
    tWeapon* const weapon = fWeapon0();
    const tLogic* const target =
        weapon != nullptr && weapon->fHasTarget() ? weapon->fCurrentTarget() : nullptr;
    const tEntity* const aimed = target != nullptr ? target->fOwnerEntity() : nullptr;
    const bool botFires =
        fBotDrives() && aimed != nullptr && fBank0() != nullptr && fBank0()->fAnyReadyToShoot();
    if (botFires)
    {
        fSetAimPoint(aimed->fGetPosition());
    }
    // For a firing bot the test stops at the first half and the station's input is not read.
    // Either way this method only sends the begin event and leaves the shooting to whoever handles
    // it.
    if (botFires || station->fHandleBankInput(0, cUserInputSet, dt) == tWeaponBank::cInputFire)
    {
        fSendEvent(GAME_EVENT_USER_FIRE_BEGIN);
    }
}

bool tTurretLogic::fShouldPushAimGoal() const
{
    // A user needs the aim goal even with no target in sight. Without one, a target in any bank of
    // station 0 is enough, not just in bank 0.
    if (fUnderUserControl())
    {
        return true;
    }
    const tWeaponStation* station = fStation0();
    if (station == nullptr)
    {
        return false;
    }
    for (u32 i = 0; i < station->fBankCount(); ++i)
    {
        if (station->fBankPtr(i)->fAnyHasTarget())
        {
            return true;
        }
    }
    return false;
}

void tTurretLogic::fSetTimedReload(bool on)
{
    if (tWeaponBank* bank = fBank0())
    {
        for (u32 i = 0; i < bank->fWeaponCount(); ++i)
        {
            bank->fWeapon(i).fSetTimedReload(on);
        }
    }
}

void tTurretLogic::fShowCharge(bool threshold)
{
    tPlayer* player = fFirstUserPlayer();
    const tWeapon* weapon = fWeapon0();
    // Tests fIsLocalUser and not fFirstUserIsLocal, so being driven by this machine's bot is not
    // enough to show a charge.
    if (player == nullptr || weapon == nullptr || !player->fIsLocalUser())
    {
        return;
    }
    // Counts only the updates that are really shown, since the early return above skips it.
    ++mChargeUpdates;
    tTurretServices::fGet().fChargeDisplay(
        *player, threshold ? weapon->fChargeThreshold() : weapon->fCharge(), threshold);
}
} // namespace Gav
