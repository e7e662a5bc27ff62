#pragma once

// The track that plays one of several candidate tracks, chosen by weight. It chooses when it is
// made and again whenever it is restarted; a re-choice among two or more candidates never takes
// the one playing. The draw comes from the track's own generator, seeded at construction, so a
// seed repeats its picks.
//
// Tracks of one random group share a counter: the group's start track writes its pick there,
// the others play the candidate at that index (the last one when the group's pick is beyond
// them). When the chosen track reaches its end, the end is reported up the motion map once.

#include "engine/anim/tracks/tBlendTrack.hpp"
#include "engine/math/tRandom.hpp"

#include <vector>

namespace Ekr::Anim
{
class tBlendSlot;

class tRandomChoiceTrack : public tBlendTrack
{
public:
    struct tChoice
    {
        f32 mWeight;
        tAnimTrackPtr mTrack;
    };

    // `reportTo` (may be null) hears the chosen track's end. `groupCounter` (may be null) links
    // the track to a random group; `groupStart` makes it the one that draws.
    tRandomChoiceTrack(std::vector<tChoice> choices, const tAnimTrackDesc& desc, tBlendSlot* reportTo,
                       u32 seed, u32* groupCounter = nullptr, bool groupStart = false);

    static Rtti::tClassId fClassId() noexcept;
    tAnimTrack* fQueryDerived(Rtti::tClassId id) noexcept override;

    // Chooses again and restarts the chosen track.
    void fReset() override;
    void fStep(tAnimatedSkeleton& skeleton, f32 dt, s32 wrap, f32 parentWeight) override;
    void fDebugName(std::ostream& out, u32 indent) const override;

    // The index of the candidate playing; -1 with no candidates.
    s32 fChosen() const noexcept { return mChosen; }
    u32 fChoiceCount() const noexcept { return static_cast<u32>(mChoices.size()); }
    f32 fTotalWeight() const noexcept { return mTotalWeight; }

private:
    void fChoose();
    // A weighted draw over every candidate but `excluded` (-1: none).
    s32 fDraw(s32 excluded);

    std::vector<tChoice> mChoices;
    f32 mTotalWeight = 0.0f;
    s32 mChosen = -1;
    tRandom mRandom;
    tBlendSlot* mReportTo;
    u32* mGroupCounter;
    bool mGroupStart;
};
} // namespace Ekr::Anim
