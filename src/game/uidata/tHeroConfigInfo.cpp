/*
 * Works out a hero's level from experience, fills and reads the perk and equipment slots, and
 * resolves the hero's key to a row and its data tables. Two level counts exist side by side:
 * fExperienceLevel spends the experience upwards from the stored start level, while fLevel
 * compares it with running totals from level 1. The experience table, the slot hook and the hero
 * finder are shared by all configurations and are set from outside through static setters; until
 * then the code falls back to defaults such as level 1, a zero reward or no hero. Setting a hero
 * tries the finder first.
 */
#include "game/uidata/tHeroConfigInfo.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFuncParams.hpp"
#include "game/uidata/tHeroTable.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
// Borrowed, not owned: the file must stay alive until another one or null is set. Sheet 0 has a
// row per level, with the experience cost in column 0 and the reward in column 1; sheet 1 has the
// experience per kill, keyed by unit type.
const Ekr::lip::tDataTableFile* gExperienceTable = nullptr;

// A single hook for all configurations; setting a new one replaces the old, and null turns the
// notification off.
void (*gSlotChanged)() = nullptr;
tHeroConfigInfo::tHeroFinder gHeroFinder = nullptr;

const Ekr::lip::tDataTable* fExperienceSheet(Ekr::s32 index) noexcept
{
    return gExperienceTable != nullptr ? gExperienceTable->fTable(index) : nullptr;
}

// Column 0 of a level row, as the level walks read it; 0 without the column.
Ekr::u32 fLevelCost(const Ekr::lip::tDataTable& levels, Ekr::u32 row) noexcept
{
    return levels.fColCount() > 0 ? static_cast<Ekr::u32>(levels.fReadInt(static_cast<Ekr::s32>(row), 0)) : 0u;
}

// Walks up from the stored level while the experience pays for the next one: the level
// reached, `xp` left with the rest.
Ekr::u32 fWalkLevels(Ekr::u32 storedLevel, Ekr::u32& xp) noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    // Row i belongs to level i + 1, so the stored level should be at least 1. With costs 100, 200
    // and 0, a stored level of 1 and 250 experience, row 0 takes 100, the remaining 150 cannot pay
    // 200, and the result is level 2 with 150 left.
    Ekr::u32 i = storedLevel - 1;
    const Ekr::u32 rows = levels != nullptr ? levels->fRowCount() : 0;
    // The test for rows comes first because rows - 1 would wrap for an empty or missing sheet and
    // the loop would then read through null. Stopping before the last row makes the row count the
    // highest level that can be reached; a stored level already above it comes back unchanged.
    while (rows > 0 && i < rows - 1)
    {
        const Ekr::u32 cost = fLevelCost(*levels, i);
        // Experience equal to the cost pays for the level, leaving 0.
        if (xp < cost)
        {
            break;
        }
        xp -= cost;
        ++i;
    }
    return i + 1;
}
} // namespace

void tHeroConfigInfo::fSetSlotChangedHook(void (*hook)()) noexcept
{
    gSlotChanged = hook;
}

void tHeroConfigInfo::fNotifySlotChanged()
{
    if (gSlotChanged != nullptr)
    {
        gSlotChanged();
    }
}

Ekr::u32 tHeroConfigInfo::fExperienceLevel() const noexcept
{
    // The walk spends a copy, so asking for the level leaves mXP as it was; fCommitLevel is the
    // one that spends the member.
    Ekr::u32 xp = mXP;
    return fWalkLevels(mStartLevel, xp);
}

Ekr::u32 tHeroConfigInfo::fXPToNextLevel() const noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    const Ekr::u32 rows = levels != nullptr ? levels->fRowCount() : 0;
    Ekr::u32 xp = mXP;
    // Spends rows as fWalkLevels does but includes the last one. With costs 100 and 200, start
    // level 1 and 250 experience, 150 is left after row 0 and the answer is 50. When the rows run
    // out, or there are none, it is 0.
    for (Ekr::u32 i = mStartLevel - 1; i < rows; ++i)
    {
        const Ekr::u32 cost = fLevelCost(*levels, i);
        if (xp < cost)
        {
            return cost - xp;
        }
        xp -= cost;
    }
    return 0;
}

void tHeroConfigInfo::fCommitLevel() noexcept
{
    // mXP goes in by reference and comes back as the rest within the new level, so mStartXP must
    // be copied after this line. A second call right away changes nothing, because the rest no
    // longer pays for a level.
    mStartLevel = fWalkLevels(mStartLevel, mXP);
    mStartXP = mXP;
}

