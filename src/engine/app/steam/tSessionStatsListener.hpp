#pragma once

// The engine's side of a player's session statistics: the statistics object answers its local
// user and tells its listeners when a statistic changes. The game's statistics derive from
// `tSessionStats`; the engine's listeners (the climbing display) from `tSessionStatsListener`.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tUser;

// One change of one statistic.
struct tStatChange
{
    tStringPtr mStatId;
    f32 mOldValue = 0.0f;
    f32 mNewValue = 0.0f;
};

class tSessionStats
{
public:
    virtual ~tSessionStats() = default;
    // The player's user, or null.
    virtual tUser* fUser() const = 0;
};

class tSessionStatsListener : public tThreadSafeRefCounter
{
public:
    explicit tSessionStatsListener(tSessionStats* owner) noexcept : mOwner(owner) {}

    virtual void fOnStatChanged(const tStatChange& change) = 0;

    tSessionStats* fOwner() const noexcept { return mOwner; }

protected:
    tSessionStats* mOwner;
};
} // namespace Ekr
