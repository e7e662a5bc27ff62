/*
 * Flies an aircraft through the flight body mFlight, which holds the motion while the entity
 * follows it. Input comes from the local pilot in fActST or from the autopilot in fPhysicsMT;
 * fAnimateMT feeds root motion into the body, fPhysicsMT steps it, and fMoveST moves the entity
 * and handles a ground hit. Path changes go through fEvade, fTryAlternativePath and fGoToGoal,
 * which share mRandomFlyTime, mNewPathTimeout and mHeadingForGoal. Losing the pilot or the last
 * hit points leads to fStartCrash, which arms the ground test.
 */
#include "game/vehicle/air/tAirborneLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/vehicle/air/tAirborneCamera.hpp"
#include "game/projectile/tTracerEntity.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/user/tUser.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;
using Ekr::Physics::tAirborneDescription;
using Ekr::Physics::tAirborneInput;

namespace AirborneDevVars
{
// Read once in the constructor, so a change reaches only aircraft made afterwards. The variables
// below are read each time they are used.
Ekr::tDevVarFloat gRandomFlyTime("Gameplay_Airborne_RandomFlyTime", 20.0f);
Ekr::tDevVarFloat gNewPathTimeout("Gameplay_Airborne_NewPathTimeout", 1.5f);
Ekr::tDevVarFloat gSpeedUpTimer("Gameplay_Airborne_SpeedUpTimer", 4.0f);
Ekr::tDevVarFloat gSpeedUpSpeed("Gameplay_Airborne_SpeedUpSpeed", 0.6f);
Ekr::tDevVarFloat gLookAheadMin("Gameplay_Airborne_Pathing_LookAheadMin", 5.0f);
Ekr::tDevVarFloat gLookAheadMax("Gameplay_Airborne_Pathing_LookAheadMax", 200.0f);
Ekr::tDevVarFloat gNetLookAhead("Gameplay_Airborne_Pathing_NetLookAhead", 1.0f);
Ekr::tDevVarFloat gNetSpeedUpDist("Gameplay_Airborne_Pathing_NetSpeedUpDist", 35.0f);
Ekr::tDevVarFloat gNetSpeedDownDist("Gameplay_Airborne_Pathing_NetSpeedDownDist", 17.0f);
Ekr::tDevVarFloat gNetSpeedUpDelta("Gameplay_Airborne_Pathing_NetSpeedUpDelta", 0.5f);
Ekr::tDevVarFloat gNetSpeedDownDelta("Gameplay_Airborne_Pathing_NetSpeedDownDelta", 0.5f);
Ekr::tDevVarFloat gNetSpeedUpPathFacingDotMin("Gameplay_Airborne_Pathing_NetSpeedUpPathFacingDotMin", 0.5f);
Ekr::tDevVarFloat gSpecialMoveBlendSpeed("Gameplay_Airborne_SpecialMoveBlendSpeed", 0.2f);
} // namespace AirborneDevVars

namespace
{
constexpr u32 cGameEventAnimation = 1;
constexpr u32 cGameEventUnitDestroyed = 13;
constexpr f32 cDegreesToRadians = 0.017453292f;
constexpr f32 cQuarterPi = 0.7853982f;
} // namespace

const Ekr::tLogicClassToken tAirborneLogic::cClassToken{"tAirborneLogic"};

tAirborneLogic::tAirborneLogic()
    : mRandomFlyTime(AirborneDevVars::gRandomFlyTime.mValue)
{
    fSetPathThrottle(0.5f);
    // Flying past the level's box destroys no aircraft; its death clears this.
    fSetDontInstaDestroyOFB(true);
}

// The last three states are kept for death: last - 2 and last - 1 for the two ways of falling,
// last for a crash or leaving the bounds. A living aircraft spreads its lost health over the
// states before them: with last at 8, half health gives floor(0.5 * 5) = 2 and a hundredth gives
// 4.
Ekr::s32 tAirborneLogic::fDamageStateForHit(const tHitRecord&, const tDamageResult& result) const
{
    const Ekr::s32 last = fLastDamageState();
    if (result.mAfter > 0.0f)
    {
        return std::max(0, static_cast<Ekr::s32>(std::floor((1.0f - result.mAfter) * static_cast<f32>(last - 3))));
    }
    // Tested before the stored fall, so that an aircraft that was already falling still changes to
    // the final state when it hits the ground.
    if (mCrashed != 0 || fOutOfBounds())
    {
        return last;
    }
    // Chosen at the first deadly hit and then kept, so later hits from the other side do not flip
    // the fall.
    if (mDeathState < 0)
    {
        // Hit from its right it falls one way, else the other.
        const Ekr::tEntity* owner = fOwnerEntity();
        const bool fromRight = owner != nullptr && result.mDirection.fDot(owner->fGetMatrix().fXAxis()) > 0.0f;
        mDeathState = fromRight ? last - 2 : last - 1;
    }
    return mDeathState;
}

