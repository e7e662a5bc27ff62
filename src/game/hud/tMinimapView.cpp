#include "game/hud/tMinimapView.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <cmath>

namespace Gav::Gui
{
namespace
{
Ekr::tDevVarBool gMinimapEnabled("Debug_Minimap_Enable", false);
} // namespace

bool tCompassEntry::fTakePosition(Ekr::f32 position, Ekr::f32 epsilon) noexcept
{
    if (position >= mPosition - epsilon && position <= mPosition + epsilon)
    {
        return false;
    }
    mPosition = position;
    return true;
}

bool tCompassEntry::fTakeState(Ekr::s32 state) noexcept
{
    if (state == mState)
    {
        return false;
    }
    mState = state;
    return true;
}

Ekr::f32 fCompassPosition(const Ekr::Math::tVec3f& toEntity, const Ekr::Math::tVec3f& forward) noexcept
{
    Ekr::Math::tVec3f direction = toEntity;
    const Ekr::f32 length = direction.fLength();
    if (std::fabs(length) <= 0.000001f)
    {
        direction = Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f);
    }
    else
    {
        direction /= length;
    }
    const Ekr::f32 dot = direction.fDot(forward);
    const Ekr::f32 side = direction.z * forward.x - direction.x * forward.z;
    Ekr::f32 position = dot > 0.0f ? dot * 0.5f : 0.0f;
    if (side >= 0.0f)
    {
        position = 1.0f - position;
    }
    return position;
}

Ekr::s32 fCompassHealthState(Ekr::f32 health, Ekr::f32 low, Ekr::f32 critical) noexcept
{
    if (health < critical)
    {
        return 2;
    }
    return health < low ? 1 : 0;
}

Ekr::s32 fMinimapHeading(Ekr::f32 x, Ekr::f32 z) noexcept
{
    constexpr double cPi = 3.14159265358979323846;
    return static_cast<Ekr::s32>(std::floor((cPi - std::atan2(static_cast<double>(x), static_cast<double>(z))) *
                                                57.29578 +
                                            0.5));
}

bool tMinimapView::fEnabled() noexcept
{
    return gMinimapEnabled;
}
} // namespace Gav::Gui