Ekr::u32 tHeroConfigInfo::fAwardXP(const Ekr::tStringPtr& unitType, Ekr::u32 count) noexcept
{
    // The level returned by fAddKillXP is dropped: it is counted from level 1, whereas this method
    // reports the one counted from mStartLevel.
    fAddKillXP(unitType, count);
    return fExperienceLevel();
}

Ekr::s32 tHeroConfigInfo::fXPForLevel(Ekr::u32 level) const noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    // Level 0 is answered before the table is looked at, so it gives 0 even without one; other
    // levels outside the table give -1, which keeps them apart from a cost of 0.
    if (level == 0)
    {
        return 0;
    }
    if (levels == nullptr || level > levels->fRowCount())
    {
        return -1;
    }
    return levels->fColCount() > 0 ? levels->fReadInt(static_cast<Ekr::s32>(level - 1), 0) : 0;
}

// Reads the same cell as fTokenReward, but also for level 1, where fTokenReward gives 0.
Ekr::s32 tHeroConfigInfo::fLevelRewardBoxes(Ekr::u32 level) const noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    if (level == 0 || levels == nullptr || level > levels->fRowCount() || levels->fColCount() < 2)
    {
        return 0;
    }
    return levels->fReadInt(static_cast<Ekr::s32>(level - 1), 1);
}

// Without a table this is 0, although fLevel still reports level 1 then.
Ekr::u32 tHeroConfigInfo::fMaxLevel() noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    return levels != nullptr ? levels->fRowCount() : 0;
}

void tHeroConfigInfo::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    using tArgs = Ekr::tFuiFunctionArgs;
    const auto config = [](void* instance) -> tHeroConfigInfo& { return *static_cast<tHeroConfigInfo*>(instance); };
    // The slots are the movie's numbers; one outside 0 to 2 reads and changes nothing.
    const auto slot = [](tArgs& args) { return static_cast<Ekr::u32>(args.fNextInt()); };
    // Called after the setter, so the hook sees the new slot value. It also runs when the slot
    // number was out of range and nothing was changed.
    const auto changed = [] { if (gSlotChanged != nullptr) { gSlotChanged(); } };
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass("tHeroConfigInfo")
        .fAddFunction({"perk", tFunction::tIntFunction([=](void* c, tArgs& a) { return config(c).fPerk(slot(a)); })})
        .fAddFunction({"setPerk", tFunction::tIntFunction(
                                      [=](void* c, tArgs& a)
                                      {
                                          // The slot is read in its own statement because both
                                          // numbers come from the same argument list in turn;
                                          // inside one call the compiler could evaluate them in
                                          // either order and swap slot and row.
                                          const Ekr::u32 s = slot(a);
                                          config(c).fSetPerk(s, a.fNextInt());
                                          changed();
                                          return 0;
                                      })})
        .fAddFunction({"equip", tFunction::tIntFunction([=](void* c, tArgs& a) { return config(c).fEquipment(slot(a)); })})
        .fAddFunction({"setEquip", tFunction::tIntFunction(
                                       [=](void* c, tArgs& a)
                                       {
                                           // Read ahead of the row for the same reason as in
                                           // "setPerk".
                                           const Ekr::u32 s = slot(a);
                                           config(c).fSetEquip(s, a.fNextInt());
                                           changed();
                                           return 0;
                                       })})
        .fAddFunction({"originalXP", tFunction::tIntFunction([=](void* c, tArgs&)
                                                             { return static_cast<Ekr::s32>(config(c).mStartXP); })})
        .fAddFunction({"currentXP", tFunction::tIntFunction([=](void* c, tArgs&)
                                                            { return static_cast<Ekr::s32>(config(c).mXP); })})
        .fAddFunction({"originalXPLevel", tFunction::tIntFunction(
                                              [=](void* c, tArgs&) { return static_cast<Ekr::s32>(config(c).mStartLevel); })})
        .fAddFunction({"newXPLevel", tFunction::tIntFunction(
                                         [=](void* c, tArgs&) { return static_cast<Ekr::s32>(config(c).fExperienceLevel()); })})
        .fAddFunction({"levelAndXPUpdate", tFunction::tIntFunction(
                                               [=](void* c, tArgs&)
                                               {
                                                   // Afterwards "originalXP" equals "currentXP" and
                                                   // "originalXPLevel" equals "newXPLevel", so a movie
                                                   // that shows the gain has to read the old values
                                                   // before this call.
                                                   config(c).fCommitLevel();
                                                   return 0;
                                               })})
        .fAddFunction({"getXPForLevel", tFunction::tIntFunction([=](void* c, tArgs& a)
                                                                { return config(c).fXPForLevel(static_cast<Ekr::u32>(a.fNextInt())); })})
        .fAddFunction({"maxLevel", tFunction::tIntFunction([](void*, tArgs&) { return static_cast<Ekr::s32>(fMaxLevel()); })})
        .fAddFunction({"atMaxLevel", tFunction::tIntFunction([=](void* c, tArgs&) { return config(c).fAtMaxLevel() ? 1 : 0; })});
}

