/*
 * Runs a stack of child tracks as if it were one track. fStep hands time and weight down,
 * fApplyBlend walks the children from the top to find the cut and to settle this track's own
 * flags, and fEvaluate then mixes the visible children into the pose. The cut index, the cut
 * fraction and the flags carry the result from one call to the next, so fApplyBlend must run after
 * each fStep and before fEvaluate. Capture and debug output walk the same children without
 * changing them.
 */
#include "engine/anim/tracks/tBlendTrack.hpp"

#include "engine/anim/tracks/tTrackSnapshot.hpp"

#include <algorithm>
#include <utility>

namespace Ekr::Anim
{
tBlendTrack::tBlendTrack(tAnimTrackList& children, const tAnimTrackDesc& desc) : tAnimTrack(desc)
{
    // The member is still empty here, so the swap is what leaves the caller's list empty.
    std::swap(mChildren, children);
}

tBlendTrack::~tBlendTrack() = default;

Rtti::tClassId tBlendTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tBlendTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tAnimTrack::fQueryDerived(id);
}

void tBlendTrack::fStep(tAnimatedSkeleton& skeleton, f32 dt, s32, f32 parentWeight)
{
    if (mChildren.fCount() == 0)
    {
        return;
    }
    const f32 weight = fWeight() * parentWeight;
    // Until fApplyBlend runs again, a fraction of 0 gives the lowest child no weight in fEvaluate.
    mCutIndex = 0;
    mCutFraction = 0.0f;
    for (const tAnimTrackPtr& child : mChildren)
    {
        child->fAdvance(skeleton, dt, weight);
    }
}

void tBlendTrack::fApplyBlend(f32& full, f32& partial, f32& additive)
{
    full = 0.0f;
    partial = 0.0f;
    additive = 0.0f;
    // These values stand when no child fills the stack: evaluation then starts at the bottom child
    // with its whole weight.
    mCutIndex = 0;
    mCutFraction = 1.0f;
    u32 collected = 0;
    u32 cleared = 0;
    for (u32 i = mChildren.fCount(); i-- > 0;)
    {
        tAnimTrack& child = *mChildren[i];
        f32 f = 0.0f, p = 0.0f, a = 0.0f;
        child.fApplyBlend(f, p, a);
        partial += p;
        additive += a;
        // Read only after the child's fApplyBlend, because a child that is itself a blend track
        // settles its flags in that call.
        const u32 childFlags = child.fFlags();
        if (f > 0.0f)
        {
            const f32 before = full;
            full += f;
            // One visible full child makes the whole track full, whatever partial or additive
            // children lie beside it.
            cleared |= ANIM_TRACK_PARTIAL | ANIM_TRACK_ADDITIVE;
            if (full >= 1.0f)
            {
                // The stack is full here: nothing below this child shows.
                mCutIndex = static_cast<s32>(i);
                // The cut child shows only what was still free. With 0.25 above it and a weight of
                // 1 of its own, that is (1 - 0.25) / 1 = 0.75.
                mCutFraction = (1.0f - before) / f;
                full = 1.0f;
                break;
            }
        }
        else
        {
            if (p > 0.0f)
            {
                // Each kind clears the other's bit, so a mix of partial and additive children ends
                // with neither and counts as full.
                collected |= childFlags & ANIM_TRACK_PARTIAL;
                cleared |= ANIM_TRACK_ADDITIVE;
            }
            if (a > 0.0f)
            {
                collected |= childFlags & ANIM_TRACK_ADDITIVE;
                cleared |= ANIM_TRACK_PARTIAL;
            }
        }
        collected |= childFlags & ANIM_TRACK_DIRECT_EVAL;
    }
    const f32 weight = fWeight();
    full *= weight;
    partial *= weight;
    additive *= weight;
    // A cleared bit wins over both the track's own flags and the collected ones.
    u32 flags = (fFlags() | collected) & ~cleared;
    if (full + partial + additive == 0.0f)
    {
        flags |= ANIM_TRACK_ZERO_WEIGHT;
    }
    else
    {
        flags &= ~static_cast<u32>(ANIM_TRACK_ZERO_WEIGHT);
    }
    fSetFlags(flags);
}

