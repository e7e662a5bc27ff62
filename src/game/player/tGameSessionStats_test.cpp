#include "game/player/tGameSessionStats.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
class tRecordingListener : public Ekr::tSessionStatsListener
{
public:
    using tSessionStatsListener::tSessionStatsListener;
    void fOnStatChanged(const Ekr::tStatChange& change) override { mChanges.push_back(change); }
    std::vector<Ekr::tStatChange> mChanges;
};

TEST(GameSessionStats, ListenersHearEveryChangeWithItsOldValue)
{
    tGameSessionStats stats(nullptr);
    EXPECT_EQ(stats.fUser(), nullptr);
    const Ekr::tRefCounterPtr<tRecordingListener> listener(new tRecordingListener(&stats));
    stats.fAddListener(listener.fGetRawPtr());
    const Ekr::tStringPtr kills("Kills");
    stats.fSetStat(kills, 3.0f);
    stats.fAddToStat(kills, 2.0f);
    ASSERT_EQ(listener->mChanges.size(), 2u);
    EXPECT_EQ(listener->mChanges[1].mStatId, kills);
    EXPECT_EQ(listener->mChanges[1].mOldValue, 3.0f);
    EXPECT_EQ(listener->mChanges[1].mNewValue, 5.0f);

    stats.fResetStats();
    EXPECT_EQ(stats.fStat(kills), 0.0f);
    stats.fRemoveListener(listener.fGetRawPtr());
    stats.fSetStat(kills, 1.0f);
    EXPECT_EQ(listener->mChanges.size(), 2u);
}

TEST(GameSessionStats, ResettingInvalidatesTheClimbingBoards)
{
    tGameSessionStats stats(nullptr);
    stats.fClimbingDisplay().fSetBoards({Ekr::tStringPtr("Waves")});
    stats.fResetStats();
    EXPECT_EQ(stats.fClimbingDisplay().fBoards()[0]->fRefreshTime(), Ekr::Time::fEpoch());
    EXPECT_TRUE(stats.fClimbingDisplay().fBoards()[0]->fIsStale());
}
} // namespace
} // namespace Gav
