// A row of the upgrades table ("DataTables/Upgrades.tab") applied to the unit itself: what a
// turret's upgrade step changes besides its weapon's overrides.

#include "game/unit/tUnitLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tTableRowReader.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// The columns of the upgrades table a unit reads.
constexpr s32 cColWeaponId = 7;
constexpr s32 cColWeaponAttach = 8;
constexpr s32 cColWeaponControl = 9;
constexpr s32 cColHitPoints = 28;
constexpr s32 cColChildScene = 36;
constexpr s32 cColChildName = 37;
constexpr s32 cColChildNewName = 38;
constexpr s32 cColRegen = 41;
// GAME_CONTROLS values above this name no trigger; 70 is a weapon that takes no bank.
constexpr s32 cLastTriggerControl = 69;
constexpr s32 cControlNoBank = 70;

// A weapon id cell: a string, or the row key of a foreign key.
tStringPtr fWeaponId(const tTableRowReader& row)
{
    const tStringPtr id = row.fString(cColWeaponId);
    return id.fEmpty() ? row.fRowKey(cColWeaponId) : id;
}
} // namespace

void tUnitLogic::fApplyUpgradeRow(const lip::tDataTable& upgrades, s32 row)
{
    if (row < 0 || static_cast<u32>(row) >= upgrades.fRowCount())
    {
        return;
    }
    const tTableRowReader r(upgrades, row);
    if (r.fFilled(cColRegen))
    {
        const Math::tVec4f regen = r.fVector(cColRegen);
        mRegenDelay = regen.x;
        mRegenRate = regen.y;
    }

    const tStringPtr weaponId = fWeaponId(r);
    const tStringPtr attach = r.fString(cColWeaponAttach);
    const tStringPtr controlName = r.fString(cColWeaponControl);
    const s32 control = controlName.fEmpty() ? -1 : GAME_CONTROLSValueStringToEnum(controlName);
    const bool noWeapon =
        weaponId.fEmpty() && attach.fEmpty() && (control == -1 || control > cLastTriggerControl);
    // An id the weapons table lacks makes no bank (an empty bank would only stand in the way).
    if (!noWeapon && !weaponId.fEmpty() && control != cControlNoBank && fWeaponStationCount() > 0 &&
        tWeaponDescTable::fInstance().fDesc(weaponId) != nullptr)
    {
        tWeaponStation& station = *fWeaponStation(0);
        const u32 bankIndex = station.fBankCount();
        tWeaponBank* bank = station.fEnsureBank(bankIndex);
        if (tWeapon* weapon = bank != nullptr ? bank->fAddWeapon(weaponId, attach, true) : nullptr)
        {
            weapon->fSetTurretEntity(fOwnerEntity());
            bank->fSetTriggerButton(control);
            bank->fSetEnabled(true);
            fSetUnlimitedPool(true, 0, static_cast<s32>(bankIndex));
        }
    }

    const f32 hitPoints = r.fF32(cColHitPoints);
    if (std::fabs(hitPoints) > 1e-5f)
    {
        mHitPointsModifier += hitPoints;
        fResetHitPoints();
    }

    const tFilePathPtr scene = r.fPath(cColChildScene);
    const tStringPtr childName = r.fString(cColChildName);
    const tStringPtr newName = r.fString(cColChildNewName);
    tEntity* owner = fOwnerEntity();
    if (scene.fEmpty() || childName.fEmpty() || newName.fEmpty() || owner == nullptr)
    {
        return;
    }
    tEntity* proxy = owner->fFirstChildWithName(childName, true);
    if (proxy == nullptr)
    {
        return;
    }
    proxy->fSetName(newName);
    tEntity* parent = proxy->fParent() != nullptr ? proxy->fParent() : owner;
    tEntity* child = parent->fSpawnChildFromProxy(scene, proxy, false);
    if (child == nullptr)
    {
        return;
    }
    if (tUnitLogic* unit = tUnitLogic::fFromEntity(child))
    {
        unit->fSetTakesDamage(false);
        unit->fSetTeam(fTeam());
    }
    fOnUpgradeChild(child);
}
} // namespace Gav
