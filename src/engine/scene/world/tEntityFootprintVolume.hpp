#pragma once

// A volume of the navigation graph builder that follows an entity: its footprint, the unit
// circle x² + z² < 1 of the entity's object space, which the entity's scale and turn about the
// vertical make an ellipse on the ground. The volume set tests points against it and looks for
// its nearest point by clamping points into it.

#include "engine/math/tVector.hpp"

namespace Ekr
{
class tEntity;

struct tEntityFootprintVolume
{
    tEntity* mEntity = nullptr;

    // The point itself when it lies over the footprint (at any height); otherwise the point at
    // the entity's height where the horizontal way from the point to the entity enters the
    // footprint; the entity's position when that way does not meet it. An entity whose matrix
    // cannot be inverted has every point over its footprint.
    Math::tVec3f fClampPoint(const Math::tVec3f& point) const;
};
} // namespace Ekr
