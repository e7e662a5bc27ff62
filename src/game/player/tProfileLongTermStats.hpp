#pragma once

// The long-term statistics of a player's profile as the session statistics read them: the
// totals of every hero's record and of the selected hero's. It reads through the player's hold
// on its profile, so a profile replaced by a load or a reset is read from then on.

#include "game/player/tGameSessionStats.hpp"
#include "game/profile/tPlayerProfile.hpp"

namespace Gav
{
class tProfileLongTermStats final : public tLongTermStats
{
public:
    explicit tProfileLongTermStats(const tPlayerProfile& profile) noexcept : mProfile(profile) {}

    Ekr::f32 fSum(const Ekr::tStringPtr& id) const override { return mProfile.fProfile().fStatSum(id); }
    Ekr::f32 fHeroValue(const Ekr::tStringPtr& id) const override
    {
        return mProfile.fProfile().fHeroStat(id);
    }
    bool fHeroHas(const Ekr::tStringPtr& id) const override { return mProfile.fProfile().fHeroHasStat(id); }

private:
    const tPlayerProfile& mProfile;
};
} // namespace Gav
