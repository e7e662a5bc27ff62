/*
 * Draws the rewards of a blind box and hands them to the player. A box is a row of the reward
 * file's first table and may lead on to further rows; each stage names a weight table, from which
 * a kind of item is drawn for the hero's level, then an item of that kind from the hero's own data
 * file. The finished reward either unlocks the item or, if it is already unlocked, pays tokens.
 * The reward file and the random source are shared by the whole module and must be set before a
 * draw that relies on them. The last part exposes a reward list to the UI.
 */
#include "game/uidata/tBlindBoxRewards.hpp"

#include "game/services/DevelopmentBuild.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTableRef.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFunction.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// Every item draw takes the last eligible row (development builds only).
tDevVarBool gForceHighestReward("BlindBoxRewards_ForceHighestReward", false);
// How often a pass of a box that added nothing is tried again before the box ends.
tDevVarU32 gMaxEmptyPasses("BlindBoxRewards_MaxEmptyPasses", 16);
// An upgrade chain holds at most this many names.
constexpr u32 cMaxChain = 128;
// A box holds at most this many rewards, whatever counts its file gives.
constexpr u64 cMaxBoxRewards = 1024;

// Borrowed, not owned. While it is null, kind draws give an empty name and a box draw returns
// without rewards.
const lip::tDataTableFile* gRewardFile = nullptr;

std::function<f32()>& fRandomSource()
{
    // Built at the first call, so setting a source doesn't depend on the order in which globals
    // are initialised. An empty function means the engine's generator is used.
    static std::function<f32()> source;
    return source;
}

tStringPtr fShared(u32 id)
{
    // Id 0 means no name here and becomes the empty text without a lookup by id.
    return id != 0 ? tStringPtr(tStringPtr::fShareId(id)) : tStringPtr("");
}

// The cells of a named column at a row; null when either is missing.
const lip::tDataTableCellArray* fCells(const lip::tDataTable& table, s32 row, const char* column)
{
    // Rejects the negative row of a failed lookup before it is cast to unsigned.
    if (row < 0 || static_cast<u32>(row) >= table.fRowCount())
    {
        return nullptr;
    }
    return table.fColumn(table.fColIndex(tStringPtr(column)));
}

// A missing column reads as an empty text, so a table may lack some of the display columns and
// still yield a reward.
tStringPtr fReadText(const lip::tDataTable& table, s32 row, const char* column)
{
    const lip::tDataTableCellArray* const cells = fCells(table, row, column);
    return cells != nullptr ? cells->fReadStringPtr(static_cast<u32>(row)) : tStringPtr("");
}

tFilePathPtr fReadPath(const lip::tDataTable& table, s32 row, const char* column)
{
    const lip::tDataTableCellArray* const cells = fCells(table, row, column);
    return cells != nullptr ? cells->fReadFilePathPtr(static_cast<u32>(row)) : tFilePathPtr();
}

u32 fReadCount(const lip::tDataTableCellArray* cells, u32 row)
{
    // A missing column counts as 0, which the callers take as no weight, no unlock level or no
    // tokens.
    return cells != nullptr ? cells->fReadU32(row) : 0u;
}

// A row name read as a decimal number; 0 for one that is not.
s64 fRowLevel(const lip::tDataTable& table, u32 row)
{
    const tStringPtr name = table.fRowName(row);
    // Leading digits are enough for strtoll: "12" and "12a" both give 12, "abc" gives 0.
    return name.fEmpty() ? 0 : std::strtoll(name.fCStr(), nullptr, 10);
}

s32 fLevel(const tHeroRecord& hero, bool levelLimited)
{
    // -1 marks a draw that is not limited by the hero's level.
    return levelLimited ? static_cast<s32>(hero.fConfig().fExperienceLevel()) : -1;
}

// The working pick of an item: its row, its tier in an upgrade chain, and the name of the
// turret or vehicle the chain belongs to.
struct tItemPick
{
    // Both numbers start at -1; a tier that stays -1 tells the UI that the item belongs to no
    // chain.
    s32 mRow = -1;
    s32 mTier = -1;
    tStringPtr mBaseName;
};

// The rows of a chain cell's names in the upgrade table (names it lacks skipped).
std::vector<s32> fChainRows(const lip::tDataTable& base, u32 baseRow, s32 column, const lip::tDataTable& upgrades)
{
    std::vector<s32> rows;
    const lip::tDataTableCellArray* const cells = base.fColumn(column);
    tDataTableList<lip::Str> names;
    if (cells == nullptr || !cells->fReadAs(baseRow, names))
    {
        return rows;
    }
    for (const lip::Str& name : names)
    {
        // A skipped name leaves no gap, so positions count the found names: with A, X and B in the
        // cell and X unknown, B stands at position 1.
        const s32 row = upgrades.fRowIndex(fShared(name.fId()));
        if (row >= 0)
        {
            rows.push_back(row);
            // Stops at the limit, so a longer cell loses its later names.
            if (rows.size() == cMaxChain)
            {
                break;
            }
        }
    }
    return rows;
}