void tHeroConfigInfo::fSetExperienceTable(const Ekr::lip::tDataTableFile* file) noexcept
{
    gExperienceTable = file;
}

const Ekr::lip::tDataTableFile* tHeroConfigInfo::fExperienceTable() noexcept
{
    return gExperienceTable;
}

// Counts from level 1 and takes no notice of mStartLevel, unlike fExperienceLevel. With costs 100,
// 200 and 0 and 250 experience, the total 100 is reached and 300 is not, so the level is 2.
Ekr::u32 tHeroConfigInfo::fLevel() const noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    if (levels == nullptr || levels->fColCount() == 0)
    {
        return 1;
    }
    // Row i holds the experience from level i + 1 to the next; the last row's leads nowhere.
    Ekr::u32 level = 1;
    // 64 bits wide, as the sum of several 32-bit costs can pass 4294967295 and would wrap to a
    // total that is met too early.
    Ekr::u64 needed = 0;
    // Written as row + 1 so that an empty sheet ends the loop at once instead of wrapping below
    // zero.
    for (Ekr::u32 row = 0; row + 1 < levels->fRowCount(); ++row)
    {
        needed += static_cast<Ekr::u32>(levels->fReadInt(static_cast<Ekr::s32>(row), 0));
        if (mXP < needed)
        {
            break;
        }
        ++level;
    }
    return level;
}

// The room left is compared rather than the sum, which could itself wrap: at 4294967290 experience
// there is room for 5 more points, so an award of 10 ends at 4294967295.
Ekr::u32 tHeroConfigInfo::fAddXP(Ekr::u32 points) noexcept
{
    // Experience saturates rather than wrapping back to level 1.
    mXP = points > 0xFFFFFFFFu - mXP ? 0xFFFFFFFFu : mXP + points;
    return fLevel();
}

Ekr::u32 tHeroConfigInfo::fAddKillXP(const Ekr::tStringPtr& unitType, Ekr::u32 kills) noexcept
{
    const Ekr::lip::tDataTable* const awards = fExperienceSheet(1);
    const Ekr::s32 row = awards != nullptr && !unitType.fEmpty() ? awards->fRowIndex(unitType) : -1;
    // A missing sheet has already given row -1, so the first test also keeps the second from
    // reading through null. An unknown unit type earns nothing.
    if (row < 0 || awards->fColCount() == 0)
    {
        return fLevel();
    }
    // Multiplied in 64 bits, where two 32-bit values fit, and then capped for fAddXP: 100000
    // points times 50000 kills is 5000000000, which becomes 4294967295.
    const Ekr::u64 points = static_cast<Ekr::u64>(static_cast<Ekr::u32>(awards->fReadInt(row, 0))) * kills;
    return fAddXP(points > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<Ekr::u32>(points));
}

Ekr::s32 tHeroConfigInfo::fTokenReward(Ekr::u32 level) const noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    // Level 1 is excluded even if its row holds a reward; rewards start with level 2, read from
    // row 1.
    if (level < 2 || levels == nullptr || levels->fColCount() < 2 || level > levels->fRowCount())
    {
        return 0;
    }
    return levels->fReadInt(static_cast<Ekr::s32>(level - 1), 1);
}

// The -1 for an unknown category can go straight on to fWantsEquip and fEquip, which answer false
// and do nothing for it.
Ekr::s32 tHeroConfigInfo::fCategoryIndex(const Ekr::tStringPtr& category) const
{
    const auto found = mCategories.find(category);
    return found != mCategories.end() ? found->second : -1;
}

