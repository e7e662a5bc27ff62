/*
 * Carries a soldier between standing and sitting by rewriting its parent-relative transform each
 * frame. fOnActivate settles vehicle, seat and parent and records the starting pose; the
 * transition motion must be set after the reparenting there, because it is measured from where the
 * soldier then hangs. fOnProcess feeds each frame's root motion to fAdvance, which adds a growing
 * share of mOffset so that the motion ends on its goal. fOnSuspend then asks for seat 0 or sets
 * the soldier free in the level. mIntoVehicle picks the branch at activation, while processing and
 * at suspend.
 */
#include "game/vehicle/tCharacterVehicleTransitionGoal.hpp"

#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/vehicle/tVehicleLogic.hpp"

#include "engine/anim/files/tKeyFrameAnimation.hpp"
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
namespace
{
Ekr::tDevVarFloat gExitPreRay("Gameplay_Character_Vehicle_ExitPreRay", 0.5f);
Ekr::tDevVarFloat gExitRay("Gameplay_Character_Vehicle_ExitRay", 2.0f);
} // namespace

using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tQuatf;
using Ekr::Math::tVec3f;

const Ekr::AI::tGoalClassToken tCharacterVehicleTransitionGoal::cClassToken{
    "tCharacterVehicleTransitionGoal"};

// The length of each axis is its scale, and dividing by it leaves a pure rotation: an axis (0, 2,
// 0) gives scale 2 and direction (0, 1, 0). With a zero axis the division is skipped, and a
// quaternion that cannot be normalized becomes the identity.
tCharacterVehicleTransitionGoal::tPose
tCharacterVehicleTransitionGoal::tPose::fFromMatrix(const tMat3f& matrix) noexcept
{
    tPose pose;
    pose.mTranslation = matrix.fTranslation();
    pose.mScale = tVec3f(matrix.fXAxis().fLength(), matrix.fYAxis().fLength(), matrix.fZAxis().fLength());
    tMat3f rotation = matrix;
    if (pose.mScale.x > 0.0f && pose.mScale.y > 0.0f && pose.mScale.z > 0.0f)
    {
        rotation.fSetXAxis(matrix.fXAxis() / pose.mScale.x);
        rotation.fSetYAxis(matrix.fYAxis() / pose.mScale.y);
        rotation.fSetZAxis(matrix.fZAxis() / pose.mScale.z);
    }
    pose.mRotation = tQuatf(rotation);
    pose.mRotation.fNormalizeSafe(tQuatf(0.0f, 0.0f, 0.0f, 1.0f));
    return pose;
}

tVehicleLogic* tCharacterVehicleTransitionGoal::fVehicleLogic() const
{
    Ekr::tEntity* vehicle = mCharacter != nullptr ? mCharacter->fVehicle() : nullptr;
    return vehicle != nullptr ? tVehicleLogic::fFromEntity(vehicle) : nullptr;
}

tVehicleSeat* tCharacterVehicleTransitionGoal::fSeat() const
{
    tVehicleLogic* vehicle = fVehicleLogic();
    const Ekr::s32 index = mCharacter != nullptr ? mCharacter->fSeatIndex() : -1;
    // The sign is tested before the cast, since -1 as unsigned would be a huge index. The result
    // points into the vehicle's own seats and is looked up anew for each use.
    if (vehicle == nullptr || index < 0 || static_cast<Ekr::u32>(index) >= vehicle->fSeats().size())
    {
        return nullptr;
    }
    return &vehicle->fSeats()[static_cast<Ekr::u32>(index)];
}

