// The player's input of a controllable soldier: sprint, aim pose and scope, and this frame's
// shots; and the AI's input, which relaxes it.

#include "game/character/tUserControllableCharacterLogic.hpp"

#include "game/character/tHeroBot.hpp"
#include "game/player/tPlayerBot.hpp"

#include "game/character/tCharacterServices.hpp"
#include "game/controls/tGameController.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/world/tCoverLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/unit/tHitPointSyncComponent.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"

#include <cmath>
#include <vector>

namespace Gav
{
using Ekr::f32;

namespace
{
// The share of the gap to its target that the aim blend closes in one thirtieth of a second;
// fUpdateAimBlend scales it by the frame time.
Ekr::tDevVarFloat gAimBlend("Gameplay_Character_UserControl_AimBlend", 0.25f);
Ekr::tDevVarFloat gAimBlendOutTime("Gameplay_Character_UserControl_AimBlendOutTime", 0.25f);
// Only the keyboard path of fSprintInput waits for this; a gamepad press asks for the sprint at
// once.
Ekr::tDevVarFloat gSprintHoldDelay("Gameplay_Character_SprintHoldDelay", 0.5f);
// In degrees; the users convert it to radians. It limits the camera's pitch and is also the
// divisor that turns the pitch into the -1 to 1 range of mAimPitch.
Ekr::tDevVarFloat gPitchMax("Gameplay_Character_UserControl_PitchMax", 45.0f);
constexpr f32 cBlendFrame = 1.0f / 30.0f;
constexpr f32 cPi = 3.14159265f;
constexpr f32 cTwoPi = 6.28318531f;
constexpr f32 cHalfPi = 1.57079633f;
} // namespace

// Only sends the event to the owner entity; mSprinting is written in fSetSprinting, not here.
// Without an owner nothing happens. Callers may ask for an end when no sprint is running:
// fIdleInput and a shot both do so without a check.
void tUserControllableCharacterLogic::fRequestSprint(bool on)
{
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fHandleLogicEvent(Ekr::tLogicEvent(on ? GAME_EVENT_SPRINT : GAME_EVENT_END_SPRINT));
    }
}

// True when the stick no longer supports a sprint: it is nearly at rest, or it points more than 90
// degrees away from straight ahead (+y). Exactly sideways at (1, 0) gives a difference of 90
// degrees, which still counts as ahead.
bool tUserControllableCharacterLogic::fSprintStickTest(const Ekr::Math::tVec2f& move) noexcept
{
    // Compares squared lengths, so no root is needed. It also keeps the angle of a resting stick,
    // which means nothing, out of the test below.
    if (move.x * move.x + move.y * move.y < 0.35f * 0.35f)
    {
        return true;
    }
    f32 angle = std::atan2(move.y, move.x);
    if (angle < 0.0f)
    {
        angle += cTwoPi;
    }
    // The signed angle from straight ahead, wrapped to half a turn either way so that its size can
    // be compared. For (0.5, -0.5) the angle is 315 degrees, d is -225, wrapped 135, and the
    // result is true.
    f32 d = -(angle - cHalfPi);
    while (d > cPi)
    {
        d -= cTwoPi;
    }
    while (d < -cPi)
    {
        d += cTwoPi;
    }
    return std::fabs(d) > cHalfPi;
}

// A gamepad toggles: one press starts the sprint, and a second press or a failed stick test ends
// it. A keyboard holds: the sprint starts once the key has been down longer than the delay and
// ends when it is let go.
void tUserControllableCharacterLogic::fSprintInput(f32 dt, bool gamepad, bool down, bool held,
                                                   const Ekr::Math::tVec2f& move)
{
    if (gamepad)
    {
        if (mSprinting)
        {
            mSprintHoldTime += dt;
            if (fSprintStickTest(move) || down)
            {
                fRequestSprint(false);
                mSprintHoldTime = 0.0f;
            }
        }
        else
        {
            mSprintHoldTime = 0.0f;
            if (down)
            {
                fRequestSprint(true);
            }
        }
        return;
    }
    if (mSprinting)
    {
        if (!held)
        {
            fRequestSprint(false);
            mSprintHoldTime = 0.0f;
        }
    }
    else if (held)
    {
        mSprintHoldTime += dt;
        // The time is kept while the key stays down. If something else ends the sprint, such as a
        // shot, the next frame with the key still held is already past the delay and asks again.
        if (mSprintHoldTime > gSprintHoldDelay.mValue)
        {
            fRequestSprint(true);
        }
    }
    else
    {
        mSprintHoldTime = 0.0f;
    }
}

