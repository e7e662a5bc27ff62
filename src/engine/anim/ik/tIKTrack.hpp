#pragma once

// The IK post tracks: after the skeleton composed its bone matrices, a track reads its chain's
// matrices, asks its target callback for a target, solves when there is one, moves its IK blend
// towards 1 while the solver reports contact and towards 0 otherwise, and writes the blended
// chain back, carrying the rest of the animation's bones along. The chain is the run of IK bones
// at the start of a key-frame animation's bone list, root first; the bones' IK limits become the
// joints' limits. The CCD track solves chains of any length, the limb track two-segment limbs.
//
// A channel and a group name a track on its skeleton: a push with the channel and group of an
// IK track already there replaces it, or pushes that same track again when the descriptor asks
// for reuse (it keeps its own settings, blends and solved rotations).
//
// The step runs at 1/30 s whatever the frame time: the blend rates are per step.

#include "engine/anim/ik/tCCDSolver.hpp"
#include "engine/anim/ik/tIKCallback.hpp"
#include "engine/anim/ik/tLimbSolver.hpp"
#include "engine/anim/tracks/tAnimTrack.hpp"
#include "engine/anim/tracks/tBlendTrack.hpp"
#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/math/tPRSXform.hpp"

namespace Ekr
{
class tLogic;

namespace lip
{
struct tKeyFrameAnimation;
struct tSkeletonFile;
} // namespace lip

namespace Anim
{
// Flags bit every IK track carries beside ANIM_TRACK_PARTIAL.
constexpr u32 cIKTrackFlag = 0x08;

class tIKAnimTrackDesc : public tAnimTrackDesc
{
public:
    tIKAnimTrackDesc() noexcept { mFlags = ANIM_TRACK_PARTIAL | cIKTrackFlag; }

    // Whose bone list defines the chain and its limits; must be set.
    const lip::tKeyFrameAnimation* mAnim = nullptr;
    // Whose entity places the debug drawing; must be set. Not counted.
    tLogic* mOwner = nullptr;
    // Supplies the target every step; a track takes its own reference.
    IK::tIKCallback* mTargetCallback = nullptr;
    s32 mTargetChannel = -1;
    s32 mTargetGroup = -1;
    // Shares of the distance to 1 (in contact) and to 0 (without) the IK blend closes per step.
    f32 mIKBlendIn = 0.2f;
    f32 mIKBlendOut = 0.2f;
    // Loaded into the track's cool-down timer when it loses contact; nothing reads the timer.
    f32 mIKBlendInCoolDown = -1.0f;
    bool mReuse = true;
};

// The descriptors script makes for each solver ("IKCCDTrack", "IKLimbTrack"): the same fields,
// told apart by their type.
class tIKCCDTrackDesc final : public tIKAnimTrackDesc
{
};
class tIKLimbTrackDesc final : public tIKAnimTrackDesc
{
};

// What every IK track is: its channel and group.
class tIKTrack : public tAnimTrack
{
public:
    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;

    s32 fChannel() const noexcept { return mChannel; }
    s32 fGroup() const noexcept { return mGroup; }

    // Takes every IK track with the channel and group off the skeleton's post tracks and returns
    // the last of them in list order, or null.
    static tAnimTrackPtr fRemove(tAnimatedSkeleton& skeleton, s32 channel, s32 group);

protected:
    explicit tIKTrack(const tIKAnimTrackDesc& desc);

private:
    s32 mChannel;
    s32 mGroup;
};

// The step both track kinds share; tSolver is IK::tCCDSolver or IK::tLimbSolver.
template <class tSolver>
class tIKSolverTrack : public tIKTrack
{
public:
    void fPostEvaluate(tAnimatedSkeleton& skeleton) override;
    void fDebugName(std::ostream& out, u32 indent) const override;
    void fDebugText(std::ostream& out, u32 indent) const override;
    // The write-back at the end of the step.
    void fApplyPose(tAnimatedSkeleton& skeleton);

    const tSolver& fSolver() const noexcept { return mSolver; }
    tSolver& fSolver() noexcept { return mSolver; }
    f32 fIKBlend() const noexcept { return mIKBlend; }
    u16 fContactResult() const noexcept { return mContactResult; }
    s32 fRootParentBone() const noexcept { return mRootParentBone; }
    s32 fFirstBone() const noexcept { return mFirstBone; }
    s32 fEndBone() const noexcept { return mEndBone; }
    f32 fCoolDownTimer() const noexcept { return mCoolDownTimer; }

protected:
    tIKSolverTrack(const tIKAnimTrackDesc& desc, const lip::tSkeletonFile& file);

private:
    s32 fSolve(const Math::tMat3f& parent, const Math::tMat3f& target);

    const lip::tKeyFrameAnimation* mAnimation;
    tLogic* mOwner;
    IK::tIKCallbackPtr mTargetCallback;
    tSolver mSolver;
    // -1: the chain hangs from the model origin.
    s32 mRootParentBone = 0;
    s32 mFirstBone = -1;
    s32 mEndBone = -1;
    f32 mIKBlendInRate;
    f32 mIKBlendOutRate;
    f32 mCoolDown;
    f32 mCoolDownTimer = -1.0f;
    f32 mIKBlend = 0.0f;
    u16 mContactResult = 0;
    // Per bone of the animation's list: its parent's skeleton index (-1: none) and its own.
    tDynamicArray<s32> mParents;
    tDynamicArray<s32> mBones;
    tDynamicArray<Math::tPRSXformf> mIKPose;
    tDynamicArray<Math::tPRSXformf> mAnimatedPose;
};

class tIKCCDTrack final : public tIKSolverTrack<IK::tCCDSolver>
{
public:
    tIKCCDTrack(const tIKAnimTrackDesc& desc, const lip::tSkeletonFile& file);
    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;
    // See tIKLimbTrack::fPush.
    static bool fPush(const tIKAnimTrackDesc& desc, tAnimatedSkeleton& skeleton);
};

class tIKLimbTrack final : public tIKSolverTrack<IK::tLimbSolver>
{
public:
    tIKLimbTrack(const tIKAnimTrackDesc& desc, const lip::tSkeletonFile& file);
    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;
    // Removes the IK tracks with the descriptor's channel and group, then pushes the last of them
    // again (Reuse) or a new track as a post track. False, with nothing changed, when the
    // descriptor lacks its animation or owner or the skeleton its file.
    static bool fPush(const tIKAnimTrackDesc& desc, tAnimatedSkeleton& skeleton);
};
} // namespace Anim
} // namespace Ekr