// An aircraft does not outlive its pilot's leaving: the crash begins first, and then a still
// living aircraft is destroyed.
void tAirborneLogic::fOnUserControlEnd(tPlayer& player)
{
    fSetBombMode(false);
    player.fCameraStack().fRemoveOfClass(tAirborneCamera::fClassId());
    fStartCrash();
    // Left by its dying (its players are let out as it is destroyed): nothing more to destroy.
    if (!fIsDestroyed() && fHitPoints() > 0.0f)
    {
        fDestroy(true);
    }
    // Calls the base version by name because this class's fStartup(false) would start the engine
    // effects if they had not run yet.
    tVehicleLogic::fStartup(false);
}

// Runs once, since both fApplyDamage and fOnUserControlEnd may call it for the same death. It
// switches on the ground test that fMoveST makes and lets the level's bounds destroy the aircraft
// again.
void tAirborneLogic::fStartCrash()
{
    if (mCrashing != 0)
    {
        return;
    }
    mCrashing = 1;
    mDoCollisionTest = 1;
    fSetDontInstaDestroyOFB(false);
    // Only an aircraft that has started or is under speed control spirals down and ejects; one
    // that is still parked just gets the flags and the sound.
    if (fStarted() || mFlight.fInput().mSpeedControl != 0)
    {
        fSetEjectPending();
        mFlight.fStartCrashSpiral(1.0f);
    }
    fPostAudioEvent(cAudioCrash);
}

// Falls back to the general unit instance when the script class of this type has not been set up
// by fExportScriptInterface.
Ekr::tScriptObject tAirborneLogic::fMakeOwnScriptInstance(HSQUIRRELVM vm)
{
    return Ekr::fScriptClassData<tAirborneLogic>().fIsMade() ? Ekr::fMakeScriptInstance<tAirborneLogic>(vm, this)
                                                             : tUnitLogic::fMakeOwnScriptInstance(vm);
}

// Cells are read by column number, so the order of the table's columns is fixed by this method.
// Columns 0, 4 and 6 are in degrees and are turned to radians here, 45 becoming about 0.785.
void tAirborneLogic::fReadDescription(tAirborneDescription& d)
{
    const Ekr::tStringPtr table(cTableName);
    const auto cell = [&](s32 column) { return fUnitTableCell(table, column); };
    d.mProbeMask = 1;
    d.mMaxBank = cell(0) * cDegreesToRadians;
    d.mBankSpring = cell(1);
    d.mBankDamping = cell(2);
    d.mPitchResponse = cell(3);
    d.mPitchRate = cell(4) * cDegreesToRadians;
    d.mPitchReturn = cell(5);
    d.mTurnRate = cell(6) * cDegreesToRadians;
    d.mBankReturn = cell(7);
    d.mCruiseSpeed = cell(8);
    d.mMaxSpeed = cell(9);
    d.mMinSpeed = cell(10);
    d.mSpeedResponse = cell(11);
    d.mBandHighScale = cell(12);
    d.mBandLowScale = cell(13);
    d.mSteerBankFactor = cell(14);
    // Kept in this class because fAutopilotInput adds it to the throttle.
    mAIThrottleBias = cell(15);
    d.mUnused = mAIThrottleBias;
    fSetThrottleBlend(cell(16));
    // The pitch limit is 45 degrees for every aircraft and does not come from the table.
    d.mMaxPitch = cQuarterPi;
    // Written as a negated comparison so that a NaN from the table is reported as well as an empty
    // or reversed range.
    if (!(d.mMaxSpeed - d.mMinSpeed > 0.0f))
    {
        // The speed share and the contrails stay at 0 rather than divide by the range.
        Ekr::fLogRaw(0, "Warning: aircraft %s has no speed range (%g to %g) in %s\n", fUnitId().fCStr(),
                     static_cast<double>(d.mMinSpeed), static_cast<double>(d.mMaxSpeed), cTableName);
    }
}

// The description must be complete, probe points included, before it is handed to the flight body.
// The teleport then puts the body where the entity stands, so the first step does not start from
// elsewhere.
void tAirborneLogic::fOnSpawn()
{
    tVehicleLogic::fOnSpawn();
    Ekr::tEntity* owner = fOwnerEntity();
    tAirborneDescription description;
    fReadDescription(description);
    static const Ekr::tStringPtr cProbe("collisionProbe");
    const Ekr::Math::tMat3f& at = owner->fGetMatrix();
    owner->fForEachChildWithName(
        [&](const Ekr::tEntity& child)
        {
            // The probes are kept in aircraft space.
            const tVec3f offset = child.fGetMatrix().fTranslation() - at.fTranslation();
            description.mProbePoints.fPushBack(at.fInverseXformVector(offset));
        },
        cProbe);
    mFlight.fSetDescription(description);
    mFlight.fTeleport(at);
    fSpawnContrails();
}

