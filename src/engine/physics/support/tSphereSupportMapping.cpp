/*
 * Puts the whole radius into the core, so a support point lies on the sphere's surface and carries
 * no vertex id to look up later.
 */
#include "engine/physics/support/tSphereSupportMapping.hpp"

namespace Ekr
{
const tSupportMappingClassToken tSphereSupportMapping::cClassToken{"tSphereSupportMapping"};

tSupportMapping* tSphereSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tRefCounterPtr<tSphereSupportMapping> tSphereSupportMapping::fCreate(f32 radius) noexcept
{
    return tRefCounterPtr<tSphereSupportMapping>(new tSphereSupportMapping(radius));
}

bool tSphereSupportMapping::fHasVertices() const noexcept
{
    return false;
}

tSupportPoint tSphereSupportMapping::fLocalSupport(const Math::tVec3f& direction) const noexcept
{
    const f32 length = fLengthInDouble(direction);
    // The check avoids dividing by a near-zero length. Otherwise the direction's length drops out:
    // (0, 0, -5) with radius 2 gives (0, 0, -2).
    const Math::tVec3f unit = Math::fIsNearZero(length) ? Math::tVec3f::cYAxis : direction / length;
    return {unit * mRadius, -1};
}
} // namespace Ekr
