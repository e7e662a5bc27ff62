#pragma once

// A hero of the hero table with its own data file: the file (its perk, equipment, turret,
// wave and vehicle tables and one table per wave, addressed by position) and the hero's row in
// the hero table. The game's UI data store keeps one per hero under the hero's key.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
class tHeroTableRef
{
public:
    // The fixed positions of the file's first twelve tables: three perk tables, three
    // equipment tables, turrets, turret upgrades, waves, vehicles, vehicle upgrades and the
    // requirements; the tables of the waves' units follow.
    enum eTableKind : Ekr::u32
    {
        cPerks0,
        cPerks1,
        cPerks2,
        cEquipment0,
        cEquipment1,
        cEquipment2,
        cTurrets,
        cTurretUpgrades,
        cWaves,
        cVehicles,
        cVehicleUpgrades,
        cRequirements,
        cWaveUnits,
    };

    tHeroTableRef() = default;
    tHeroTableRef(Ekr::tResourcePtr file, Ekr::s32 row) : mFile(std::move(file)), mRow(row) {}

    // The position of a table by its name ("p0" ... "vu", the null name for the requirements);
    // any other name is a wave's units (12).
    static Ekr::u32 fTableKind(const Ekr::tStringPtr& name) noexcept;

    const Ekr::tResourcePtr& fResource() const noexcept { return mFile; }
    // The loaded file, waited for when it is still loading; null when it failed or is none.
    const Ekr::lip::tDataTableFile* fFile() const;
    Ekr::s32 fRow() const noexcept { return mRow; }

private:
    Ekr::tResourcePtr mFile;
    Ekr::s32 mRow = -1;
};
} // namespace Gav
