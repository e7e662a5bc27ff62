#pragma once

// The ray visitor that keeps the nearest hit: objects ask their own ray test once the segment
// reaches their box; a later hit must be strictly nearer to replace an earlier one.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/spatial/tSpatialObject.hpp"

namespace Ekr
{
class tEntity;

struct tRayHitQuery
{
    Math::tVec3f mHitNormal{0.0f, 1.0f, 0.0f};
    f32 mHitFraction = 1e10f;
    tSpatialObject* mHitEntity = nullptr;
    // Entities that must not be hit, with everything below them.
    tGrowableArray<tEntity*> mIgnore;

    void fVisit(const Math::tRayf& segment, tSpatialObject& object);
};
} // namespace Ekr