bool tHeroConfigInfo::fWantsEquip(Ekr::s32 categoryIndex) const noexcept
{
    if (categoryIndex >= 0 && categoryIndex < 3)
    {
        return mEquipment[static_cast<Ekr::u32>(categoryIndex)] == cEmptySlot;
    }
    // Categories 0 to 2 are the equipment slots, and 3 and 4 continue into the selections:
    // category 4 tests mSelections[1]. fEquip has to split the range in the same way.
    if (categoryIndex >= 3 && categoryIndex < 5)
    {
        return mSelections[static_cast<Ekr::u32>(categoryIndex - 3)] == cEmptySlot;
    }
    return false;
}

// Overwrites whatever the slot holds; a caller that must not replace an item asks fWantsEquip
// first.
void tHeroConfigInfo::fEquip(Ekr::s32 categoryIndex, Ekr::s32 row) noexcept
{
    if (categoryIndex >= 0 && categoryIndex < 3)
    {
        mEquipment[static_cast<Ekr::u32>(categoryIndex)] = row;
    }
    else if (categoryIndex >= 3 && categoryIndex < 5)
    {
        mSelections[static_cast<Ekr::u32>(categoryIndex - 3)] = row;
    }
}

Ekr::u32 tHeroConfigInfo::fWaveCost(Ekr::s32 index) const noexcept
{
    constexpr Ekr::s32 cWaveCostTable = 8;
    constexpr Ekr::s32 cWaveCostColumn = 4;
    const Ekr::lip::tDataTable* const table = mDataFile != nullptr ? mDataFile->fTable(cWaveCostTable) : nullptr;
    // Raised to 0 before the cast, since a cell of -1 would otherwise turn into a cost of
    // 4294967295.
    return table != nullptr ? static_cast<Ekr::u32>(std::max(table->fReadInt(index, cWaveCostColumn), 0)) : 0u;
}

namespace
{
const Ekr::lip::tDataTable* fHeroTable(const Ekr::lip::tDataTableFile* file, Ekr::u32 kind)
{
    // The count is checked so that a file with fewer tables gives null, which callers treat like
    // having no file.
    return file != nullptr && kind < file->fTableCount() ? file->fTable(static_cast<Ekr::s32>(kind)) : nullptr;
}
bool fHasRow(const Ekr::lip::tDataTable* table, Ekr::s32 row) noexcept
{
    return table != nullptr && row >= 0 && static_cast<Ekr::u32>(row) < table->fRowCount();
}
} // namespace

Ekr::tStringPtr tHeroConfigInfo::fPerkName(Ekr::u32 slot) const
{
    const Ekr::lip::tDataTable* const perks = slot < 3 ? fHeroTable(fDataFile(), slot) : nullptr;
    // The modulo matters because the argument is evaluated even for a bad slot: slot 5 reads
    // mPerks[2] harmlessly, then the null table makes fHasRow false and mPerks[slot] is not
    // reached.
    return fHasRow(perks, mPerks[slot % 3]) ? perks->fRowName(static_cast<Ekr::u32>(mPerks[slot])) : Ekr::tStringPtr();
}

bool tHeroConfigInfo::fPerkLocked(Ekr::u32 slot) const
{
    const Ekr::lip::tDataTable* const perks = slot < 3 ? fHeroTable(fDataFile(), slot) : nullptr;
    if (!fHasRow(perks, mPerks[slot % 3]))
    {
        // Whatever cannot be resolved counts as locked: a slot above 2, a missing table or a row
        // that does not exist.
        return true;
    }
    return tHeroTableRef::fCellU32(perks, static_cast<Ekr::u32>(mPerks[slot]), 10) != 0;
}

Ekr::tFilePathPtr tHeroConfigInfo::fFirstPerkIcon() const
{
    return tHeroTableRef::fCellPath(fHeroTable(fDataFile(), tHeroTableRef::cPerks0), static_cast<Ekr::u32>(mPerks[0]), 9);
}

// This is the text in column 0 of the perk's row, whereas fPerkName(0) gives the name of the row
// itself.
Ekr::tStringPtr tHeroConfigInfo::fFirstPerkName() const
{
    return tHeroTableRef::fCellText(fHeroTable(fDataFile(), tHeroTableRef::cPerks0), static_cast<Ekr::u32>(mPerks[0]), 0);
}

