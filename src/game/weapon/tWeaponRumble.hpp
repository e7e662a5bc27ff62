#pragma once

// The gamepad rumble and the camera shake of a player's shot, from the firing weapon's row of
// the weapons table (columns 106 to 111).

#include "engine/base/core/Types.hpp"
#include "engine/input/tGamepadRumble.hpp"

#include <array>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tPlayer;
class tWeapon;

struct tWeaponRumble
{
    // In the order the gamepad's rumble list takes them: columns 106, 108, 109 and 107, then
    // two fields of 1.0. A column the table lacks reads 0.
    std::array<Ekr::f32, 6> mFields{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    Ekr::f32 mShakeStrength = 0.0f;
    Ekr::f32 mShakeDuration = 0.0f;

    // The record of the row; no table or a row outside it gives the empty record. An
    // overcharged shot scales the first motor and the shake by their dev variables.
    static tWeaponRumble fFromRow(const Ekr::lip::tDataTable* table, Ekr::s32 row, bool overcharged);
    // As the gamepad's rumble list holds it.
    Ekr::tRumbleEvent fEvent() const noexcept;
};

// A player's shot: for a local player only, the rumble (unless WeaponStation_EnableRumble is
// off) on the user's gamepad and the shake on the player's top camera.
void fPlayWeaponRumble(const tWeapon& weapon, tPlayer* player);
} // namespace Gav
