/*
 * Turns a key-frame animation's leading bones into a solver chain once, at construction, then each
 * step bends the skeleton's composed matrices towards a callback's target. A push finds any track
 * of the same channel and group and either puts it back or builds a new one. The step strips the
 * bind rotation from the end and root frames, lets the callback answer, solves, moves the contact
 * blend and writes the pose back. The bone, parent and joint arrays share one index, which the
 * write-back relies on. Contact result and blend carry over from step to step.
 */
#include "engine/anim/ik/tIKTrack.hpp"

#include "engine/anim/files/tKeyFrameAnimation.hpp"
#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/anim/ik/IKDevVars.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <algorithm>
#include <ostream>
#include <string>

namespace Ekr::Anim
{
namespace
{
constexpr f32 cStep = 1.0f / 30.0f;

template <class tTrack>
bool fPushTrack(const tIKAnimTrackDesc& desc, tAnimatedSkeleton& skeleton)
{
    // These checks come before the removal, so a refused push leaves the tracks already on the
    // skeleton alone.
    const lip::tSkeletonFile* file = skeleton.fSkeletonFile();
    if (desc.mAnim == nullptr || desc.mOwner == nullptr || file == nullptr)
    {
        return false;
    }
    // This reference keeps the track alive while it is in no list; without it the removal could
    // destroy the track that is to be pushed again.
    tAnimTrackPtr old = tIKTrack::fRemove(skeleton, desc.mTargetChannel, desc.mTargetGroup);
    if (old.fGetRawPtr() != nullptr && desc.mReuse)
    {
        skeleton.fPushPostTrack(old.fGetRawPtr());
        return true;
    }
    tAnimTrackPtr track(new tTrack(desc, *file));
    skeleton.fPushPostTrack(track.fGetRawPtr());
    return true;
}
} // namespace

// tIKTrack ---------------------------------------------------------------------------------------

tIKTrack::tIKTrack(const tIKAnimTrackDesc& desc)
    : tAnimTrack(desc), mChannel(desc.mTargetChannel), mGroup(desc.mTargetGroup)
{
}

Rtti::tClassId tIKTrack::fClassId() noexcept
{
    // The id is drawn on the first call and then stays the same, so casts can compare ids for
    // equality.
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tIKTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tAnimTrack::fQueryDerived(id);
}

tAnimTrackPtr tIKTrack::fRemove(tAnimatedSkeleton& skeleton, s32 channel, s32 group)
{
    tAnimTrackPtr result;
    u32 i = 0;
    // The index stays put after a removal because the next track moves into that slot. With A, B,
    // C where A and C match, A goes at 0, B is passed at 0 and C goes at 1.
    while (i < skeleton.fPostTracks().fCount())
    {
        tIKTrack* track = fTrackCast<tIKTrack>(skeleton.fPostTracks()[i].fGetRawPtr());
        if (track != nullptr && track->mChannel == channel && track->mGroup == group)
        {
            // Take the reference before the list drops its own. A later match overwrites an
            // earlier one, which is how the last one is returned.
            result = tAnimTrackPtr(track);
            skeleton.fRemovePostTrack(i);
        }
        else
        {
            ++i;
        }
    }
    return result;
}

// tIKSolverTrack ---------------------------------------------------------------------------------

template <class tSolver>
tIKSolverTrack<tSolver>::tIKSolverTrack(const tIKAnimTrackDesc& desc, const lip::tSkeletonFile& file)
    : tIKTrack(desc), mAnimation(desc.mAnim), mOwner(desc.mOwner), mTargetCallback(desc.mTargetCallback),
      mIKBlendInRate(desc.mIKBlendIn), mIKBlendOutRate(desc.mIKBlendOut), mCoolDown(desc.mIKBlendInCoolDown)
{
    // The arrays stay empty and mEndBone stays -1, which makes fPostEvaluate return at once.
    if (mAnimation == nullptr)
    {
        return;
    }
    const u32 count = mAnimation->mBones.fCount();
    const u32 boneCount = file.fBoneCount();
    mParents.fResize(count);
    mBones.fResize(count);
    mIKPose.fResize(count);
    mAnimatedPose.fResize(count);
    // Once closed, the chain takes no more joints, but later bones still get their indices so that
    // the write-back carries them. Joints therefore match the first bones one to one.
    bool chainOpen = true;
    for (u32 i = 0; i < count; ++i)
    {
        const lip::tKeyFrameAnimation::tBone& bone = mAnimation->mBones[i];
        const u32 e = bone.mMasterBoneIndex;
        const u32 p = bone.mParentMasterBoneIndex;
        // An index outside the skeleton becomes -1: such a bone is skipped, and such a parent
        // means the bone hangs from the model origin.
        mBones[i] = e < boneCount ? static_cast<s32>(e) : -1;
        mParents[i] = p < boneCount ? static_cast<s32>(p) : -1;
        mIKPose[i] = Math::tPRSXformf::cIdentity;
        mAnimatedPose[i] = Math::tPRSXformf::cIdentity;
        if (!chainOpen || mBones[i] < 0)
        {
            chainOpen = false;
            continue;
        }
        const Math::tMat3f& refPose = file.mMasterBoneList[e].mRefPose;
        // Reference poses are in model space, so the parent's inverse brings the bone into its
        // parent's frame.
        const Math::tMat3f local = mParents[i] >= 0 ? file.mMasterBoneList[p].mRefPoseInv * refPose : refPose;
        if (i == 0)
        {
            mRootParentBone = mParents[i];
            mFirstBone = mBones[i];
        }
        const bool ikBone = bone.mIKPriority < count;
        // The end is the last bone if it is an IK bone, otherwise the parent of the first bone
        // that is not. With four bones and priority 9 on the fourth, 9 is not below 4, so the end
        // is the fourth bone's parent. A bone the skeleton lacks closes the chain earlier, leaving
        // mEndBone at -1 and the track idle.
        if (mEndBone == -1 && (i + 1 == count || !ikBone))
        {
            mEndBone = ikBone ? mBones[i] : mParents[i];
        }
        if (!ikBone)
        {
            chainOpen = false;
            continue;
        }
        IK::tJoint joint(local);
        joint.mChainIndex = static_cast<u8>(i);
        joint.mLimitOrder = static_cast<u8>(bone.mIKAxisLimitsOrder & 0xFF);
        joint.mMinLimits = bone.mIKAxisLimits.mMin;
        joint.mMaxLimits = bone.mIKAxisLimits.mMax;
        joint.mModelMatrix = refPose;
        const Math::tQuatf q(refPose);
        joint.mBindRotation = q;
        // Dividing the conjugate by the squared length gives the inverse even when q is not of
        // unit length.
        joint.mInvBindRotation = q.fConjugate() / q.fDot(q);
        mSolver.fAddJoint(joint);
    }
}

template <class tSolver>
s32 tIKSolverTrack<tSolver>::fSolve(const Math::tMat3f& parent, const Math::tMat3f& target)
{
    // The solvers take different arguments, so the choice must be made at compile time. A chain
    // that forms no limb returns 0, which counts as no contact.
    if constexpr (std::is_same_v<tSolver, IK::tCCDSolver>)
    {
        return mSolver.fSolve(parent, target, mOwner);
    }
    else
    {
        return mSolver.fHasLimb() ? mSolver.fSolve(parent, target) : 0;
    }
}

template <class tSolver>
void tIKSolverTrack<tSolver>::fPostEvaluate(tAnimatedSkeleton& skeleton)
{
    const u32 jointCount = mSolver.fJoints().fCount();
    tDynamicArray<Math::tMat3f>& matrices = skeleton.fBoneMatrices();
    const auto valid = [&](s32 bone) { return bone >= 0 && static_cast<u32>(bone) < matrices.fCount(); };
    if (mEndBone < 0 || jointCount == 0 || !valid(mEndBone) || !valid(mFirstBone) ||
        (mRootParentBone >= 0 && !valid(mRootParentBone)))
    {
        return;
    }
    // fApplyPose indexes the matrices with these bones unchecked, so one bad index skips the whole
    // step before the callback runs or the blend moves.
    for (u32 k = 0; k < mBones.fCount(); ++k)
    {
        if (mBones[k] >= 0 && !valid(mBones[k]))
        {
            return;
        }
    }
    const IK::tJoint& first = mSolver.fJoints()[0];
    const IK::tJoint& last = mSolver.fJoints()[jointCount - 1];
    const Math::tMat3f parent =
        mRootParentBone >= 0 ? matrices[static_cast<u32>(mRootParentBone)] : Math::tMat3f::cIdentity;

    IK::tIKCallbackArgs args;
    args.mTarget = matrices[static_cast<u32>(mEndBone)];
    last.fRemoveBindRotation(args.mTarget);
    args.mRoot = matrices[static_cast<u32>(mFirstBone)];
    first.fRemoveBindRotation(args.mRoot);
    args.mChannel = fChannel();
    // This is still the previous step's result; it is replaced only after the solve.
    args.mReachedLast = mContactResult;
    args.mWeight = mIKBlend;
    args.mTimeStep = cStep;
    if (mTargetCallback.fGetRawPtr() != nullptr)
    {
        mTargetCallback->fComputeTarget(args);
    }
    Math::tMat3f target = args.mTarget;
    last.fAddBindRotation(target);

    // Without a target the solver is not run, so its joints keep their last solved rotations and
    // the blend fades out from that pose.
    const s32 result = args.mHasTarget != 0 ? fSolve(parent, target) : 0;
    const tEntity* entity = mOwner != nullptr ? mOwner->fOwnerEntity() : nullptr;
    mSolver.fDebugDraw(entity != nullptr ? entity->fGetMatrix() : Math::tMat3f::cIdentity, parent, target,
                       mOwner);

    const bool contact = result != 0;
    // The cool-down is kept as the tracks have always counted it; nothing waits for it.
    mCoolDownTimer -= cStep;
    // Compare before mContactResult is overwritten, or the loss would go unseen. Loading after the
    // decrement leaves the full value in the timer on the step of the loss.
    if (!contact && mContactResult != 0)
    {
        mCoolDownTimer = mCoolDown;
    }
    mContactResult = static_cast<u16>(result);
    const f32 rate = contact ? mIKBlendInRate : mIKBlendOutRate;
    // At a rate of 0.2 the blend goes 0, 0.2, 0.36, 0.488 in contact; from 1 without contact it
    // goes 0.8, 0.64.
    mIKBlend += ((contact ? 1.0f : 0.0f) - mIKBlend) * rate;
    fApplyPose(skeleton);
}

template <class tSolver>
void tIKSolverTrack<tSolver>::fApplyPose(tAnimatedSkeleton& skeleton)
{
    tDynamicArray<Math::tMat3f>& matrices = skeleton.fBoneMatrices();
    const u32 count = mBones.fCount();
    const auto parentOf = [&](u32 k) -> Math::tMat3f
    { return mParents[k] >= 0 ? matrices[static_cast<u32>(mParents[k])] : Math::tMat3f::cIdentity; };
    // The override changes only what is written; mIKBlend itself keeps moving. The clamp matters
    // for rates above 1, which overshoot.
    const f32 u = IK::fDebugOverride() ? 0.0f : std::clamp(mIKBlend, 0.0f, 1.0f);

    for (u32 k = count; k-- > 0;)
    {
        if (mBones[k] < 0)
        {
            continue;
        }
        // All local poses are taken before any matrix is written, since the last loop changes the
        // parents these are measured against.
        mAnimatedPose[k] =
            Math::tPRSXformf::fFromMatrix(parentOf(k).fInverse() * matrices[static_cast<u32>(mBones[k])]);
        mIKPose[k] = mAnimatedPose[k];
    }
    const tGrowableArray<IK::tJoint>& joints = mSolver.fJoints();
    for (u32 j = 0; j < joints.fCount() && j < count; ++j)
    {
        // Additive bones keep their animated pose, even inside the chain.
        if (mAnimation->mBones[j].fIsAdditive())
        {
            continue;
        }
        Math::tPRSXformf target = Math::tPRSXformf::cIdentity;
        // The position comes from the joint's own offset, not from the animation; only the
        // rotation carries the solve.
        target.mPosition = joints[j].mLocalOffset.fTranslation();
        target.mRotation = IK::fUnitRotation(joints[j].mLocalOffset) * joints[j].mSolvedRotation;
        mIKPose[j] = Math::tPRSXformf::fBlendSlerp(mIKPose[j], target, u);
    }
    const f32 w = fWeight();
    for (u32 k = 0; k < count; ++k)
    {
        if (mBones[k] < 0)
        {
            continue;
        }
        // The track weight is applied on top of the contact blend: with both at 0.5 a joint turns
        // a quarter of the way to the solved rotation.
        mAnimatedPose[k] = Math::tPRSXformf::fBlendSlerp(mAnimatedPose[k], mIKPose[k], w);
        Math::tMat3f local;
        mAnimatedPose[k].fToMatrix(local);
        // Parents must precede their children in the list, because parentOf reads the matrix just
        // written. That is how a toe outside the chain follows the ankle with its local pose
        // unchanged.
        matrices[static_cast<u32>(mBones[k])] = parentOf(k) * local;
    }
}

template <class tSolver>
void tIKSolverTrack<tSolver>::fDebugName(std::ostream& out, u32 indent) const
{
    std::string name;
    if (mAnimation != nullptr && mAnimation->fNameId() != 0)
    {
        // An animation named "limb" prints as "limb.animl"; without a name only the suffix is
        // left.
        name = tStringPtr::fShareId(mAnimation->fNameId()).fView();
    }
    name += ".animl";
    fWriteDebugName(out, indent, name);
}

template <class tSolver>
void tIKSolverTrack<tSolver>::fDebugText(std::ostream& out, u32 indent) const
{
    if (mTargetCallback.fGetRawPtr() == nullptr)
    {
        tAnimTrack::fDebugText(out, indent);
        return;
    }
    out << " (blend = " << fWeight() << ", ";
    mTargetCallback->fDebugText(out, indent, fChannel());
    out << ") \n";
}

// The member templates are defined here and not in the header, so another solver type needs its
// own line.
template class tIKSolverTrack<IK::tCCDSolver>;
template class tIKSolverTrack<IK::tLimbSolver>;

// The concrete tracks -----------------------------------------------------------------------------

tIKCCDTrack::tIKCCDTrack(const tIKAnimTrackDesc& desc, const lip::tSkeletonFile& file)
    : tIKSolverTrack(desc, file)
{
}

Rtti::tClassId tIKCCDTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tIKCCDTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    // Asks for the own id first and then up the bases, so a cast to tIKTrack succeeds while one to
    // the other solver's track gives null.
    return id == fClassId() ? this : tIKTrack::fQueryDerived(id);
}

bool tIKCCDTrack::fPush(const tIKAnimTrackDesc& desc, tAnimatedSkeleton& skeleton)
{
    return fPushTrack<tIKCCDTrack>(desc, skeleton);
}

tIKLimbTrack::tIKLimbTrack(const tIKAnimTrackDesc& desc, const lip::tSkeletonFile& file)
    : tIKSolverTrack(desc, file)
{
}

Rtti::tClassId tIKLimbTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tIKLimbTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tIKTrack::fQueryDerived(id);
}

bool tIKLimbTrack::fPush(const tIKAnimTrackDesc& desc, tAnimatedSkeleton& skeleton)
{
    // The track type given here matters only when a new track is built; a reused one stays the
    // object it was.
    return fPushTrack<tIKLimbTrack>(desc, skeleton);
}
} // namespace Ekr::Anim
