#pragma once

// A player's statistics for the session: named values that the game raises as the player plays.
// Each change is told to the listeners, among them the player's climbing display, which this
// object makes; resetting the statistics also invalidates the display's boards so that they
// read their rows afresh.

#include "engine/app/steam/tPlayerClimbingDisplay.hpp"
#include "engine/app/steam/tSessionStatsListener.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/user/tUser.hpp"

#include <unordered_map>
#include <vector>

namespace Gav
{
class tGameSessionStats : public Ekr::tSessionStats
{
public:
    // For the user (may be null); the display reads through the given Steam services (the
    // game's own when null).
    explicit tGameSessionStats(Ekr::tUser* user, Ekr::tSteamServices* services = nullptr);
    ~tGameSessionStats() override;
    tGameSessionStats(const tGameSessionStats&) = delete;
    tGameSessionStats& operator=(const tGameSessionStats&) = delete;

    Ekr::tUser* fUser() const override { return mUser.fGetRawPtr(); }

    // Sets a statistic and tells every listener of the change.
    void fSetStat(const Ekr::tStringPtr& statId, Ekr::f32 value);
    void fAddToStat(const Ekr::tStringPtr& statId, Ekr::f32 amount)
    {
        fSetStat(statId, fStat(statId) + amount);
    }
    Ekr::f32 fStat(const Ekr::tStringPtr& statId) const;
    // Forgets every value and makes the climbing boards read again.
    void fResetStats();

    void fAddListener(Ekr::tSessionStatsListener* listener);
    void fRemoveListener(Ekr::tSessionStatsListener* listener);
    Ekr::tPlayerClimbingDisplay& fClimbingDisplay() noexcept { return *mClimbing; }
    // Once a frame: the climbing display's update.
    void fTick();

private:
    struct tNameHash
    {
        std::size_t operator()(const Ekr::tStringPtr& name) const noexcept { return name.fId(); }
    };
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    std::unordered_map<Ekr::tStringPtr, Ekr::f32, tNameHash> mStats;
    std::vector<Ekr::tRefCounterPtr<Ekr::tSessionStatsListener>> mListeners;
    Ekr::tPlayerClimbingDisplayPtr mClimbing;
};
} // namespace Gav
