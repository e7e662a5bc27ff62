/*
 * Turns a muzzle and an aim point into origin, length and unit direction, avoiding a division by a
 * length of nearly zero.
 */
#include "game/projectile/tBeamLogic.hpp"

#include <cmath>

namespace Gav
{
const Ekr::tLogicClassToken tBeamLogic::cClassToken{"tBeamLogic"};

void tBeamLogic::fSetBeam(const Ekr::Math::tVec3f& origin, const Ekr::Math::tVec3f& aim) noexcept
{
    mOrigin = origin;
    const Ekr::Math::tVec3f toAim = aim - origin;
    mLength = toAim.fLength();
    mDirection =
        std::fabs(mLength) <= 1.0e-6f ? Ekr::Math::tVec3f(0.0f, -1.0f, 0.0f) : toAim * (1.0f / mLength);
}
} // namespace Gav