// Walks the upgrade chains of the kind's base table ("t0" for turret upgrades, "v" for vehicle
// upgrades) until the test takes one; other kinds do nothing.
void fResolveUpgradeChain(const lip::tDataTableFile& file, u32 kind, tItemPick& pick,
                          const std::function<bool(const std::vector<s32>& chain, u32 position,
                                                   const tStringPtr& baseName)>& take)
{
    // Columns of the base table that hold chains: a turret row has three of them, a vehicle row
    // has one.
    static const s32 cTurretChains[] = {5, 6, 7};
    static const s32 cVehicleChains[] = {6};
    const char* baseName = nullptr;
    const s32* columns = nullptr;
    u32 columnCount = 0;
    if (kind == tHeroTableRef::cTurretUpgrades)
    {
        baseName = "t0", columns = cTurretChains, columnCount = 3;
    }
    else if (kind == tHeroTableRef::cVehicleUpgrades)
    {
        baseName = "v", columns = cVehicleChains, columnCount = 1;
    }
    // baseName stays null for the other kinds, which then leave at the check below with the pick
    // untouched.
    const lip::tDataTable* const base = baseName != nullptr ? file.fFindTable(tStringPtr(baseName)) : nullptr;
    const lip::tDataTable* const upgrades = file.fTable(static_cast<s32>(kind));
    if (base == nullptr || upgrades == nullptr)
    {
        return;
    }
    for (u32 row = 0; row < base->fRowCount(); ++row)
    {
        for (u32 c = 0; c < columnCount; ++c)
        {
            const std::vector<s32> chain = fChainRows(*base, row, columns[c], *upgrades);
            for (u32 position = 0; position < chain.size(); ++position)
            {
                // The test is called for chains that contain the picked row. It may change
                // pick.mRow, as the draw does when it falls back to a lower tier; returning true
                // then ends the walk before the new row is compared with further chains.
                if (chain[position] == pick.mRow)
                {
                    if (take(chain, position, fReadText(*base, static_cast<s32>(row), "Name")))
                    {
                        return;
                    }
                    // The first place of the row in this chain is the one that counts; after a
                    // refusal the walk goes on with the next chain.
                    break;
                }
            }
        }
    }
}

// Copies what the UI shows out of the picked row. The pick must be final by now, as the item's key
// and texts both come from pick.mRow. Whether the item was owned, and the tokens given for it, are
// filled in later by fApplyBlindBoxReward.
void fFillBlindBoxReward(const tHeroRecord& hero, const lip::tDataTable& items, const tItemPick& pick, u32 kind,
                         tBlindBoxReward& reward)
{
    reward.mHeroKey = hero.fConfig().fHeroKey();
    reward.mKindCode = tHeroTableRef::fTableName(kind);
    // A kind without a table name gets an empty text in place of a null one.
    if (reward.mKindCode.fNull())
    {
        reward.mKindCode = tStringPtr("");
    }
    reward.mItemKey = items.fRowName(static_cast<u32>(pick.mRow));
    tUnlockedItemUI& shown = reward.mUnlockedItem;
    shown.mUpgradeProgressionIndex = pick.mTier;
    shown.mUpgradeForNameId = pick.mBaseName;
    shown.mNameId = fReadText(items, pick.mRow, "Name");
    shown.mDescriptionKey = fReadText(items, pick.mRow, "Description");
    shown.mTurretTypeLevelKey = fReadText(items, pick.mRow, "TurretTypeLevel");
    shown.mPreviewPath = fReadPath(items, pick.mRow, "BlindBoxIcon");
    shown.mTurretIconPath = fReadPath(items, pick.mRow, "TurretIconPath");
    shown.mAlternateTurretIconPath = fReadPath(items, pick.mRow, "AlternateTurretIconPath");
    // Read for each reward, but paid out just for an item the hero already has.
    reward.mTokenValue = fReadCount(fCells(items, pick.mRow, "BlindBoxXpValue"), static_cast<u32>(pick.mRow));
}
} // namespace

void BlindBox::fSetRewardFile(const lip::tDataTableFile* file) noexcept
{
    // Keeps the pointer alone, so the file has to stay loaded until another one, or null, is set.
    gRewardFile = file;
}