// Moves mAimBlend toward 1 while the soldier fires or aims and toward 0 otherwise. The fire goals
// compare this blend with their thresholds before they shoot, so its speed decides how soon a
// raised weapon fires.
void tUserControllableCharacterLogic::fUpdateAimBlend(f32 dt)
{
    f32 target = 0.0f;
    if (mFiring || mAiming)
    {
        target = 1.0f;
        // Refilled in each frame of firing or aiming, so the countdown starts only when both have
        // stopped. With 0.25 seconds and frames of one thirtieth, the weapon stays up for eight
        // more frames before the blend falls.
        mAimHoldTime = gAimBlendOutTime.mValue;
    }
    else if (mAimHoldTime > 0.0f)
    {
        mAimHoldTime -= dt;
        target = 1.0f;
    }
    // Both ends get the same value, so the rate equals the dev var whatever t is. fIdleInput reads
    // the two rates later and lowers the weapon with what was stored here.
    mAimBlendStartRate = mAimBlendEndRate = gAimBlend.mValue;
    const f32 t = mAimBlendDuration > 0.0f ? std::min(1.0f, mAimBlendElapsed / mAimBlendDuration) : 1.0f;
    const f32 rate = mAimBlendStartRate + (mAimBlendEndRate - mAimBlendStartRate) * t;
    // Closes a share of the remaining gap, so the approach slows near the target. At rate 0.25 and
    // frames of one thirtieth, a blend from 0 toward 1 runs 0.25, 0.4375, 0.578.
    mAimBlend += (dt / cBlendFrame) * rate * (target - mAimBlend);
    mAimBlendElapsed += dt;
}

void tUserControllableCharacterLogic::fSetAiming(bool on)
{
    mAiming = on;
    if (tWeapon* const weapon = fCurrentWeapon())
    {
        weapon->fSetZoomed(on);
    }
}

// The old mSprinting is needed by both tests below, so it is overwritten last. The run-out effect
// plays only if a sprint was really on and the soldier is neither falling nor has a pending
// velocity.
void tUserControllableCharacterLogic::fSetSprinting(bool on)
{
    tUnitServices& host = tUnitServices::fGet();
    Ekr::tEntity* const owner = fOwnerEntity();
    if (owner != nullptr && on)
    {
        host.fSpawnEffect(Ekr::tStringPtr("Voc_RunInto"), *owner, owner->fGetMatrix().fTranslation(), 1.0f);
    }
    else if (owner != nullptr && mSprinting &&
             !mPhysics.fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_FALLING) &&
             !mPhysics.fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_PENDING_VELOCITY))
    {
        host.fSpawnEffect(Ekr::tStringPtr("Voc_RunOut"), *owner, owner->fGetMatrix().fTranslation(), 1.0f);
    }
    // Only a real change touches the scope inhibit, so repeated calls with the same value do not
    // set it again.
    if (on != mSprinting)
    {
        fSetScopeInhibit(on);
    }
    mSprinting = on;
}

