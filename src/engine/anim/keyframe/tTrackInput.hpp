#pragma once

// The value script knows as "Anim.TrackInput": a kind and an index of an input of a track, with
// nothing that reads them yet.

#include "engine/base/core/Types.hpp"

namespace Ekr::Anim
{
struct tTrackInput
{
    u32 mKind = 0;
    s32 mIndex = -1;
};
} // namespace Ekr::Anim
