/*
 * Copies a track's kind, descriptor and blend state into a new record at the end of a list, and
 * leaves it to the track's fCapture what gets recorded.
 */
#include "engine/anim/tracks/tTrackSnapshot.hpp"

#include "engine/anim/tracks/tAnimTrack.hpp"

namespace Ekr::Anim
{
tTrackSnapshot* fAppendSnapshot(tGrowableArray<tTrackSnapshot>& list, const tAnimTrack& track, u8 kind)
{
    tTrackSnapshot* record = list.fEmplaceBack();
    if (record == nullptr)
    {
        return nullptr;
    }
    // The pack path, animation index and children keep their defaults here.
    record->mKind = kind;
    record->mDesc = track.fDesc();
    record->mState[0] = track.fBlendInLevel();
    record->mState[1] = track.fBlendOutLevel();
    record->mState[2] = track.fTimeScale();
    record->mState[3] = track.fBlendScale();
    return record;
}

void fCaptureTrack(tGrowableArray<tTrackSnapshot>& list, const tAnimTrack& track)
{
    track.fCapture(list);
}
} // namespace Ekr::Anim
