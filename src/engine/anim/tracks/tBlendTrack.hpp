#pragma once

// The track that holds other tracks. Upper children cover lower ones: the walk from the top
// down stops at the child whose full weight fills the stack (the cut), and only the cut child
// (with the share of its weight that shows) and the children above it are evaluated. A child
// of another kind than the blend track (partial or additive under a full one) goes through a
// scratch pose and is blended back with its weight. The skeleton's root track is a blend track.

#include "engine/anim/tracks/tAnimTrack.hpp"
#include "engine/anim/tracks/tPose.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

namespace Ekr::Anim
{
using tAnimTrackPtr = tRefCounterPtr<tAnimTrack>;
using tAnimTrackList = tGrowableArray<tAnimTrackPtr>;

class tBlendTrack : public tAnimTrack
{
public:
    // Takes over the children (the caller's list is left empty) with the references it held.
    tBlendTrack(tAnimTrackList& children, const tAnimTrackDesc& desc);
    ~tBlendTrack() override;

    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;

    void fApplyBlend(f32& full, f32& partial, f32& additive) override;
    void fEvaluate(tPose& pose, tAnimatedSkeleton& skeleton, f32 weight, f32& accumulated) override;
    void fOnPushed(tAnimatedSkeleton& skeleton) override;
    // Resets every child; the blend track's own time and blend stay.
    void fReset() override;
    bool fIsActive() const override;
    void fDebugName(std::ostream& out, u32 indent) const override;
    void fDebugText(std::ostream& out, u32 indent) const override;
    void fStep(tAnimatedSkeleton& skeleton, f32 dt, s32 wrap, f32 parentWeight) override;
    void fCapture(tGrowableArray<tTrackSnapshot>& list) const override;

    tAnimTrackList& fChildren() noexcept { return mChildren; }
    const tAnimTrackList& fChildren() const noexcept { return mChildren; }
    s32 fCutIndex() const noexcept { return mCutIndex; }
    f32 fCutFraction() const noexcept { return mCutFraction; }

private:
    tAnimTrackList mChildren;
    s32 mCutIndex = 0;
    f32 mCutFraction = 1.0f;
    tPose mScratch;
};

// The kind compared in evaluation: 0 with ANIM_TRACK_DIRECT_EVAL, else the partial and
// additive bits.
constexpr u32 fBlendKind(u32 flags) noexcept
{
    return (flags & ANIM_TRACK_DIRECT_EVAL) != 0 ? 0u : (flags & (ANIM_TRACK_PARTIAL | ANIM_TRACK_ADDITIVE));
}
} // namespace Ekr::Anim
