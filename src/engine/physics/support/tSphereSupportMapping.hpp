#pragma once

// A sphere around the mapping's origin as its whole core (margin 0): no vertices.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
class tSphereSupportMapping : public tSupportMapping, public tPooledObject<tSphereSupportMapping, 64, 2, true>
{
public:
    static constexpr const char* cPoolName = "tSphereSupportMapping";
    static const tSupportMappingClassToken cClassToken;

    tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept override;

    // An empty handle when the pool gives no memory.
    static tRefCounterPtr<tSphereSupportMapping> fCreate(f32 radius) noexcept;

    bool fHasVertices() const noexcept override;
    // The radius along the unit direction; (0, radius, 0) for a zero direction. Id -1.
    tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept override;

    f32 fRadius() const noexcept { return mRadius; }

protected:
    explicit tSphereSupportMapping(f32 radius) noexcept : tSupportMapping(0.f), mRadius(radius) {}

    f32 mRadius;
};
} // namespace Ekr
