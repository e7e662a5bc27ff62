#pragma once

// A hero as its player has set it up: the perks and equipment in its three slots each, its
// experience, and the hero-table row it belongs to. The experience needed for each level, the
// tokens each level grants and the experience of kills come from the game's experience table.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/uidata/tHeroTableRef.hpp"

#include <array>
#include <functional>
#include <vector>

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
class tHeroConfigInfo : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::s32 cEmptySlot = -1;

    tHeroConfigInfo() noexcept { mPerks.fill(cEmptySlot), mEquipment.fill(cEmptySlot); }

    // The hero's row in the hero table, with its key; -1 and the null key for none.
    void fSetRow(Ekr::s32 row, const Ekr::tStringPtr& key) noexcept
    {
        mRow = row;
        mHeroKey = key;
    }
    Ekr::s32 fRow() const noexcept { return mRow; }
    const Ekr::tStringPtr& fHeroKey() const noexcept { return mHeroKey; }
    // The hero table may have been loaded again with its rows elsewhere: the row becomes the
    // one of the key, when the table has the key, and the hero the listed one of the key.
    void fRefreshRow();

    // The hero's own data-table file, whose table 8 prices the hero's waves; null until the
    // hero's data is given. The file must outlive its use here.
    void fSetDataFile(const Ekr::lip::tDataTableFile* file) noexcept { mDataFile = file; }
    // The file given, else the hero's (`fSetHero`).
    const Ekr::lip::tDataTableFile* fDataFile() const { return mDataFile != nullptr ? mDataFile : mHero.fFile(); }
    // The hero with its data file, as the game's UI data store keeps it; the row follows.
    void fSetHero(const tHeroTableRef& hero, const Ekr::tStringPtr& key)
    {
        mHero = hero;
        fSetRow(hero.fRow(), key);
    }
    const tHeroTableRef& fHero() const noexcept { return mHero; }
    // The game's list of heroes with their data files, by key (the UI data store's); null for a
    // key it does not list. None is installed until the store builds its list.
    using tHeroFinder = const tHeroTableRef* (*)(const Ekr::tStringPtr& key);
    static void fSetHeroFinder(tHeroFinder finder) noexcept;
    // Points the configuration at the listed hero of that key; false, and nothing changes, for
    // a key the list lacks.
    bool fSetHero(const Ekr::tStringPtr& key);
    // The price in game dollars of the hero's wave at that row of the price table (column 4);
    // 0 without the file, the table or the row.
    Ekr::u32 fWaveCost(Ekr::s32 index) const noexcept;

    // Experience -----------------------------------------------------------------------------
    // The experience table every hero reads ("DataTables/Experience.tab"). Table 0, row i for
    // level i + 1: column 0 the experience from level i + 1 to level i + 2, column 1 what
    // reaching level i + 1 rewards; its row count is the highest level. Table 1: per unit type
    // (rows named by the type's value string) the experience of one kill in column 0. Without
    // it (null) every hero stays at level 1 and kills and levels grant nothing. The file must
    // outlive its use here.
    static void fSetExperienceTable(const Ekr::lip::tDataTableFile* file) noexcept;
    static const Ekr::lip::tDataTableFile* fExperienceTable() noexcept;

    Ekr::u32 fXP() const noexcept { return mXP; }
    // 1 and up: the level the experience reaches from level 1, at most the highest level.
    Ekr::u32 fLevel() const noexcept;
    // Adds experience; the level then reached.
    Ekr::u32 fAddXP(Ekr::u32 points) noexcept;
    // Kills of units of a type (its value string) add their experience; the level then reached.
    Ekr::u32 fAddKillXP(const Ekr::tStringPtr& unitType, Ekr::u32 kills) noexcept;
    // The tokens reaching a level grants: column 1 of its row; 0 for level 1, beyond the table
    // or without column 1.
    Ekr::s32 fTokenReward(Ekr::u32 level) const noexcept;
    // The stored level (from 1) and the experience gathered since it was reached, as the hero
    // screens show them: the level that experience reaches from the stored level (at most the
    // highest level; a stored level above it stays), the experience still missing for the next
    // level (0 past the table), and the commit that moves the stored level up that far, leaving
    // the rest as both the current and the original experience.
    Ekr::u32 fExperienceLevel() const noexcept;
    Ekr::u32 fXPToNextLevel() const noexcept;
    void fCommitLevel() noexcept;
    Ekr::u32 fOriginalXP() const noexcept { return mStartXP; }
    // Back to level 1 without experience, every perk and equipment slot empty (the applied
    // equipment too).
    void fResetLevel() noexcept
    {
        mXP = mStartXP = 0;
        mStartLevel = 1;
        mPerks.fill(cEmptySlot);
        mEquipment.fill(cEmptySlot);
        mApplied = mEquipment;
    }
    // Kills of units of a type add their experience; the level then reached from the stored
    // level. A type without a row adds nothing.
    Ekr::u32 fAwardXP(const Ekr::tStringPtr& unitType, Ekr::u32 count) noexcept;
    // The experience from `level` to the next: 0 for level 0, -1 past the table.
    Ekr::s32 fXPForLevel(Ekr::u32 level) const noexcept;
    // The blind boxes reaching a level awards: column 1 of its row; 0 for level 0, past the
    // table or without column 1.
    Ekr::s32 fLevelRewardBoxes(Ekr::u32 level) const noexcept;
    // The highest level: the experience table's row count.
    static Ekr::u32 fMaxLevel() noexcept;
    bool fAtMaxLevel() const noexcept { return mStartLevel == fMaxLevel(); }
    // The class "tHeroConfigInfo" of the UI: "perk", "setPerk", "equip", "setEquip",
    // "originalXP", "currentXP", "originalXPLevel", "newXPLevel", "levelAndXPUpdate",
    // "getXPForLevel", "maxLevel", "atMaxLevel", every result an Int.
    static void fExportFuiInterface();

    // The level the hero started the current level at (0 is kept as 1).
    Ekr::u32 fStartLevel() const noexcept { return mStartLevel; }
    // A level starting: the experience goes back to the value it had when the level began.
    void fRestoreStartXP() noexcept { mXP = mStartXP; }
    // A level beginning: its experience and level become the ones a restart goes back to.
    void fMarkLevelStart() noexcept
    {
        mStartXP = mXP;
        mStartLevel = fLevel();
    }

    // Items ----------------------------------------------------------------------------------
    // Slots 0 to 2 by category index; 3 and 4 select the hero's vehicle and turret rows.
    void fSetCategoryIndex(const Ekr::tStringPtr& category, Ekr::s32 index) { mCategories[category] = index; }
    // -1 for a category the hero's data does not place.
    Ekr::s32 fCategoryIndex(const Ekr::tStringPtr& category) const;
    // Whether the slot of that category index is still empty.
    bool fWantsEquip(Ekr::s32 categoryIndex) const noexcept;
    void fEquip(Ekr::s32 categoryIndex, Ekr::s32 row) noexcept;
    Ekr::s32 fEquipment(Ekr::u32 slot) const noexcept { return slot < 3 ? mEquipment[slot] : cEmptySlot; }
    Ekr::s32 fSelection(Ekr::u32 which) const noexcept { return which < 2 ? mSelections[which] : cEmptySlot; }
    Ekr::s32 fPerk(Ekr::u32 slot) const noexcept { return slot < 3 ? mPerks[slot] : cEmptySlot; }
    void fSetPerk(Ekr::u32 slot, Ekr::s32 row) noexcept
    {
        if (slot < 3)
        {
            mPerks[slot] = row;
        }
    }
    void fSetEquip(Ekr::u32 slot, Ekr::s32 row) noexcept
    {
        if (slot < 3)
        {
            mEquipment[slot] = row;
        }
    }
    // The chosen perks and equipment read in the hero's file. A slot outside 0 to 2 or a row
    // outside its table gives the empty value; a perk there counts as locked.
    Ekr::tStringPtr fPerkName(Ekr::u32 slot) const;
    // "Locked" of the chosen perk; false when its table has no such column.
    bool fPerkLocked(Ekr::u32 slot) const;
    // The radial-menu icon and the name of the perk of slot 0.
    Ekr::tFilePathPtr fFirstPerkIcon() const;
    Ekr::tStringPtr fFirstPerkName() const;
    // The price in game dollars of a row of the equipment table of a slot.
    Ekr::u32 fEquipCost(Ekr::u32 slot, Ekr::s32 row) const;
    // The scene of a row of the equipment table of a slot; null for an empty slot (-1).
    Ekr::tFilePathPtr fEquipScene(Ekr::u32 slot, Ekr::s32 row) const;
    // The equipment row last put on a spawned hero, per slot.
    Ekr::s32 fAppliedEquipment(Ekr::u32 slot) const noexcept { return slot < 3 ? mApplied[slot] : cEmptySlot; }

    // The hero unit's equipment manager (`EquipmentManager`) receives the chosen equipment, one
    // item per slot on "prop_0", "prop_1" and "prop_grenade" (table slot + 3), an empty slot
    // with no scene; the chosen rows become the applied ones.
    template <typename tManager>
    void fEquipProps(tManager& manager)
    {
        static const Ekr::tStringPtr cAttachPoints[3] = {Ekr::tStringPtr("prop_0"), Ekr::tStringPtr("prop_1"),
                                                         Ekr::tStringPtr("prop_grenade")};
        manager.fReserve(3);
        for (Ekr::u32 slot = 0; slot < 3; ++slot)
        {
            tHeroTableRef::tEquipmentPlacement placement;
            placement.mAttachPoint = cAttachPoints[slot];
            placement.mScene = fEquipScene(slot, mEquipment[slot]);
            placement.mRow = mEquipment[slot];
            placement.mSlot = static_cast<Ekr::s32>(slot + tHeroTableRef::cEquipment0);
            manager.fAddItem(tHeroTableRef::fItemOf<tManager>(placement));
            mApplied[slot] = mEquipment[slot];
        }
    }
    // The item of an equipment slot takes that row's scene; the row becomes the applied one.
    template <typename tManager>
    void fChangeEquip(tManager& manager, Ekr::u32 slot, Ekr::s32 row)
    {
        if (slot >= 3)
        {
            return;
        }
        const Ekr::s32 table = static_cast<Ekr::s32>(slot + tHeroTableRef::cEquipment0);
        for (Ekr::u32 i = 0; i < manager.fItemCount(); ++i)
        {
            if (manager.fItem(i)->mTable == table)
            {
                manager.fSetItem(i, fEquipScene(slot, row), row);
                break;
            }
        }
        mApplied[slot] = row;
    }

    // The functions of the hero's set-up script ("SetupFunctions") that apply the chosen perks,
    // slots 0 to 2 in order: "ScriptFunction" of each chosen row; a row without the column or
    // with an empty name has none.
    std::vector<Ekr::tStringPtr> fPerkScriptFunctions() const;
    // Calls each perk's function of the loaded set-up script (the object that holds its
    // functions) with the player; the first one the script lacks stops the later ones. The
    // number of perks applied; the player then rebuilds its action meter.
    template <typename tPlayer>
    Ekr::u32 fApplyPerks(const tPlayer& player, const Ekr::tScriptObject& script) const
    {
        Ekr::u32 applied = 0;
        for (const Ekr::tStringPtr& name : fPerkScriptFunctions())
        {
            const Ekr::tScriptFunction function(script, name.fCStr());
            if (function.fIsNull())
            {
                break;
            }
            function.fCall(player);
            ++applied;
        }
        return applied;
    }

    // The units of a hero wave: the table of the hero's file named by the wave's row name in
    // "w"; null without the row or the table.
    const Ekr::lip::tDataTable* fWaveUnitTable(Ekr::u32 waveRow) const;
    // The wave list of a hero wave for a player (slot, country, team) built by the running
    // level's wave manager (`tWaveManager`; null without a running level); null without the
    // wave's unit table. The player keeps it: the manager runs only the level's own lists (and,
    // in versus play, the waves bought from it).
    template <typename tWaveManager>
    auto fCreateWave(tWaveManager* manager, Ekr::s32 slot, const Ekr::tStringPtr& country, Ekr::s32 team,
                     Ekr::u32 waveRow) const
    {
        const Ekr::lip::tDataTable* const units = fWaveUnitTable(waveRow);
        using tList = decltype(manager->fCreateWaveListForPlayer(slot, country, team, *units, false));
        if (manager == nullptr || units == nullptr)
        {
            return tList();
        }
        return manager->fCreateWaveListForPlayer(slot, country, team, *units, false);
    }

    // Called after the UI changes a perk or equipment slot (the network manager sends the hero
    // configurations); none by default.
    static void fSetSlotChangedHook(void (*hook)()) noexcept;
    // Runs the hook as a slot change does (a hero chosen in the front end is sent the same way).
    static void fNotifySlotChanged();

    // Resources -------------------------------------------------------------------------------
    static constexpr Ekr::u32 cResourceKinds = 2;
    // The files of the hero's row the hero is played with, one kind at a time: kind 0 its own
    // data file ("HeroTable"), kind 1 its scene ("Ekrml"). Nothing for another kind, without a
    // row or for an empty cell.
    void fCollectResources(Ekr::u32 kind, const std::function<void(const Ekr::tFilePathPtr&)>& add) const;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        for (Ekr::s32& perk : mPerks)
        {
            archive.fS32(perk);
        }
        for (Ekr::s32& item : mEquipment)
        {
            archive.fS32(item);
        }
        archive.fU32(mXP);
        archive.fU32(mStartXP);
        if constexpr (!tArchive::cReading)
        {
            if (mStartLevel == 0)
            {
                mStartLevel = 1;
            }
        }
        archive.fU32(mStartLevel);
        if (archive.fOk() && mStartLevel == 0)
        {
            mStartLevel = 1;
        }
        Ekr::tStringPtr key = mHeroKey;
        archive.fText(key);
        if constexpr (tArchive::cReading)
        {
            if (archive.fOk())
            {
                fTakeStoredKey(key);
            }
        }
    }

private:
    // A stored key that differs from the current row's moves the configuration to the hero
    // table's row of that key, when the table has one.
    void fTakeStoredKey(const Ekr::tStringPtr& key);

    std::array<Ekr::s32, 3> mPerks{};
    std::array<Ekr::s32, 3> mEquipment{};
    std::array<Ekr::s32, 2> mSelections{cEmptySlot, cEmptySlot};
    std::array<Ekr::s32, 3> mApplied{cEmptySlot, cEmptySlot, cEmptySlot};
    Ekr::u32 mXP = 0;
    Ekr::u32 mStartXP = 0;
    Ekr::u32 mStartLevel = 1;
    Ekr::s32 mRow = -1;
    Ekr::tStringPtr mHeroKey;
    const Ekr::lip::tDataTableFile* mDataFile = nullptr;
    tHeroTableRef mHero;
    tTextMap<Ekr::s32> mCategories;
};
using tHeroConfigInfoPtr = Ekr::tRefCounterPtr<tHeroConfigInfo>;
} // namespace Gav