// Runs one frame of the player's control. The order matters: sticks, then movement and camera,
// then cover, sprint and aim, and the shots last. Without a player, or where a linked hit point
// component is not the authority, nothing is read or changed.
void tUserControllableCharacterLogic::fUserInput(f32 dt, tPlayer* player)
{
    // A unit under a local player's control without an owning player reads no input.
    if (player == nullptr)
    {
        return;
    }
    if (const tHitPointSyncComponent* sync = fLinkedHitPointComponent();
        sync != nullptr && !sync->fIsAuthority())
    {
        return;
    }
    tGameController& controller = player->fGameController();
    Ekr::Math::tVec2f move = controller.fMoveStick(cInputSet);
    Ekr::Math::tVec2f aim = controller.fAimStick(cInputSet);
    // A bot player's hero bot gives the sticks in place of the controller (a replay's recorded
    // ones in place of its).
    if (tPlayerBot* const bot = player->fPlayerBot())
    {
        if (tHeroBot* const heroBot = tHeroBot::fFromEntity(bot->fHeroBot()))
        {
            heroBot->fSteer(move, aim);
            bot->fPassHeroSticks(move, aim);
        }
    }
    // Flipped only after the hero bot had its turn, so the bot works with the same unflipped stick
    // as the controller gives.
    move.x = -move.x;
    // Riding its vehicle base the soldier hangs under it; the base moves and aims.
    if (!mVehicleBaseStarted)
    {
        fMoveAndAim(move, aim, dt, controller.fIsKeyboardMouse());
    }
    // Seated or down in extra mode, the soldier only hears its shots.
    const bool interacting = !(fExtraMode() != 0 && (fVehicle() != nullptr || fHitPoints() <= 0.0f));
    if (interacting)
    {
        // Runs before fSetAiming below, so it sees the aim button as of the previous frame; a new
        // press starts to raise the blend one frame later.
        fUpdateAimBlend(dt);
        if (!mSkipInteractionOnce)
        {
            fCoverInput(*player, controller, move);
        }
        fSprintInput(dt, controller.fIsUsingGamePad(), controller.fButtonDown(cInputSet, GAME_CONTROLS_BOOST),
                     controller.fButtonHeld(cInputSet, GAME_CONTROLS_BOOST), move);
        // Read after the sprint input, because a starting sprint inhibits the scope through
        // fSetSprinting. The button's held state is used, so the aim returns by itself once the
        // inhibit is gone.
        fSetAiming(!fScopeInhibited() && controller.fButtonHeld(cInputSet, GAME_CONTROLS_TRIGGER_SECONDARY));
        // Moving widens the spread.
        if (tWeapon* const weapon = fCurrentWeapon())
        {
            weapon->fSetMoveSpread(std::sqrt(move.x * move.x + move.y * move.y));
        }
    }
    // Cleared even when the soldier did not interact, so a request to skip the cover input lasts
    // for one frame at most.
    mSkipInteractionOnce = false;
    if (fWeaponStationCount() == 0)
    {
        return;
    }
    std::vector<tWeaponShotRecord> shots;
    fWeaponStation(0)->fCollectShotRecords(shots);
    // Several shots in one frame still give one kick and one audio call.
    if (!shots.empty())
    {
        // A shot ends the sprint this frame and kicks the aim.
        fRequestSprint(false);
        mCamera.fKick(1.0f);
        fCommandoAudio(1);
    }
}

void tUserControllableCharacterLogic::fMoveAndAim(const Ekr::Math::tVec2f& move, const Ekr::Math::tVec2f& aim,
                                                  f32 dt, bool keyboardMouse)
{
    Ekr::tEntity* const owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // The character faces the camera's heading; the stick moves it in the camera's frame.
    const Ekr::Math::tMat3f view = tUnitCameraState::fAimRotation(mCamera.mOutYaw, 0.0f);
    // The heading is the one from before this frame's camera update, which follows below.
    const Ekr::Math::tVec3f world = view.fXformVector(Ekr::Math::tVec3f(move.x, 0.0f, move.y));
    const Ekr::Math::tMat3f& relative = owner->fParentRelativeXForm();
    // The dot products with the entity's axes turn the world direction into its own frame: x is
    // sideways and z is forward.
    mLocalMoveDirection = Ekr::Math::tVec3f(relative.fXAxis().fDot(world), relative.fYAxis().fDot(world),
                                            relative.fZAxis().fDot(world));
    mMoveInputMagnitude = mLocalMoveDirection.fLength();
    fUpdateLegs(mMoveInputMagnitude);
    // The sign marks moving backward. The legs were given the unsigned length above, so the flip
    // must stay after that call.
    if (mLocalMoveDirection.z < 0.0f)
    {
        mMoveInputMagnitude = -mMoveInputMagnitude;
    }
    // Set before the update, so the camera works with the current aim state in this frame.
    mCamera.mZoom = mAiming;
    mCamera.fUpdate(dt, aim.x, aim.y, owner, keyboardMouse);
    // Scaled by the pitch limit: with 45 degrees, a pitch of 22.5 gives 0.5. fUpdateAnimParams
    // relies on this range.
    mAimPitch = mCamera.mPitch / (gPitchMax.mValue * cPi / 180.0f);

    // Takes the heading after the camera update but the entity's own position, so this step only
    // turns the soldier.
    Ekr::Math::tMat3f placement = tUnitCameraState::fAimRotation(mCamera.mOutYaw, 0.0f);
    placement.fSetTranslation(owner->fGetPosition());
    if (mSprinting || mAlwaysUseSprintControls)
    {
        // Sprinting, the heading turns from the camera's toward where the stick points.
        const f32 length = std::sqrt(move.x * move.x + move.y * move.y);
        // A rotation keeps the length, so dividing by the stick's length gives a unit direction. A
        // resting stick falls back to the camera's heading instead of dividing by zero.
        const Ekr::Math::tVec3f d = length > 1e-6f ? world / length : view.fZAxis();
        tCharacterLogic::fTurnToward(placement, d, 1.0f, dt);
    }
    owner->fMoveToXForm(placement);
    mFacing = placement.fZAxis();
}

