/*
 * Puts an aiming step in front of an artillery strike or a wave launch. Beginning one opens an
 * overview camera for the player; updates then count the aiming time, and a local player's
 * confirmation turns the camera's view into the target transform, launches the parent barrage and
 * queues the transform for the other machines. mTargeting and mTargetSet carry the state between
 * calls: until a target is set, a local player's updates report aiming progress, afterwards the
 * parent's own. Starting and stopping pass through fSetTargeting, so the camera, the tutorial
 * suspension and the player's unit change together.
 */
#include "game/world/tTargetedBarrage.hpp"

#include "game/camera/tCameraControllerStack.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/controls/tGameController.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;
using Math::tMat3f;
using Math::tVec3f;

template <typename tParent>
tTargetedBarrageOf<tParent>::~tTargetedBarrageOf() = default;

template <typename tParent>
tTargetedBarrageOf<tParent>::tTargetedBarrageOf() = default;

// The flags, the clock, the player and the camera start from the header's initialisers, so a copy
// made during an aim owns no camera and has nothing to stop.
template <typename tParent>
tTargetedBarrageOf<tParent>::tTargetedBarrageOf(const tTargetedBarrageOf& other)
    : tParent(other), mTargetingDuration(other.mTargetingDuration)
{
}

template <typename tParent>
void tTargetedBarrageOf<tParent>::fReadEffectRow(const lip::tDataTable& effects, s32 row)
{
    tParent::fReadEffectRow(effects, row);
    // The name must match the table's spelling, double t included. Without the column the duration
    // keeps its value, 30 s by default; with the column but a negative row it becomes 0, which
    // makes a local player's first fUpdate end the aim.
    if (const lip::tDataTableCellArray* duration = tBarrage::fCell(effects, "TargettingDuration"))
    {
        mTargetingDuration = row >= 0 ? duration->fReadF32(static_cast<u32>(row)) : 0.0f;
    }
}

template <typename tParent>
void tTargetedBarrageOf<tParent>::fBegin(tPlayer* player)
{
    // Stored first because fStartTargeting reads mPlayer to find the unit, the view and the camera
    // stack. A barrage that still has a target starts no aim here.
    mPlayer = player;
    fSetTargeting(true);
    mTargetingElapsed = 0.0f;
    // The strike or wave waits for the target: only the base's beginning runs now.
    tBarrage::fBegin(player);
}

template <typename tParent>
void tTargetedBarrageOf<tParent>::fReset(tPlayer* player)
{
    // Stopping comes first because fStopTargeting needs mUnitLogic and mUnitEntity to put the
    // player back in the unit; the lines below clear both.
    fSetTargeting(false);
    mUnitLogic = nullptr;
    mTargetSet = 0;
    mUnitEntity.fRelease();
    tParent::fReset(player);
}

template <typename tParent>
bool tTargetedBarrageOf<tParent>::fIsUsable()
{
    // Idle without a target is usable, aiming is not, and once a target is set the parent decides.
    return mTargetSet != 0 ? tParent::fIsUsable() : mTargeting == 0;
}

template <typename tParent>
void tTargetedBarrageOf<tParent>::fSetTarget(const tMat3f& target)
{
    tParent::fSetTarget(target);
    // This does not end a running aim; fUpdate stops it separately after launching.
    mTargetSet = 1;
}

template <typename tParent>
void tTargetedBarrageOf<tParent>::fSetTargeting(bool on)
{
    if (mTargeting != 0)
    {
        fStopTargeting();
    }
    else if (on && mTargetSet == 0)
    {
        fStartTargeting();
    }
}

template <typename tParent>
void tTargetedBarrageOf<tParent>::fStartTargeting()
{
    mTargeting = 1;
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fSetTutorialSuspended(true);
    }
    mUnitLogic = mPlayer != nullptr ? mPlayer->fCurrentUnitLogic() : nullptr;
    if (mUnitLogic != nullptr)
    {
        // The counted reference keeps the entity object from being freed during the aim, so
        // fStopTargeting can still read its hit points. mUnitLogic is only compared with null
        // there.
        mUnitEntity = tRefCounterPtr<tEntity>(mUnitLogic->fOwnerEntity());
        mPlayer->fUnlockFromUnit(true);
        // Coming back to a turret after the aim skips the camera's blend.
        if (tLevelUnit* unit = tLevelUnit::fFromEntity(mUnitEntity.fGetRawPtr()))
        {
            unit->fSkipNextCameraBlend();
        }
    }
    else
    {
        mUnitEntity.fRelease();
    }
    if (mPlayer == nullptr)
    {
        // Without a player the aim counts as running but has no camera, so it cannot be confirmed
        // through fCameraTookOver below.
        return;
    }
    // The bomb-drop overview with the barrage's overlay, on the player's view: a camera without
    // a viewport never blends in, so it would never take over and no aim could be confirmed.
    Gfx::tViewport* const viewport =
        mPlayer->fUserPtr() != nullptr ? mPlayer->fUserPtr()->fViewport() : mPlayer->fSeatViewport();
    mCameraRef =
        tRefCounterPtr<tRTSCamera>(new tRTSCamera(viewport, mPlayer, false, true, this->mOverlayScript));
    // mCameraRef holds the camera for the length of the aim; this plain pointer is for the stack
    // and fCamera, and is nulled before the reference is released.
    mCamera = mCameraRef.fGetRawPtr();
    mPlayer->fPushCamera(mCamera);
}

