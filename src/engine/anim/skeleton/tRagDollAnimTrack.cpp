/*
 * Lets a physics ragdoll take over an animated skeleton's pose. A pushed track snaps the doll to
 * the current pose, waits out a delay, captures the doll's motion over one step and then becomes
 * active. Stepping moves this state along, while evaluation reads the bodies back and overwrites
 * the bone matrices once the track is active. The animated pose is still used in each such
 * evaluation: it sets the joints' target rotations and places the bones that have no body.
 */
#include "engine/anim/skeleton/tRagDollAnimTrack.hpp"

#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/joints/JointDevVars.hpp"
#include "engine/physics/joints/tRagDollJoint.hpp"

namespace Ekr::Anim
{
namespace
{
Math::tMat3f fMatrixOf(const Math::tPRSXformf& transform) noexcept
{
    Math::tMat3f m;
    transform.fToMatrix(m);
    return m;
}

// The rotation of a frame, its axes' scale taken out.
Math::tQuatf fRotationOf(const Math::tMat3f& m) noexcept
{
    return Math::tPRSXformf::fFromMatrix(m).mRotation;
}
} // namespace

tRagDollAnimTrack::tRagDollAnimTrack(const tRagDollAnimTrackDesc& desc, tAnimatedSkeleton& skeleton)
    : tAnimTrack(desc), mDoll(desc.mDoll), mEntity(desc.mEntity), mDelay(JointDevVars::gRagdollAnimVelTime)
{
    const lip::tSkeletonFile* file = skeleton.fSkeletonFile();
    const u32 boneCount = file != nullptr ? file->fBoneCount() : 0;
    mBoneTransforms.fResize(boneCount);
    mBodyOfBone.fResize(boneCount);
    for (u32 i = 0; i < boneCount; ++i)
    {
        mBoneTransforms[i] = Math::tPRSXformf::cIdentity;
        mBodyOfBone[i] = -1;
    }
    const u32 bodyCount = mDoll.fGetRawPtr() != nullptr ? mDoll->fBodySet().mBones.fCount() : 0;
    mBodyTransforms.fResize(bodyCount);
    // Bodies find their bones by index, whatever order the doll lists them in.
    for (u32 k = 0; k < bodyCount; ++k)
    {
        mBodyTransforms[k] = Math::tPRSXformf::cIdentity;
        const s32 bone = mDoll->fBodySet().mBones[k].mSkeletonIndex;
        // The first body to name a bone keeps it, and an index outside the skeleton is ignored.
        // Bodies naming bones 2, 0, 2 on a three-bone skeleton give {1, -1, 0}.
        if (bone >= 0 && static_cast<u32>(bone) < boneCount && mBodyOfBone[static_cast<u32>(bone)] < 0)
        {
            mBodyOfBone[static_cast<u32>(bone)] = static_cast<s32>(k);
        }
    }
    if (mDoll.fGetRawPtr() != nullptr && mEntity.fGetRawPtr() != nullptr)
    {
        mDoll->fSnapToPose(mEntity->fGetMatrix(), skeleton);
        if (desc.mLimits != nullptr && desc.mLimitCount > 0)
        {
            mDoll->fSetLimits(desc.mLimits, desc.mLimitCount);
        }
    }
}

tRagDollAnimTrack::~tRagDollAnimTrack()
{
    if (mDoll.fGetRawPtr() != nullptr)
    {
        // Undoes the mark fPostEvaluate sets, so the doll doesn't stay flagged as posed by a track
        // that is gone.
        mDoll->fSetPosedByTrack(false);
    }
}

Rtti::tClassId tRagDollAnimTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tRagDollAnimTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tAnimTrack::fQueryDerived(id);
}

bool tRagDollAnimTrack::fPush(const tRagDollAnimTrackDesc& desc, tAnimatedSkeleton& skeleton)
{
    // Checked before the old tracks are removed, so a refused push leaves the current ragdoll
    // track in place.
    if (desc.mDoll == nullptr || desc.mEntity == nullptr || skeleton.fSkeletonFile() == nullptr)
    {
        return false;
    }
    u32 i = 0;
    while (i < skeleton.fPostTracks().fCount())
    {
        if (fTrackCast<tRagDollAnimTrack>(skeleton.fPostTracks()[i].fGetRawPtr()) != nullptr)
        {
            // The index stays put, since slot i may now hold a track not yet looked at.
            skeleton.fRemovePostTrack(i);
        }
        else
        {
            ++i;
        }
    }
    const tAnimTrackPtr track(new tRagDollAnimTrack(desc, skeleton));
    skeleton.fPushPostTrack(track.fGetRawPtr());
    return true;
}

// With a delay of 0.1 and steps of 0.04, the third step begins the capture, the fourth ends it and
// activates the track, and the fifth is the first to call fTickPush.
void tRagDollAnimTrack::fPostStep(f32 dt, tAnimatedSkeleton& skeleton)
{
    if (mDoll.fGetRawPtr() == nullptr || mEntity.fGetRawPtr() == nullptr)
    {
        return;
    }
    if (mStartPending)
    {
        mDoll->fEndCapture(dt);
        mStartPending = false;
        mActive = true;
    }
    else if (mActive)
    {
        mDoll->fTickPush(dt);
    }
    else
    {
        mDelay -= dt;
        if (mDelay <= 0.0f)
        {
            mStartPending = true;
            // The skeleton may have moved during the delay, so the constructor's snap is out of
            // date and the doll is placed again before capturing.
            mDoll->fSnapToPose(mEntity->fGetMatrix(), skeleton);
            mDoll->fBeginCapture();
        }
    }
}

