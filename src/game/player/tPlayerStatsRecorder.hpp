#pragma once

// Turns a player's gameplay events into increments of its session statistics: kills (with
// their per-type, weak-point, overkill, close-call and assist statistics), enemies that reach
// the goal (counted per unit type as well) and overcharges. It keeps no counters of its own.
// Made anew with every level's statistics.

#include "game/player/stats/tPlayerKill.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
class tPlayer;
class tGameSessionStats;

class tPlayerStatsRecorder : public Ekr::tRefCounter
{
public:
    // An enemy that reached the goal: its unit type, its kind (tKillVictim's kinds) and, for a
    // vehicle a player drives, that player.
    struct tGoalReach
    {
        Ekr::s32 mType = 0;
        Ekr::s32 mKind = 3;
        tPlayer* mController = nullptr;
    };

    // Records for the player's statistics; the player is not owned.
    explicit tPlayerStatsRecorder(tPlayer& owner) noexcept : mOwner(owner) {}

    tGameSessionStats& fStats() const noexcept;

    // An enemy unit reached the goal: ENEMIES_REACHED_GOAL and the type's REACHED_TOY_BOX
    // statistic; a driven vehicle counts for its driver; in versus play the owner loses a
    // ticket and the first other player is dealt one.
    void fOnReachedGoal(const tGoalReach& unit);
    void fOnOverchargeStarted();
    // While the owner's overcharge runs, its time grows by dt.
    void fOnOverchargeFrame(Ekr::f32 dt);
    void fOnOverchargeEnded() {}
    // A kill credited to the owner, with the damage of the killing hit: KILLS and what the
    // kill earns besides. The flags tell whether it was an overkill, an assist and the kill of
    // a special character (and, for the kill event, a payback and a close call).
    void fOnKill(const tKillContext& context, const tKillVictim& killed, Ekr::f32 damage,
                 bool killedByCurrentUnit, bool& overkill, bool& assist, bool& specialCharacter);
    // The same with every flag in one record.
    tKillStatFlags fOnKill(const tKillContext& context, const tKillVictim& killed, Ekr::f32 damage,
                           bool killedByCurrentUnit);

    // The statistic of a family for a unit type ("SESSION_STATS_REACHED_TOY_BOX_" followed by
    // the type's name); empty for the types without one (none and the two placeholders).
    static Ekr::tStringPtr fPerTypeStat(const char* prefix, Ekr::s32 unitType);

private:
    void fAdd(const Ekr::tStringPtr& id) const;

    tPlayer& mOwner;
};
using tPlayerStatsRecorderPtr = Ekr::tRefCounterPtr<tPlayerStatsRecorder>;

} // namespace Gav