template <typename tParent>
void tTargetedBarrageOf<tParent>::fStopTargeting()
{
    mTargeting = 0;
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fSetTutorialSuspended(false);
    }
    // If the camera had already left the stack, or none was pushed, the player is not moved back
    // into a unit.
    const bool removed = mPlayer != nullptr && mCamera != nullptr && mPlayer->fCameraStack().fRemove(mCamera);
    mCamera = nullptr;
    mCameraRef.fRelease();
    if (!removed)
    {
        return;
    }
    // Back into the unit the player left, unless it died meanwhile.
    tEntity* entity = mUnitEntity.fGetRawPtr();
    const tLevelUnit* unit = mUnitLogic != nullptr ? tLevelUnit::fFromEntity(entity) : nullptr;
    if (unit != nullptr && unit->fHitPoints() > 0.0f)
    {
        mPlayer->fLockInUnitDirect(entity);
        mPlayer->fUnlockFromUnit(false);
    }
    mUnitLogic = nullptr;
    mUnitEntity.fRelease();
}

template <typename tParent>
bool tTargetedBarrageOf<tParent>::fCameraTookOver() const
{
    // Taken over once its blend-in has passed its input threshold (at once without a blend),
    // not only at the blend's end: a long blend would otherwise outlast a short aim.
    return mCamera != nullptr && mCamera->fInputEnabled();
}

template <typename tParent>
bool tTargetedBarrageOf<tParent>::fConfirmed(tPlayer& player) const
{
    return player.fGameController().fButtonDown(tGameController::cProfileCamera, GAME_CONTROLS_SELECT);
}

template <typename tParent>
tMat3f tTargetedBarrageOf<tParent>::fAimTransform() const
{
    tMat3f transform = tMat3f::cIdentity;
    if (mCamera == nullptr)
    {
        return transform;
    }
    const Gfx::tTripod& tripod = mCamera->fTripod();
    // The direction runs from the eye to the look-at point, and the origin is that point, not the
    // eye. An eye at (0, 10, 0) looking at (0, 0, 10) gives direction (0, -10, 10) and translation
    // (0, 0, 10).
    transform.fSetOrientation(tripod.mLookAt - tripod.mEye, tVec3f(0.0f, 1.0f, 0.0f));
    transform.fSetTranslation(tripod.mLookAt);
    return transform;
}

template <typename tParent>
f32 tTargetedBarrageOf<tParent>::fUpdate(tPlayer* player, f32 dt)
{
    mTargetingElapsed += dt;
    // A duration of 0 or less counts as used up, which also avoids dividing by zero.
    f32 progress = mTargetingDuration > 0.0f ? mTargetingElapsed / mTargetingDuration : 1.0f;
    if (player == nullptr || !player->fIsLocalUser())
    {
        // Another machine aims it: nothing shows until its target arrives.
        return mTargetSet != 0 ? tParent::fUpdate(player, dt) : 0.0f;
    }
    if (progress >= 1.0f)
    {
        // The clock keeps running after a confirmed target and can get here again; the call then
        // does nothing, as mTargeting is already 0.
        fSetTargeting(false);
    }
    else if (mTargeting != 0 && fCameraTookOver() && fConfirmed(*player))
    {
        this->fPlaySound(this->mAudioEventTargetSet, player, false);
        // Read while the camera exists: stopping clears mCamera, and fAimTransform would then
        // return the identity.
        const tMat3f transform = fAimTransform();
        fSetTarget(transform);
        mTargetingElapsed = 0.0f;
        this->fLaunch(player);
        fSetTargeting(false);
        tPlayerActionNode* node = player->fActionNode();
        // Without a local node nothing is sent, but the launch above has still happened here.
        if (node != nullptr && node->fIsLocal())
        {
            tRefCounterPtr<tBarrageTargetAction> action(new tBarrageTargetAction());
            action->mTransform = transform;
            node->fQueue(tBarrageTargetAction::cActionKind, tNetActionRecordPtr(action.fGetRawPtr()));
        }
    }
    // On the confirming frame mTargetSet is already 1, so the aim's progress is dropped for the
    // parent's. On a timeout it is still 0 and the caller gets 1 or more.
    return mTargetSet != 0 ? tParent::fUpdate(player, dt) : progress;
}

// The member definitions live in this source file, so other sources can link only against the
// parents instantiated here; a further parent needs its own line.
template class tTargetedBarrageOf<tArtilleryBarrage>;
template class tTargetedBarrageOf<tUsableWaveLaunchBarrage>;

namespace
{
// Scripts get the same toggle as native callers: SetTargeting(true) during an aim stops it.
template <typename T>
void fScriptSetTargeting(T& barrage, bool on)
{
    barrage.fSetTargeting(on);
}
template <typename T>
bool fScriptIsTargeting(T& barrage)
{
    return barrage.fIsTargeting();
}
template <typename T, typename tBase>
void fExportTargeted(tScriptVm& vm, const char* name)
{
    tScriptDerivedClass<T, tBase, tScriptCountedAlloc<T>> kind(vm.fVm());
    kind.fVar("TargetingDuration", &T::mTargetingDuration)
        .fFunc("SetTargeting", &fScriptSetTargeting<T>)
        .fFunc("IsTargeting", &fScriptIsTargeting<T>)
        .fSquirrelFunc("constructor", &fScriptConstructBarrage<T>);
    vm.fRootTable().fBind(name, kind);
}
} // namespace

void fExportTargetedBarrages(tScriptVm& vm)
{
    fExportTargeted<tTargetedArtilleryBarrage, tArtilleryBarrage>(vm, "TargetedArtilleryBarrage");
    fExportTargeted<tTargetedWaveLaunchBarrage, tUsableWaveLaunchBarrage>(vm, "TargetedWaveLaunchBarrage");
}
} // namespace Gav