// Slow flight leaves no trail, and the trail appears at 0.2 rather than fading in from nothing:
// 0.19 gives 0, 0.2 gives 0.2, 0.6 gives 0.6 and 1.3 gives 1.
f32 tAirborneLogic::fContrailIntensity(f32 share) noexcept
{
    return share < 0.2f ? 0.0f : (share >= 1.0f ? 1.0f : share);
}

void tAirborneLogic::fSpawnContrails()
{
    Ekr::tEntity* owner = fOwnerEntity();
    static const Ekr::tStringPtr cContrail("conTrail");
    if (owner != nullptr)
    {
        owner->fForEachChildWithName(
            [this](Ekr::tEntity& child)
            { mContrailPoints.push_back(Ekr::tRefCounterPtr<Ekr::tEntity>(&child)); },
            cContrail);
    }
    // The game's tracer table, unless the services answer for it.
    const s32 type =
        mConTrailTracerName.fEmpty() ? -1 : tUnitServices::fGet().fTracerIndex(mConTrailTracerName);
    // An empty or unknown tracer name, or a model without contrail points, means no contrails;
    // mContrails then stays empty and fStepContrails returns at once.
    if (type < 0 || mContrailPoints.empty())
    {
        return;
    }
    for (const Ekr::tRefCounterPtr<Ekr::tEntity>& point : mContrailPoints)
    {
        // A point whose tracer could not be attached is skipped, so mContrails can be shorter than
        // mContrailPoints and the two must not be paired by index.
        if (tTracerEntity* tracer = tTracerEntity::fAttach(*point, static_cast<u32>(type)))
        {
            tracer->fSetIntensity(0.0f);
            mContrails.push_back(Ekr::tRefCounterPtr<Ekr::tEntity>(tracer));
        }
    }
    // Starts the speed measurement at the point's real place; from the origin the first step would
    // look like an enormous speed.
    mContrailLastPos = mContrailPoints.front()->fGetPosition();
}

// Measures the speed of the first contrail point itself and uses the result for all contrails.
// With speeds from 20 to 100, a point that moves 2 units in 1/30 s does 60, a share of 0.5. The
// value is stored here and given to the tracers in fMoveST.
void tAirborneLogic::fStepContrails(f32 dt)
{
    // A step of no length, or a NaN one, is refused because the distance is divided by dt below.
    if (mContrails.empty() || mContrailPoints.empty() || !(dt > 0.0f))
    {
        return;
    }
    // Uses the flight body's transform, since the entity does not catch up with it until fMoveST.
    const tVec3f p =
        mFlight.mTransform.fXformPoint(mContrailPoints.front()->fParentRelativeXForm().fTranslation());
    const tAirborneDescription& d = mFlight.fDescription();
    const f32 band = d.mMaxSpeed - d.mMinSpeed;
    const f32 speed = (p - mContrailLastPos).fLength() / dt;
    mContrailIntensity = band > 0.0f ? fContrailIntensity((speed - d.mMinSpeed) / band) : 0.0f;
    mContrailLastPos = p;
}

// The tracers are stopped through their points before the references to both are dropped, and the
// base class comes last.
void tAirborneLogic::fOnDelete()
{
    mJetFx.fRelease();
    for (const Ekr::tRefCounterPtr<Ekr::tEntity>& point : mContrailPoints)
    {
        tTracerEntity::fStopAll(*point);
    }
    mContrails.clear();
    mContrailPoints.clear();
    fPostAudioEvent(cAudioDestroyed);
    tVehicleLogic::fOnDelete();
}

void tAirborneLogic::fInitializeJetEngineFx(const char* engineFx, const char* boostFx)
{
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        // A null name becomes an empty path, as scripts call this method directly.
        mJetFx.fInitialize(*owner, Ekr::tFilePathPtr(engineFx != nullptr ? engineFx : ""),
                           Ekr::tFilePathPtr(boostFx != nullptr ? boostFx : ""));
    }
}

// The engine effects start on the call with on false, and once only. mEngineStarted is shared with
// the key-frame event in fHandleLogicEvent, so whichever comes first starts them and the other
// leaves them alone.
void tAirborneLogic::fStartup(bool on)
{
    if (!on && mEngineStarted == 0)
    {
        mEngineStarted = 1;
        mJetFx.fStartEngineFx();
    }
    tVehicleLogic::fStartup(on);
}

void tAirborneLogic::fOnPause(u32 pauseMask)
{
    // Any bit in the mask counts as a pause for the flight's run lists, while the base class gets
    // the full mask.
    fRunListsInsertOrRemove(cFlightRunLists, static_cast<u32>(std::size(cFlightRunLists)), pauseMask != 0);
    tVehicleLogic::fOnPause(pauseMask);
}

