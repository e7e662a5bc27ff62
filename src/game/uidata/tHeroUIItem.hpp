#pragma once

// The items of the front end's 3D store and of the hero screens. A hero item owns one list of
// sub-items per item table of the hero's data file; each sub-item is a view of one row of one
// table (row, table position, table, owning hero item), read through the UI by column position.
// Whether an item is locked or new is the owning hero item's record's answer.

#include "engine/base/core/tRefCounter.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTableRef.hpp"
#include "game/uidata/tStoreOffer.hpp"

#include <array>
#include <vector>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tHeroUIItem;

// A 3D store item: its kind (0 hero, 1 vehicle, 2 turret, 3 wave, 4 blind box, 5 hero store
// entry) and an index, -1 when unset.
class t3DUIItem
{
public:
    virtual Ekr::s32 fType() const noexcept = 0;
    virtual ~t3DUIItem() = default;

    // The UI class "t3DUIItem": "type".
    static void fExportFuiInterface();

    Ekr::s32 mIndex = -1;
};

// One row of one item table of the hero's file.
struct tHeroUISubItem
{
    Ekr::s32 mRow = -1;
    Ekr::s32 mKind = -1;
    const Ekr::lip::tDataTable* mTable = nullptr;
    tHeroUIItem* mOwner = nullptr;

    // Locked without an owner or record; new and its clearing need both.
    bool fLocked() const;
    bool fIsNew() const;
    void fClearIsNew() const;

    // The row's cell at a column position; the kind's empty value without the column.
    Ekr::tStringPtr fText(Ekr::u32 column) const;
    Ekr::tFilePathPtr fPath(Ekr::u32 column) const;
    Ekr::u32 fU32(Ekr::u32 column) const;
    Ekr::f32 fF32(Ekr::u32 column) const;
    std::vector<Ekr::tStringPtr> fList(Ekr::u32 column) const;

    // The UI class "tHeroUISubItem": "locked", "isNew", "clearIsNew".
    static void fExportFuiInterface();
};

struct tHeroEquipUIItem : tHeroUISubItem
{
    static void fExportFuiInterface();
};

struct tHeroPerksUIItem : tHeroUISubItem
{
    static void fExportFuiInterface();
};

struct tTurretUpgradesUIItem : tHeroUISubItem
{
    static void fExportFuiInterface();
};

struct tVehicleUpgradesUIItem : tHeroUISubItem
{
    static void fExportFuiInterface();
};

// A sub-item that is also a 3D store item, with the hero it belongs to.
class tHero3DSubItem : public t3DUIItem, public tHeroUISubItem
{
public:
    // The scene the store shows for a unit of a country's unit table (the game's); none until
    // the game installs it.
    using tPreviewSceneFinder = Ekr::tFilePathPtr (*)(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country);
    static void fSetPreviewSceneFinder(tPreviewSceneFinder finder) noexcept;
    // The preview scene of a unit in the country of this item's hero; null without a finder.
    Ekr::tFilePathPtr fUnitPreviewScene(const Ekr::tStringPtr& unitId) const;

    tHeroTableRef mHero;
};

class tTurretUIItem : public tHero3DSubItem
{
public:
    Ekr::s32 fType() const noexcept override { return 2; }
    // The turret's upgrades of kind 0 health, 1 damage, 2 range; the owner's entry of the
    // index-th one, null past the list or when the owner has no such entry.
    Ekr::u32 fUpgradeCount(Ekr::u32 kind) const;
    const tTurretUpgradesUIItem* fUpgrade(Ekr::u32 kind, Ekr::u32 index) const;
    Ekr::tStringPtr fUnitId() const { return fText(2); }
    Ekr::tFilePathPtr fPreviewScene() const { return fUnitPreviewScene(fUnitId()); }
    static void fExportFuiInterface();
};

class tHeroWavesUIItem : public tHero3DSubItem
{
public:
    Ekr::s32 fType() const noexcept override { return 3; }
    // The wave's unit: the row name its "Name" reference names.
    Ekr::tStringPtr fName() const;
    Ekr::tFilePathPtr fPreviewScene() const { return fUnitPreviewScene(fName()); }
    static void fExportFuiInterface();
};

