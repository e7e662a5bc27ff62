#pragma once

// The flight box of a team: the air space the level registered for it, an oriented box shape
// the aircraft and helicopters a player flies are kept in. A point is measured in the box's own
// axes against its object-space box.

#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
struct tVehicleFlightBox
{
    // The box of the team in the current level, null without a level or a box.
    static const Ekr::tEntity* fOfTeam(Ekr::s32 team) noexcept;
    // True when the point lies in the box. Otherwise `clamped` is the point clamped into the box
    // in the box's own axes (moved back into the world), and `above` tells whether the point lies
    // over the box's top.
    static bool fTest(const Ekr::tEntity& box, const Ekr::Math::tVec3f& point, Ekr::Math::tVec3f& clamped,
                      bool& above) noexcept;
    // The world bounds of the box's eight corners.
    static Ekr::Math::tAabbf fWorldBounds(const Ekr::tEntity& box) noexcept;
};
} // namespace Gav