// Callers must check mSeatPoint and the character first, as both are used without a test. With the
// seat at height 1 and up along y, the ray runs from 1.5 to -1.0; ground at 0 is met at 0.6 of the
// way, and 1.5 - 2.5 × 0.6 = 0 is the exit height.
tVec3f tCharacterVehicleTransitionGoal::fExitPoint(const tVehicleSeat& seat) const
{
    Ekr::tEntity* const point = seat.mSeatPoint.fGetRawPtr();
    const tVec3f s = point->fGetPosition();
    const Ekr::tEntity* const vehicle = mCharacter->fVehicle();
    const tVec3f up = vehicle != nullptr ? vehicle->fGetMatrix().fYAxis() : tVec3f(0.0f, 1.0f, 0.0f);
    // Straight down the vehicle's up axis from a little above the seat, onto what is below.
    const tVec3f start = s + up * gExitPreRay.mValue;
    const tVec3f end = start - up * (gExitPreRay.mValue + gExitRay.mValue);
    tVec3f exit = s;
    if (const Ekr::tSceneGraph* graph = mCharacter->fSceneGraph())
    {
        Ekr::tEntityQueryFilter query(mCharacter->fOwnerEntity(), ~0u, 0);
        query.fQueryRay(*graph, Ekr::Math::tRayf(start, end));
        if (query.mBestT >= 0.0f && query.mBestT <= 1.0f)
        {
            exit = start + (end - start) * query.mBestT;
        }
    }
    const Ekr::tEntity* const parent = point->fParent();
    return parent != nullptr ? parent->fGetMatrix().fInverse().fXformPoint(exit) : exit;
}

void tCharacterVehicleTransitionGoal::fOnActivate()
{
    fFindCharacter();
    // A counted reference taken before fSetVehicle, so the old vehicle outlives the change.
    // Whether it is null later tells a fresh entry from a move between seats.
    Ekr::tRefCounterPtr<Ekr::tEntity> previous(mCharacter != nullptr ? mCharacter->fVehicle() : nullptr);
    if (mCharacter != nullptr)
    {
        mCharacter->fSetVehicle(mCharacter->fSeatCandidate() != nullptr ? mCharacter->fSeatCandidate()
                                                                        : previous.fGetRawPtr());
    }
    tVehicleLogic* const vehicle = fVehicleLogic();
    tVehicleSeat* const seat = fSeat();
    Ekr::tEntity* const owner = mCharacter != nullptr ? mCharacter->fOwnerEntity() : nullptr;
    tPlayer* const player = mCharacter != nullptr ? mCharacter->fOwningPlayerPtr() : nullptr;
    // Without a seat to use the move ends at once, where the soldier stands.
    if (vehicle == nullptr || seat == nullptr || owner == nullptr)
    {
        tEkrAIGoal::fOnActivate();
        fMarkAsComplete();
        return;
    }
    const Ekr::u32 index = static_cast<Ekr::u32>(mCharacter->fSeatIndex());
    Ekr::tEntity* const seatEntity =
        seat->mSeatPoint ? seat->mSeatPoint.fGetRawPtr() : vehicle->fOwnerEntity();
    if (mIntoVehicle)
    {
        if (player != nullptr && (!previous || mSeatSwitch != 0))
        {
            vehicle->fEnterSeat(*player, index);
        }
        else if (player != nullptr)
        {
            // Already in a vehicle: the first activation moves the player from one seat to the
            // other and marks a switch. The mark sends later activations to fEnterSeat and keeps
            // this goal from answering door-open key frames.
            mSeatSwitch = 1;
            const Ekr::s32 from = vehicle->fSeatOfPlayer(player);
            if (from >= 0)
            {
                vehicle->fMoveSeat(static_cast<Ekr::u32>(from), index);
            }
        }
        // Hung under the seat before the transform is read below: the pose is then relative to the
        // seat, and the target is simply the default pose at the seat's origin.
        owner->fReparent(seatEntity);
    }
    else if (player != nullptr && vehicle->fEndUse(*player) && vehicle->fOwnerEntity() != nullptr)
    {
        vehicle->fOwnerEntity()->fHandleLogicEvent(
            Ekr::tLogicEvent(tVehicleLogic::GAME_EVENT_USER_CONTROL_END));
    }
    tEkrAIGoal::fOnActivate();
    const tMat3f relative = owner->fParentRelativeXForm();
    mCurrent = tPose::fFromMatrix(relative);
    mStartTranslation = mCurrent.mTranslation;
    mCharacter->mParentRelativeXform = relative;
    mTarget = mIntoVehicle ? tPose() : tPose::fFromMatrix(seatEntity->fParentRelativeXForm());
}

