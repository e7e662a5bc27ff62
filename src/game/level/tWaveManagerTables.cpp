// The wave manager's wave tables: the level's wave-list tables with their "METADATA" table,
// and a player's wave table.

#include "game/level/units/tLevelGenerator.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/level/tWaveListServices.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// The launch time of the waves a player calls in; 0 derives it from the wave's units.
tDevVarFloat gHeroWaveLaunchTime("Gameplay_HeroWave_LaunchTime", 0.0f);

constexpr s32 cUnitTableUIColumn = 36;

tStringPtr fTrimmed(const tStringPtr& text)
{
    return tStringPtr(StringUtil::fTrim(text.fCStr()).c_str());
}
// A column the table does not have reads as false, so a caller that wants another default must
// check for the column first, as fAddWaveListFromFile does for auto-ready.
bool fReadBool(const lip::tDataTable& table, u32 row, s32 column)
{
    const lip::tDataTableCellArray* cells = table.fColumn(column);
    return cells != nullptr && cells->fReadBool(row);
}
// The UI unit id the unit tables give the unit of the country; empty when they give none.
tStringPtr fUIUnitId(const tStringPtr& unitId, const tStringPtr& country)
{
    const tUnitTables* tables = tWaveDesc::fUnitTables();
    return tables != nullptr ? tables->fString(unitId, country, cUnitTableUIColumn) : tStringPtr();
}
// The row's own unit entry, the function name, and a derived launch time.
void fFinishWave(tWaveDesc& wave, const tStringPtr& rowName, const tStringPtr& country, const tStringPtr& listName)
{
    // The result is not needed here: a row name that is no script call leaves mFunctionName as it
    // was.
    tWaveManager::fParseFunctionName(rowName.fCStr(), wave.mFunctionName);
    const tStringPtr ui = fUIUnitId(rowName, country).fEmpty() ? tStringPtr() : rowName;
    wave.mUnits.push_back(tWaveUnitEntry(rowName, ui, country, 0.0f, listName));
}
// The row's unit count, a number cell truncated. A count that no 32-bit number holds (the
// table compiler writes none; a damaged or crafted file may) refuses the row, with a line.
bool fReadUnitCount(const lip::tDataTable& table, u32 row, s32 column, s32& out)
{
    // The fraction is dropped, so 7.9 gives 7; 3e9, -3e9 and NaN are refused, while -2147483648
    // still fits.
    if (table.fReadTruncatedInt(static_cast<s32>(row), column, out))
    {
        return true;
    }
    // The cell is read again as a float because out holds no usable count after a refusal.
    fLogRaw(
        0, "Warning: wave table %s row %u (%s): the unit count %g is no 32-bit number; the row is left out\n",
        table.fName().fCStr(), row, table.fRowName(row).fCStr(),
        static_cast<f64>(table.fReadFloat(static_cast<s32>(row), column)));
    return false;
}
// A launch time other than 0 stands. Otherwise it is the interval plus the units' extra times,
// multiplied by the count: 5 units at 2 s with no extra time give 10 s. Call it after fFinishWave,
// since the extra times come from mUnits.
void fDeriveLaunchTime(tWaveDesc& wave)
{
    if (wave.mLaunchTime != 0.0f)
    {
        return;
    }
    f32 extra = 0.0f;
    for (const tWaveUnitEntry& unit : wave.mUnits)
    {
        extra += unit.mExtraLaunchTime;
    }
    wave.mLaunchTime = (wave.mUnitInterval + extra) * static_cast<f32>(wave.mUnitCount);
}
} // namespace

bool tWaveManager::fLobbySlotsSet()
{
    return tWaveListServices::fGet().fLobbySlotsSet();
}

tPlayerActionNodePtr tWaveManager::fHostActionNode()
{
    return tWaveListServices::fGet().fHostActionNode();
}

tWaveList* tWaveManager::fAddWaveList(const tStringPtr& name)
{
    const lip::tDataTableFile* file = tWaveListServices::fGet().fLevelTableFile();
    return file != nullptr ? fAddWaveListFromFile(*file, name) : nullptr;
}