const lip::tDataTableFile* BlindBox::fRewardFile() noexcept
{
    return gRewardFile;
}

void BlindBox::fSetRandomSource(std::function<f32()> source)
{
    // Passing an empty function goes back to the engine's generator.
    fRandomSource() = std::move(source);
}

u32 BlindBox::fRandomIndexBelow(u32 n)
{
    // With one index or none there is nothing to choose, and no random number is used up. The
    // result 0 for n = 0 is not a valid index, so callers check for an empty list first.
    if (n <= 1)
    {
        return 0;
    }
    const f32 r = fRandomSource() ? fRandomSource()() : tRandom::fObjectiveRand().fFloatZeroToOne();
    // Scales to the last index and rounds to the nearest: with n = 4, a draw of 0.5 gives
    // floor(0.5 * 3 + 0.5) = 2 and 0.9 gives floor(3.2) = 3.
    const f32 scaled = std::floor(r * static_cast<f32>(n - 1) + 0.5f);
    // A draw outside [0, 1) from a test's source stays within the indices.
    if (!(scaled >= 0.0f))
    {
        return 0;
    }
    // Compared as floats before the cast, since casting a float beyond the range of u32 is
    // undefined.
    return scaled >= static_cast<f32>(n - 1) ? n - 1 : static_cast<u32>(scaled);
}

// Picks the row of weights for the hero's level, then draws one of its columns by weight; the
// column's name is the kind. An empty name means that no kind can be drawn.
tStringPtr BlindBox::fPickRewardKind(const tHeroRecord& hero, const tStringPtr& rewardTable, bool levelLimited)
{
    const lip::tDataTable* const table = gRewardFile != nullptr ? gRewardFile->fFindTable(rewardTable) : nullptr;
    if (table == nullptr || table->fRowCount() == 0)
    {
        return tStringPtr("");
    }
    const s32 level = fLevel(hero, levelLimited);
    // Row names are levels in rising order. With rows 1, 5, 10 and 20 and level 7, the search
    // starts at row 3 and steps down past 20 and 10 to the row named 5.
    u32 row = std::min(static_cast<u32>(level), table->fRowCount() - 1);
    while (row != 0 && fRowLevel(*table, row) > level)
    {
        --row;
    }
    // Summed in 64 bits so that large weights can't wrap around; the draw below is capped to 32
    // bits.
    u64 sum = 0;
    for (u32 column = 0; column < table->fColCount(); ++column)
    {
        sum += fReadCount(table->fColumn(static_cast<s32>(column)), row);
    }
    if (sum == 0)
    {
        return tStringPtr("");
    }
    u32 x = fRandomIndexBelow(static_cast<u32>(std::min<u64>(sum, 0xFFFFFFFFu)));
    for (u32 column = 0; column < table->fColCount(); ++column)
    {
        const u32 weight = fReadCount(table->fColumn(static_cast<s32>(column)), row);
        // Each column owns a span as wide as its weight. With weights 3, 0 and 2, x = 3 fails the
        // first column and becomes 0, fails the second since 0 < 0 is false, and takes the third.
        // A weight of 0 can't be drawn.
        if (x < weight)
        {
            return table->fColName(column);
        }
        x -= weight;
    }
    return tStringPtr("");
}

