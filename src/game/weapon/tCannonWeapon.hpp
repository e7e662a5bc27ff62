#pragma once

// A weapon whose shells fly a ballistic arc (weapon types 1 and 6). Type 6 reports its shells
// 1.5 s longer in flight than the arc itself, for the slow heavy guns.

#include "game/weapon/tWeapon.hpp"

namespace Gav
{
class tCannonWeapon : public tWeapon
{
public:
    static constexpr Ekr::u16 cSlowShellType = 6;
    static constexpr Ekr::f32 cSlowShellExtraTime = 1.5f;

    using tWeapon::tWeapon;

    // The time added to a shell's computed flight time.
    Ekr::f32 fExtraFlightTime() const noexcept
    {
        return fDesc().mWeaponType == cSlowShellType ? cSlowShellExtraTime : 0.0f;
    }
};
} // namespace Gav