f32 tUserControllableCharacterLogic::fPitchMax() noexcept
{
    return gPitchMax.mValue * cPi / 180.0f;
}

// The base switches first, so that fApplyWeaponCamera finds the new current weapon. The net
// component is told last, if there is one.
void tUserControllableCharacterLogic::fSwitchWeapons()
{
    tCharacterLogic::fSwitchWeapons();
    fApplyWeaponCamera();
    if (tNetSyncComponent* const sync = fNetSync())
    {
        sync->fOnOwnerLogicEvent(Ekr::tLogicEvent(GAME_EVENT_SWITCH_WEAPONS));
    }
}

// The pitch limits are set before the camera takes its angles from the placement.
void tUserControllableCharacterLogic::fInitUnitCamera(const Ekr::Math::tMat3f& placement)
{
    fApplyWeaponCamera();
    mCamera.fSetFromMatrix(placement);
}

namespace
{
// A weapon's camera tuning word for word as the camera's aim parameters: the two turn blocks,
// the two sways, the kick limits (the tail angles' first pair the minimum, the second the
// maximum), the kick duration and whether kicks add up.
tUnitAimParams fAimParams(const tUnitCameraTuning& tuning) noexcept
{
    const auto pair = [](const Ekr::Math::tVec2f& v) { return tUnitAimParams::tPair{v.x, v.y}; };
    const auto block = [&pair](const tUnitCameraTuning::tBlock& b) {
        return tUnitAimParams::tBlock{pair(b[0]), pair(b[1]), pair(b[2]), pair(b[3])};
    };
    tUnitAimParams params;
    params.mBlocks[0] = block(tuning.mFirstBlock);
    params.mBlocks[1] = block(tuning.mSecondBlock);
    params.mSway[0] = tUnitAimParams::tSway{tuning.mThirdPair.x, tuning.mThirdPair.y};
    params.mSway[1] = tUnitAimParams::tSway{tuning.mFourthPair.x, tuning.mFourthPair.y};
    params.mKickMin = tUnitAimParams::tPair{tuning.mTailAngles.x, tuning.mTailAngles.y};
    params.mKickMax = tUnitAimParams::tPair{tuning.mTailAngles.z, tuning.mTailAngles.w};
    params.mKickDuration = tuning.mTailValue;
    params.mKickCumulative = static_cast<Ekr::s32>(tuning.mTailCount);
    return params;
}
} // namespace

// Without a current weapon only the pitch limits change; the aim parameters of the last weapon
// stay.
void tUserControllableCharacterLogic::fApplyWeaponCamera()
{
    const f32 limit = gPitchMax.mValue * cPi / 180.0f;
    mCamera.fSetPitchLimits(-limit, limit);
    if (const tWeapon* const weapon = fCurrentWeapon())
    {
        mCamera.mParams = fAimParams(weapon->fDesc().mCamera);
    }
}