// Maps r from 0 to 1 onto an index below n, with margins so that r = 1 does not give n: for n = 3,
// 0 gives 0, 0.5 gives floor(1.5) = 1 and 1 gives floor(2.99) = 2. n must be at least 1, since n -
// 1 would wrap; fTakeAlternative checks this first.
u32 tAirborneLogic::fCandidateIndex(f32 r, u32 n) noexcept
{
    const f32 x = std::floor(r * (static_cast<f32>(n) - 0.02f) + 0.01f);
    return std::min(static_cast<u32>(std::max(x, 0.0f)), n - 1);
}

// Steers the throttle by how far the aircraft lags behind its network progress. With the default
// settings and a throttle of 1, a lag of 40 while facing along the path gives 1.5, 20 leaves 1 and
// 10 gives 0.5. An aircraft that is ahead or turned away gets 0. The caller clamps the result.
f32 tAirborneLogic::fNetThrottle(f32 throttle, f32 behind, f32 facing) noexcept
{
    using namespace AirborneDevVars;
    if (behind <= 0.0f || facing < 0.0f)
    {
        return 0.0f;
    }
    if (behind > gNetSpeedUpDist.mValue && facing >= gNetSpeedUpPathFacingDotMin.mValue)
    {
        return throttle + gNetSpeedUpDelta.mValue;
    }
    return behind < gNetSpeedDownDist.mValue ? throttle - gNetSpeedDownDelta.mValue : throttle;
}

// Picks a point to steer for from network progress, from the weapon's target when stopped, or from
// the path ahead, then turns it into roll, pitch and throttle. Without an owner or a path the
// default input is returned.
tAirborneInput tAirborneLogic::fAutopilotInput() const
{
    tAirborneInput input;
    const tUnitPath& path = fPath();
    const Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr || path.fRingCount() == 0)
    {
        return input;
    }
    const tVec3f position = mFlight.fPosition();
    const tVec3f forward = mFlight.mTransform.fZAxis();
    // Straight ahead unless a case below replaces it, so a stopped aircraft without a weapon
    // target keeps its course.
    tVec3f target = position + forward;
    if (path.fNetDriven())
    {
        // Aims slightly past the network progress without overshooting the segment, yet not behind
        // progress that already has. With a length of 100 and a look-ahead of 1, progress 50 gives
        // 51, 99.5 gives 100 and 103 stays 103.
        const f32 d = std::min(path.fNetProgress() + AirborneDevVars::gNetLookAhead.mValue,
                               std::max(path.fNetSegmentLength(), path.fNetProgress()));
        target = path.fNetStart() + path.fNetDirection() * d;
    }
    else if (path.fPathMode() == tUnitPath::PATH_MODE_STOP)
    {
        // Stopped, an aircraft of AI flag 1 heads for its weapon's target at its own height.
        tVec3f aim;
        if (fAIData().fValue(1) != 0 && fStationTargetPosition(aim))
        {
            target = tVec3f(aim.x, position.y, aim.z);
        }
    }
    else
    {
        // The look-ahead is the distance flown in one second, held between the two limits, so a
        // fast aircraft begins its turns earlier and a slow one still has a point in front of it.
        const f32 lookAhead = std::clamp(mFlight.fSpeed(), AirborneDevVars::gLookAheadMin.mValue,
                                         AirborneDevVars::gLookAheadMax.mValue);
        f32 distance = 0.0f;
        f32 fraction = 0.0f;
        tVec3f closest;
        if (path.fProjectOntoPath(position, lookAhead, distance, closest, target, fraction) == 2)
        {
            fPath().fSetPassedTarget();
        }
    }
    bool behind = false;
    const Ekr::Math::tVec2f steer = mFlight.fSteerTowards(target - position, behind);
    input.mRoll = steer.x;
    input.mPitch = steer.y;
    input.mSpeedControl = 1;
    // Spreads a throttle of 0 to 1 over -1 to 1 before the bias: at scale 1 and no bias, 0.5 gives
    // 0 and 1 gives 1. Negative results are clamped to 0 below.
    f32 throttle = 2.0f * fThrottleScale() * fThrottle() - 1.0f + mAIThrottleBias;
    if (path.fNetDriven())
    {
        // How far along the segment the aircraft really is; with progress at 50 and 12 covered it
        // is 38 behind.
        const f32 along = (position - path.fNetStart()).fDot(path.fNetDirection());
        throttle = fNetThrottle(throttle, path.fNetProgress() - along, forward.fDot(path.fNetDirection()));
    }
    input.mThrottle = std::clamp(throttle, 0.0f, 2.0f);
    return input;
}

