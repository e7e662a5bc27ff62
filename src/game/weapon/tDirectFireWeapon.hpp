#pragma once

// A weapon that fires along a straight line: guns, rifles and melee (weapon types 0 and 5).

#include "game/weapon/tWeapon.hpp"

namespace Gav
{
class tDirectFireWeapon : public tWeapon
{
public:
    using tWeapon::tWeapon;
};
} // namespace Gav
