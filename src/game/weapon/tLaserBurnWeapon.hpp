#pragma once

// The orbital laser (weapon type 4): a direct-fire weapon whose beam burns the target point.

#include "game/weapon/tDirectFireWeapon.hpp"

namespace Gav
{
class tLaserBurnWeapon : public tDirectFireWeapon
{
public:
    using tDirectFireWeapon::tDirectFireWeapon;
};
} // namespace Gav
