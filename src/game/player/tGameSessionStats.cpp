#include "game/player/tGameSessionStats.hpp"

#include <algorithm>

namespace Gav
{
tGameSessionStats::tGameSessionStats(Ekr::tUser* user, Ekr::tSteamServices* services)
    : mUser(user), mClimbing(new Ekr::tPlayerClimbingDisplay(this, services))
{
    fAddListener(mClimbing.fGetRawPtr());
}

tGameSessionStats::~tGameSessionStats() = default;

Ekr::f32 tGameSessionStats::fStat(const Ekr::tStringPtr& statId) const
{
    const auto found = mStats.find(statId);
    return found != mStats.end() ? found->second : 0.0f;
}

void tGameSessionStats::fSetStat(const Ekr::tStringPtr& statId, Ekr::f32 value)
{
    Ekr::tStatChange change;
    change.mStatId = statId;
    change.mOldValue = fStat(statId);
    change.mNewValue = value;
    mStats[statId] = value;
    // A listener may remove itself while it hears the change.
    const std::vector<Ekr::tRefCounterPtr<Ekr::tSessionStatsListener>> listeners = mListeners;
    for (const Ekr::tRefCounterPtr<Ekr::tSessionStatsListener>& listener : listeners)
    {
        listener->fOnStatChanged(change);
    }
}

void tGameSessionStats::fResetStats()
{
    mStats.clear();
    for (const Ekr::tSingleBoardClimbingInfoPtr& board : mClimbing->fBoards())
    {
        board->fInvalidate();
    }
}

void tGameSessionStats::fAddListener(Ekr::tSessionStatsListener* listener)
{
    if (listener != nullptr)
    {
        mListeners.emplace_back(listener);
    }
}

void tGameSessionStats::fRemoveListener(Ekr::tSessionStatsListener* listener)
{
    mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                    [listener](const Ekr::tRefCounterPtr<Ekr::tSessionStatsListener>& held)
                                    { return held.fGetRawPtr() == listener; }),
                     mListeners.end());
}

void tGameSessionStats::fTick()
{
    mClimbing->fUpdate();
}
} // namespace Gav