// A missing table gives null before a list is made, so the manager is unchanged. The METADATA
// settings go in before the rows are read, because each row takes its units' country from the
// list.
tWaveList* tWaveManager::fAddWaveListFromFile(const lip::tDataTableFile& file, const tStringPtr& name)
{
    const lip::tDataTable* table = file.fFindTable(name);
    if (table == nullptr)
    {
        return nullptr;
    }
    tWaveListPtr list(new tWaveList());
    list->fSetName(name);
    if (const lip::tDataTable* meta = file.fFindTable(tStringPtr("METADATA")))
    {
        const s32 row = meta->fRowIndex(name);
        // Without a METADATA row the list keeps the settings it was constructed with.
        if (row >= 0)
        {
            const u32 r = static_cast<u32>(row);
            list->fSetLooping(fReadBool(*meta, r, 1));
            // A table without column 2 must not reach fReadBool, whose false would turn off the
            // list's own auto-ready default.
            if (meta->fColCount() > 2)
            {
                list->fSetAutoReadyOnKill(fReadBool(*meta, r, 2));
            }
            const tStringPtr country = meta->fReadString(row, 0);
            // An empty country cell keeps the country the list already has.
            list->fSetCountryAndTeam(country.fEmpty() ? list->fCountry() : country, meta->fReadInt(row, 3));
        }
    }
    for (u32 row = 0; row < table->fRowCount(); ++row)
    {
        fReadWaveRow(*list, *table, row, 0);
    }
    // Online co-op: the session's host player is the list's authority.
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // Both conditions must hold: a list made in offline co-op, or in networked play that is not
    // co-op, gets no owner node here.
    if (level != nullptr && level->fGameMode().fIsNetworked() && level->fGameMode().fIsCoOp())
    {
        if (const tPlayerActionNodePtr node = fHostActionNode())
        {
            list->fSetOwnerActionNode(node);
        }
    }
    fAddList(list);
    return list.fGetRawPtr();
}

// Adds one wave to the list, or none when the unit count is refused or no named generator is
// found. Rows must come in table order, since wave ids are counted up along the way.
void tWaveManager::fReadWaveRow(tWaveList& list, const lip::tDataTable& table, u32 row, s32 removeAfterLaunch)
{
    const s32 r = static_cast<s32>(row);
    s32 units = 0;
    // This comes before the id counter moves, so a refused row uses up no wave id.
    if (!fReadUnitCount(table, row, 2, units))
    {
        return;
    }
    const f32 readying = table.fReadFloat(r, 3);
    const f32 waiting = table.fReadFloat(r, 4);
    const f32 lead = table.fColumnIsType(8, lip::tDataTableColumnKind::cFloat) ? table.fReadFloat(r, 8) : 0.0f;
    // A later row with neither readying nor waiting time continues the wave before it and shares
    // its id. Rows with times 5/1, 4/2 and 0/0 get ids 0, 1 and 1 when the counter starts at 0.
    // Row 0 takes the counter as it stands, which carries on from earlier lists.
    if (row != 0 && (readying != 0.0f || waiting != 0.0f))
    {
        ++mWaveIdCounter;
    }
    tWaveDescPtr wave(new tWaveDesc(&list, units, readying, waiting, table.fReadFloat(r, 5),
                                    table.fReadFloat(r, 6), mWaveIdCounter, lead));
    wave->mRemoveAfterLaunch = removeAfterLaunch;
    wave->mTrenchName = fTrimmed(table.fReadString(r, 7));
    const tStringPtr generators = table.fReadString(r, 0);
    fResolveGenerators(*wave, generators.fCStr());
    // An empty cell is allowed and gives a wave without generators, as script rows have. A cell
    // that names generators of which none is found drops the row, though its id stays used up; if
    // some are found, the wave goes on with those.
    if (!generators.fEmpty() && wave->mGenerators.empty())
    {
        return;
    }
    const tStringPtr display = table.fReadString(r, 1);
    if (!display.fEmpty())
    {
        wave->fSetDisplayUnit(
            tWaveUnitEntry(display, fUIUnitId(display, list.fCountry()), list.fCountry(), 0.0f, list.fName()));
    }
    fFinishWave(*wave, table.fRowName(row), list.fCountry(), list.fName());
    // The column counts only if its position, name and type all match; a string column 9 called
    // "Icon" is ignored.
    if (table.fColName(9) == tStringPtr("UnitIconOverride") &&
        table.fColumnIsType(9, lip::tDataTableColumnKind::cString))
    {
        wave->mIconUnit = fTrimmed(table.fReadString(r, 9));
    }
    if (table.fColName(10) == tStringPtr("ExcludeFromLiveUnitCount") &&
        table.fColumnIsType(10, lip::tDataTableColumnKind::cInt))
    {
        // Negative numbers become 0 before the cast, which would turn -1 into 4294967295.
        wave->mExcludeFromLiveUnitCount = static_cast<u32>(std::max(table.fReadInt(r, 10), 0));
    }
    fDeriveLaunchTime(*wave);
    list.fAddWave(wave);
}

