/*
 * Eases a copy towards its target by closing a share of the remaining gap on each update, so it
 * needs neither a start point nor a clock.
 */
#include "game/unit/net/tUnitNetSync.hpp"

#include <algorithm>

namespace Gav
{
void tNetTransformInterpolator::fSetInitial(const Ekr::Math::tVec3f& position,
                                            const Ekr::Math::tQuatf& orientation) noexcept
{
    mPosition = mTargetPosition = position;
    mOrientation = mTargetOrientation = orientation;
}

void tNetTransformInterpolator::fSetTarget(const Ekr::Math::tVec3f& position,
                                           const Ekr::Math::tQuatf& orientation) noexcept
{
    mTargetPosition = position;
    mTargetOrientation = orientation;
}

void tNetTransformInterpolator::fUpdate(Ekr::f32 dt) noexcept
{
    // A share of 0.25 takes a value from 0 towards 8 to 2, then to 3.5. The upper clamp keeps a
    // long frame from overshooting the target.
    const Ekr::f32 f = std::clamp(dt * cRate, 0.0f, 1.0f);
    mPosition = mPosition + (mTargetPosition - mPosition) * f;
    mOrientation = Ekr::Math::tQuatf::fSlerp(mOrientation, mTargetOrientation, f);
}

Ekr::Math::tMat3f tNetTransformInterpolator::fXForm() const noexcept
{
    Ekr::Math::tMat3f m = Ekr::Math::tMat3f::cIdentity;
    mOrientation.fToMatrix(m);
    m.fSetTranslation(mPosition);
    return m;
}
} // namespace Gav
