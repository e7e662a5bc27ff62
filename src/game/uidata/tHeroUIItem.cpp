/*
 * Presents one hero's tables as items a movie can query: perks, equipment, turrets, waves,
 * vehicles and their upgrades, plus the store items. A hero item builds one entry per table row,
 * and entries keep a table, a row and a pointer back to their hero item instead of copies of the
 * cells. A movie call therefore goes from a registered function to the entry and on to the table
 * cell, or through the owner to the hero's record for locked and new states. The export methods
 * register these functions by class name in the shared data store. Base classes have to be
 * registered before the classes that link them, since a base not found is passed over.
 */
#include "game/uidata/tHeroUIItem.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFuncParams.hpp"
#include "game/uidata/tHeroTable.hpp"

#include <string>
#include <type_traits>
#include <utility>

namespace Gav
{
namespace
{
using tFunction = Ekr::tDataStoreFunction;
using tArgs = Ekr::tFuiFunctionArgs;

// The two overloads let the column readers below treat text cells and path cells alike. Each
// copies the viewed characters, so the string handed to the movie does not depend on the cell's
// pointer staying alive.
std::string fString(const Ekr::tStringPtr& text)
{
    return std::string(text.fView());
}

std::string fString(const Ekr::tFilePathPtr& path)
{
    return std::string(path.fView());
}

// The movie's index argument; a negative one reads as a large index and finds nothing.
Ekr::u32 fIndex(tArgs& args)
{
    // Each call takes the next argument, so the order of calls decides which argument is read. An
    // argument of -1 becomes 4294967295.
    return static_cast<Ekr::u32>(args.fNextInt());
}

// The data store takes a mutable untyped pointer, hence the const_cast. The type name is the only
// thing that tells it which class the pointer belongs to, so the name must match T. Callers also
// pass null here when a lookup finds nothing.
template <typename T>
Ekr::tDataStoreObject fObject(const T* item, const char* typeName)
{
    return Ekr::tFuiDataStore::fInstance().fObject(const_cast<T*>(item), typeName);
}

// The offset of a base within an object of the derived class.
template <typename tDerived, typename tBase>
std::ptrdiff_t fBaseOffset()
{
    // The object exists only so that two addresses can be compared, which means tDerived needs a
    // default constructor. A base that starts 16 bytes into the object gives 16, one at its start
    // gives 0.
    const tDerived object;
    return reinterpret_cast<const char*>(static_cast<const tBase*>(&object)) -
           reinterpret_cast<const char*>(&object);
}

// Links a registered base; nothing while the base is not registered yet.
void fLinkBase(Ekr::tDataStoreClass& type, const char* baseName, std::ptrdiff_t offset)
{
    // The lookup happens once, at this call. Registering the base later does not add the link, so
    // the base's export has to run before that of the derived class.
    if (const Ekr::tDataStoreClass* const base = Ekr::tFuiDataStore::fInstance().fFindClass(baseName))
    {
        type.fAddBase(*base, offset);
    }
}

// The cell readers of a sub-item class registered by column position.
template <typename T>
struct tColumns
{
    // The adders return this object so that calls can be chained. The lambdas they register
    // capture only the column number, by value, so they stay usable after this short-lived helper
    // is gone.
    Ekr::tDataStoreClass& mType;

