#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
const tSupportMappingClassToken tSupportMapping::cClassToken{"tSupportMapping"};

tSupportMapping* tSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : nullptr;
}

void tSupportMapping::fSetTransform(const Math::tMat3f& parent) noexcept
{
    mTransform = parent;
}

bool tSupportMapping::fHasVertices() const noexcept
{
    return true;
}

Math::tVec3f tSupportMapping::fLocalCentre() const noexcept
{
    return Math::tVec3f(0.f);
}

void tSupportMapping::fLocalVertex(tSupportPoint&) const noexcept {}

tSupportPoint tSupportMapping::fSupport(const Math::tVec3f& direction) const noexcept
{
    tSupportPoint point = fLocalSupport(mTransform.fInverseXformVector(direction));
    point.mPoint = mTransform.fXformPoint(point.mPoint);
    return point;
}

Math::tVec3f tSupportMapping::fCentre() const noexcept
{
    return mTransform.fXformPoint(fLocalCentre());
}

void tSupportMapping::fVertex(tSupportPoint& point) const noexcept
{
    fLocalVertex(point);
    point.mPoint = mTransform.fXformPoint(point.mPoint);
}
} // namespace Ekr
