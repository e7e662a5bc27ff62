#pragma once

// One triangle of a mesh or height field: its three corners are vertices 0, 1 and 2. The mesh
// agents write the corners before each query.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
class tTriangleSupportMapping : public tSupportMapping,
                                public tPooledObject<tTriangleSupportMapping, 64, 1, true>
{
public:
    static constexpr const char* cPoolName = "tTriangleSupportMapping";
    static const tSupportMappingClassToken cClassToken;

    tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept override;

    // An empty handle when the pool gives no memory.
    static tRefCounterPtr<tTriangleSupportMapping> fCreate(const Math::tVec3f& a, const Math::tVec3f& b,
                                                           const Math::tVec3f& c, f32 margin) noexcept;

    // The corner with the greatest dot product; equal products go to the higher index.
    tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept override;
    // The mean of the corners.
    Math::tVec3f fLocalCentre() const noexcept override;
    // The corner at ids 0 to 2, the origin for any other id.
    void fLocalVertex(tSupportPoint& point) const noexcept override;

    void fSetVertices(const Math::tVec3f& a, const Math::tVec3f& b, const Math::tVec3f& c) noexcept;

private:
    tTriangleSupportMapping(const Math::tVec3f& a, const Math::tVec3f& b, const Math::tVec3f& c,
                            f32 margin) noexcept
        : tSupportMapping(margin), mVertices{a, b, c}
    {
    }

    Math::tVec3f mVertices[3];
};
} // namespace Ekr