void tBlendTrack::fEvaluate(tPose& pose, tAnimatedSkeleton& skeleton, f32 weight, f32& accumulated)
{
    if ((fFlags() & ANIM_TRACK_ZERO_WEIGHT) != 0 || mChildren.fCount() == 0)
    {
        return;
    }
    const f32 c = fWeight() * weight;
    if (c <= 0.0f)
    {
        return;
    }
    const u32 kind = fBlendKind(fFlags());
    // The index is bounded by the count because fChildren() lets callers change the list after the
    // cut was found.
    const u32 first = std::min(static_cast<u32>(std::max(mCutIndex, 0)), mChildren.fCount());
    for (u32 i = first; i < mChildren.fCount(); ++i)
    {
        tAnimTrack& child = *mChildren[i];
        const f32 childWeight = i == first ? mCutFraction * c : c;
        const u32 childFlags = child.fFlags();
        if ((childFlags & ANIM_TRACK_ZERO_WEIGHT) != 0)
        {
            continue;
        }
        if (fBlendKind(childFlags) == kind)
        {
            // A child of the same kind writes straight into the caller's pose and shares its
            // accumulated weight, so siblings average with each other.
            child.fEvaluate(pose, skeleton, childWeight, accumulated);
            continue;
        }
        const bool additive = (childFlags & ANIM_TRACK_ADDITIVE) != 0;
        if (additive)
        {
            // An additive child starts from identity, so the scratch pose holds nothing but its
            // own offset. Other kinds start from a copy of the pose, which keeps the bones they do
            // not drive.
            mScratch.fResetToIdentity(pose.fBoneCount());
        }
        else
        {
            mScratch.fAssignBones(pose);
            mScratch.mRoot = pose.mRoot;
        }
        // The child gets weight 1 and an accumulator of its own, so `local` comes back as its own
        // weight. That weight is then applied once, by the factor: 0.5 x 1 moves a bone at 2 half
        // way to 4, to 3.
        f32 local = 0.0f;
        child.fEvaluate(mScratch, skeleton, 1.0f, local);
        if (local > 0.0f)
        {
            const f32 factor = local * childWeight;
            if (additive)
            {
                pose.fBlendAdditive(mScratch, factor);
            }
            else
            {
                pose.fBlend(mScratch, factor);
            }
        }
    }
}

void tBlendTrack::fOnPushed(tAnimatedSkeleton& skeleton)
{
    for (const tAnimTrackPtr& child : mChildren)
    {
        child->fOnPushed(skeleton);
    }
}

void tBlendTrack::fReset()
{
    for (const tAnimTrackPtr& child : mChildren)
    {
        child->fReset();
    }
}

bool tBlendTrack::fIsActive() const
{
    if (fBlendScale() <= 0.0f)
    {
        return false;
    }
    // For an empty list this is false, so a track without children is inactive.
    return std::any_of(mChildren.begin(), mChildren.end(),
                       [](const tAnimTrackPtr& child) { return child->fIsActive(); });
}

void tBlendTrack::fDebugName(std::ostream& out, u32 indent) const
{
    if (fIsActive())
    {
        tAnimTrack::fDebugName(out, indent);
    }
}

void tBlendTrack::fDebugText(std::ostream& out, u32 indent) const
{
    if (!fIsActive())
    {
        return;
    }
    tAnimTrack::fDebugText(out, indent);
    // Starts at the same child as fEvaluate, so covered children are left out of the text.
    const u32 first = std::min(static_cast<u32>(std::max(mCutIndex, 0)), mChildren.fCount());
    for (u32 i = first; i < mChildren.fCount(); ++i)
    {
        mChildren[i]->fDebugName(out, indent + 1);
        mChildren[i]->fDebugText(out, indent + 1);
    }
}

void tBlendTrack::fCapture(tGrowableArray<tTrackSnapshot>& list) const
{
    tTrackSnapshot* record = fAppendSnapshot(list, *this, tTrackSnapshot::cBlendTrack);
    if (record == nullptr)
    {
        return;
    }
    for (const tAnimTrackPtr& child : mChildren)
    {
        // Children append to the record's own list, which nests the snapshots like the tracks and
        // leaves `list` unchanged while `record` is in use.
        child->fCapture(record->mChildren);
    }
}
} // namespace Ekr::Anim