// Fills in a reward without granting it; the caller passes it on to fApplyBlindBoxReward. On false
// the reward is left untouched.
bool BlindBox::fDrawHeroItem(const tHeroRecord& hero, const tStringPtr& rewardTable, bool levelLimited,
                             tBlindBoxReward& reward)
{
    const tStringPtr kindName = fPickRewardKind(hero, rewardTable, levelLimited);
    const lip::tDataTableFile* const file = hero.fConfig().fDataFile();
    if (kindName.fEmpty() || file == nullptr)
    {
        return false;
    }
    const s32 kind = file->fFindTableIndex(kindName);
    // The kind drawn is a table name in the hero's file. Tables with an index of cKindCount or
    // more are not item kinds and are turned down here.
    const lip::tDataTable* const items = kind >= 0 && kind < static_cast<s32>(cKindCount) ? file->fTable(kind) : nullptr;
    const s32 unlockColumn = items != nullptr ? items->fColIndex(tStringPtr("UnlockAtLevel")) : -1;
    if (unlockColumn < 0)
    {
        return false;
    }
    const s32 level = fLevel(hero, levelLimited);
    const lip::tDataTableCellArray* const unlockAt = items->fColumn(unlockColumn);
    std::vector<s32> eligible;
    for (u32 row = 0; row < items->fRowCount(); ++row)
    {
        const u32 at = fReadCount(unlockAt, row);
        // An unlock level of 0, also the result of a missing cell array, keeps an item out of
        // random draws. At level 5, items of levels 1 to 5 take part and one of level 6 doesn't.
        // Comparing as s64 keeps a large unsigned level from turning negative.
        if (at >= 1 && (!levelLimited || static_cast<s64>(at) <= level))
        {
            eligible.push_back(static_cast<s32>(row));
        }
    }
    if (eligible.empty())
    {
        return false;
    }
    // The variable has no effect outside development builds.
    const bool highest = fDevelopmentBuild() && gForceHighestReward;
    tItemPick pick;
    pick.mRow = highest ? eligible.back() : eligible[fRandomIndexBelow(static_cast<u32>(eligible.size()))];
    // A random upgrade never skips a locked lower tier of its chain.
    fResolveUpgradeChain(*file, static_cast<u32>(kind), pick,
                         [&](const std::vector<s32>& chain, u32 position, const tStringPtr& baseName)
                         {
                             pick.mTier = static_cast<s32>(position);
                             pick.mBaseName = baseName;
                             for (u32 lower = 0; lower < position; ++lower)
                             {
                                 // Tiers are tested from the lowest up and the first locked one
                                 // replaces the pick. For chain rows 10, 11 and 12 with 12 drawn
                                 // and 11 locked but 10 owned, the reward becomes row 11 at tier
                                 // 1.
                                 if (hero.fIsItemLocked(tHeroTableRef::fTableName(static_cast<u32>(kind)),
                                                        items->fRowName(static_cast<u32>(chain[lower]))))
                                 {
                                     pick.mTier = static_cast<s32>(lower);
                                     pick.mRow = chain[lower];
                                     break;
                                 }
                             }
                             // Ends the walk at the first chain that holds the item.
                             return true;
                         });
    fFillBlindBoxReward(hero, *items, pick, static_cast<u32>(kind), reward);
    return true;
}

void BlindBox::fApplyBlindBoxReward(tHeroRecord& hero, tBlindBoxReward& reward, tBlindBoxOwner& player)
{
    // Read before anything is granted, because unlocking the item would change the answer.
    const bool locked = hero.fIsItemLocked(reward.mKindCode, reward.mItemKey);
    reward.mAlreadyOwned = locked ? 0u : 1u;
    if (locked)
    {
        player.fUnlockBlindBoxItem(hero, tHeroTableRef::fTableKind(reward.mKindCode), reward.mItemKey);
    }
    else
    {
        player.fAddBlindBoxTokens(reward.mTokenValue);
        // The UI gets the amount just in this case; an item that is newly unlocked pays no tokens.
        reward.mUnlockedItem.mXPGiven = static_cast<s32>(reward.mTokenValue);
    }
}

// Grants one named item, whatever its unlock level. Unlike the random draw it keeps the requested
// tier even if lower ones are locked; the chain is walked just to fill in the tier and base name.
// False means that the hero has no such item and nothing was granted.
bool BlindBox::fGrantSpecificReward(tHeroRecord& hero, tBlindBoxOwner& player, u32 kind, const tStringPtr& item,
                                    tBlindBoxReward& reward)
{
    const lip::tDataTableFile* const file = hero.fConfig().fDataFile();
    const lip::tDataTable* const items =
        file != nullptr && kind < cKindCount ? file->fTable(static_cast<s32>(kind)) : nullptr;
    const s32 row = items != nullptr ? items->fRowIndex(item) : -1;
    // A row of 0 or more also proves that file and items are not null, so both can be dereferenced
    // below.
    if (row < 0)
    {
        return false;
    }
    tItemPick pick;
    pick.mRow = row;
    fResolveUpgradeChain(*file, kind, pick,
                         [&](const std::vector<s32>&, u32 position, const tStringPtr& baseName)
                         {
                             pick.mTier = static_cast<s32>(position);
                             pick.mBaseName = baseName;
                             return true;
                         });
    fFillBlindBoxReward(hero, *items, pick, kind, reward);
    fApplyBlindBoxReward(hero, reward, player);
    return true;
}