std::vector<Ekr::tStringPtr> tHeroConfigInfo::fPerkScriptFunctions() const
{
    std::vector<Ekr::tStringPtr> names;
    for (Ekr::u32 slot = 0; slot < 3; ++slot)
    {
        const Ekr::tStringPtr name =
            tHeroTableRef::fCellText(fHeroTable(fDataFile(), slot), static_cast<Ekr::u32>(mPerks[slot]), 7);
        // Empty names are left out, so a position in the result is not a slot: with functions in
        // slots 0 and 2, entry 1 belongs to slot 2.
        if (!name.fEmpty())
        {
            names.push_back(name);
        }
    }
    return names;
}

const Ekr::lip::tDataTable* tHeroConfigInfo::fWaveUnitTable(Ekr::u32 waveRow) const
{
    const Ekr::lip::tDataTableFile* const file = fDataFile();
    const Ekr::lip::tDataTable* const waves = fHeroTable(file, tHeroTableRef::cWaves);
    if (waves == nullptr || waveRow >= waves->fRowCount())
    {
        return nullptr;
    }
    // The name of the wave's row is itself the name of a table in the same file, so the lookup
    // takes two steps.
    return file->fFindTable(waves->fRowName(waveRow));
}

// The caller supplies the row, so items that are not equipped can be priced too; slot n reads the
// nth table from cEquipment0 on, counted from 0.
Ekr::u32 tHeroConfigInfo::fEquipCost(Ekr::u32 slot, Ekr::s32 row) const
{
    return slot < 3 ? tHeroTableRef::fCellU32(fHeroTable(fDataFile(), slot + tHeroTableRef::cEquipment0),
                                              static_cast<Ekr::u32>(row), 4)
                    : 0u;
}

Ekr::tFilePathPtr tHeroConfigInfo::fEquipScene(Ekr::u32 slot, Ekr::s32 row) const
{
    return slot < 3 ? tHeroTableRef::fCellPath(fHeroTable(fDataFile(), slot + tHeroTableRef::cEquipment0),
                                               static_cast<Ekr::u32>(row), 2)
                    : Ekr::tFilePathPtr();
}

void tHeroConfigInfo::fSetHeroFinder(tHeroFinder finder) noexcept
{
    gHeroFinder = finder;
}

// False means nothing was changed: no finder is set, the key is empty, or the finder does not know
// it. fRefreshRow and fTakeStoredKey then turn to the hero table.
bool tHeroConfigInfo::fSetHero(const Ekr::tStringPtr& key)
{
    const tHeroTableRef* const hero = gHeroFinder != nullptr && !key.fEmpty() ? gHeroFinder(key) : nullptr;
    if (hero == nullptr)
    {
        return false;
    }
    fSetHero(*hero, key);
    return true;
}

void tHeroConfigInfo::fRefreshRow()
{
    if (fSetHero(mHeroKey))
    {
        return;
    }
    const Ekr::lip::tDataTable* const table = tHeroTable::fInstance().fTable();
    const Ekr::s32 row = table != nullptr && !mHeroKey.fEmpty() ? table->fRowIndex(mHeroKey) : -1;
    // The key stays and the row follows it, as a row number may mean another hero after the table
    // has changed. A key that is not found leaves the old row in place.
    if (row >= 0)
    {
        mRow = row;
    }
}

void tHeroConfigInfo::fTakeStoredKey(const Ekr::tStringPtr& key)
{
    // A key that is already set ends here, so taking it again does not set the hero a second time.
    if (key.fView() == mHeroKey.fView())
    {
        return;
    }
    if (fSetHero(key))
    {
        return;
    }
    const Ekr::lip::tDataTable* const table = tHeroTable::fInstance().fTable();
    const Ekr::s32 row = table != nullptr ? table->fRowIndex(key) : -1;
    // An unknown key is dropped without a trace and the present hero stays.
    if (row >= 0)
    {
        fSetRow(row, key);
    }
}

void tHeroConfigInfo::fCollectResources(Ekr::u32 kind,
                                        const std::function<void(const Ekr::tFilePathPtr&)>& add) const
{
    if (mRow < 0 || kind >= cResourceKinds)
    {
        return;
    }
    // Kind 0 is the path in the hero table column; every other kind below cResourceKinds reads the
    // cEkrml column. At most one path is reported per call.
    const Ekr::tFilePathPtr path =
        tHeroTable::fInstance().fPathCell(kind == 0 ? tHeroTable::cHeroTable : tHeroTable::cEkrml, mRow);
    if (!path.fEmpty())
    {
        add(path);
    }
}
} // namespace Gav
