/*
 * Moves a leg's animated foot target onto the ground found by rays cast down around it. Each call
 * of fComputeTarget updates the leg's lock and state, stores a world-space ground target on a
 * fresh hit, and blends the animated pose towards it before returning the result in object space.
 * The caller's report on whether the last solve reached its target decides when locks are taken or
 * lost. fSetEnabled only changes state that later calls act on.
 */
#include "engine/anim/ik/tCharacterLegTargets.hpp"

#include "engine/anim/ik/IKDevVars.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

#include <ostream>

namespace Ekr::IK
{
namespace
{
const Math::tVec4f cHitColour(0.0f, 1.0f, 0.0f, 1.0f);
const Math::tVec4f cMissColour(1.0f, 0.0f, 0.0f, 1.0f);

void fDrawRay(const Math::tVec3f& origin, const Math::tVec3f& delta, bool hit)
{
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        geometry->fAddLine(origin, origin + delta, hit ? cHitColour : cMissColour);
    }
}

void fDrawAxes(const Math::tMat3f& frame)
{
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        geometry->fAddAxes(frame, 1.0f, 1.0f);
    }
}

// The fraction runs along the ray from its origin at 0 to its end at 1; anything outside counts as
// a miss.
bool fIsHit(f32 fraction) noexcept
{
    return fraction >= 0.0f && fraction <= 1.0f;
}
} // namespace

tCharacterLegTargets::tCharacterLegTargets(tLogic* owner, u32 excludeTags, u32 requireTags, bool holdLocks)
    : mExcludeTags(excludeTags), mRequireTags(requireTags), mOwner(owner), mHoldLocks(holdLocks)
{
}

void tCharacterLegTargets::fSetEnabled(bool on) noexcept
{
    mEnabled = on;
    // mWasEnabled changes only at the end of fComputeTarget, so until then repeated calls see the
    // same edge. Disabling twice in a row, for example, restarts the release timer.
    if (on && !mWasEnabled)
    {
        mLegState[0] = mLegState[1] = cLocking;
    }
    else if (!on && mWasEnabled)
    {
        mReleaseTimer = 0.0f;
        mReleaseTimerOn = true;
    }
}

tCharacterLegTargets::tHit tCharacterLegTargets::fCastRay(const Math::tVec3f& origin,
                                                          const Math::tVec3f& delta) const
{
    const tEntity* entity = mOwner != nullptr ? mOwner->fOwnerEntity() : nullptr;
    const tSceneGraph* graph = mOwner != nullptr ? mOwner->fSceneGraph() : nullptr;
    // One filter goes through all the spatial sets, so the best hit is gathered across them.
    // Without a scene graph its initial values are returned.
    tEntityQueryFilter filter(entity, mRequireTags, mExcludeTags);
    if (graph != nullptr)
    {
        const Math::tRayf segment(origin, origin + delta);
        for (u32 i = 0; i < graph->fSpatialSetCount(); ++i)
        {
            fRaySearchSet(*graph, segment, filter, i);
        }
    }
    return {filter.mBestT, filter.mBestNormal};
}

Math::tMat3f tCharacterLegTargets::fGroundFrame(const Math::tMat3f& world, const Math::tMat3f& target,
                                                const Math::tVec3f& normal,
                                                const Math::tVec3f& point) const noexcept
{
    // Y becomes the ground normal and X the foot's own X axis flattened onto the ground, which
    // keeps the heading. On flat ground, X (1, 0, 0) and normal (0, 1, 0) give side (0, 0, 1) and
    // an unrotated frame.
    const Math::tVec3f xWorld = world.fXformVector(target.fXAxis());
    Math::tVec3f side = xWorld.fCross(normal);
    const f32 length = side.fLength();
    // A foot whose X axis runs along the normal has no heading on the ground, so world Z is used
    // instead.
    side = length <= 1e-6f ? Math::tVec3f(0.0f, 0.0f, 1.0f) : side / length;
    return Math::tMat3f(normal.fCross(side), normal, side, point);
}

void tCharacterLegTargets::fStoreGroundTarget(u32 leg, const Math::tMat3f& frame) noexcept
{
    mGroundTarget[leg] = Math::tPRSXformf::fFromMatrix(frame);
    // While the ground target has little weight the smoothed one jumps to it, so the foot does not
    // glide over from an old foothold.
    if (mTargetBlend[leg].mValue < 0.1f)
    {
        mSmoothedTarget[leg] = mGroundTarget[leg];
    }
}

