#pragma once

// A target a station hands to begin-fire: a lock-on or the entity under the reticle. Banks and
// the replicated weapon state pass it; the weapon holds it until its shot is taken. Its count
// is thread-safe because a station's targeting runs on run-list workers.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
struct tScreenTarget : Ekr::tThreadSafeRefCounter
{
    Ekr::tEntityWeakPtr mEntity;
    // The muzzle to fire from, -1 for any.
    Ekr::s32 mMuzzleIndex = -1;
    // The weapon should aim at the target again before its shot.
    Ekr::u32 mReAim = 0;
};

using tScreenTargetPtr = Ekr::tRefCounterPtr<tScreenTarget>;
} // namespace Gav
