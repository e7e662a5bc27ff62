/*
 * Turns a shot into gamepad rumble and camera shake. fPlayWeaponRumble drops the players who
 * should feel nothing, reads the weapon's row through fFromRow, converts the record with fEvent
 * and hands the results to the user's gamepad and the top camera. No state is kept between shots:
 * the row and the dev variables are read again for each one, so a changed variable acts from the
 * next shot on.
 */
#include "game/weapon/tWeaponRumble.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/user/tCameraController.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/desc/tTableRowReader.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/tWeapon.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gEnableRumble("WeaponStation_EnableRumble", true);
tDevVarFloat gOverChargeRumbleMult("WeaponStation_OverChargeRumbleMult", 1.5f);
tDevVarFloat gScreenShakeMult("WeaponStation_ScreenShakeMult", 1.5f);
} // namespace

tWeaponRumble tWeaponRumble::fFromRow(const lip::tDataTable* table, s32 row, bool overcharged)
{
    tWeaponRumble rumble;
    // The sign is tested before the cast to u32. The record returned here still has 1.0 in fields
    // 4 and 5, so "empty" means zero strength and shake, not all zeros.
    if (table == nullptr || row < 0 || static_cast<u32>(row) >= table->fRowCount())
    {
        return rumble;
    }
    const tTableRowReader reader(*table, row);
    rumble.mFields[0] = reader.fF32(106);
    rumble.mFields[1] = reader.fF32(108);
    rumble.mFields[2] = reader.fF32(109);
    rumble.mFields[3] = reader.fF32(107);
    rumble.mShakeStrength = reader.fF32(110);
    rumble.mShakeDuration = reader.fF32(111);
    // Hold, fade and balance keep the row's values: 0.5, 2, 3, 0.25 becomes 0.75, 2, 3, 0.25 at
    // the default multiplier of 1.5.
    if (overcharged)
    {
        rumble.mFields[0] *= gOverChargeRumbleMult.mValue;
        rumble.mShakeStrength *= gScreenShakeMult.mValue;
    }
    return rumble;
}

tRumbleEvent tWeaponRumble::fEvent() const noexcept
{
    tRumbleEvent event;
    event.mStrength = mFields[0];
    event.mHold = mFields[1];
    event.mFade = mFields[2];
    event.mBalance = mFields[3];
    // fFromRow never writes fields 4 and 5, so both arrive as 1.0 and become the integer 1.
    event.mUser0 = Ekr::fTruncateSaturated<Ekr::u32>(mFields[4]);
    event.mUser1 = Ekr::fTruncateSaturated<Ekr::u32>(mFields[5]);
    return event;
}

void fPlayWeaponRumble(const tWeapon& weapon, tPlayer* player)
{
    // A player who sees the game through a virtual viewport feels and sees no shot.
    if (player == nullptr || !player->fIsLocalUser() || player->fUser()->fIsViewportVirtual())
    {
        return;
    }
    const tWeaponRumble rumble = tWeaponRumble::fFromRow(tWeaponDescTable::fInstance().fTable(),
                                                         weapon.fDesc().mRowIndex,
                                                         weapon.fInstanceParams().mOvercharged != 0);
    // The switch covers the gamepad only; the shake below is added even with it off.
    if (gEnableRumble.mValue != 0)
    {
        player->fUser()->fRawGamepad().fRumble().fAddEvent(rumble.fEvent(), 1.0f);
    }
    if (tCameraController* camera = player->fTopCameraSlot())
    {
        camera->fAddShake(Math::tVec2f(rumble.mShakeStrength, rumble.mShakeStrength), rumble.mShakeDuration);
    }
}
} // namespace Gav