void tRagDollAnimTrack::fPostEvaluate(tAnimatedSkeleton& skeleton)
{
    // Until the track is active the animated matrices pass through untouched.
    if (!mActive || mDoll.fGetRawPtr() == nullptr)
    {
        return;
    }
    mDoll->fSetPosedByTrack(true);
    fCaptureBodies();
    fApplyToSkeleton(skeleton);
}

void tRagDollAnimTrack::fCaptureBodies()
{
    const Math::tMat3f toRoot = mDoll->fRootMatrix().fInverse();
    const tGrowableArray<tRagDollBone>& bones = mDoll->fBodySet().mBones;
    for (u32 k = 0; k < mBodyTransforms.fCount() && k < bones.fCount(); ++k)
    {
        // Takes the body's offset off to get the bone's frame, then moves it into the doll's root
        // space. Without rotation or offset, a root at x = 10 and a body at x = 12 put the bone at
        // x = 2.
        mBodyTransforms[k] =
            Math::tPRSXformf::fFromMatrix(toRoot * bones[k].mBody->fTransform() * bones[k].mInverseOffset);
    }
}

void tRagDollAnimTrack::fApplyToSkeleton(tAnimatedSkeleton& skeleton)
{
    const lip::tSkeletonFile* file = skeleton.fSkeletonFile();
    tDynamicArray<Math::tMat3f>& matrices = skeleton.fBoneMatrices();
    const u32 count = mBoneTransforms.fCount();
    // The per-bone arrays were sized at construction, so a skeleton whose counts no longer match
    // is left alone.
    if (file == nullptr || file->fBoneCount() != count || matrices.fCount() != count)
    {
        return;
    }
    const auto parentOf = [&](u32 i) -> s32
    {
        const s32 parent = file->mMasterBoneList[i].mParent;
        return parent >= 0 && static_cast<u32>(parent) < count ? parent : -1;
    };
    // Must come before the matrices are overwritten below, or the joints would aim at the pose the
    // bodies already have.
    fSetJointTargets(matrices);
    // Bone 0 is the root: it keeps its object-space frame, the others their offset from the
    // parent.
    for (u32 i = count; i-- > 0;)
    {
        const s32 parent = i == 0 ? -1 : parentOf(i);
        // Offsets are taken in a pass of their own, while parent and child both still hold the
        // animated pose.
        mBoneTransforms[i] = Math::tPRSXformf::fFromMatrix(
            parent >= 0 ? matrices[static_cast<u32>(parent)].fInverse() * matrices[i] : matrices[i]);
    }
    for (u32 i = 0; i < count; ++i)
    {
        const s32 body = mBodyOfBone[i];
        const s32 parent = i == 0 ? -1 : parentOf(i);
        if (body >= 0)
        {
            matrices[i] = fMatrixOf(mBodyTransforms[static_cast<u32>(body)]);
        }
        else if (parent < 0)
        {
            matrices[i] = fMatrixOf(mBoneTransforms[i]);
        }
        else
        {
            // Uses the parent's new matrix, so a parent must precede its children in the bone
            // list. If the animation has the parent at y = 1 and the child at y = 2, a body moving
            // the parent to y = 5 carries the child to y = 6.
            matrices[i] = matrices[static_cast<u32>(parent)] * fMatrixOf(mBoneTransforms[i]);
        }
    }
}

void tRagDollAnimTrack::fSetJointTargets(const tDynamicArray<Math::tMat3f>& matrices)
{
    const tGrowableArray<tRagDollBone>& bodies = mDoll->fBodySet().mBones;
    const u32 count = matrices.fCount();
    for (u32 i = 0; i < count; ++i)
    {
        const s32 body = mBodyOfBone[i];
        if (body < 0)
        {
            continue;
        }
        const tRagDollBone& child = bodies[static_cast<u32>(body)];
        tRagDollJoint* const joint = fPhysicsCast<tRagDollJoint>(child.mJoint.fGetRawPtr());
        if (joint == nullptr || child.mParent < 0 || static_cast<u32>(child.mParent) >= bodies.fCount())
        {
            continue;
        }
        // mParent indexes the doll's bodies, whereas mSkeletonIndex indexes the skeleton's bones.
        const tRagDollBone& parent = bodies[static_cast<u32>(child.mParent)];
        if (parent.mSkeletonIndex < 0 || static_cast<u32>(parent.mSkeletonIndex) >= count)
        {
            continue;
        }
        // The joint frame where the parent's body would be on this pose; the target is the
        // bone's turn against it.
        const Math::tQuatf frame = fRotationOf(matrices[static_cast<u32>(parent.mSkeletonIndex)]) *
                                   fRotationOf(parent.mOffset) * fRotationOf(joint->fFrameA());
        // Solves frame * target = bone rotation. About one shared axis, a frame at 30 degrees and
        // a bone at 50 give a target of 20.
        joint->fSetTargetRotation(frame.fInverse() * fRotationOf(matrices[i]));
    }
}

void tRagDollAnimTrack::fDebugName(std::ostream& out, u32 indent) const
{
    fWriteDebugName(out, indent, "Ragdoll Track");
}
} // namespace Ekr::Anim
