#pragma once

// The HUD's climbing panels, published as "ClimbingLeaderboards": for each local player one of
// the level's leaderboards at a time with the player's standing on it. When a new level starts
// the boards that rank a real-time, non-temporary statistic shown by the climbing display are
// handed to every local player's climbing state (tGameSessionStats); the movie then cycles each
// player's boards through the functions here, naming the player by local index.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/user/tDataValue.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tPlayer;

class tClimbingLeaderboards
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tClimbingLeaderboards";
    static constexpr const char* cInstanceName = "ClimbingLeaderboards";

    static tClimbingLeaderboards& fInstance();

    // "Sum" and "HeroSum" add, "Max" keeps the larger, any other kind the newer score.
    static Ekr::s32 fAggregateScores(const Ekr::tStringPtr& kind, Ekr::s32 older, Ekr::s32 newer) noexcept;
    // The value of the player's own row on a climbing board, which the first use of the
    // instance installs in the leaderboard layer when it has none: the board's score (older)
    // and the player's (newer) aggregated; only one of them an integer gives that one, neither
    // no value.
    static Ekr::tDataValue fAggregatedValue(uintptr_t context, const Ekr::tStringPtr& kind,
                                            const Ekr::tDataValue& boardValue,
                                            const Ekr::tDataValue& localValue);
    // The level's boards the panel shows, in order.
    static std::vector<Ekr::tStringPtr> fClimbingBoards(const std::vector<Ekr::tStringPtr>& levelBoards,
                                                        const Ekr::lip::tDataTable* boardTable);
    // A level other than the one seen: its climbing boards go to every local player, whose
    // statistic of each board is made to exist. False for the level already seen; once that
    // level is gone, any level is new (a later one may take its place in memory).
    bool fOnLevel(Ekr::tLogic* level, const std::vector<Ekr::tStringPtr>& levelBoards,
                  const Ekr::lip::tDataTable* boardTable, const std::vector<tPlayer*>& localPlayers);
    const Ekr::tLogic* fLevelSeen() const noexcept { return mLevelSeen.fGet(); }
    // The local player of index n; null past them.
    void fSetLocalPlayerSource(std::function<tPlayer*(Ekr::u32)> source) { mLocalPlayer = std::move(source); }
    tPlayer* fLocalPlayer(Ekr::s32 index) const;

    // "Enabled", the three durations and the per-player board cycle.
    static void fExportFuiInterface();

private:
    Ekr::tEntityWeakPtr mLevelSeen;
    std::function<tPlayer*(Ekr::u32)> mLocalPlayer;
};
} // namespace Gav
