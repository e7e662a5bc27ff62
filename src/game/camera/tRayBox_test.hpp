#pragma once

// A test wall for the cameras' ray casts.

#include "engine/math/tAabb.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Gav
{
// A box that answers rays by where the segment enters it (slab test), as level geometry does.
class tWall : public Ekr::tSpatialEntity
{
public:
    explicit tWall(const Ekr::Math::tAabbf& box) : mBox(box) { fSetObjectSpaceBox(box); }
    void fRayCast(const Ekr::Math::tRayf& ray, Ekr::tRayCastHit& hit) override
    {
        float enter = 0.0f;
        float leave = 1.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float o = ray.mOrigin[axis];
            const float d = ray.mExtent[axis];
            if (std::fabs(d) < 1e-9f)
            {
                if (o < mBox.mMin[axis] || o > mBox.mMax[axis])
                {
                    return;
                }
                continue;
            }
            float a = (mBox.mMin[axis] - o) / d;
            float b = (mBox.mMax[axis] - o) / d;
            if (a > b)
            {
                std::swap(a, b);
            }
            enter = std::max(enter, a);
            leave = std::min(leave, b);
        }
        if (enter <= leave)
        {
            hit.mFraction = enter;
        }
    }
    Ekr::Math::tAabbf mBox;
};
} // namespace Gav
