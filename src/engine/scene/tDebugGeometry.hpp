#pragma once

// Where debug shapes go to be drawn this frame. The renderer installs its debug geometry at
// start-up; with none installed debug drawing does nothing. Implementations take their own lock:
// run-list workers draw too.

#include "engine/math/tAabb.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tDebugGeometry
{
public:
    virtual void fAddAabb(const Math::tAabbf& box, const Math::tVec4f& colour) = 0;
    virtual void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour) = 0;
    virtual void fAddSphere(const Math::tSpheref& sphere, const Math::tVec4f& colour) = 0;

    // The installed debug geometry, or null.
    static tDebugGeometry* fInstance() noexcept;
    static void fSetInstance(tDebugGeometry* geometry) noexcept;

protected:
    ~tDebugGeometry() = default;
};
} // namespace Ekr