// Runs a box stage by stage and appends its rewards, each granted as soon as it is drawn. An
// unknown or empty box name adds nothing. A return partway keeps the rewards already given.
void BlindBox::fDrawBlindBoxRewards(const tStringPtr& hero, tBlindBoxOwner& player, const tStringPtr& box,
                                    bool levelLimited, tBlindBoxRewardList& rewards)
{
    const lip::tDataTable* const boxes = gRewardFile != nullptr ? gRewardFile->fTable(0) : nullptr;
    s32 stage = boxes != nullptr && !box.fEmpty() ? boxes->fRowIndex(box) : -1;
    if (stage < 0)
    {
        return;
    }
    const std::vector<tStringPtr> heroes = player.fBlindBoxHeroes();
    // The target adds up over the stages and is compared with the size of the whole list: stages
    // of 2 and 3 rewards aim for 2 and then 5. Entries in the list before the call count towards
    // it too.
    u64 target = 0;
    u32 visited = 0;
    while (stage >= 0)
    {
        // A chain of stages that loops ends once it has visited more stages than there are.
        if (++visited > boxes->fRowCount())
        {
            return;
        }
        // The columns of a stage are read by number: 0 names the weight table, 1 gives the count,
        // 2 tells whether each reward goes to a random hero, and 3 names the next stage.
        const u32 row = static_cast<u32>(stage);
        const lip::tDataTableCellArray* const tableNames = boxes->fColumn(0);
        const tStringPtr rewardTable = tableNames != nullptr ? tableNames->fReadStringPtr(row) : tStringPtr("");
        if (rewardTable.fEmpty() || gRewardFile->fFindTable(rewardTable) == nullptr)
        {
            return;
        }
        // The cap applies to the running total, so a chain of many stages can't go beyond it
        // either.
        target = std::min(target + fReadCount(boxes->fColumn(1), row), cMaxBoxRewards);
        const bool randomHero = fReadCount(boxes->fColumn(2), row) != 0;
        u32 emptyPasses = 0;
        while (rewards.size() < target)
        {
            tStringPtr key = hero;
            if (randomHero)
            {
                // Drawn anew for every pass, so the rewards of one stage can go to different
                // heroes and a hero without a drawable item doesn't block the others.
                key = heroes.empty() ? tStringPtr("") : heroes[fRandomIndexBelow(static_cast<u32>(heroes.size()))];
            }
            tHeroRecord* const record = key.fEmpty() ? nullptr : player.fBlindBoxHeroRecord(key);
            // A fresh object for each pass, so nothing of the previous reward carries over.
            tBlindBoxReward reward;
            if (record != nullptr && fDrawHeroItem(*record, rewardTable, levelLimited, reward))
            {
                // Granted before the next draw, so the lock checks of later passes come after this
                // unlock.
                fApplyBlindBoxReward(*record, reward, player);
                rewards.push_back(std::move(reward));
                emptyPasses = 0;
            }
            else if (++emptyPasses > gMaxEmptyPasses.mValue)
            {
                fLogRaw(0, "blind box %s ends with %zu of %llu rewards: no item could be drawn\n", box.fCStr(),
                        rewards.size(), static_cast<unsigned long long>(target));
                return;
            }
        }
        const lip::tDataTableCellArray* const nextNames = boxes->fColumn(3);
        const tStringPtr next = nextNames != nullptr ? nextNames->fReadStringPtr(row) : tStringPtr("");
        // An empty name, or one the table doesn't have, gives a negative stage and ends the box.
        stage = next.fEmpty() ? -1 : boxes->fRowIndex(next);
    }
}

// UI ----------------------------------------------------------------------------------------------
void tBlindBoxRewardUI::fExportFuiInterface()
{
    using tFunction = tDataStoreFunction;
    using tArgs = tFuiFunctionArgs;
    // The data store hands over an untyped instance, so the object registered under this class
    // name must be a tBlindBoxRewardList. The functions below capture this helper by value because
    // they outlive this call.
    const auto list = [](void* instance) -> tBlindBoxRewardList& { return *static_cast<tBlindBoxRewardList*>(instance); };
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"UnlockedItemCount", tFunction::tIntFunction([=](void* i, tArgs&)
                                                                    { return static_cast<s32>(list(i).size()); })})
        .fAddFunction({"UnlockedItem", tFunction::tObjectFunction(
                                           [=](void* i, tArgs& args)
                                           {
                                               tBlindBoxRewardList& rewards = list(i);
                                               // A negative index from the UI wraps to a large
                                               // number and fails the range check, which answers
                                               // with an empty object.
                                               const u32 index = static_cast<u32>(args.fNextInt());
                                               if (index >= rewards.size())
                                               {
                                                   return tDataStoreObject();
                                               }
                                               // The object refers to an element inside the list,
                                               // so it stays usable until the list is resized or
                                               // destroyed.
                                               return tFuiDataStore::fInstance().fObject(
                                                   &rewards[index].mUnlockedItem, tUnlockedItemUI::cDataStoreName);
                                           })});
}
} // namespace Gav