void tAirborneLogic::fActST(f32 frameTime)
{
    tVehicleLogic::fActST(frameTime);
    // The pilot's input on the main thread: his special moves reach the entity's logics and
    // the level's script as events.
    const tPlayer* pilot = fUsingPlayer();
    // This input lasts until the flight step, because fPhysicsMT lets the autopilot write only
    // when no player controls the aircraft.
    if (pilot != nullptr && pilot->fIsLocalUser())
    {
        mFlight.fSetInput(fPilotInput(*pilot, fScaledFrameTime(frameTime)));
    }
}

// Lets the animation's root motion move and turn the aircraft while it is started or in a special
// move. Whether or not that happens, the flight body is set from the entity's matrix at the end,
// so the next step begins where the entity is.
void tAirborneLogic::fAnimateMT(f32 frameTime)
{
    tVehicleLogic::fAnimateMT(frameTime);
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    const f32 dt = fScaledFrameTime(frameTime);
    Ekr::Math::tMat3f matrix = owner->fGetMatrix();
    // Cleared on each call, so that fKeepRootMotionBank acts only after a call in which the
    // animation really turned the aircraft.
    mRootMotionTurned = 0;
    const Ekr::tSceneSkeleton* skeleton = fAnimatable()->fSkeleton();
    if ((fStarted() || mSpecialMove != 0) && skeleton != nullptr && dt > 0.0f)
    {
        // Closes a fixed share of the gap to 1 per 1/30 s, so the animation takes over gradually:
        // at 0.2 the blend goes 0.2, 0.36, 0.488.
        mMotionBlend +=
            AirborneDevVars::gSpecialMoveBlendSpeed.mValue * (dt / (1.0f / 30.0f)) * (1.0f - mMotionBlend);
        Ekr::Math::tMat3f moved = matrix;
        if (skeleton->fApplyRefFrameDelta(moved))
        {
            const tVec3f step = moved.fTranslation() - matrix.fTranslation();
            // The animation's step as a speed, with the body's velocity drawn towards it by the
            // blend. The dt > 0 test above keeps the division valid.
            mFlight.mVelocity += (step / dt - mFlight.mVelocity) * mMotionBlend;
            matrix = moved;
            // The flight body keeps its angles beside its matrix and rebuilds the aircraft from
            // them: they follow the turned matrix (heading by the body's own transform set).
            tVec3f forward = matrix.fZAxis();
            tVec3f right = matrix.fXAxis();
            tVec3f up = matrix.fYAxis();
            forward.fNormalizeSafe(tVec3f(0.0f, 0.0f, 1.0f));
            right.fNormalizeSafe(tVec3f(1.0f, 0.0f, 0.0f));
            up.fNormalizeSafe(tVec3f(0.0f, 1.0f, 0.0f));
            // Nose down is positive: a forward.y of -0.5 gives 30 degrees. The clamp is needed
            // because rounding can carry the value just past 1, where asin returns NaN.
            mFlight.mPitchAngle = std::asin(std::clamp(-forward.y, -1.0f, 1.0f));
            // The heights of the right and up axes give the bank: level wings give atan2(0, 1) =
            // 0, and a right wing pointing straight up gives 90 degrees.
            mRootMotionBank = std::atan2(right.y, up.y);
            mFlight.mBank = mRootMotionBank;
            // The old rate belonged to the bank that was just replaced and would carry the body
            // away from the new one.
            mFlight.mBankRate = 0.0f;
            mRootMotionTurned = 1;
        }
    }
    else
    {
        mMotionBlend = 0.0f;
    }
    mFlight.fSetTransform(matrix);
}

void tAirborneLogic::fKeepRootMotionBank()
{
    if (mRootMotionTurned == 0)
    {
        return;
    }
    // The step's bank chased the roll input from the root motion's; the aircraft turns back
    // about its own nose to the root motion's bank.
    const f32 turn = mRootMotionBank - mFlight.mBank;
    Ekr::Math::tMat3f transform = mFlight.mTransform;
    const tVec3f right = transform.fXAxis();
    const tVec3f up = transform.fYAxis();
    const f32 c = std::cos(turn);
    const f32 s = std::sin(turn);
    // Both new axes come from the copies taken above, so the second is not built from the already
    // turned first. For a turn of 90 degrees right becomes up and up becomes minus right; the nose
    // and the position stay as they were.
    transform.fSetXAxis(right * c + up * s);
    transform.fSetYAxis(up * c - right * s);
    mFlight.fSetTransform(transform);
    mFlight.mBank = mRootMotionBank;
    mFlight.mBankRate = 0.0f;
}

// The order matters: input goes in before the step, the root motion's bank is put back after it,
// and the contrails are measured from the finished transform.
void tAirborneLogic::fPhysicsMT(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    // The path and evasion timers run with the flight body. The throttle override is touched
    // only while a speed-up runs (and cleared on the step it ends), so a stop the match end
    // set stays.
    mNewPathTimeout -= dt;
    if (mSpeedUpTime > 0.0f)
    {
        mSpeedUpTime -= dt;
        fSetThrottleOverride(mSpeedUpTime > 0.0f ? AirborneDevVars::gSpeedUpSpeed.mValue : -1.0f);
    }
    if (fControllingPlayer() < 0)
    {
        mFlight.fSetInput(fAutopilotInput());
    }
    mFlight.fStep(*this, dt);
    fKeepRootMotionBank();
    fStepContrails(dt);
    tVehicleLogic::fPhysicsMT(frameTime);
}