void tUserControllableCharacterLogic::fCoverInput(tPlayer& player, tGameController& controller,
                                                  const Ekr::Math::tVec2f& move)
{
    Ekr::tEntity* const owner = fOwnerEntity();
    const Ekr::Math::tMat3f view = tUnitCameraState::fAimRotation(mCamera.mOutYaw, 0.0f);
    const Ekr::Math::tVec3f push = view.fXformVector(Ekr::Math::tVec3f(move.x, 0.0f, move.y));
    // The state is worked out anew each frame and drives the action prompt: -1 for nothing to
    // offer, 0 for a candidate within reach, otherwise the action that the current cover's exit
    // decision returned.
    mCoverState = -1;
    if (mCover && owner != nullptr)
    {
        tCoverExit exit;
        mCover->fDecideExit(push, owner->fGetPosition(), exit);
        mCoverState = exit.mAction;
        mCoverNext = exit.mTarget;
        // Action 2 leaves the cover at once from the stick alone. Action 1 only sets the move and
        // waits for the select button further down.
        if (exit.mAction == 2)
        {
            fLeaveCover(false);
        }
        else if (exit.mAction == 1)
        {
            fSetCoverMove(exit.mMove);
        }
        if (mCoverNext)
        {
            if (Ekr::tDebugDraw* const draw = Ekr::tDebugDraw::fInstance())
            {
                draw->fAddShapeRenderable(mCoverNext->fCoverBox(), Ekr::Math::tVec4f(0.0f, 0.0f, 1.0f, 0.5f));
            }
        }
    }
    else if (!mCover && mCoverCandidate)
    {
        mCoverState = 0;
    }
    tCharacterServices& host = tCharacterServices::fGet();
    host.fSetActionPrompt(player, mCoverState);
    // Leaving cover is under way.
    if (mCoverPrevious)
    {
        return;
    }
    if (controller.fButtonDown(cInputSet, GAME_CONTROLS_SELECT))
    {
        if (!mCover)
        {
            // One button serves three uses in order: a cover candidate first, then the purchase
            // menu, and a nearby build site only if no menu opened.
            if (mCoverCandidate)
            {
                fLeaveCover(true);
            }
            else if (!host.fOpenPurchaseMenu(player))
            {
                host.fUseNearbyBuildSite(player);
            }
        }
        else if (mCoverState == 1)
        {
            fLeaveCover(false);
        }
    }
    // A roll needs the soldier on the ground with no earlier roll still locked. It works from
    // inside cover as well as outside.
    if (mDiveRollEnabled && mFacingLocked == 0 && !mPhysics.fTestFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_FALLING) &&
        controller.fButtonDown(cInputSet, GAME_CONTROLS_DIVE_ROLL))
    {
        mCoverPrevious.fRelease();
        mCover.fRelease();
        // Besides marking the state, the 1 fails the last test of this method. Otherwise a held
        // select button with a candidate near could take the soldier into cover in the very frame
        // the roll starts.
        mCoverState = 1;
        fSetCoverMove(7);
        const f32 length = push.fLength();
        mLockedFacing = length > 1e-6f ? push / length : Ekr::Math::tVec3f(0.0f, 0.0f, 1.0f);
        // Held until "ExitCoverCompleted": no second roll starts before.
        mFacingLocked = 1;
        if (owner != nullptr)
        {
            // Sent after the move, the facing and the lock are set, so whoever handles the event
            // finds the roll fully described.
            owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_EXIT_COVER));
        }
    }
    // Uses the held state rather than the press, so a player who keeps select down enters cover as
    // soon as a candidate turns up.
    if (controller.fButtonHeld(cInputSet, GAME_CONTROLS_SELECT) && !mCover && mCoverCandidate && mCoverState != 1)
    {
        fLeaveCover(true);
    }
}

// The move is remembered even while no switch is bound, which is the case until fAnimateMT has
// found one in a motion map.
void tUserControllableCharacterLogic::fSetCoverMove(Ekr::s32 move)
{
    mCoverMove = move;
    if (mCoverSwitch != nullptr)
    {
        mCoverSwitch->fSetValue(move);
    }
}

