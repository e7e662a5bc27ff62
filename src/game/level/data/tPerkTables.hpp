#pragma once

// The four tables of the perk file, one view each: "Perks" (a perk's effects), "PerkEffects"
// (an effect's AND and OR triggers and its modifiers), "Triggers" (the conditions) and
// "Modifiers" (the timed changes). Rows are found by their interned names; each column has its
// cached index. A cell "has" a value when the row and the column exist and the cell is filled;
// a read of a cell that has none gives 0, false, the empty name or an empty list. The
// application builds the four views when it preloads the file and installs them; main thread.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/tDataTableColCache.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

#include <vector>

namespace Ekr::lip
{
struct tDataTableCellArray;
} // namespace Ekr::lip

namespace Gav
{
// One table of the perk file with `tCount` columns named by `tNames`.
class tPerkTableView : public Ekr::tDataTableViewBase
{
public:
    tPerkTableView(const Ekr::tResourcePtr& file, const char* table, const Ekr::tStringPtr* columns,
                   Ekr::u32 count);

    // The row of the name, -1 for none (and for the empty name).
    Ekr::s32 fRow(const Ekr::tStringPtr& name);
    bool fHas(Ekr::s32 row, Ekr::u32 column);
    Ekr::f32 fFloat(Ekr::s32 row, Ekr::u32 column);
    Ekr::u32 fU32(Ekr::s32 row, Ekr::u32 column);
    bool fBool(Ekr::s32 row, Ekr::u32 column);
    Ekr::tStringPtr fText(Ekr::s32 row, Ekr::u32 column);
    Ekr::tFilePathPtr fPath(Ekr::s32 row, Ekr::u32 column);
    // A text cell split at its commas: the pieces as they are, the empty ones dropped.
    std::vector<Ekr::tStringPtr> fNameList(Ekr::s32 row, Ekr::u32 column);
    // A list-of-texts cell: whether one of its texts is the name (compared interned).
    bool fListHolds(Ekr::s32 row, Ekr::u32 column, const Ekr::tStringPtr& name);
    // A list-of-texts cell: whether the test holds for the interned id of each of its texts
    // (true for a cell without texts).
    bool fEveryListId(Ekr::s32 row, Ekr::u32 column, bool (*test)(Ekr::u32 id, const void* context),
                      const void* context);

private:
    const Ekr::lip::tDataTableCellArray* fCell(Ekr::s32 row, Ekr::u32 column);

    const Ekr::tStringPtr* mColumns;
    std::vector<Ekr::tDataTableColCache> mCaches;
};

class tPerksTable : public tPerkTableView
{
public:
    enum tColumn : Ekr::u32
    {
        cPerkEffects,
        cColumnCount,
    };
    explicit tPerksTable(const Ekr::tResourcePtr& file);
};

class tPerkEffectsTable : public tPerkTableView
{
public:
    enum tColumn : Ekr::u32
    {
        cANDTriggers,
        cORTriggers,
        cModifiers,
        cColumnCount,
    };
    explicit tPerkEffectsTable(const Ekr::tResourcePtr& file);
};

class tPerkTriggersTable : public tPerkTableView
{
public:
    enum tColumn : Ekr::u32
    {
        cResetOnActivate,
        cTeamFilter,
        cUnitTypesFilter,
        cAIFlagsFilter,
        cDistanceFromAllyHero,
        cNumEnemyTurretsDestroyed,
        cNumAllyTurretsDestroyed,
        cNumEnemyWaveUnitsDestroyed,
        cNumAllyWaveUnitsDestroyed,
        cTotalCash,
        cColumnCount,
    };
    explicit tPerkTriggersTable(const Ekr::tResourcePtr& file);
};

class tPerkModifiersTable : public tPerkTableView
{
public:
    enum tColumn : Ekr::u32
    {
        cDuration,
        cPrimaryWeaponDamageScalar,
        cSecondaryWeaponDamageScalar,
        cHealthScalar,
        cMovementSpeedScalar,
        cTurretCashRefund,
        cTurretDisruption,
        cReplenishSecondaryAmmo,
        cHealUnit,
        cPersistentDamage,
        cSpawnEkrmlOnTarget,
        cExecuteScriptForEachFilteredUnit,
        cColumnCount,
    };
    explicit tPerkModifiersTable(const Ekr::tResourcePtr& file);
};

// The four views over one perk file.
struct tPerkTables
{
    explicit tPerkTables(const Ekr::tResourcePtr& file);

    // The application's views; null until installed.
    static tPerkTables* fInstance() noexcept;
    static void fSetInstance(tPerkTables* tables) noexcept;

    Ekr::tRefCounterPtr<tPerksTable> mPerks;
    Ekr::tRefCounterPtr<tPerkEffectsTable> mEffects;
    Ekr::tRefCounterPtr<tPerkTriggersTable> mTriggers;
    Ekr::tRefCounterPtr<tPerkModifiersTable> mModifiers;
};
} // namespace Gav
