#pragma once

// A cannon under its own class, so that level logic can tell mortars apart (weapon type 2).

#include "game/weapon/tCannonWeapon.hpp"

namespace Gav
{
class tMortarWeapon : public tCannonWeapon
{
public:
    using tCannonWeapon::tCannonWeapon;
};
} // namespace Gav