void tCharacterVehicleTransitionGoal::fSetTransitionMotion(const tVec3f& start, const tVec3f& end)
{
    const tVec3f delta = end - start;
    const Ekr::tEntity* owner = mCharacter != nullptr ? mCharacter->fOwnerEntity() : nullptr;
    const tVec3f here =
        owner != nullptr ? owner->fParentRelativeXForm().fTranslation() : tVec3f(0.0f, 0.0f, 0.0f);
    // Chosen so that here + delta + mOffset = 0, the parent's origin: from (0, 0, -2) with a
    // motion of (0, 0, 1.5) it is (0, 0, 0.5). On the way out fOnProcess replaces it while the
    // seat has a seat point.
    mOffset = -(delta + here);
    mDistance = delta.fLength();
    mDirection = mDistance > 1e-6f ? delta / mDistance : delta;
}

void tCharacterVehicleTransitionGoal::fSetTransitionAnim(const Ekr::Anim::tKeyFrameTrackDesc* track)
{
    const Ekr::lip::tKeyFrameAnimation* const animation = track != nullptr ? track->mAnimation : nullptr;
    // Without a track, an animation or position keys both ends stay 0, which gives mDistance 0 and
    // makes fOnProcess complete the goal.
    tVec3f start(0.0f, 0.0f, 0.0f);
    tVec3f end(0.0f, 0.0f, 0.0f);
    if (animation != nullptr && animation->fHasReferenceFrameMotion())
    {
        const Ekr::lip::tKeyFrameAnimation::tBone& root = animation->mReferenceFrame;
        const Ekr::u32 keys = root.mPositionKeys.fCount();
        if (keys > 0)
        {
            start = root.fPosition(0);
            end = root.fPosition(keys - 1);
        }
    }
    fSetTransitionMotion(start, end);
}