void tAirborneLogic::fMoveST(f32 frameTime)
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    const f32 dt = fScaledFrameTime(frameTime);
    fAnimatable()->fMove(dt);
    owner->fMoveToXForm(mFlight.mTransform);
    tVehicleLogic::fMoveST(dt);
    // The hit is read and cleared on each call, so one that falls in the grace time is dropped and
    // cannot destroy the aircraft later.
    const bool hit = mFlight.mHit != 0;
    mFlight.mHit = 0;
    for (const Ekr::tRefCounterPtr<Ekr::tEntity>& tracer : mContrails)
    {
        static_cast<tTracerEntity*>(tracer.fGetRawPtr())->fSetIntensity(mContrailIntensity);
    }
    if (mGroundGraceTime > 0.0f)
    {
        // The ground counts only once the test is armed, and only for the first hit. A living
        // aircraft owned by a remote user is left alone here.
        mGroundGraceTime -= dt;
    }
    else if (mDoCollisionTest != 0 && hit && mCrashed == 0 && (!fOwnedByRemoteUser() || fHitPoints() <= 0.0f))
    {
        // The ground kills a live aircraft in the name of whoever hit it last; a dead one
        // takes its final hit.
        mCrashed = 1;
        if (fHitPoints() > 0.0f)
        {
            fDestroyByLastAttacker();
        }
        else
        {
            fDestroy(true);
        }
    }
}

// 0 at the lowest speed and 1 at the highest, but not clamped: with 20 to 100, a speed of 60 gives
// 0.5 and 10 gives -0.125. A table without a speed range gives 0.
f32 tAirborneLogic::fSpeedFraction() const noexcept
{
    const tAirborneDescription& d = mFlight.fDescription();
    const f32 band = d.mMaxSpeed - d.mMinSpeed;
    return band > 0.0f ? (mFlight.fSpeed() - d.mMinSpeed) / band : 0.0f;
}

void tAirborneLogic::fThinkST(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    const tAirborneDescription& d = mFlight.fDescription();
    const f32 fraction = fSpeedFraction();
    // Scaled to 30 steps a second so the smoothing keeps its pace at other frame rates. The clamp
    // stops a long frame from overshooting: a factor of 0.1 over half a second would be 1.5 and is
    // held at 1.
    mAudioStrain += (mFlight.mEffort - mAudioStrain) *
                    std::clamp(VehicleDevVars::gAudioDriveLerp.mValue * dt * 30.0f, 0.0f, 1.0f);
    if (Ekr::tAudioSource* audio = fAudioSource())
    {
        audio->fSetAudioParam(cAudioSpeedParam, fraction);
        audio->fSetAudioParam(cAudioStrainParam, mAudioStrain);
        // Sent as a share of the limit without its side, so left and right banks sound alike; a
        // limit of 0 sends 0 instead of dividing.
        audio->fSetAudioParam(cAudioRollParam, d.mMaxBank != 0.0f ? std::fabs(mFlight.mBank / d.mMaxBank) : 0.0f);
        audio->fSetAudioParam(cAudioPitchParam,
                              d.mMaxPitch != 0.0f ? std::fabs(mFlight.mPitchAngle / d.mMaxPitch) : 0.0f);
    }
    fShowVehicleStats(fraction, 0.5f, mFlight.mEffort * 0.5f);
    // The top-speed effect plays once each time the aircraft comes up to its top speed.
    if (fraction >= 0.95f && mTopSpeedFxPlayed == 0)
    {
        mTopSpeedFxPlayed = 1;
        Ekr::tEntity* owner = fOwnerEntity();
        if (owner != nullptr && !fBoostEffect().fEmpty())
        {
            tUnitServices::fGet().fSpawnEffect(fBoostEffect(), *owner, owner->fGetPosition(), 1.0f);
        }
    }
    else if (fraction < 0.95f)
    {
        mTopSpeedFxPlayed = 0;
    }
    mRandomFlyTime -= dt;
    // Taken again from the path on each think, so the value that fGoToGoal or fSetRandomFlyTime
    // writes holds only until here, and then the type of the path being flown decides.
    mHeadingForGoal = fPath().fPathType() == 0 ? 1 : 0;
    tVehicleLogic::fThinkST(frameTime);
}