void tCharacterLegTargets::fComputeTarget(tIKCallbackArgs& args)
{
    // The low bit of the channel selects the leg, which keeps the index at 0 or 1 for any channel
    // value.
    const u32 leg = static_cast<u32>(args.mChannel) & 1u;
    tEntity* entity = mOwner != nullptr ? mOwner->fOwnerEntity() : nullptr;
    const Math::tMat3f world = entity != nullptr ? entity->fGetMatrix() : Math::tMat3f::cIdentity;
    const Math::tMat3f toObject = entity != nullptr ? entity->fWorldToObject() : Math::tMat3f::cIdentity;
    const f32 rayLength = mRayLength + DevVars::gRayLengthTweak;
    const f32 footHeight = mFootHeight + DevVars::gFootHeightTweak;
    const f32 extraRay = mExtraRay + DevVars::gExtraRayTweak;
    const f32 dt = args.mTimeStep;
    const u16 lostState = DevVars::gFreeAfterLostContact ? cFree : cDetecting;
    const Math::tVec3f down = world.fXformVector(Math::tVec3f(0.0f, -rayLength, 0.0f));
    const Math::tVec3f foot = args.mTarget.fTranslation();

    // The start is raised so that the ray ends extraRay + footHeight below the foot. With length
    // 1, extra 0.2 and height 0.1, it runs from 0.7 above the foot to 0.3 below it.
    const Math::tVec3f origin =
        world.fXformPoint(foot + Math::tVec3f(0.0f, rayLength - extraRay - footHeight, 0.0f));
    // A lock holds only while the solver reaches the target. A leg still in the locking state
    // stays there and can lock again.
    if (mLegLock[leg] != cNoLock && args.mReachedLast != 1)
    {
        mLegLock[leg] = cNoLock;
        if (mLegState[leg] != cLocking)
        {
            mLegState[leg] = lostState;
        }
    }

    f32 secondRayTarget = 0.0f;
    const tHit first = fCastRay(origin, down);
    if (fIsHit(first.mFraction))
    {
        // A held lock keeps the stored ground target, so the foot stays planted in the world while
        // the entity moves.
        if (mHoldLocks && mLegLock[leg] != cNoLock)
        {
            args.mHasTarget = 1;
        }
        else if (mLegState[leg] != cFree)
        {
            // The leg locks only once the last solve has reached its target; until then the ground
            // target follows each new hit.
            if (args.mReachedLast == 1 && mLegState[leg] == cLocking)
            {
                mLegLock[leg] = cPrimaryLock;
            }
            const Math::tVec3f point = origin + down * first.mFraction + first.mNormal * footHeight;
            fStoreGroundTarget(leg, fGroundFrame(world, args.mTarget, first.mNormal, point));
            args.mHasTarget = 1;
        }
    }
    else if (mEnabled && mLegState[leg] != cFree)
    {
        secondRayTarget = 1.0f;
        // The second ray slides horizontally from the foot towards the leg's root: with the foot
        // at x = 2, the root at 0 and w = 0.25 it starts at 1.5. The blend is stepped further
        // down, so w comes from the previous call.
        const f32 w = mSecondRayBlend[leg].mValue;
        const Math::tVec3f root = args.mRoot.fTranslation();
        const Math::tVec3f local(foot.x + (root.x - foot.x) * w, foot.y + rayLength - extraRay - footHeight,
                                 foot.z + (root.z - foot.z) * w);
        const Math::tVec3f secondOrigin = world.fXformPoint(local);
        const tHit second = fCastRay(secondOrigin, down);
        const bool keep = mHoldLocks && mLegLock[leg] == cSecondaryLock;
        if (fIsHit(second.mFraction))
        {
            if (!keep)
            {
                mLegLock[leg] = cSecondaryLock;
                const Math::tVec3f point =
                    secondOrigin + down * second.mFraction + second.mNormal * footHeight;
                fStoreGroundTarget(leg, fGroundFrame(world, args.mTarget, second.mNormal, point));
            }
            args.mHasTarget = 1;
        }
        else if (keep)
        {
            args.mHasTarget = 1;
        }
        else
        {
            mLegLock[leg] = cNoLock;
        }
        if (DevVars::gRender)
        {
            fDrawRay(secondOrigin, down, fIsHit(second.mFraction));
            fDrawAxes(world * args.mRoot);
        }
    }
    else if (mLegState[leg] != cLocking)
    {
        mLegLock[leg] = cNoLock;
        mLegState[leg] = lostState;
    }

    // Stepped on every call, so the second ray returns to the foot once the first one hits again.
    mSecondRayBlend[leg].fStep(secondRayTarget, dt);
    mTargetBlend[leg].mStartRate = mTargetBlend[leg].mEndRate = 0.5f;
    // Has to read mHasTarget before it is overwritten with 1 below; without ground the weight
    // steps back towards the animated pose.
    mTargetBlend[leg].fStep(args.mHasTarget != 0 ? 1.0f : 0.0f, dt);

    // Each call halves the distance left to the ground target: 8 becomes 4, then 2.
    mSmoothedTarget[leg] = Math::tPRSXformf::fBlendSlerp(mSmoothedTarget[leg], mGroundTarget[leg], 0.5f);
    // Ground targets are stored in world space, so the animated target is taken there for the
    // blend and the result brought back afterwards.
    const Math::tPRSXformf animated = Math::tPRSXformf::fFromMatrix(world * args.mTarget);
    const Math::tPRSXformf blended =
        Math::tPRSXformf::fBlendSlerp(animated, mSmoothedTarget[leg], mTargetBlend[leg].mValue);
    Math::tMat3f final;
    blended.fToMatrix(final);
    args.mTarget = toObject * final;
    args.mHasTarget = 1;

    if (DevVars::gRender)
    {
        fDrawRay(origin, down, fIsHit(first.mFraction));
        fDrawAxes(world * args.mTarget);
    }

    mWasEnabled = mEnabled;
    if (mReleaseTimerOn)
    {
        mReleaseTimer += dt;
        // If the legs have been enabled again by the time the timer runs past 1, both drop their
        // locks and have to find ground anew.
        if (mReleaseTimer > 1.0f)
        {
            mReleaseTimerOn = false;
            if (mEnabled)
            {
                mLegLock[0] = mLegLock[1] = cNoLock;
            }
        }
    }
}

void tCharacterLegTargets::fDebugText(std::ostream& out, u32, s32 channel) const
{
    const u32 leg = static_cast<u32>(channel) & 1u;
    // Lock bits are tested before the state, so a locked leg shows its lock whatever state it is
    // in.
    if ((mLegLock[leg] & 2u) != 0)
        out << "Sec Lock";
    else if ((mLegLock[leg] & 1u) != 0)
        out << "Prim Lock";
    else if (mLegState[leg] == cDetecting)
        out << "Detecting";
    else if (mLegState[leg] == cLocking)
        out << "Locking";
    else if (mLegState[leg] == cFree)
        out << "Free";
    else
        out << "Error";
}
} // namespace Ekr::IK