void tUserControllableCharacterLogic::fAnimateMT(f32 frameTime)
{
    Ekr::Anim::tMotionMapInstance* const instance = mAnimatable.fMotionMapInstance();
    // Binding is done once per motion map instance. A new instance has its own inputs and
    // switches, so all pointers are looked up again.
    if (instance != nullptr && instance != mBoundMotionMap)
    {
        mBoundMotionMap = instance;
        static const char* const cNames[cAnimParamCount] = {"Aim",    "AimUpDown", "AimLeftRight",  "AimFrontBack",
                                                            "Scoped", "IdleRun",   "MoveLeftRight", "MoveFrontBack"};
        // The names stand in the order of the cAnim indices, so both must change together. Each
        // input found gets a pointer into mAnimParams, and later writes to the array need no
        // further call. A map without one of the inputs is skipped for that name.
        for (Ekr::u32 i = 0; i < cAnimParamCount; ++i)
        {
            if (Ekr::Anim::tBlendInput* input = instance->fFindBlendInput(Ekr::tStringPtr(cNames[i])))
            {
                input->mValueSource = &mAnimParams[i];
            }
        }
        mCoverSwitch = instance->fFindContext(cCoverSwitchId);
        mWeaponSwitch = instance->fFindContext(cWeaponSwitchId);
    }
    // The values are written before the base animates, so the blend inputs hold this frame's
    // movement and aim.
    fUpdateAnimParams();
    tCharacterLogic::fAnimateMT(frameTime);
}

void tUserControllableCharacterLogic::fUpdateAnimParams()
{
    // Another peer's player: his peer computes them.
    const tPlayer* const owner = fOwningPlayerPtr();
    // A soldier without an owning player, or whose player has no action node, is computed here.
    if (owner != nullptr && owner->fActionNode() != nullptr && !owner->fActionNode()->fIsAuthority())
    {
        return;
    }
    const Ekr::Math::tVec3f& move = mLocalMoveDirection;
    if (!mCover)
    {
        const f32 length = move.fLength();
        const f32 lr = length > 1e-6f ? move.x / length : 0.0f;
        const f32 fb = length > 1e-6f ? move.z / length : 0.0f;
        // Maps a direction from -1 to 1 onto 1 to 0, with 0.5 as the middle, which is also the
        // value at rest. A unit move of (0.6, 0, 0.8) gives 0.2 and 0.1.
        mAnimParams[cAnimMoveLeftRight] = 0.5f - 0.5f * lr;
        mAnimParams[cAnimMoveFrontBack] = 0.5f - 0.5f * fb;
    }
    else
    {
        const Ekr::Math::tMat3f& frame = mCover->mFrame;
        // In cover the aim is measured against the cover's frame, not the soldier's: facing along
        // its z axis gives 0, against it 1.
        mAnimParams[cAnimAimFrontBack] = 0.5f - 0.5f * mFacing.fDot(frame.fZAxis());
        mAnimParams[cAnimAimLeftRight] = 0.5f + 0.5f * mFacing.fDot(frame.fXAxis());
        mAnimParams[cAnimMoveFrontBack] = 0.0f;
        // Only the side counts in cover, with the same ends as outside it: 0 for positive x, 1 for
        // negative. Within 0.01 of the middle the last value stays, so the soldier keeps his side
        // when the stick is let go.
        if (move.x > 0.01f)
        {
            mAnimParams[cAnimMoveLeftRight] = 0.0f;
        }
        else if (move.x < -0.01f)
        {
            mAnimParams[cAnimMoveLeftRight] = 1.0f;
        }
    }
    mAnimParams[cAnimAim] = mAimBlend;
    mAnimParams[cAnimScoped] = mAiming ? 1.0f : 0.0f;
    // Full pitch of 1 gives 0, level gives 0.5 and -1 gives 1.
    mAnimParams[cAnimAimUpDown] = 0.5f - 0.5f * mAimPitch;
    mAnimParams[cAnimIdleRun] = move.fLength();
}

// Stops the movement, asks for an end of the sprint and lowers the weapon step by step. No hold
// time applies here: at rate 0.25 and frames of one thirtieth, a full blend goes 0.75, 0.5625 from
// the first call on.
void tUserControllableCharacterLogic::fIdleInput(f32 dt)
{
    mLocalMoveDirection = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    mMoveInputMagnitude = 0.0f;
    fRequestSprint(false);
    const f32 t = mAimBlendDuration > 0.0f ? std::min(1.0f, mAimBlendElapsed / mAimBlendDuration) : 1.0f;
    const f32 rate = mAimBlendStartRate + (mAimBlendEndRate - mAimBlendStartRate) * t;
    mAimBlend += (dt / cBlendFrame) * rate * (0.0f - mAimBlend);
    mAimBlendElapsed += dt;
}
} // namespace Gav
