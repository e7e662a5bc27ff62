/*
 * Plays one candidate track at a time by making the weighted pick the only child of a blend track,
 * so the base class does the stepping and blending. The constructor and fReset both go through
 * fChoose, which draws or follows the group counter, swaps the child and restarts it. fStep then
 * watches the picked track for its end. Followers read the counter when they choose, so the
 * group's start track has to choose before them.
 */
#include "engine/anim/motionmap/tRandomChoiceTrack.hpp"

#include "engine/anim/motionmap/tMotionMapTree.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace Ekr::Anim
{
tRandomChoiceTrack::tRandomChoiceTrack(std::vector<tChoice> choices, const tAnimTrackDesc& desc,
                                       tBlendSlot* reportTo, u32 seed, u32* groupCounter, bool groupStart)
    // The chosen track becomes the only child once chosen.
    : tBlendTrack(*std::make_unique<tAnimTrackList>(), desc), mChoices(std::move(choices)), mRandom(seed),
      mReportTo(reportTo), mGroupCounter(groupCounter), mGroupStart(groupStart)
{
    for (const tChoice& choice : mChoices)
    {
        mTotalWeight += choice.mWeight;
    }
    fChoose();
}

Rtti::tClassId tRandomChoiceTrack::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

tAnimTrack* tRandomChoiceTrack::fQueryDerived(Rtti::tClassId id) noexcept
{
    return id == fClassId() ? this : tBlendTrack::fQueryDerived(id);
}

// Walks the weights until the draw is used up. With weights 1, 2, 1 and index 1 excluded the total
// is 2; a random 0.75 gives 1.5, index 0 leaves 0.5, index 2 goes below zero and wins.
s32 tRandomChoiceTrack::fDraw(s32 excluded)
{
    const s32 count = static_cast<s32>(mChoices.size());
    f32 total = 0.0f;
    s32 last = -1;
    for (s32 i = 0; i < count; ++i)
    {
        if (i != excluded)
        {
            total += mChoices[static_cast<std::size_t>(i)].mWeight;
            last = i;
        }
    }
    f32 left = mRandom.fFloatZeroToOne() * total;
    for (s32 i = 0; i < count; ++i)
    {
        if (i == excluded)
        {
            continue;
        }
        left -= mChoices[static_cast<std::size_t>(i)].mWeight;
        if (left < 0.0f)
        {
            return i;
        }
    }
    // Rounding (or no positive weight) leaves the draw past the end: the last candidate.
    return last;
}

void tRandomChoiceTrack::fChoose()
{
    if (mChoices.empty())
    {
        mChosen = -1;
        return;
    }
    const u32 count = static_cast<u32>(mChoices.size());
    s32 chosen;
    if (mGroupCounter != nullptr && !mGroupStart)
    {
        // Clamped because group members may have fewer candidates: a counter of 5 with 3
        // candidates plays index 2.
        chosen = static_cast<s32>(std::min(*mGroupCounter, count - 1));
    }
    else
    {
        // The first choice has nothing to exclude, and a lone candidate must stay eligible or the
        // draw would return -1.
        chosen = fDraw(mChosen >= 0 && count > 1 ? mChosen : -1);
        if (mGroupCounter != nullptr)
        {
            *mGroupCounter = static_cast<u32>(chosen);
        }
    }
    mChosen = chosen;
    const tAnimTrackPtr& track = mChoices[static_cast<std::size_t>(chosen)].mTrack;
    tAnimTrackList& children = fChildren();
    if (children.fCount() == 0)
    {
        children.fPushBack(track);
    }
    else
    {
        children[0] = track;
    }
    track->fReset();
}

void tRandomChoiceTrack::fReset()
{
    fChoose();
}

void tRandomChoiceTrack::fStep(tAnimatedSkeleton& skeleton, f32 dt, s32 wrap, f32 parentWeight)
{
    tBlendTrack::fStep(skeleton, dt, wrap, parentWeight);
    if (mChosen < 0)
    {
        return;
    }
    tAnimTrack& chosen = *mChoices[static_cast<std::size_t>(mChosen)].mTrack;
    if (chosen.fReachedEnd() && !chosen.fEndReported())
    {
        tBlendSlot::fReportOneShotEnd(mReportTo);
        chosen.fSetEndReported();
    }
}

void tRandomChoiceTrack::fDebugName(std::ostream& out, u32 indent) const
{
    fWriteDebugName(out, indent, "RandomChoiceTrack");
}
} // namespace Ekr::Anim
