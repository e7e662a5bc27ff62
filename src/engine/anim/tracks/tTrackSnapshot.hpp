#pragma once

// A record, by value, of a track pushed on a skeleton: its descriptor, the animation it plays
// (by pack path and index), its blend state and, for a blend track, its children. A skeleton
// keeps such a history while its unit's network sync asks for it. Only key-frame and blend
// tracks can be recorded; other kinds are left out.

#include "engine/anim/tracks/tAnimTrackDesc.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

namespace Ekr::Anim
{
class tAnimTrack;

struct tTrackSnapshot
{
    static constexpr u8 cKeyFrameTrack = 0;
    static constexpr u8 cBlendTrack = 1;
    static constexpr u8 cEmpty = 3;

    u8 mKind = cEmpty;
    tAnimTrackDesc mDesc;
    // The animation pack holding the animation of a key-frame track, and its index there.
    tFilePathPtr mPackPath;
    u8 mAnimIndex = 0;
    // The children of a blend track, bottom up.
    tGrowableArray<tTrackSnapshot> mChildren;
    // Blend-in level, blend-out level, time scale, blend scale.
    f32 mState[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Appends a fresh record of the kind with the track's descriptor and state; the record, or null
// when the list could not grow.
tTrackSnapshot* fAppendSnapshot(tGrowableArray<tTrackSnapshot>& list, const tAnimTrack& track, u8 kind);
// Appends a snapshot of the track (nothing for kinds that cannot be recorded).
void fCaptureTrack(tGrowableArray<tTrackSnapshot>& list, const tAnimTrack& track);
} // namespace Ekr::Anim
