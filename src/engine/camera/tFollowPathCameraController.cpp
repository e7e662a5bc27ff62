/*
 * Flies a viewport's camera along a chain of path points. fBuildPath turns the chain into keys of
 * position, rotation and scale; the constructor adds an invented key beyond each end, and fKeyAt
 * blends four neighbouring keys into a smooth curve. A tick runs fUpdate, which spends the time on
 * waits and fixed moves along that curve, keeps the pose in mTripod and loads a point's parameters
 * when its segment begins; fApplyToViewport then hands the pose on. The callback runs after each
 * such load and again at the end of the path.
 */
#include "engine/camera/tFollowPathCameraController.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ekr
{
namespace
{
tDevVarFloat gSpeedScale("Cameras_FollowPathCamera_SpeedScale", 1.0f, 0.0f, 3.4028235e38f, 1);
tDevVarBool gAllowEaseOut("Cameras_FollowPathCamera_AllowEaseOut", true);

using Math::tPRSXformf;
using Math::tQuatf;
using Math::tVec3f;

// Hamilton product of (x, y, z, w) quaternions.
tQuatf fMul(const tQuatf& a, const tQuatf& b) noexcept
{
    return tQuatf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// The ratio per component; 1 where the divisor is 0 (a look distance of 0 at a point that
// looks at its own position), so that no key turns infinite.
tVec3f fRatio(const tVec3f& a, const tVec3f& b) noexcept
{
    return tVec3f(b.x != 0.f ? a.x / b.x : 1.f, b.y != 0.f ? a.y / b.y : 1.f, b.z != 0.f ? a.z / b.z : 1.f);
}

// The key one step beyond `end`, continuing the step from `before` to it.
tPRSXformf fExtrapolate(const tPRSXformf& end, const tPRSXformf& before) noexcept
{
    tPRSXformf key = tPRSXformf::cIdentity;
    // Positions continue by difference: 10 after 4 gives 16.
    key.mPosition = end.mPosition + (end.mPosition - before.mPosition);
    // The inner product is the turn from the key before to the end key. For turns about one axis
    // the angles continue evenly: 30 degrees after 10 gives 50.
    key.mRotation = fMul(end.mRotation, fMul(end.mRotation, before.mRotation.fInverse()));
    // Scales continue by ratio, not by difference, so positive ones stay positive: a look distance
    // of 6 after 4 gives 9, and 1 after 4 gives 0.25 instead of -2.
    const tVec3f ratio = fRatio(end.mScale, before.mScale);
    key.mScale = tVec3f(end.mScale.x * ratio.x, end.mScale.y * ratio.y, end.mScale.z * ratio.z);
    return key;
}

const tFollowPathCameraControlParams*
fFindParams(const tGrowableArray<tFollowPathCameraControlParams>& params, const tStringPtr& name) noexcept
{
    // The first entry of a name wins; later ones with the same name have no effect.
    for (u32 i = 0; i < params.fCount(); ++i)
    {
        if (params[i].mWayPointName == name)
        {
            return &params[i];
        }
    }
    return nullptr;
}
} // namespace

// ---- Point logic ----

const tLogicClassToken tFollowPathCameraPointLogic::cClassToken{"tFollowPathCameraPointLogic"};

tLogic* tFollowPathCameraPointLogic::fQueryDerived(const tLogicClassToken& token)
{
    // Classes are told apart by the address of their token, so the text in it plays no part.
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

bool tFollowPathCameraPointLogic::fAddControlParams(const tFollowPathCameraControlParams& params)
{
    mParams.fPushBack(params);
    return true;
}

// ---- Building ----

void tFollowPathCameraController::fBuildPath(tFollowPathCameraPath& path, tEntity& root, tPathEntity& first)
{
    // The first point's logic carries the parameters for the whole path, matched to the points by
    // name. Without that logic the path is left as it was passed in.
    const auto* logic = fLogicCast<tFollowPathCameraPointLogic>(first.fLogic());
    if (logic == nullptr)
    {
        return;
    }
    path.mControlParams = logic->fControlParams();
    // Kept from point to point: one that names no target, or one that is not found, goes on
    // looking at the last target found. Until there is one, the points look at the world's origin.
    tVec3f target(0.f, 0.f, 0.f);
    std::vector<const tPathEntity*> visited;
    for (tPathEntity* point = &first; point != nullptr; point = point->fNextPoint(0))
    {
        // A chain that leads back into itself would never end. Points 1, 2, 3 and then 2 again
        // give three nodes.
        if (std::find(visited.begin(), visited.end(), point) != visited.end())
        {
            break;
        }
        visited.push_back(point);
        tFollowPathCameraNode node;
        node.mPoint = tRefCounterPtr<tPathEntity>(point);
        const tFollowPathCameraControlParams* params = fFindParams(path.mControlParams, point->fGetNameStr());
        if (params != nullptr && !params->mLookAtTarget.fEmpty())
        {
            if (const tEntity* found = root.fFirstChildWithName(params->mLookAtTarget, true))
            {
                target = found->fGetMatrix().fTranslation();
            }
        }
        Math::tMat3f m = point->fGetMatrix();
        m.fNormalizeBasis();
        const tVec3f position = m.fTranslation();
        const tVec3f d = target - position;
        const f32 length = d.fLength();
        // A point that sits on its target has no direction to it; +z stands in, as dividing by the
        // length would give no usable axis.
        const tVec3f direction =
            length >= -0.000001f && length <= 0.000001f ? tVec3f(0.f, 0.f, 1.f) : d / length;
        m.fSetOrientation(direction, tVec3f(0.f, 1.f, 0.f));
        node.mKey.mPosition = position;
        node.mKey.mScale = tVec3f(m.fXAxis().fLength(), m.fYAxis().fLength(), m.fZAxis().fLength());
        node.mKey.mRotation = tQuatf(m);
        node.mKey.mRotation.fNormalize();
        // The distance to the target travels in the scale's z, so it is blended along the curve
        // like the rest, and fEvaluate can rebuild the look-at point from it.
        node.mKey.mScale.z *= length;
        path.mNodes.fPushBack(node);
    }
    for (u32 i = 1; i < path.mNodes.fCount(); ++i)
    {
        tFollowPathCameraNode& previous = path.mNodes[i - 1];
        tFollowPathCameraNode& node = path.mNodes[i];
        // The straight distance between the two points, not the length of the curve; it serves to
        // turn a total time into a speed.
        previous.mSegmentLength = (node.mKey.mPosition - previous.mKey.mPosition).fLength();
        // A quaternion and its negative are the same rotation, but blending across a negative dot
        // product would turn the long way round. Going forward through the nodes matters: each one
        // is compared with a predecessor whose sign is already settled.
        if (previous.mKey.mRotation.fDot(node.mKey.mRotation) < 0.f)
        {
            node.mKey.mRotation = -node.mKey.mRotation;
        }
    }
}

// ---- Controller ----

u32 tFollowPathCameraController::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

tFollowPathCameraController::tFollowPathCameraController(const tStringPtr& name, tUser& user,
                                                         const Gfx::tLens& lens,
                                                         const tFollowPathCameraPath& path,
                                                         tCallback callback, void* userData)
    : tFollowPathCameraController(name, user.fViewport(), &user, lens, path, callback, userData)
{
}

tFollowPathCameraController::tFollowPathCameraController(const tStringPtr& name, Gfx::tViewport* viewport,
                                                         tUser* user, const Gfx::tLens& lens,
                                                         const tFollowPathCameraPath& path,
                                                         tCallback callback, void* userData)
    : tCameraController(viewport), mCallback(callback), mUserData(userData), mPath(path), mName(name)
{
    const u32 count = mPath.mNodes.fCount();
    if (count >= 2)
    {
        // Both invented keys have to exist before fEvaluate, which reads them through fKeyAt. A
        // path of fewer than two nodes has no curve and needs neither.
        mBeforeStart = fExtrapolate(mPath.mNodes[0].mKey, mPath.mNodes[1].mKey);
        mAfterEnd = fExtrapolate(mPath.mNodes[count - 1].mKey, mPath.mNodes[count - 2].mKey);
        fEvaluate(0, 0.f);
    }
    if (viewport != nullptr)
    {
        // The lens is set once, here; later updates replace just the tripod.
        viewport->fSetCamera(Gfx::tCamera(lens, Gfx::tTripod::fFromMatrix(Math::tMat3f::cIdentity)));
    }
    if (user != nullptr)
    {
        fAddUser(user);
    }
    // Comes last because it runs the callback, which is handed this controller while the
    // constructor is still at work and should find its path and users in place.
    fLoadNodeParams();
}

tCameraController* tFollowPathCameraController::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}

void tFollowPathCameraController::fOnTick(f32 dt)
{
    fTickAndApply(dt);
}

void tFollowPathCameraController::fTickAndApply(f32 dt)
{
    // The callback may drop the last outside reference during the update, and the pose is still to
    // be applied after it.
    const tRefCounterPtr<tFollowPathCameraController> keep(this);
    fUpdate(dt);
    fApplyToViewport();
}

// Leaves the viewport to the caller, except at the end of the path, where fUpdate itself applies
// the last pose.
const Gfx::tTripod& tFollowPathCameraController::fTick(f32 dt)
{
    fUpdate(dt);
    return mTripod;
}

void tFollowPathCameraController::fApplyToViewport()
{
    if (Gfx::tViewport* viewport = fViewport())
    {
        Gfx::tCamera camera = viewport->fCamera();
        camera.fSetTripod(mTripod);
        viewport->fSetCamera(camera);
    }
}

bool tFollowPathCameraController::fIsPathFinished() const noexcept
{
    // With four nodes the segments are 0 to 2, and the flight is over when the index reaches 3. A
    // negative delay at the last point holds the camera there, and the path then does not count as
    // finished.
    if (mSegment + 1 < mPath.mNodes.fCount())
    {
        return false;
    }
    return !(mPath.mHasCurrent && mPath.mCurrent.mDelayAtNode < 0.f);
}

tStringPtr tFollowPathCameraController::fCurrentPointName() const
{
    return mSegment < mPath.mNodes.fCount() && mPath.mNodes[mSegment].mPoint
               ? mPath.mNodes[mSegment].mPoint->fGetNameStr()
               : tStringPtr();
}

f32 tFollowPathCameraController::fCurrentSegmentLength() const noexcept
{
    // An empty path gives 1, so a speed worked out from a total time does not become 0.
    return mSegment < mPath.mNodes.fCount() ? mPath.mNodes[mSegment].mSegmentLength : 1.0f;
}

void tFollowPathCameraController::fAddSkipCondition(tFollowPathCameraSkipCondition* condition)
{
    mSkipConditions.fPushBack(tRefCounterPtr<tFollowPathCameraSkipCondition>(condition));
}

// ---- Curve ----

tPRSXformf tFollowPathCameraController::fKeyAt(u32 segment, f32 t) const noexcept
{
    const u32 count = mPath.mNodes.fCount();
    if (count < 2)
    {
        return tPRSXformf::cIdentity;
    }
    // The last node begins no segment; its index is read as the last segment.
    segment = std::min(segment, count - 2);
    // At the two ends of the path the invented keys stand in for the missing neighbours.
    const tPRSXformf& k0 = segment == 0 ? mBeforeStart : mPath.mNodes[segment - 1].mKey;
    const tPRSXformf& k1 = mPath.mNodes[segment].mKey;
    const tPRSXformf& k2 = mPath.mNodes[segment + 1].mKey;
    const tPRSXformf& k3 = segment == count - 2 ? mAfterEnd : mPath.mNodes[segment + 2].mKey;
    const f32 t2 = t * t;
    const f32 t3 = t2 * t;
    // Cubic Hermite weights: at t = 0 the result is k1, at t = 1 it is k2, so the curve passes
    // through every node. The slope at a key is half the difference of its two neighbours. Values
    // 0, 10, 20, 20 at t = 0.5 give 1.25 + 5 + 10 - 0.625 = 15.625.
    const f32 h00 = 2.f * t3 - 3.f * t2 + 1.f;
    const f32 h10 = t3 - 2.f * t2 + t;
    const f32 h01 = -2.f * t3 + 3.f * t2;
    const f32 h11 = t3 - t2;
    const auto fBlend = [&](auto a0, auto a1, auto a2, auto a3)
    { return (a2 - a0) * (h10 * 0.5f) + a1 * h00 + a2 * h01 + (a3 - a1) * (h11 * 0.5f); };
    tPRSXformf key = tPRSXformf::cIdentity;
    key.mPosition = fBlend(k0.mPosition, k1.mPosition, k2.mPosition, k3.mPosition);
    key.mRotation = fBlend(k0.mRotation, k1.mRotation, k2.mRotation, k3.mRotation);
    // Blending the four components as plain numbers loses the unit length, which a rotation needs;
    // the identity is the fallback.
    key.mRotation.fNormalizeSafe(tQuatf(0.f, 0.f, 0.f, 1.f));
    key.mScale = fBlend(k0.mScale, k1.mScale, k2.mScale, k3.mScale);
    return key;
}

f32 tFollowPathCameraController::fEvaluate(u32 segment, f32 t) noexcept
{
    const tPRSXformf key = fKeyAt(segment, t);
    Gfx::tTripod tripod;
    tripod.mEye = key.mPosition;
    // The reverse of the packing in fBuildPath: an eye at (0, 5, 0) with no rotation and a scale z
    // of 8 looks at (0, 5, 8).
    tripod.mLookAt = tripod.mEye + key.mRotation.fRotate(tVec3f(0.f, 0.f, 1.f)) * key.mScale.z;
    // The up vector is fixed, so a roll in the keys does not reach the camera.
    tripod.mUp = tVec3f(0.f, 1.f, 0.f);
    // Measured against the pose before this one, so it has to be taken before mTripod is
    // overwritten; fUpdate works out the time of a segment's last move from it.
    const f32 moved = (tripod.mEye - mTripod.mEye).fLength();
    mTripod = tripod;
    return moved;
}

f32 tFollowPathCameraController::fChordLength(u32 segment, f32 t1, f32 t2) const noexcept
{
    return (fKeyAt(segment, t2).mPosition - fKeyAt(segment, t1).mPosition).fLength();
}

f32 tFollowPathCameraController::fSpeedAt(u32 segment, f32 t) const noexcept
{
    const f32 step = 0.001f;
    // Distance per unit of t, not per second, taken over a small step: 0.02 moved gives 20. At t =
    // 1 the step reaches just past the segment, where the polynomial still has a value.
    return fChordLength(segment, t, t + step) / step;
}

f32 tFollowPathCameraController::fAdvanceByDistance(u32 segment, f32 t, f32 distance,
                                                    u32 steps) const noexcept
{
    // A segment whose curve does not move (coincident keys) has no speed to integrate by: it is
    // passed at once instead of turning the parameter infinite.
    const auto fStep = [&](f32 at, f32 h, f32& k)
    {
        const f32 v = fSpeedAt(segment, std::clamp(at, 0.f, 1.f));
        // Written as a negation so that a speed that is not a number is refused as well.
        if (!(v > 0.f))
        {
            return false;
        }
        k = h / v;
        return std::isfinite(k);
    };
    // Equal steps of t cover unequal distances on the curve, so t is found by integrating 1 /
    // speed over the distance with fourth-order Runge-Kutta. Where the speed is a constant 20, a
    // distance of 2 in 10 steps gives h = 0.2 and 0.01 per step, so t grows by 0.1. At least one
    // step is taken, which also rules out a division by zero.
    const f32 h = distance / static_cast<f32>(std::max(steps, 1u));
    for (u32 i = 0; i < std::max(steps, 1u) && t < 1.f; ++i)
    {
        f32 k1 = 0.f, k2 = 0.f, k3 = 0.f, k4 = 0.f;
        if (!fStep(t, h, k1) || !fStep(t + k1 / 2.f, h, k2) || !fStep(t + k2 / 2.f, h, k3) ||
            !fStep(t + k3, h, k4))
        {
            return 1.f;
        }
        t += (k1 + 2.f * k2 + 2.f * k3 + k4) / 6.f;
    }
    return std::isfinite(t) ? std::min(t, 1.f) : 1.f;
}

// ---- Moving ----

void tFollowPathCameraController::fCallBack()
{
    if (mCallback == nullptr)
    {
        return;
    }
    // Held around the call so that a callback that lets go of the controller does not free it
    // under the caller; not while it is being constructed and nobody holds it yet.
    if (fRefCount() == 0)
    {
        mCallback(mUserData, *this);
        return;
    }
    const tRefCounterPtr<tFollowPathCameraController> keep(this);
    mCallback(mUserData, *this);
}

void tFollowPathCameraController::fUpdate(f32 dt)
{
    const u32 count = mPath.mNodes.fCount();
    // The scene graph of the first point decides for the whole path. While it is paused the
    // frame's time is dropped, not saved up, so the flight does not leap ahead afterwards.
    if (count != 0 && mPath.mNodes[0].mPoint && mPath.mNodes[0].mPoint->fSceneGraph() != nullptr &&
        mPath.mNodes[0].mPoint->fSceneGraph()->fIsPaused())
    {
        return;
    }
    dt += mCarriedTime;
    mCarriedTime = 0.f;
    // Each pass either uses up some of the time or returns, and one frame may wait, move and cross
    // several nodes.
    while (dt > 0.001f)
    {
        for (u32 i = 0; i < mSkipConditions.fCount(); ++i)
        {
            if (mSkipConditions[i]->fShouldSkip())
            {
                mSkipped = true;
                // Going to the last node lets the end branch below show the final pose in this
                // same pass, unless a negative delay holds the camera first.
                mSegment = count != 0 ? count - 1 : 0;
                break;
            }
        }
        // A copy, because the speed worked out below belongs to this segment alone; stored, it
        // would pass for a given speed and stop the next segment from working out its own.
        tFollowPathCameraControlParams params =
            mPath.mHasCurrent ? mPath.mCurrent : tFollowPathCameraControlParams();
        // A negative delay means no departure: the camera stays for as long as the value does, and
        // the frame's time is dropped.
        if (params.mDelayAtNode < 0.f)
        {
            return;
        }
        // A given speed wins over a total time. A segment of 12 with a total time of 4 flies at 3.
        if (params.mSpeed <= 0.f && params.mTotalTime > 0.f)
        {
            params.mSpeed = fCurrentSegmentLength() / params.mTotalTime;
        }
        // The scale acts on speeds worked out from a total time too, so at 2 such a segment takes
        // about half its time.
        const f32 target = gSpeedScale.mValue * params.mSpeed;
        if (mSegment + 1 >= count)
        {
            if (count >= 2)
            {
                // The last segment at t = 1 is the last node's pose. Updates after the end come
                // through here as well, so the callback has to expect repeated calls.
                fEvaluate(count - 2, 1.f);
                fApplyToViewport();
            }
            fCallBack();
            return;
        }
        if (mTimeAtSegment < params.mDelayAtNode)
        {
            // With a delay of 0.5 and frames of 0.2 the waits are 0.2, 0.2 and 0.1; the 0.1 left
            // of the third frame goes into moving.
            const f32 wait = std::min(dt, params.mDelayAtNode - mTimeAtSegment);
            mTimeAtSegment += wait;
            dt -= wait;
            continue;
        }
        // The camera moves in whole moves of game time, after each of which the speed eases on:
        // the flight takes as long, and passes the same places, at every frame step. What is
        // left of the frame after its last whole move goes with the next frame's time.
        const bool moving = mSpeed > 0.f || target > 0.f;
        if (moving && dt < cLongestMove)
        {
            mCarriedTime = dt;
            return;
        }
        const f32 step = moving ? cLongestMove : dt;
        f32 used = step;
        bool ended = false;
        // From rest nothing moves in this pass; the easing below first raises the speed for the
        // next one.
        if (mSpeed > 0.f)
        {
            f32 next = fAdvanceByDistance(mSegment, mT, mSpeed * step, 10);
            if (next >= 1.f)
            {
                ended = true;
                next = 1.f;
            }
            mT = next;
            const f32 moved = fEvaluate(mSegment, mT);
            // A whole move takes its time; the one that ends the segment the part it took.
            used = ended ? std::max(moved / mSpeed, 0.001f) : step;
        }
        dt -= used;
        mTimeAtSegment += used;

        // Time to the node at the present speed, along a straight line. At rest the huge value
        // keeps the ease-out from starting.
        const f32 remaining = mSpeed > 0.f ? fChordLength(mSegment, mT, 1.f) / mSpeed : 1e10f;
        if (gAllowEaseOut && params.mEaseOut > 0.f && remaining < params.mEaseOut)
        {
            // Takes off the share of the speed that the used time is of the remaining time: at
            // speed 4 with 0.5 s left, a move of 0.1 s leaves 3.2. The floor keeps the camera
            // creeping on towards the node.
            mSpeed = std::max(mSpeed - (mSpeed / remaining) * used, 0.01f);
        }
        else if (std::fabs(mSpeed - target) > 0.00001f)
        {
            if (params.mEaseIn > 0.f)
            {
                // A target of 6 with an ease-in of 2 s changes the speed by 3 per second, so by
                // 0.3 in 0.1 s. The limits on the next line stop it from overshooting, whether it
                // speeds up or slows down.
                const f32 step = (target / params.mEaseIn) * used;
                mSpeed = mSpeed < target ? std::min(mSpeed + step, target) : std::max(mSpeed - step, target);
            }
            else
            {
                mSpeed = target;
            }
        }
        // Done last, because the easing above still needs the old segment's position and
        // parameters. The speed is not reset, so the camera flies through a node without stopping.
        if (ended)
        {
            mTimeAtSegment = 0.f;
            mT = 0.f;
            ++mSegment;
            fLoadNodeParams();
        }
    }
}

void tFollowPathCameraController::fLoadNodeParams()
{
    const tFollowPathCameraControlParams* found = fFindParams(mPath.mControlParams, fCurrentPointName());
    tFollowPathCameraControlParams& current = mPath.mCurrent;
    if (found != nullptr && mPath.mHasCurrent)
    {
        // A total time or speed of 0 means not given, and the earlier value stays: if one point
        // sets a speed of 5 and the next only an ease-in, the flight goes on at 5. The other
        // fields are replaced outright.
        if (found->mTotalTime > 0.f)
        {
            current.mTotalTime = found->mTotalTime;
        }
        if (found->mSpeed > 0.f)
        {
            current.mSpeed = found->mSpeed;
        }
        current.mLookAtTarget = found->mLookAtTarget;
        current.mWayPointName = found->mWayPointName;
        current.mEaseIn = found->mEaseIn;
        current.mEaseOut = found->mEaseOut;
        current.mDelayAtNode = found->mDelayAtNode;
    }
    else if (found != nullptr)
    {
        // The first parameters met on the path are taken whole, as there is nothing earlier to
        // keep.
        current = *found;
        mPath.mHasCurrent = true;
    }
    else if (mPath.mHasCurrent)
    {
        // A point without an entry keeps speed and total time but not the eases and the delay, so
        // a wait at one point is not repeated at the next.
        current.mEaseIn = 0.f;
        current.mEaseOut = 0.f;
        current.mDelayAtNode = 0.f;
    }
    // Runs even when the point has no entry, and after the merge, so the callback sees the values
    // that now hold.
    fCallBack();
}
} // namespace Ekr

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
void tFollowPathCameraController::fExportScriptInterface(tScriptVm& vm)
{
    using P = tFollowPathCameraControlParams;
    vm.fRootTable().fBind("FollowPathCameraControlParams", tScriptClass<P>(vm.fVm())
                                                               .fVar("LookAtTarget", &P::mLookAtTarget)
                                                               .fVar("WayPointName", &P::mWayPointName)
                                                               .fVar("TotalTime", &P::mTotalTime)
                                                               .fVar("Speed", &P::mSpeed)
                                                               .fVar("EaseIn", &P::mEaseIn)
                                                               .fVar("EaseOut", &P::mEaseOut)
                                                               .fVar("DelayAtNode", &P::mDelayAtNode));
    // Scripts add one set of parameters per way point to the first point's logic. They have to do
    // so before fBuildPath takes the list from there.
    vm.fRootTable().fBind("FollowPathCameraPointLogic",
                          tScriptDerivedClass<tFollowPathCameraPointLogic, tLogic,
                                              tScriptCountedAlloc<tFollowPathCameraPointLogic>>(vm.fVm())
                              .fFunc("AddControlParams", &tFollowPathCameraPointLogic::fAddControlParams));
}

void tFollowPathCameraController::fRegisterScriptExporter() noexcept
{
    // Only hands over the function; the bindings are made when it is called with a script machine.
    tScriptVm::fSetEngineExporter(tScriptVm::cExportFollowPathCamera, &fExportScriptInterface);
}
} // namespace Ekr