// The rows read here do not move the id counter, so all waves of the list share its current value.
// With add false the manager keeps no reference, and the caller's pointer holds the list.
tWaveListPtr tWaveManager::fCreateWaveListForPlayer(s32 slot, const tStringPtr& country, s32 team,
                                                    const lip::tDataTable& table, bool add, bool byUnitType,
                                                    s32 costIndex, const tHeroConfigInfo* hero)
{
    tWaveListPtr list(new tWaveList(slot));
    list->fSetName(table.fName());
    list->fSetPlayerSlot(slot);
    list->fSetCountryAndTeam(country, team);
    for (u32 row = 0; row < table.fRowCount(); ++row)
    {
        fReadPlayerWaveRow(*list, costIndex, table, row, hero, byUnitType);
    }
    if (add)
    {
        mLists.push_back(list);
        // The first list becomes the one shown; a list already shown is not replaced.
        if (!fUIWaveList())
        {
            fSelectUIWaveList(static_cast<u32>(mLists.size() - 1));
        }
    }
    return list;
}

void tWaveManager::fReadPlayerWaveRow(tWaveList& list, s32 costIndex, const lip::tDataTable& table, u32 row,
                                      const tHeroConfigInfo* hero, bool byUnitType)
{
    const s32 r = static_cast<s32>(row);
    s32 units = 0;
    if (!fReadUnitCount(table, row, 1, units))
    {
        return;
    }
    const tStringPtr& country = list.fCountry();
    tWaveDescPtr wave(new tWaveDesc(&list, units, 0.0f, table.fReadFloat(r, 3), table.fReadFloat(r, 2),
                                    gHeroWaveLaunchTime.mValue, mWaveIdCounter, 0.0f));
    const tStringPtr display = table.fReadString(r, 0);
    if (!display.fEmpty())
    {
        wave->fSetDisplayUnit(
            tWaveUnitEntry(display, fUIUnitId(display, country), country, 0.0f, list.fName()));
    }
    wave->mTrenchName = fTrimmed(table.fReadString(r, 4));
    // Without a cost index or a hero the wave keeps the price it was constructed with.
    if (costIndex != -1 && hero != nullptr)
    {
        // The price is unsigned, so it is capped at the largest s32 to keep it from turning
        // negative.
        wave->mGameDollarCost = static_cast<s32>(std::min<u32>(hero->fWaveCost(costIndex), 0x7FFFFFFFu));
    }
    fFinishWave(*wave, table.fRowName(row), country, list.fName());
    // The generators are asked about the wave itself, so its units and trench name must be set by
    // now. Unlike in fReadWaveRow, a wave that finds no generator stays in the list.
    fResolvePlayerGenerators(*wave, list.fTeam(), list.fPlayerSlot(), byUnitType);
    fDeriveLaunchTime(*wave);
    list.fAddWave(wave);
}

// Generators are added in the order of the names, not of the registry. Unknown names are skipped,
// and without a current level nothing is added, which makes fReadWaveRow drop a row that names
// any.
void tWaveManager::fResolveGenerators(tWaveDesc& wave, const char* names)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr || names == nullptr)
    {
        return;
    }
    tStringArray parts;
    StringUtil::fSplit(parts, names, ",", true, false);
    for (const std::string& part : parts)
    {
        const std::string name = StringUtil::fTrim(part);
        for (u32 i = 0; i < level->fGeneratorCount(); ++i)
        {
            tEntity* entity = level->fGeneratorEntity(i);
            // An entity with the right name but no generator logic is passed over and the search
            // goes on; the first match ends it, so each name adds at most one entity.
            if (entity != nullptr && name == entity->fGetName() && tLevelGenerator::fFromEntity(entity) != nullptr)
            {
                wave.mGenerators.emplace_back(entity);
                break;
            }
        }
    }
}

void tWaveManager::fResolvePlayerGenerators(tWaveDesc& wave, s32 team, s32 slot, bool byUnitType)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // Every match is taken, with no break; without a current level the loop does not start.
    for (u32 i = 0; level != nullptr && i < level->fGeneratorCount(); ++i)
    {
        tEntity* entity = level->fGeneratorEntity(i);
        const tLevelGenerator* generator = entity != nullptr ? tLevelGenerator::fFromEntity(entity) : nullptr;
        if (generator != nullptr && generator->fIsOwnedBy(team, slot) && generator->fServesWave(wave, byUnitType))
        {
            wave.mGenerators.emplace_back(entity);
        }
    }
}

// Accepts exactly two parts, the first being "Script": "Script,OpenGate" gives "OpenGate", and so
// does "Script,OpenGate,", whose empty last part is dropped. "Script,OpenGate,Now" has three parts
// and gives false, with functionName untouched.
bool tWaveManager::fParseFunctionName(const char* rowName, tStringPtr& functionName)
{
    tStringArray parts;
    StringUtil::fSplit(parts, rowName != nullptr ? rowName : "", ",", true, false);
    if (parts.fCount() != 2 || parts[0] != "Script")
    {
        return false;
    }
    functionName = tStringPtr(parts[1].c_str());
    return true;
}
} // namespace Gav
