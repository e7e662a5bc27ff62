#pragma once

// A contact found by the convex queries and the collision agents, in world space: the point,
// the unit normal pointing from shape B towards shape A, and the depth (positive when the
// shapes overlap; for a ray pair, the hit fraction).

#include "engine/math/tVector.hpp"

namespace Ekr
{
struct tNewContact
{
    Math::tVec3f mPoint{0.f};
    Math::tVec3f mNormal{0.f, 1.f, 0.f};
    f32 mDepth = 0.f;
};
} // namespace Ekr