class tVehicleUIItem : public tHero3DSubItem
{
public:
    Ekr::s32 fType() const noexcept override { return 1; }
    // The owner's entry of the index-th of the vehicle's upgrades; null past the list.
    const tVehicleUpgradesUIItem* fUpgrade(Ekr::u32 index) const;
    Ekr::tStringPtr fUnitId() const { return fText(2); }
    Ekr::tFilePathPtr fPreviewScene() const { return fUnitPreviewScene(fUnitId()); }
    static void fExportFuiInterface();
};

// A blind box of the store: its position among the offers shown and its offer.
class tBlindBoxUIItem : public t3DUIItem
{
public:
    tBlindBoxUIItem() = default;
    tBlindBoxUIItem(Ekr::s32 index, tStoreOfferPtr offer) : mOffer(std::move(offer)) { mIndex = index; }
    Ekr::s32 fType() const noexcept override { return 4; }
    tStoreOffer* fOffer() const noexcept { return mOffer.fGetRawPtr(); }
    // The UI class "tBlindBoxUIItem": "Offer".
    static void fExportFuiInterface();

private:
    tStoreOfferPtr mOffer;
};

// A hero on offer in the store: its position among the offers shown, the offer and the key of
// the hero it sells, taken from the offer when the item is built.
class tHeroStoreUIItem : public t3DUIItem
{
public:
    tHeroStoreUIItem() = default;
    tHeroStoreUIItem(Ekr::s32 index, tStoreOfferPtr offer);
    Ekr::s32 fType() const noexcept override { return 5; }
    tStoreOffer* fOffer() const noexcept { return mOffer.fGetRawPtr(); }
    const Ekr::tStringPtr& fHeroKey() const noexcept { return mHeroKey; }
    // The UI class "tHeroStoreUIItem": "Offer", "HeroIndex".
    static void fExportFuiInterface();

private:
    tStoreOfferPtr mOffer;
    Ekr::tStringPtr mHeroKey;
};

// A hero of the hero table with its record and one list per item table of its data file,
// every entry naming this item as its owner.
class tHeroUIItem : public t3DUIItem
{
public:
    tHeroUIItem() = default;
    // Fills the lists from the data file of the record's configuration: one entry per row.
    tHeroUIItem(Ekr::s32 heroRow, tHeroRecordPtr record, tStoreOfferPtr offer = {});
    tHeroUIItem(const tHeroUIItem& other);
    tHeroUIItem& operator=(const tHeroUIItem& other);

    Ekr::s32 fType() const noexcept override { return 0; }
    tHeroRecord* fRecord() const noexcept { return mRecord.fGetRawPtr(); }
    // The store offer that sells the hero; may be null.
    tStoreOffer* fOffer() const noexcept { return mOffer.fGetRawPtr(); }

    // Entry i of a list; null past it (and for a slot outside 0 to 2).
    const tHeroPerksUIItem* fPerk(Ekr::u32 slot, Ekr::u32 i) const;
    const tHeroEquipUIItem* fEquip(Ekr::u32 slot, Ekr::u32 i) const;
    const tTurretUIItem* fTurret(Ekr::u32 i) const { return fAt(mTurrets, i); }
    const tTurretUpgradesUIItem* fTurretUpgrade(Ekr::u32 i) const { return fAt(mTurretUpgrades, i); }
    const tHeroWavesUIItem* fWave(Ekr::u32 i) const { return fAt(mWaves, i); }
    const tVehicleUIItem* fVehicle(Ekr::u32 i) const { return fAt(mVehicles, i); }
    const tVehicleUpgradesUIItem* fVehicleUpgrade(Ekr::u32 i) const { return fAt(mVehicleUpgrades, i); }

    // The UI class "tHeroUIItem".
    static void fExportFuiInterface();

private:
    template <typename T>
    static const T* fAt(const std::vector<T>& list, Ekr::u32 i) noexcept
    {
        return i < list.size() ? &list[i] : nullptr;
    }
    void fFill();
    void fAdopt();

    tHeroRecordPtr mRecord;
    tStoreOfferPtr mOffer;
    std::array<std::vector<tHeroPerksUIItem>, 3> mPerks;
    std::array<std::vector<tHeroEquipUIItem>, 3> mEquip;
    std::vector<tTurretUIItem> mTurrets;
    std::vector<tTurretUpgradesUIItem> mTurretUpgrades;
    std::vector<tHeroWavesUIItem> mWaves;
    std::vector<tVehicleUIItem> mVehicles;
    std::vector<tVehicleUpgradesUIItem> mVehicleUpgrades;
};
} // namespace Gav
