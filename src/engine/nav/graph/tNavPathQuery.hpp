#pragma once

// A path query on a navigation graph: the caller fills start and goal; the graph fills the
// points snapped onto it, the point path (first point first), the node path (the goal's node
// first) and the time the query took.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
struct tNavPathQuery
{
    Math::tVec3f mStart{0.f, 0.f, 0.f};
    Math::tVec3f mGoal{0.f, 0.f, 0.f};
    Math::tVec3f mStartOnGraph{0.f, 0.f, 0.f};
    Math::tVec3f mGoalOnGraph{0.f, 0.f, 0.f};
    tGrowableArray<Math::tVec3f> mPoints;
    tGrowableArray<u32> mNodes;
    // Milliseconds; -1 before the first answer.
    f32 mTime = -1.f;
};
} // namespace Ekr
