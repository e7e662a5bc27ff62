#pragma once

// What the level asks of a goal box, the defended object of a level: whether a point lies in its
// zone, to take the ends of the paths that finish there, to hear that the level registered it,
// and its part in the team's shared hit points. The goal box's unit answers it through
// tLevelUnit::fGoalBox.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tLevelUnit;

class tLevelGoalBox
{
public:
    virtual ~tLevelGoalBox() = default;

    // The entity's goal box, null when its unit is none.
    static tLevelGoalBox* fFromEntity(Ekr::tEntity* entity) noexcept;

    // The point lies in the goal box's zone (faces included); false without a zone.
    virtual bool fZoneContains(const Ekr::Math::tVec3f& point) const = 0;
    // A path ends in the zone at this waypoint.
    virtual void fAddPathPoint(Ekr::tEntity* waypoint) = 0;
    // The level registered the goal box: its health display is refreshed.
    virtual void fOnRegistered() = 0;
    // Another goal box of the team was hurt: this one takes its hit points and flashes.
    virtual void fTakeTeamHitPoints(Ekr::f32 hitPoints) = 0;
    virtual Ekr::f32 fGoalBoxHitPoints() const = 0;
    virtual Ekr::f32 fGoalBoxMaxHitPoints() const = 0;
    // Hit points over the maximum, 0..1.
    virtual Ekr::f32 fGoalBoxHealthFraction() const = 0;
    // An enemy unit reached the goal box; a goal box that keeps no score ignores it.
    virtual void fOnEnemyReached(tLevelUnit&) {}
    // The level stops every goal box from taking damage at the match end, and at the end of the
    // presentation deals the destroyed one the rest of its hit points.
    virtual void fSetGoalBoxTakesDamage(bool) {}
    virtual void fTakeRemainingDamage() {}
};
} // namespace Gav