bool tAirborneLogic::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    // Once the engine has started, by this event or by fStartup, later engine key frames have no
    // effect here.
    if (event.mId == cGameEventAnimation && mEngineStarted == 0)
    {
        const Ekr::tKeyFrameEventContext* key = event.fContextAs<Ekr::tKeyFrameEventContext>();
        if (key != nullptr && key->mValue.mType == cKeyFrameEngineStart)
        {
            mEngineStarted = 1;
            mJetFx.fFireBoostFx();
            mJetFx.fStartEngineFx();
            Ekr::tEntity* owner = fOwnerEntity();
            if (owner != nullptr)
            {
                tUnitServices::fGet().fSpawnEffect(Ekr::tStringPtr("fighter_jet_takeoff_rumbles"), *owner,
                                                   owner->fGetPosition(), 1.0f);
            }
        }
    }
    // Not the end of the handling: the event still reaches the base class below.
    if (event.mId == cGameEventUnitDestroyed)
    {
        fPostAudioEvent(cAudioDestroyed);
    }
    if (event.mId == tUnitPath::GAME_EVENT_REACHED_END_OF_PATH && mHeadingForGoal == 0)
    {
        // At the end of a random path the aircraft tries another one without waiting for the
        // timeout, then the way to the goal, and is destroyed if neither is found. When it was
        // already heading for the goal, the base class handles the event.
        if (!fTryAlternativePath(true) && !fGoToGoal())
        {
            fDestroy(true);
        }
        return true;
    }
    return tVehicleLogic::fHandleLogicEvent(event);
}

void tAirborneLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    // Evasion is for aircraft without a player that follow a path, and only hits from another team
    // set it off. It is decided before the damage is applied, so even a deadly hit can cause it.
    if (hit.mSource.mTeam != fTeam() && mDisableEvasion == 0 && fControllingPlayer() < 0 &&
        fPath().fPathMode() == tUnitPath::PATH_MODE_FOLLOW)
    {
        fEvade();
    }
    tVehicleLogic::fApplyDamage(hit, result);
    // Read after the base class has taken the damage off, as the hit points are not up to date
    // before that.
    if (fHitPoints() <= 0.0f)
    {
        fStartCrash();
    }
}

// Zero or less sends the aircraft to its goal at once. A positive time calls it back to a random
// path if it was on its way there, and otherwise just resets the clock.
void tAirborneLogic::fSetRandomFlyTime(f32 seconds)
{
    mRandomFlyTime = seconds;
    if (seconds <= 0.0f)
    {
        fGoToGoal();
    }
    else if (mHeadingForGoal != 0)
    {
        // Must be cleared first, because fTryAlternativePath refuses while the aircraft is heading
        // for its goal.
        mHeadingForGoal = 0;
        fTryAlternativePath(true);
    }
}

// Gathers the flight path starts with the name of the last started path and the aircraft's team,
// leaving out the one in use. If there are none, the current start is offered again, so the list
// is empty only when no path is running either.
Ekr::tGrowableArray<Ekr::tPathEntity*> tAirborneLogic::fAlternativeStarts() const
{
    Ekr::tGrowableArray<Ekr::tPathEntity*> starts;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    Ekr::tPathEntity* running = fPath().fPathStart();
    if (level != nullptr)
    {
        for (u32 i = 0; i < level->fPathStartCount(tLevelLogic::cFlightPathStart); ++i)
        {
            Ekr::tPathEntity* start = level->fPathStart(tLevelLogic::cFlightPathStart, i);
            if (start != nullptr && start != running &&
                start->fGetNameStr() == fPath().fLastStartedPathName() &&
                start->fQueryEnumValue(tUnitPath::cEnumTeam, -1) == fTeam())
            {
                starts.fPushBack(start);
            }
        }
    }
    if (starts.fCount() == 0 && running != nullptr)
    {
        starts.fPushBack(running);
    }
    return starts;
}

// False when there is nothing to choose from, which also keeps fCandidateIndex from being called
// with 0. The timeout starts anew so that the next hits do not change the path again at once.
bool tAirborneLogic::fTakeAlternative(const Ekr::tGrowableArray<Ekr::tPathEntity*>& starts)
{
    if (starts.fCount() == 0)
    {
        return false;
    }
    mNewPathTimeout = AirborneDevVars::gNewPathTimeout.mValue;
    fRestartPath(starts[fCandidateIndex(fRandom().fFloatZeroToOne(), starts.fCount())]);
    return true;
}

// Restores the path name after the restart because fAlternativeStarts and fGoToGoal search by it.
// Fire begun on the old path is cancelled.
void tAirborneLogic::fRestartPath(Ekr::tPathEntity* start)
{
    // The name of the road the aircraft flies stays the one it was sent along.
    const Ekr::tStringPtr name = fPath().fLastStartedPathName();
    fPath().fRestartFromWaypoint(start);
    fPath().fSetLastStartedPathName(name);
    fCancelAllWeaponFire();
}

