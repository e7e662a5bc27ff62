#pragma once

// What a height-field or mesh collision shape asks of the scene object whose triangles it stands
// for: the object's combined world box, the world-space triangles its own search finds near a
// box, and the object itself for a counted reference. The triangle query may be called from
// worker threads for different boxes at the same time.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tTriangle.hpp"

namespace Ekr
{
class tTriangleSource
{
public:
    // The box of every triangle, in world space.
    virtual Math::tAabbf fTriangleSourceBox() = 0;
    // Appends every triangle the source finds overlapping the world box, in world space.
    virtual void fTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) = 0;
    // The object that the shape keeps alive while it refers to the source.
    virtual tThreadSafeRefCounter& fTriangleSourceObject() noexcept = 0;

protected:
    ~tTriangleSource() = default;
};
} // namespace Ekr
