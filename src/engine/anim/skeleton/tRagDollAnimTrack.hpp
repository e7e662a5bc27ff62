#pragma once

// The post track that hands a skeleton over to a rag doll. Pushed, it snaps the doll's bodies to
// the animated pose; after a short delay (Physics_Ragdoll_AnimVelTime) it snaps them again,
// starts a velocity capture and, one step later, ends it so the bodies move on with the
// animation's velocity. From then on the doll steps its push every frame, its joints are
// driven towards the animated pose's turns, and the skeleton's bone matrices are replaced by
// the bodies' frames in the doll's root frame; bones without a body keep their animated offset
// from their parent. No cross-fade: the track's blend is not applied. One rag-doll track per
// skeleton: a push removes the others.

#include "engine/anim/tracks/tAnimTrack.hpp"
#include "engine/base/containers/tDynamicArray.hpp"
#include "engine/math/tPRSXform.hpp"
#include "engine/physics/joints/tRagDoll.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr::Anim
{
class tRagDollAnimTrackDesc : public tAnimTrackDesc
{
public:
    // Both must be set for a push.
    tRagDoll* mDoll = nullptr;
    // Whose object-to-world matrix places the doll.
    tEntity* mEntity = nullptr;
    // Joint limits to apply at the push; none when empty.
    const tRagDollLimit* mLimits = nullptr;
    u32 mLimitCount = 0;
};

class tRagDollAnimTrack final : public tAnimTrack
{
public:
    tRagDollAnimTrack(const tRagDollAnimTrackDesc& desc, tAnimatedSkeleton& skeleton);
    ~tRagDollAnimTrack() override;

    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;
    void fPostEvaluate(tAnimatedSkeleton& skeleton) override;
    void fPostStep(f32 dt, tAnimatedSkeleton& skeleton) override;
    void fDebugName(std::ostream& out, u32 indent) const override;

    // Removes every rag-doll track of the skeleton and pushes a new one; false, with nothing
    // changed, without a doll, an entity or a skeleton file.
    static bool fPush(const tRagDollAnimTrackDesc& desc, tAnimatedSkeleton& skeleton);

    bool fActive() const noexcept { return mActive; }
    bool fStartPending() const noexcept { return mStartPending; }
    f32 fDelay() const noexcept { return mDelay; }

private:
    // Each body's bone frame in the doll's root frame.
    void fCaptureBodies();
    void fApplyToSkeleton(tAnimatedSkeleton& skeleton);
    // Gives the joint of every body with a parent body the drive target of the animated pose:
    // the bone's turn against the joint frame as it sits on the parent bone.
    void fSetJointTargets(const tDynamicArray<Math::tMat3f>& matrices);

    tRefCounterPtr<tRagDoll> mDoll;
    tRefCounterPtr<tEntity> mEntity;
    bool mActive = false;
    bool mStartPending = false;
    f32 mDelay;
    tDynamicArray<Math::tPRSXformf> mBodyTransforms;
    tDynamicArray<Math::tPRSXformf> mBoneTransforms;
    // Per skeleton bone, the first body driving it; -1 for none.
    tDynamicArray<s32> mBodyOfBone;
};
} // namespace Ekr::Anim
