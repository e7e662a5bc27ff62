/*
 * Provides the class token and reports mVelocity whatever point is asked about.
 */
#include "engine/scene/shapes/tStandard.hpp"

namespace Ekr::Physics
{
const tPhysicalClassToken tStandard::cClassToken{"Standard"};

Math::tVec3f tStandard::fVelocityAt(const Math::tVec3f&) const noexcept
{
    return mVelocity;
}
} // namespace Ekr::Physics