    // The untyped pointer must be the address of a whole T, as fObject passes it. A pointer to one
    // of T's bases would be misread if that base does not sit at the start of T.
    static const T& fItem(void* item) { return *static_cast<const T*>(item); }
    tColumns& fText(const char* name, Ekr::u32 column)
    {
        mType.fAddFunction({name, tFunction::tStringFunction([column](void* item, tArgs&)
                                                             { return fString(fItem(item).fText(column)); })});
        return *this;
    }
    tColumns& fPath(const char* name, Ekr::u32 column)
    {
        mType.fAddFunction({name, tFunction::tStringFunction([column](void* item, tArgs&)
                                                             { return fString(fItem(item).fPath(column)); })});
        return *this;
    }
    // Cells are read as unsigned and handed to the movie as signed, so a value above 2147483647
    // arrives negative: 4294967295 becomes -1.
    tColumns& fInt(const char* name, Ekr::u32 column)
    {
        mType.fAddFunction({name, tFunction::tIntFunction([column](void* item, tArgs&)
                                                          { return static_cast<Ekr::s32>(fItem(item).fU32(column)); })});
        return *this;
    }
    tColumns& fFloat(const char* name, Ekr::u32 column)
    {
        mType.fAddFunction({name, tFunction::tFloatFunction([column](void* item, tArgs&)
                                                            { return fItem(item).fF32(column); })});
        return *this;
    }
};

// T and the type name have to describe the same class: T decides how the item pointer is cast,
// while the name decides under which class the readers are found.
template <typename T>
tColumns<T> fSubItemClass(const char* typeName)
{
    return tColumns<T>{Ekr::tFuiDataStore::fInstance().fRegisterClass(typeName)};
}

// A 3D item's class links "t3DUIItem" at its start, then "tHeroUISubItem" behind it.
template <typename T>
tColumns<T> f3DItemClass(const char* typeName)
{
    tColumns<T> columns = fSubItemClass<T>(typeName);
    fLinkBase(columns.mType, "t3DUIItem", fBaseOffset<T, t3DUIItem>());
    // The functions of tHeroUISubItem cast the item pointer straight to that type. As this part
    // lies behind t3DUIItem, the offset is needed to get from the start of T to it; with 0 they
    // would read the fields of the other base.
    fLinkBase(columns.mType, "tHeroUISubItem", fBaseOffset<T, tHeroUISubItem>());
    return columns;
}

} // namespace

// Sub-items -------------------------------------------------------------------------------------

bool tHeroUISubItem::fLocked() const
{
    const tHeroRecord* const record = mOwner != nullptr ? mOwner->fRecord() : nullptr;
    // Missing information counts as locked: an entry without an owner, a record, a row or a kind
    // answers true. The sign checks also come before the casts, which would turn -1 into a huge
    // unsigned position.
    return record == nullptr || mRow < 0 || mKind < 0 ||
           record->fIsItemLocked(static_cast<Ekr::u32>(mKind), static_cast<Ekr::u32>(mRow));
}

// Takes the opposite default to fLocked: an entry that cannot reach its record is not new. An
// unfilled entry thus shows as locked and without a new mark.
bool tHeroUISubItem::fIsNew() const
{
    const tHeroRecord* const record = mOwner != nullptr ? mOwner->fRecord() : nullptr;
    return record != nullptr && mRow >= 0 && mKind >= 0 &&
           record->fIsItemNew(static_cast<Ekr::u32>(mKind), static_cast<Ekr::u32>(mRow));
}

// Can be const because the mark is kept in the hero's record and not in this entry. Hero items
// that share the record see the change too, and an entry with no record, row or kind does nothing.
void tHeroUISubItem::fClearIsNew() const
{
    tHeroRecord* const record = mOwner != nullptr ? mOwner->fRecord() : nullptr;
    if (record != nullptr && mRow >= 0 && mKind >= 0)
    {
        record->fClearItemNew(static_cast<Ekr::u32>(mKind), static_cast<Ekr::u32>(mRow));
    }
}

// This and the four readers after it pass the row on as unsigned, so a row of -1 reaches the cell
// reader as 4294967295. Cells are looked up at each call, which is why the entry must not outlive
// its table.
Ekr::tStringPtr tHeroUISubItem::fText(Ekr::u32 column) const
{
    return tHeroTableRef::fCellText(mTable, static_cast<Ekr::u32>(mRow), column);
}

Ekr::tFilePathPtr tHeroUISubItem::fPath(Ekr::u32 column) const
{
    return tHeroTableRef::fCellPath(mTable, static_cast<Ekr::u32>(mRow), column);
}

Ekr::u32 tHeroUISubItem::fU32(Ekr::u32 column) const
{
    return tHeroTableRef::fCellU32(mTable, static_cast<Ekr::u32>(mRow), column);
}

Ekr::f32 tHeroUISubItem::fF32(Ekr::u32 column) const
{
    return tHeroTableRef::fCellF32(mTable, static_cast<Ekr::u32>(mRow), column);
}

std::vector<Ekr::tStringPtr> tHeroUISubItem::fList(Ekr::u32 column) const
{
    return tHeroTableRef::fCellList(mTable, static_cast<Ekr::u32>(mRow), column);
}

// Column 0 is read through the row-key reader here, unlike the other entry types, whose name is
// the plain text of column 0. The class export therefore registers "name" through this method and
// not as a text column.
Ekr::tStringPtr tHeroWavesUIItem::fName() const
{
    return tHeroTableRef::fCellRowKey(mTable, static_cast<Ekr::u32>(mRow), 0);
}

// Counts the names listed in the cell, whether or not each has a row in the upgrades table. Kind 1
// reads column 6; kinds from 3 up give 0, since column 8 and beyond hold other data.
Ekr::u32 tTurretUIItem::fUpgradeCount(Ekr::u32 kind) const
{
    // "HealthUpgrades", "DamageUpgrades", "RangeUpgrades" stand at 5, 6 and 7.
    return kind < 3 ? static_cast<Ekr::u32>(fList(5 + kind).size()) : 0u;
}

// Resolves an upgrade in two steps: the index picks a name from this turret's list cell, then the
// name is looked up as a row key in the upgrades table. The index is thus a place in the turret's
// own list. If the list is "b, a" and "a" is row 0, index 1 gives upgrade entry 0.
const tTurretUpgradesUIItem* tTurretUIItem::fUpgrade(Ekr::u32 kind, Ekr::u32 index) const
{
    if (kind >= 3 || mOwner == nullptr)
    {
        return nullptr;
    }
    const std::vector<Ekr::tStringPtr> names = fList(5 + kind);
    // Entry 0 serves only to reach the upgrades table, which each entry carries. A hero without
    // upgrade rows has no entry 0, and the result is then null.
    const tTurretUpgradesUIItem* const first = mOwner->fTurretUpgrade(0);
    if (index >= names.size() || first == nullptr || first->mTable == nullptr)
    {
        return nullptr;
    }
    // The row found equals the entry's position in the owner's list, because fFill creates entries
    // in row order. Sorting or filtering that list would make this return the wrong upgrade.
    return mOwner->fTurretUpgrade(static_cast<Ekr::u32>(first->mTable->fRowIndex(names[index])));
}

// Works like the turret lookup but with a single list, in column 6, so no kind is needed. The
// index is again a place in this vehicle's list and not a row of the upgrades table.
const tVehicleUpgradesUIItem* tVehicleUIItem::fUpgrade(Ekr::u32 index) const
{
    if (mOwner == nullptr)
    {
        return nullptr;
    }
    const std::vector<Ekr::tStringPtr> names = fList(6);
    const tVehicleUpgradesUIItem* const first = mOwner->fVehicleUpgrade(0);
    if (index >= names.size() || first == nullptr || first->mTable == nullptr)
    {
        return nullptr;
    }
    return mOwner->fVehicleUpgrade(static_cast<Ekr::u32>(first->mTable->fRowIndex(names[index])));
}

// The hero item ----------------------------------------------------------------------------------

tHeroUIItem::tHeroUIItem(Ekr::s32 heroRow, tHeroRecordPtr record, tStoreOfferPtr offer)
    : mRecord(std::move(record)), mOffer(std::move(offer))
{
    // The row only selects cells of the main hero table. The entry lists come from the record's
    // data file, so fFill depends on mRecord, which the initializer list has already set.
    mIndex = heroRow;
    fFill();
}

// The copied entries still point to the other item as their owner, so fAdopt has to run before
// they are used. Otherwise they would ask the source's record, and follow a dangling pointer once
// the source is destroyed. A member added to the class must be listed here and in the assignment.
tHeroUIItem::tHeroUIItem(const tHeroUIItem& other)
    : t3DUIItem(other), mRecord(other.mRecord), mOffer(other.mOffer), mPerks(other.mPerks), mEquip(other.mEquip), mTurrets(other.mTurrets),
      mTurretUpgrades(other.mTurretUpgrades), mWaves(other.mWaves), mVehicles(other.mVehicles),
      mVehicleUpgrades(other.mVehicleUpgrades)
{
    fAdopt();
}

tHeroUIItem& tHeroUIItem::operator=(const tHeroUIItem& other)
{
    if (this != &other)
    {
        // The base's index is assigned by itself because the assignment operator of t3DUIItem is
        // not called. Any further field of that base would need its own line here.
        mIndex = other.mIndex;
        mRecord = other.mRecord;
        mOffer = other.mOffer;
        mPerks = other.mPerks;
        mEquip = other.mEquip;
        mTurrets = other.mTurrets;
        mTurretUpgrades = other.mTurretUpgrades;
        mWaves = other.mWaves;
        mVehicles = other.mVehicles;
        mVehicleUpgrades = other.mVehicleUpgrades;
        fAdopt();
    }
    return *this;
}

// Rebuilds all entry lists from the record's data file. Without a record or file, or where a table
// is missing, the list concerned becomes empty. Resizing may move or drop entries, so entry
// pointers handed out earlier must not be used after this.
void tHeroUIItem::fFill()
{
    const Ekr::lip::tDataTableFile* const file = mRecord ? mRecord->fConfig().fDataFile() : nullptr;
    const tHeroTableRef hero = mRecord ? mRecord->fConfig().fHero() : tHeroTableRef();
    // One entry per row of the table of that position, found by its name.
    const auto fill = [&](auto& list, Ekr::u32 kind)
    {
        const Ekr::lip::tDataTable* const table =
            file != nullptr ? file->fFindTable(tHeroTableRef::fTableName(kind)) : nullptr;
        const Ekr::u32 rows = table != nullptr ? table->fRowCount() : 0;
        list.resize(rows);
        for (Ekr::u32 row = 0; row < rows; ++row)
        {
            auto& entry = list[row];
            entry.mRow = static_cast<Ekr::s32>(row);
            // The kind is the table's position number, and the record is later asked for locked
            // and new states by this same kind and row. Perk slot 2, for example, carries cPerks0
            // + 2.
            entry.mKind = static_cast<Ekr::s32>(kind);
            entry.mTable = table;
            // The branch is compiled only for entry types derived from tHero3DSubItem, which also
            // need an index and the hero reference used for preview scenes. The decay strips the
            // reference from the type of entry; with it, the base test would be false for all
            // types.
            if constexpr (std::is_base_of_v<tHero3DSubItem, std::decay_t<decltype(entry)>>)
            {
                entry.mIndex = static_cast<Ekr::s32>(row);
                entry.mHero = hero;
            }
        }
    };
    for (Ekr::u32 slot = 0; slot < 3; ++slot)
    {
        fill(mPerks[slot], tHeroTableRef::cPerks0 + slot);
    }
    for (Ekr::u32 slot = 0; slot < 3; ++slot)
    {
        fill(mEquip[slot], tHeroTableRef::cEquipment0 + slot);
    }
    fill(mTurretUpgrades, tHeroTableRef::cTurretUpgrades);
    fill(mTurrets, tHeroTableRef::cTurrets);
    fill(mWaves, tHeroTableRef::cWaves);
    fill(mVehicles, tHeroTableRef::cVehicles);
    fill(mVehicleUpgrades, tHeroTableRef::cVehicleUpgrades);
    fAdopt();
}

// Points each entry at this item. It must follow any step that creates or copies entries, because
// locked and new states, as well as upgrade lookups, go through mOwner.
void tHeroUIItem::fAdopt()
{
    const auto adopt = [this](auto& list)
    {
        for (auto& entry : list)
        {
            entry.mOwner = this;
        }
    };
    for (auto& list : mPerks)
    {
        adopt(list);
    }
    for (auto& list : mEquip)
    {
        adopt(list);
    }
    adopt(mTurrets);
    adopt(mTurretUpgrades);
    adopt(mWaves);
    adopt(mVehicles);
    adopt(mVehicleUpgrades);
}

const tHeroPerksUIItem* tHeroUIItem::fPerk(Ekr::u32 slot, Ekr::u32 i) const
{
    // The slot is checked first because it subscripts a fixed set of lists, and a movie can pass
    // any number. Slot 3, or a negative one turned large, gives null.
    return slot < mPerks.size() ? fAt(mPerks[slot], i) : nullptr;
}

const tHeroEquipUIItem* tHeroUIItem::fEquip(Ekr::u32 slot, Ekr::u32 i) const
{
    return slot < mEquip.size() ? fAt(mEquip[slot], i) : nullptr;
}

// UI classes ----------------------------------------------------------------------------------------

void t3DUIItem::fExportFuiInterface()
{
    Ekr::tFuiDataStore::fInstance().fRegisterClass("t3DUIItem").fAddFunction(
        {"type", tFunction::tIntFunction([](void* item, tArgs&) { return static_cast<t3DUIItem*>(item)->fType(); })});
}

// Registered functions return the two states as 1 or 0, since they are exposed as integers.
// Exporting this class before the entry classes is what gives those "locked", "isNew" and
// "clearIsNew" through their base link.
void tHeroUISubItem::fExportFuiInterface()
{
    const auto item = [](void* instance) -> const tHeroUISubItem& { return *static_cast<tHeroUISubItem*>(instance); };
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass("tHeroUISubItem")
        .fAddFunction({"locked", tFunction::tIntFunction([=](void* i, tArgs&) { return item(i).fLocked() ? 1 : 0; })})
        .fAddFunction({"isNew", tFunction::tIntFunction([=](void* i, tArgs&) { return item(i).fIsNew() ? 1 : 0; })})
        .fAddFunction({"clearIsNew", tFunction::tVoidFunction([=](void* i, tArgs&) { item(i).fClearIsNew(); })});
}

// The numbers are column positions in the equipment tables. One class serves all three slots, so
// the three tables must share this layout, and inserting a column in front of others shifts every
// number after it.
void tHeroEquipUIItem::fExportFuiInterface()
{
    tColumns<tHeroEquipUIItem> columns = fSubItemClass<tHeroEquipUIItem>("tHeroEquipUIItem");
    columns.fText("name", 0)
        .fText("description", 1)
        .fPath("preview", 3)
        .fInt("gameDollarCost", 4)
        .fInt("tokenCost", 5)
        .fPath("ekrml", 2)
        .fInt("unlockLevel", 6)
        .fPath("blindBoxIcon", 7)
        .fText("displayType", 8)
        .fInt("displayRange", 9)
        .fInt("displayAccuracy", 10)
        .fInt("displayRateOfFire", 11)
        .fInt("displayDamage", 12)
        .fText("orviaRewardId", 13);
    // Offset 0 states that the tHeroUISubItem part sits at the very start of the entry. Putting
    // another base or a virtual table in front of it would require fBaseOffset, as the 3D items
    // use.
    fLinkBase(columns.mType, "tHeroUISubItem", 0);
}

// The layout differs from the equipment tables despite similar names: column 2 is a text here and
// a path there, and the blind box icon is at 8 instead of 7. Numbers cannot be carried over from
// one class to the other.
void tHeroPerksUIItem::fExportFuiInterface()
{
    tColumns<tHeroPerksUIItem> columns = fSubItemClass<tHeroPerksUIItem>("tHeroPerksUIItem");
    columns.fText("name", 0)
        .fText("description", 1)
        .fText("extendedDesc", 2)
        .fPath("preview", 3)
        .fInt("gameDollarCost", 4)
        .fInt("tokenCost", 5)
        .fInt("unlockLevel", 6)
        .fPath("blindBoxIcon", 8);
    // Perks carry no platform reward id.
    columns.mType.fAddFunction({"orviaRewardId", tFunction::tStringFunction([](void*, tArgs&) { return std::string(); })});
    fLinkBase(columns.mType, "tHeroUISubItem", 0);
}

// A wave is a 3D item, so both bases are linked before its own readers are added. The three
// increments at 8 to 10 are read as floats, whereas the spawn increment at 7 is a whole number.
void tHeroWavesUIItem::fExportFuiInterface()
{
    tColumns<tHeroWavesUIItem> columns = f3DItemClass<tHeroWavesUIItem>("tHeroWavesUIItem");
    columns.mType.fAddFunction({"name", tFunction::tStringFunction([](void* item, tArgs&)
                                                                   { return fString(static_cast<tHeroWavesUIItem*>(item)->fName()); })});
    columns.fText("description", 1)
        .fPath("preview", 2)
        .fInt("gameDollarCost", 4)
        .fInt("upgradeGameDollarCost", 5)
        .fInt("tokenCost", 6)
        .fInt("upgradeSpawnIncrement", 7)
        .fFloat("upgradeHealthIncrement", 8)
        .fFloat("upgradeDamageIncrement", 9)
        .fFloat("upgradeSpeedIncrement", 10)
        .fInt("unlockLevel", 11)
        .fText("displayType", 14)
        .fInt("displaySpeed", 15)
        .fInt("displayHitpoints", 16)
        .fInt("displayDamage", 17)
        .fInt("displayCount", 18);
}

void tTurretUIItem::fExportFuiInterface()
{
    tColumns<tTurretUIItem> columns = f3DItemClass<tTurretUIItem>("tTurretUIItem");
    columns.fText("name", 0)
        .fText("description", 1)
        .fInt("gameDollarCost", 3)
        .fInt("tokenCost", 4)
        .fInt("unlockLevel", 8)
        .fInt("group", 9)
        .fInt("level", 10);
    for (const auto& [name, kind] : {std::pair{"healthUpgrade", 0u}, std::pair{"damageUpgrade", 1u},
                                     std::pair{"rangeUpgrade", 2u}})
    {
        // The copy is needed because a structured binding could not be captured by a lambda before
        // C++20. Capturing it by value also gives each of the three functions its own kind after
        // the loop ends.
        const Ekr::u32 upgradeKind = kind;
        columns.mType.fAddFunction(
            {name, tFunction::tObjectFunction(
                       [upgradeKind](void* item, tArgs& args)
                       {
                           return fObject(static_cast<tTurretUIItem*>(item)->fUpgrade(upgradeKind, fIndex(args)),
                                          "tTurretUpgradesUIItem");
                       })});
    }
    columns.fText("displayType", 11)
        .fInt("displayRange", 12)
        .fInt("displayAccuracy", 13)
        .fInt("displayHitpoints", 14)
        .fInt("displayDamage", 15);
}

// Upgrade entries reach the movie in two ways, by row from the hero item and by list position from
// a turret, and both name this class. The type name here must stay equal to the one passed there.
void tTurretUpgradesUIItem::fExportFuiInterface()
{
    tColumns<tTurretUpgradesUIItem> columns = fSubItemClass<tTurretUpgradesUIItem>("tTurretUpgradesUIItem");
    columns.fText("name", 0)
        .fText("description", 1)
        .fPath("ekrml", 5)
        .fInt("gameDollarCost", 8)
        .fInt("tokenCost", 9)
        .fInt("unlockLevel", 11)
        .fPath("blindBoxIcon", 14)
        .fText("displayType", 15)
        .fInt("displayRange", 16)
        .fInt("displayAccuracy", 17)
        .fInt("displayHitpoints", 18)
        .fInt("displayDamage", 19);
    fLinkBase(columns.mType, "tHeroUISubItem", 0);
}

void tVehicleUIItem::fExportFuiInterface()
{
    tColumns<tVehicleUIItem> columns = f3DItemClass<tVehicleUIItem>("tVehicleUIItem");
    // The token price goes by the name "tokenConst".
    columns.fText("name", 0)
        .fText("description", 1)
        .fInt("gameDollarCost", 4)
        .fInt("tokenConst", 5)
        .fPath("preview", 3)
        .fInt("unlockLevel", 7)
        .fText("displayType", 9)
        .fInt("displaySpeed", 10)
        .fInt("displayHitpoints", 11)
        .fInt("displayDamage", 12)
        .fInt("displayBatteryLife", 13);
    // The movie passes a position in the vehicle's own upgrade list. A position past its end
    // yields the null instance, so a movie can step through the list until that appears.
    columns.mType.fAddFunction(
        {"upgrade", tFunction::tObjectFunction(
                        [](void* item, tArgs& args)
                        {
                            return fObject(static_cast<tVehicleUIItem*>(item)->fUpgrade(fIndex(args)),
                                           "tVehicleUpgradesUIItem");
                        })});
}

void tVehicleUpgradesUIItem::fExportFuiInterface()
{
    tColumns<tVehicleUpgradesUIItem> columns = fSubItemClass<tVehicleUpgradesUIItem>("tVehicleUpgradesUIItem");
    columns.fText("name", 0)
        .fText("description", 1)
        .fInt("gameDollarCost", 3)
        .fInt("tokenCost", 4)
        .fInt("unlockLevel", 6)
        .fPath("blindBoxIcon", 7)
        .fText("displayType", 8)
        .fInt("displaySpeed", 9)
        .fInt("displayHitpoints", 10)
        .fInt("displayDamage", 11)
        .fInt("displayBatteryLife", 12);
    fLinkBase(columns.mType, "tHeroUISubItem", 0);
}

namespace
{
// One finder is shared by all 3D entries. It is null until set, and setting null again turns
// preview scenes off.
tHero3DSubItem::tPreviewSceneFinder gPreviewSceneFinder = nullptr;
}

void tHero3DSubItem::fSetPreviewSceneFinder(tPreviewSceneFinder finder) noexcept
{
    gPreviewSceneFinder = finder;
}

// Passes the unit id together with the country of the entry's hero, read from the main hero table,
// so the same unit can have a different scene per country. With no finder set the path is empty.
Ekr::tFilePathPtr tHero3DSubItem::fUnitPreviewScene(const Ekr::tStringPtr& unitId) const
{
    if (gPreviewSceneFinder == nullptr)
    {
        return {};
    }
    return gPreviewSceneFinder(unitId, tHeroTable::fInstance().fText(tHeroTable::cCountry, mHero.fRow()));
}

tHeroStoreUIItem::tHeroStoreUIItem(Ekr::s32 index, tStoreOfferPtr offer) : mOffer(std::move(offer))
{
    mIndex = index;
    // The member is tested because the parameter has already been moved from. The hero key is
    // copied from the offer once, so it stays empty without an offer and does not follow later
    // changes to it.
    if (mOffer)
    {
        mHeroKey = mOffer->fHeroIndex();
    }
}

namespace
{
// The store items answer their offer as a "tStoreOffer", registered with the first of them.
void fRegisterOfferClass()
{
    // Looking the name up first lets both store item exports call this in either order while the
    // offer class is registered by just one of them.
    if (Ekr::tFuiDataStore::fInstance().fFindClass("tStoreOffer") == nullptr)
    {
        tStoreOffer::fExportFuiInterface();
    }
}
} // namespace

void tBlindBoxUIItem::fExportFuiInterface()
{
    fRegisterOfferClass();
    Ekr::tDataStoreClass& type = Ekr::tFuiDataStore::fInstance().fRegisterClass("tBlindBoxUIItem");
    type.fAddFunction({"Offer", tFunction::tObjectFunction(
                                    [](void* item, tArgs&)
                                    { return fObject(static_cast<tBlindBoxUIItem*>(item)->fOffer(), "tStoreOffer"); })});
    fLinkBase(type, "t3DUIItem", fBaseOffset<tBlindBoxUIItem, t3DUIItem>());
}

void tHeroStoreUIItem::fExportFuiInterface()
{
    fRegisterOfferClass();
    Ekr::tDataStoreClass& type = Ekr::tFuiDataStore::fInstance().fRegisterClass("tHeroStoreUIItem");
    type.fAddFunction({"Offer", tFunction::tObjectFunction(
                                    [](void* item, tArgs&)
                                    { return fObject(static_cast<tHeroStoreUIItem*>(item)->fOffer(), "tStoreOffer"); })});
    type.fAddFunction({"HeroIndex", tFunction::tStringFunction(
                                        [](void* item, tArgs&)
                                        { return std::string(static_cast<tHeroStoreUIItem*>(item)->fHeroKey().fView()); })});
    fLinkBase(type, "t3DUIItem", fBaseOffset<tHeroStoreUIItem, t3DUIItem>());
}

void tHeroUIItem::fExportFuiInterface()
{
    Ekr::tDataStoreClass& type = Ekr::tFuiDataStore::fInstance().fRegisterClass("tHeroUIItem");
    const auto hero = [](void* item) -> tHeroUIItem& { return *static_cast<tHeroUIItem*>(item); };
    // Registers a column of the main hero table as a string. The inner lambda captures the column
    // by value because it outlives this method; the class reference is used only while
    // registering.
    const auto cell = [&type, hero](const char* name, tHeroTable::tColumn column)
    {
        type.fAddFunction({name, tFunction::tStringFunction(
                                     [hero, column](void* item, tArgs&)
                                     {
                                         tHeroTable& table = tHeroTable::fInstance();
                                         const Ekr::s32 row = hero(item).mIndex;
                                         // The column's declared kind picks the reader, so one
                                         // helper covers text and path columns. The info list is
                                         // indexed by the column's enum value and must keep the
                                         // same order as the enum. Going through the table's
                                         // instance at each call means a newly set table shows at
                                         // once.
                                         return tHeroTable::fColumnInfo()[column].mKind == tHeroTable::tKind::cPath
                                                    ? fString(table.fPathCell(column, row))
                                                    : fString(table.fText(column, row));
                                     })});
    };
    type.fAddFunction({"rowName", tFunction::tStringFunction(
                                      [hero](void* item, tArgs&)
                                      {
                                          const Ekr::s32 row = hero(item).mIndex;
                                          // The sign is checked here because the row name is asked
                                          // for with an unsigned row, where -1 would turn into
                                          // 4294967295.
                                          return row >= 0 ? fString(tHeroTable::fInstance().fRowName(static_cast<Ekr::u32>(row)))
                                                          : std::string();
                                      })});
    cell("name", tHeroTable::cName);
    cell("description", tHeroTable::cDescription);
    cell("country", tHeroTable::cCountry);
    cell("tablePath", tHeroTable::cHeroTable);
    cell("physicsPath", tHeroTable::cPhysicsTable);
    cell("setupPath", tHeroTable::cSetupFunctions);
    cell("ekrml", tHeroTable::cEkrml);
    cell("tabIcon", tHeroTable::cTabIcon);
    cell("preview", tHeroTable::cPreviewIcon);
    cell("previewBG", tHeroTable::cPreviewBackground);
    cell("lobbyPreview", tHeroTable::cMPLobbyPreviewIcon);
    cell("levelLoadPreview", tHeroTable::cLoadScreenPreviewIcon);
    cell("mainMenuPreviewA", tHeroTable::cMainMenuPreviewIconA);
    cell("mainMenuPreviewB", tHeroTable::cMainMenuPreviewIconB);
    cell("rewardIcon", tHeroTable::cRewardIcon);
    // The movie's slot is checked: one outside 0 to 2 gives the null instance.
    type.fAddFunction({"perk", tFunction::tObjectFunction(
                                   [hero](void* item, tArgs& args)
                                   {
                                       // The slot is read in a statement of its own. C++ does not
                                       // fix the order in which call arguments are evaluated, so
                                       // two reads within one call could swap slot and index.
                                       const Ekr::u32 slot = fIndex(args);
                                       return fObject(hero(item).fPerk(slot, fIndex(args)), "tHeroPerksUIItem");
                                   })});
    type.fAddFunction({"equip", tFunction::tObjectFunction(
                                    [hero](void* item, tArgs& args)
                                    {
                                        const Ekr::u32 slot = fIndex(args);
                                        return fObject(hero(item).fEquip(slot, fIndex(args)), "tHeroEquipUIItem");
                                    })});
    type.fAddFunction({"turrets", tFunction::tObjectFunction([hero](void* item, tArgs& args)
                                                             { return fObject(hero(item).fTurret(fIndex(args)), "tTurretUIItem"); })});
    type.fAddFunction({"turretUpgrades", tFunction::tObjectFunction(
                                             [hero](void* item, tArgs& args)
                                             { return fObject(hero(item).fTurretUpgrade(fIndex(args)), "tTurretUpgradesUIItem"); })});
    type.fAddFunction({"wave", tFunction::tObjectFunction([hero](void* item, tArgs& args)
                                                          { return fObject(hero(item).fWave(fIndex(args)), "tHeroWavesUIItem"); })});
    type.fAddFunction({"vehicles", tFunction::tObjectFunction([hero](void* item, tArgs& args)
                                                              { return fObject(hero(item).fVehicle(fIndex(args)), "tVehicleUIItem"); })});
    type.fAddFunction({"vehicleUpgrades", tFunction::tObjectFunction(
                                              [hero](void* item, tArgs& args)
                                              { return fObject(hero(item).fVehicleUpgrade(fIndex(args)), "tVehicleUpgradesUIItem"); })});
    type.fAddFunction({"config", tFunction::tObjectFunction(
                                     [hero](void* item, tArgs&)
                                     {
                                         tHeroRecord* const record = hero(item).fRecord();
                                         return fObject(record != nullptr ? &record->fConfig() : nullptr, "tHeroConfigInfo");
                                     })});
    type.fAddFunction({"isHeroUnlocked", tFunction::tIntFunction(
                                             [hero](void* item, tArgs&)
                                             {
                                                 const tHeroRecord* const record = hero(item).fRecord();
                                                 // A hero without a record counts as locked, which
                                                 // matches what its entries answer.
                                                 return record != nullptr && !record->fIsLocked() ? 1 : 0;
                                             })});
    type.fAddFunction({"isHeroNew", tFunction::tIntFunction(
                                        [hero](void* item, tArgs&)
                                        {
                                            const tHeroRecord* const record = hero(item).fRecord();
                                            // The seen flag overrides the table: once set, the
                                            // hero is not new whatever its row says. Without the
                                            // flag, or without a record, the NewByDefault column
                                            // decides.
                                            if (record != nullptr && (record->mFlags & tHeroRecord::cHeroSeen) != 0)
                                            {
                                                return 0;
                                            }
                                            return tHeroTable::fInstance().fNewByDefault(hero(item).mIndex) ? 1 : 0;
                                        })});
    type.fAddFunction({"itemsUnlocked", tFunction::tIntFunction(
                                            [hero](void* item, tArgs&)
                                            {
                                                const tHeroRecord* const record = hero(item).fRecord();
                                                return record != nullptr ? static_cast<Ekr::s32>(record->fUnlockedLevelItemCount()) : 0;
                                            })});
    type.fAddFunction({"maxItemsUnlocked", tFunction::tIntFunction(
                                               [hero](void* item, tArgs&)
                                               {
                                                   const tHeroRecord* const record = hero(item).fRecord();
                                                   return record != nullptr ? static_cast<Ekr::s32>(record->fLevelItemCount()) : 0;
                                               })});
    type.fAddFunction({"clearIsHeroNew", tFunction::tVoidFunction(
                                             [hero](void* item, tArgs&)
                                             {
                                                 if (tHeroRecord* const record = hero(item).fRecord())
                                                 {
                                                     // Marks the hero as seen instead of changing a "new"
                                                     // flag, and leaves the other flag bits alone. From
                                                     // then on "isHeroNew" answers 0 for items sharing
                                                     // this record.
                                                     record->mFlags |= tHeroRecord::cHeroSeen;
                                                 }
                                             })});
    type.fAddFunction({"heroOffer", tFunction::tObjectFunction([hero](void* item, tArgs&)
                                                               { return fObject(hero(item).fOffer(), "tStoreOffer"); })});
    cell("goalBoxIcon", tHeroTable::cGoalBoxIcon);
    cell("actionMeterIconPath", tHeroTable::cActionMeterHeroIcon);
    cell("vsFlyinIconPath", tHeroTable::cVsFlyinIcon);
    cell("leaderboardPrefix", tHeroTable::cLeaderboardPrefix);
}
} // namespace Gav