// True means the aircraft has a path to fly, not that it changed: while the timeout runs, an
// unforced call answers true and leaves the path alone.
bool tAirborneLogic::fTryAlternativePath(bool force)
{
    if (!force && mNewPathTimeout > 0.0f)
    {
        return true;
    }
    return mRandomFlyTime > 0.0f && mHeadingForGoal == 0 && fTakeAlternative(fAlternativeStarts());
}

// Each hit renews the speed-up, but the path changes only when the timeout has run out. With the
// defaults, a hit at 0 s takes a new path and one at 1 s merely extends the speed-up, which
// fPhysicsMT applies.
void tAirborneLogic::fEvade()
{
    if (mHeadingForGoal != 0)
    {
        return;
    }
    mSpeedUpTime = AirborneDevVars::gSpeedUpTimer.mValue;
    if (mNewPathTimeout > 0.0f)
    {
        return;
    }
    // With the random flying time used up, or no start to take, the aircraft turns to its goal
    // instead.
    if (mRandomFlyTime <= 0.0f || !fTakeAlternative(fAlternativeStarts()))
    {
        fGoToGoal();
    }
}

// Finds a normal path start that suits the aircraft's position, path name and team, and restarts
// from it. Answers true straight away if the aircraft is already on its way.
bool tAirborneLogic::fGoToGoal()
{
    if (mHeadingForGoal != 0)
    {
        return true;
    }
    mHeadingForGoal = 1;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return false;
    }
    Ekr::tGrowableArray<Ekr::tPathEntity*> starts;
    for (u32 i = 0; i < level->fPathStartCount(tLevelLogic::cPathStart); ++i)
    {
        // Entries are added without any filtering, since the index returned below refers to this
        // list.
        starts.fPushBack(level->fPathStart(tLevelLogic::cPathStart, i));
    }
    const s32 index = tUnitPath::fFindPathStart(mFlight.fPosition(), starts, fPath().fLastStartedPathName(), -1,
                                                tUnitPath::cNoFilter, fTeam(), -1);
    if (index < 0)
    {
        return false;
    }
    fRestartPath(starts[static_cast<u32>(index)]);
    return true;
}

namespace
{
const char* fScriptConTrailTracerName(tAirborneLogic& aircraft)
{
    return aircraft.fConTrailTracerName().fCStr();
}

void fScriptSetConTrailTracerName(tAirborneLogic& aircraft, const char* name)
{
    // A null name is stored as an empty one, which means no contrails. The name is read when the
    // contrails are spawned, so changing it later does not alter those already made.
    aircraft.fSetConTrailTracerName(Ekr::tStringPtr(name != nullptr ? name : ""));
}

Ekr::s32 fScriptAirborneEvasionDisabled(tAirborneLogic& aircraft)
{
    return aircraft.fEvasionDisabled() ? 1 : 0;
}

void fScriptSetAirborneEvasionDisabled(tAirborneLogic& aircraft, Ekr::s32 on)
{
    aircraft.fSetEvasionDisabled(on != 0);
}
} // namespace

// Puts the class into the script's root table as a child of the vehicle class; from then on
// fMakeOwnScriptInstance hands scripts an instance of this type.
void tAirborneLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "AirborneLogic",
        Ekr::tScriptDerivedClass<tAirborneLogic, tVehicleLogic, Ekr::tScriptCountedAlloc<tAirborneLogic>>(
            vm.fVm())
            .fFunc("SetRandomFlyTimeRemaining", &tAirborneLogic::fSetRandomFlyTime)
            .fFunc("GoToGoal", &tAirborneLogic::fGoToGoal)
            .fFunc("AddEnableBombBank", &tAirborneLogic::fAddEnableBombBank)
            .fFunc("AddDisableBombBank", &tAirborneLogic::fAddDisableBombBank)
            .fFunc("InitializeJetEngineFx", &tAirborneLogic::fInitializeJetEngineFx)
            .fFunc("SetEngineFxLocal", &tAirborneLogic::fSetEngineFxLocal)
            .fFunc("SetBoostFxLocal", &tAirborneLogic::fSetBoostFxLocal)
            .fProp("DisableEvasion", &fScriptAirborneEvasionDisabled, &fScriptSetAirborneEvasionDisabled)
            .fProp("ConTrailTracerName", &fScriptConTrailTracerName, &fScriptSetConTrailTracerName));
    // Squirrel looks up constants while it compiles, so these must be in the table before a script
    // that uses them is compiled.
    vm.fConstTable()
        .fSetInt("SPECIAL_ANIM_ROLL_LEFT", tAirborneLogic::SPECIAL_ANIM_ROLL_LEFT)
        .fSetInt("SPECIAL_ANIM_ROLL_RIGHT", tAirborneLogic::SPECIAL_ANIM_ROLL_RIGHT)
        .fSetInt("SPECIAL_ANIM_180", tAirborneLogic::SPECIAL_ANIM_180);
}
} // namespace Gav