void tCharacterVehicleTransitionGoal::fAdvance(const tVec3f& r)
{
    // Needs mDistance above 0, which fOnProcess checks. The factor 1.25 brings in the whole offset
    // after 80% of the motion: with a distance of 2, a step of 0.4 adds 0.25, so four steps, 1.6
    // in all, reach 1.
    mProgress += r.fDot(mDirection) / mDistance * 1.25f;
    const f32 fraction = std::clamp(mProgress, 0.0f, 1.0f);
    tQuatf q = mCurrent.mRotation;
    tQuatf t = mTarget.mRotation;
    if (q.fDot(t) < 0.0f)
    {
        t = t * -1.0f;
    }
    // Nearly equal rotations are blended linearly and normalized, because spherical interpolation
    // divides by a sine close to 0 there. Either way a call closes about 0.2 of the gap whatever
    // the frame time, so roughly 0.11 of it is left after ten calls.
    if (q.fDot(t) < 0.99f)
    {
        q = tQuatf::fSlerp(q, t, 0.2f);
    }
    else
    {
        q = q + (t - q) * 0.2f;
        q.fNormalizeSafe(tQuatf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    mCurrent.mRotation = q;
    mCurrent.mTranslation += r;
    tMat3f placement;
    q.fToMatrix(placement);
    placement.fSetXAxis(placement.fXAxis() * mCurrent.mScale.x);
    placement.fSetYAxis(placement.fYAxis() * mCurrent.mScale.y);
    placement.fSetZAxis(placement.fZAxis() * mCurrent.mScale.z);
    // The offset goes into the placement and not into mCurrent, so its share is added afresh each
    // frame and does not pile up. It is turned and scaled by the axes set just above.
    placement.fSetTranslation(mCurrent.mTranslation + placement.fXformVector(mOffset * fraction));
    mCharacter->mParentRelativeXform = placement;
}

void tCharacterVehicleTransitionGoal::fOnProcess(const Ekr::AI::tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    // No motion to follow (none set, or of no length): the move is over where the soldier is.
    if (mCharacter == nullptr || !(mDistance > 0.0f))
    {
        fMarkAsComplete();
        return;
    }
    if (!mIntoVehicle)
    {
        if (const tVehicleSeat* seat = fSeat(); seat != nullptr && seat->mSeatPoint)
        {
            // Worked out again each frame, as the ground under the seat may change while the
            // vehicle moves. It is what the start and the whole motion leave over, so start +
            // motion + mOffset lands on the exit point.
            mOffset = fExitPoint(*seat) - mStartTranslation - mDirection * mDistance;
        }
    }
    tVec3f r(0.0f, 0.0f, 0.0f);
    if (const Ekr::tSceneSkeleton* skeleton = mCharacter->fAnimatable()->fSkeleton())
    {
        tMat3f step = tMat3f::cIdentity;
        if (skeleton->fApplyRefFrameDelta(step))
        {
            r = step.fTranslation();
        }
    }
    fAdvance(r);
}

void tCharacterVehicleTransitionGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    tVehicleLogic* const vehicle = fVehicleLogic();
    if (mCharacter == nullptr || vehicle == nullptr)
    {
        return;
    }
    if (mIntoVehicle)
    {
        if (!vehicle->fSeatOccupied(0) && !vehicle->fSeats().empty())
        {
            mCharacter->fRequestSeat(0);
        }
        return;
    }
    Ekr::tEntity* const vehicleEntity = mCharacter->fVehicle();
    // Read before fSetVehicle(nullptr), after which the vehicle can no longer be reached through
    // the character; the soldier is then placed in the level with this velocity.
    const tVec3f velocity = vehicleEntity != nullptr ? vehicle->fVelocityAtPoint(vehicleEntity->fGetPosition())
                                                     : tVec3f(0.0f, 0.0f, 0.0f);
    mCharacter->fSetVehicle(nullptr);
    Ekr::tEntity* owner = mCharacter->fOwnerEntity();
    if (Ekr::tEntity* level = tLevelLogic::fCurrentEntity(); owner != nullptr && level != nullptr)
    {
        owner->fReparent(level);
    }
    if (owner != nullptr)
    {
        mCharacter->fPlaceUpright(owner->fGetMatrix(), velocity);
    }
}

bool tCharacterVehicleTransitionGoal::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    const Ekr::tKeyFrameEventContext* context =
        event.mId == tUserControllableCharacterLogic::GAME_EVENT_ANIMATION
            ? event.fContextAs<Ekr::tKeyFrameEventContext>()
            : nullptr;
    tVehicleSeat* const seat = context != nullptr ? fSeat() : nullptr;
    if (seat != nullptr && context->mValue.mType == cKeyFrameDoorOpen && mSeatSwitch == 0)
    {
        seat->mDoorOpening = 1;
        seat->mDoorClosing = 0;
        return true;
    }
    if (seat != nullptr && context->mValue.mType == cKeyFrameDoorClose)
    {
        seat->mDoorOpening = 0;
        seat->mDoorClosing = 1;
        return true;
    }
    return tEkrAIGoal::fHandleLogicEvent(event);
}

namespace
{
void fScriptSetTransitionAnim(tCharacterVehicleTransitionGoal& goal,
                              const Ekr::Anim::tKeyFrameTrackDesc* track)
{
    goal.fSetTransitionAnim(track);
}
} // namespace

void tCharacterVehicleTransitionGoal::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Scripts must set IntoVehicle before the goal activates, because fOnActivate branches on it
    // before it calls the base class.
    vm.fRootTable().fBind(
        "CharacterVehicleTransitionGoal",
        Ekr::tScriptDerivedClass<tCharacterVehicleTransitionGoal, Ekr::AI::tEkrAIGoal>(vm.fVm())
            .fVar("IntoVehicle", &tCharacterVehicleTransitionGoal::mIntoVehicle)
            .fFunc("SetTransitionAnim", &fScriptSetTransitionAnim));
}
} // namespace Gav
