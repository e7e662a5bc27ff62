#pragma once

// A cylinder: its core along the local y axis, placed by the cylinder's frame. No vertices.

#include "engine/base/memory/tPooledObject.hpp"
#include "engine/math/tCylinder.hpp"
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
class tCylinderSupportMapping : public tSupportMapping,
                                public tPooledObject<tCylinderSupportMapping, 64, 1, true>
{
public:
    static constexpr const char* cPoolName = "tCylinderSupportMapping";
    static const tSupportMappingClassToken cClassToken;

    tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept override;

    // An empty handle when the pool gives no memory.
    static tRefCounterPtr<tCylinderSupportMapping> fCreate(const Math::tCylinderf& cylinder,
                                                           f32 margin) noexcept;

    // The transform becomes parent × the cylinder's frame.
    void fSetTransform(const Math::tMat3f& parent) noexcept override;
    bool fHasVertices() const noexcept override;
    // The rim point of the end the direction points to (the - end for a direction across the
    // axis), out along the direction's part across the axis (local x when it has none). Id -1.
    tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept override;

    // Takes a changed cylinder; the margin stays (the transform follows at the next
    // fSetTransform).
    void fRebuild(const Math::tCylinderf& cylinder) noexcept;

private:
    tCylinderSupportMapping(const Math::tCylinderf& cylinder, f32 margin) noexcept : tSupportMapping(margin)
    {
        fRebuild(cylinder);
    }

    f32 mRadius;
    Math::tMat3f mLocalTransform;
    Math::tVec3f mHalfAxis;
};
} // namespace Ekr
