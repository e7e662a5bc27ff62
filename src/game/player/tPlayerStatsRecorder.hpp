#pragma once

// Turns a player's gameplay events into increments of its session statistics: enemies that
// reach the goal (counted per unit type as well), kills and overcharges. Made anew with every
// level's statistics.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <vector>

namespace Gav
{
class tPlayer;

class tPlayerStatsRecorder : public Ekr::tRefCounter
{
public:
    // Records for the player's statistics; the player is not owned.
    explicit tPlayerStatsRecorder(tPlayer& owner) noexcept : mOwner(owner) {}

    // An enemy unit of the type reached the goal.
    void fOnReachedGoal(Ekr::s32 unitType);
    void fOnOverchargeStarted();
    void fOnOverchargeFrame(Ekr::f32 dt);
    void fOnOverchargeEnded() {}
    // The player killed a real unit of the type: KILLS, the type's "KILLED_" statistic (and
    // its versus one in versus play), and the payback, close-call and assist flags.
    void fOnKill(Ekr::s32 unitType, bool payback, bool closeCall, bool assist);

    // The statistic of a family for a unit type ("SESSION_STATS_REACHED_TOY_BOX_" followed by
    // the type's name); empty for the types without one (none and the two placeholders).
    static Ekr::tStringPtr fPerTypeStat(const char* prefix, Ekr::s32 unitType);

private:
    tPlayer& mOwner;
};
using tPlayerStatsRecorderPtr = Ekr::tRefCounterPtr<tPlayerStatsRecorder>;

} // namespace Gav
