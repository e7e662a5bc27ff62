#pragma once

// A single point as the core, with a margin: a sphere shape, or the moving point of a ray cast.
// Its one vertex has id 0.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
class tPointSupportMapping : public tSupportMapping, public tPooledObject<tPointSupportMapping, 64, 1, true>
{
public:
    static constexpr const char* cPoolName = "tPointSupportMapping";
    static const tSupportMappingClassToken cClassToken;

    tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept override;

    // An empty handle when the pool gives no memory.
    static tRefCounterPtr<tPointSupportMapping> fCreate(const Math::tVec3f& point, f32 margin) noexcept;

    tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept override;
    Math::tVec3f fLocalCentre() const noexcept override;
    // The point, whatever the id.
    void fLocalVertex(tSupportPoint& point) const noexcept override;

    void fSet(const Math::tVec3f& point, f32 margin) noexcept;
    void fSetPoint(const Math::tVec3f& point) noexcept { mPoint = point; }
    const Math::tVec3f& fPoint() const noexcept { return mPoint; }

protected:
    tPointSupportMapping(const Math::tVec3f& point, f32 margin) noexcept
        : tSupportMapping(margin), mPoint(point)
    {
    }

    Math::tVec3f mPoint;
};
} // namespace Ekr
