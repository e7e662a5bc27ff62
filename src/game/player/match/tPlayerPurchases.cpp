// What the player buys and builds in a level: vehicles at a charger, the hero's equipment, turrets
// on build sites, and the wave-selection menu that lists its waves.

#include "game/camera/tFlyToCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/hud/base/HudPlacement.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tHeroUIItem.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace Gav
{
// Carries out a player's spending: it checks indices, table rows and money, then hands the effect
// to the host from fPlayerHost(), the profile or the hero progress. Two currencies are involved:
// fBuyEquip spends mMoney, while fPurchaseHeroItem pays tokens for lasting unlocks, which
// fBuildSiteRadialInfo and the unlock queries then read. Turret figures take one path, from the
// host's upgrade tables through fTurretStatsFor to mInGameMenu. The wave menu lives in
// mWaveRadialMenu: fSetupWaveRadialMenu creates and releases it, and fTickWaveMenuInput steers it
// only while it exists.
Ekr::s32 tPlayer::fBuyVehicle(Ekr::s32 index)
{
    Ekr::tEntity* const charger = fPurchaseTarget();
    return charger != nullptr ? fPlayerHost().fPurchaseVehicle(*this, *charger, index) : 0;
}

// Returns 0 on every path, bought or refused, so a caller learns the outcome from the money or the
// hero's config. All checks come before the first change, so a refusal alters nothing. With 150
// money and an item priced 100, 50 remain; with 99, nothing happens.
Ekr::s32 tPlayer::fBuyEquip(Ekr::s32 slot, Ekr::s32 item)
{
    tHeroConfigInfo* const hero = mProfile.fCurrentHeroConfig();
    if (!mHeroUnit || hero == nullptr || slot < 0 || slot >= 3 || item < 0)
    {
        return 0;
    }
    const tPlayerHost& host = fPlayerHost();
    const Ekr::u32 at = static_cast<Ekr::u32>(slot);
    // The item already in the slot is refused only while the host reports that weapon full.
    // Otherwise the same item passes through and is paid for again.
    if (hero->fEquipment(at) == item && host.fHeroWeaponFull(*this, at))
    {
        return 0;
    }
    const Ekr::lip::tDataTableFile* const file = host.fHeroDataFile(*this);
    // Each slot has its own sheet, in consecutive places from cEquipmentSheet, so slot 2 reads the
    // sheet two places on. The item number is the row in that sheet.
    const Ekr::lip::tDataTable* const sheet =
        file != nullptr ? file->fTable(cEquipmentSheet + slot) : nullptr;
    if (sheet == nullptr || static_cast<Ekr::u32>(item) >= sheet->fRowCount())
    {
        return 0;
    }
    // The price is looked up by column name, not by position. A price of 0 is accepted; a negative
    // one is refused before it can reach fSpendMoney.
    const Ekr::s32 price = sheet->fReadIntByName(item, Ekr::tStringPtr(cEquipmentPriceColumn));
    if (price < 0 || mMoney < price)
    {
        return 0;
    }
    fSpendMoney(price);
    // The config takes the item before the host is called, so a host that reads the config while
    // arming the hero finds the new item there.
    hero->fEquip(slot, item);
    host.fReequipHero(*this, *mHeroUnit, at);
    return 0;
}

// Gives the logic of the turret that now stands for the request, either the one the player already
// occupies or a new one, and null without a site or when the host builds nothing.
Ekr::tLogic* tPlayer::fBuildTurret(Ekr::tEntity* site, const Ekr::tStringPtr& turret)
{
    if (site == nullptr)
    {
        return nullptr;
    }
    const tPlayerHost& host = fPlayerHost();
    // The player counts as standing on the site only if its unit's entity is a direct child of it.
    // Type and name must match as well, so asking for a different turret on the same site goes on
    // to build.
    if (mCurrentUnit != nullptr && mCurrentUnit->fOwnerEntity() != nullptr &&
        mCurrentUnit->fOwnerEntity()->fParent() == site)
    {
        const tPlayerHost::tUnitFacts facts = host.fUnitFacts(*mCurrentUnit);
        if (facts.mType == UNIT_TYPE_TURRET && facts.mName == turret)
        {
            return mCurrentUnit;
        }
    }
    // The player leaves its unit before the host builds, so it is out of that unit even when the
    // build gives null. The early return above skips this and keeps the player where it is.
    fUnlockFromUnit(true);
    Ekr::tEntity* const built = host.fBuildTurret(*this, *site, turret);
    if (built == nullptr)
    {
        return nullptr;
    }
    built->fAddGameTags(cPlayerUnitTag);
    // The lock is only requested here: the new entity is remembered as pending, and mLockedIn is
    // set at once.
    mPendingLockEntity = built;
    mPendingLock = 1;
    mLockedIn = 1;
    return built->fLogic();
}

// Describes the first turret row of the group. If no sheet or row fits, the info keeps its
// defaults apart from group and country, which the menu sees as row -1 and locked.
tPlayer::tBuildSiteRadialInfo tPlayer::fBuildSiteRadialInfo(Ekr::s32 group) const
{
    tBuildSiteRadialInfo info;
    info.mGroupIndex = group;
    info.mCountry = fCountry();
    const tPlayerHost& host = fPlayerHost();
    const Ekr::lip::tDataTableFile* const file = host.fHeroDataFile(*this);
    const Ekr::lip::tDataTable* const sheet = file != nullptr ? file->fTable(cTurretSheet) : nullptr;
    // The group column must exist before the loop reads it; a narrower sheet is treated like a
    // missing one.
    if (sheet == nullptr || sheet->fColCount() <= static_cast<Ekr::u32>(cTurretGroupColumn))
    {
        return info;
    }
    for (Ekr::u32 row = 0; row < sheet->fRowCount(); ++row)
    {
        const Ekr::s32 at = static_cast<Ekr::s32>(row);
        // A row without a unit is no turret the menu can offer.
        const Ekr::tStringPtr unit = sheet->fReadString(at, cTurretUnitIdColumn);
        if (sheet->fReadInt(at, cTurretGroupColumn) != group || unit.fEmpty())
        {
            continue;
        }
        // Row and unit id are filled in before the lock is decided, so a locked turret can still
        // be identified.
        info.mTableIndex = at;
        info.mUnitId = unit;
        const tHeroRecord* const record = mProfile.fCurrentHeroRecord();
        const Ekr::tStringPtr only = host.fOnlyPlaceableUnit();
        // Any one reason locks the turret: no hero record, an item not yet unlocked, or a level
        // that allows only a different unit. An empty name sets no limit; with "MORTAR" as the
        // only unit, "GUN" is locked even if the hero owns it.
        info.mLocked = record == nullptr || record->fIsItemLocked(static_cast<Ekr::u32>(cTurretSheet), row) ||
                       (!only.fEmpty() && only != unit);
        // A locked turret keeps its default icons, size and cost, so one priced 150 shows a cost
        // of 0.
        if (!info.mLocked)
        {
            const tPlayerHost::tUnitIcons icons = host.fUnitIcons(unit, info.mCountry);
            info.mIconPath = icons.mIcon;
            info.mTypeIconPath = icons.mTypeIcon;
            info.mSize = icons.mSize;
            info.mUnitCost = sheet->fReadInt(at, cTurretPriceColumn);
        }
        break;
    }
    return info;
}

// Adds up four figures: the turret's own, those of its bought upgrades, and those of the next
// upgrade on the hovered track. With a base of 10, 20, 30, 40 and two steps bought on track 0 and
// one on track 1, the first figure is 10 + 1 + 100 + 5 = 116. An invalid row or missing turret
// table gives all zeros.
tPlayer::tTurretStats tPlayer::fTurretStatsFor(const Ekr::lip::tDataTable* turrets, Ekr::s32 row,
                                               const Ekr::lip::tDataTable* upgrades,
                                               const std::array<Ekr::s32, 3>& bought, Ekr::s32 hoverTrack)
{
    // Column positions in the two tables: the four figures lie side by side, from column 12 for
    // turrets and 16 for upgrades, and the three upgrade lists fill columns 5 to 7. Moving a
    // column in the data means changing these.
    constexpr Ekr::u32 cTurretFigures = 12, cUpgradeFigures = 16, cFirstTrack = 5;
    tTurretStats stats{};
    if (turrets == nullptr || row < 0 || static_cast<Ekr::u32>(row) >= turrets->fRowCount())
    {
        return stats;
    }
    const Ekr::u32 at = static_cast<Ekr::u32>(row);
    for (Ekr::u32 i = 0; i < stats.size(); ++i)
    {
        stats[i] = static_cast<Ekr::s32>(tHeroTableRef::fCellU32(turrets, at, cTurretFigures + i));
    }
    const auto fAddUpgrade = [&](const Ekr::tStringPtr& key)
    {
        // A step of -1, from a missing table or an unknown key, skips the loop, so such an upgrade
        // adds nothing.
        const Ekr::s32 step = upgrades != nullptr ? upgrades->fRowIndex(key) : -1;
        for (Ekr::u32 i = 0; step >= 0 && i < stats.size(); ++i)
        {
            stats[i] += static_cast<Ekr::s32>(
                tHeroTableRef::fCellU32(upgrades, static_cast<Ekr::u32>(step), cUpgradeFigures + i));
        }
    };
    for (Ekr::u32 track = 0; track < bought.size(); ++track)
    {
        const std::vector<Ekr::tStringPtr> steps = tHeroTableRef::fCellList(turrets, at, cFirstTrack + track);
        // The bought count is held between 0 and the length of the list: 5 bought of 2 steps
        // counts as 2, and -1 as 0. The lower bound must be applied before the cast, which would
        // turn -1 into a huge size.
        const std::size_t count =
            std::min(steps.size(), static_cast<std::size_t>(std::max(bought[track], Ekr::s32{0})));
        for (std::size_t i = 0; i < count; ++i)
        {
            fAddUpgrade(steps[i]);
        }
        // Here count is also the index of the first step not bought. With one of two steps bought,
        // hovering adds the second; a finished track adds nothing, and a hoverTrack of -1 matches
        // no track.
        if (static_cast<Ekr::s32>(track) == hoverTrack && count < steps.size())
        {
            fAddUpgrade(steps[count]);
        }
    }
    return stats;
}

namespace
{
// The turret's figures, none below 0, when the host knows its upgrades; false otherwise.
bool fTurretFigures(const Ekr::tEntity* turret, Ekr::s32 hoverTrack, std::array<Ekr::u32, 4>& figures)
{
    tPlayerHost::tTurretUpgrades upgrades;
    if (turret == nullptr || !fPlayerHost().fTurretUpgrades(*turret, upgrades))
    {
        return false;
    }
    const tPlayer::tTurretStats stats =
        tPlayer::fTurretStatsFor(upgrades.mTurrets, upgrades.mRow, upgrades.mUpgrades, upgrades.mBought, hoverTrack);
    for (std::size_t i = 0; i < figures.size(); ++i)
    {
        // Negative sums are raised to 0 before the cast, since -1 would otherwise become
        // 4294967295 in the menu.
        figures[i] = static_cast<Ekr::u32>(std::max(stats[i], Ekr::s32{0}));
    }
    return true;
}
} // namespace

// Sends the figures as they would be after buying the hovered track's next upgrade;
// fShowTurretStats sends the present ones.
void tPlayer::fTurretHoverRadial(Ekr::tEntity* turret, Ekr::s32 track)
{
    std::array<Ekr::u32, 4> figures{};
    if (mInGameMenu && fTurretFigures(turret, track, figures))
    {
        mInGameMenu->fTurretRadialUpdate(figures[0], figures[1], figures[2], figures[3]);
    }
}

// Passes -1 as the hovered track, so only bought upgrades count, and the caller's track is
// ignored.
void tPlayer::fShowTurretStats(Ekr::tEntity* turret, Ekr::s32 /*track*/)
{
    std::array<Ekr::u32, 4> figures{};
    if (mInGameMenu && fTurretFigures(turret, -1, figures))
    {
        mInGameMenu->fSetCurrentStats(figures[0], figures[1], figures[2], figures[3]);
    }
}

void tPlayer::fHideTurretStats()
{
    if (mInGameMenu)
    {
        mInGameMenu->fHideStats();
    }
}

// Resolves kind and indices to a table row, then leaves payment and unlocking to the hero
// progress, whose answer is returned. Waves, vehicles and turrets use only the first index, yet a
// negative second one is refused for every kind.
bool tPlayer::fPurchaseHeroItem(tHeroItem kind, Ekr::s32 hero, Ekr::s32 first, Ekr::s32 second)
{
    tHeroTable& heroes = tHeroTable::fInstance();
    if (hero < 0 || static_cast<Ekr::u32>(hero) >= heroes.fRowCount() || first < 0 || second < 0)
    {
        return false;
    }
    const Ekr::tStringPtr key = heroes.fRowName(static_cast<Ekr::u32>(hero));
    const tHeroRecordPtr record(fGetUserProfile()->fHeroRecord(key));
    if (!record)
    {
        return false;
    }
    const tHeroUIItem item(hero, record);
    const Ekr::u32 a = static_cast<Ekr::u32>(first);
    const Ekr::u32 b = static_cast<Ekr::u32>(second);
    const tHeroUISubItem* sub = nullptr;
    switch (kind)
    {
        case tHeroItem::cPerk:
            sub = item.fPerk(a, b);
            break;
        case tHeroItem::cEquipment:
            sub = item.fEquip(a, b);
            break;
        case tHeroItem::cWave:
            sub = item.fWave(a);
            break;
        case tHeroItem::cVehicle:
            sub = item.fVehicle(a);
            break;
        case tHeroItem::cVehicleUpgrade:
            // An upgrade can be bought only once its vehicle is unlocked; otherwise sub stays null
            // and the purchase ends below.
            if (const tVehicleUIItem* const vehicle = item.fVehicle(a);
                vehicle != nullptr && !vehicle->fLocked())
            {
                sub = vehicle->fUpgrade(b);
            }
            break;
        case tHeroItem::cTurret:
            sub = item.fTurret(a);
            break;
        case tHeroItem::cTurretUpgrade:
            if (const tTurretUIItem* const turret = item.fTurret(a); turret != nullptr && !turret->fLocked())
            {
                sub = item.fTurretUpgrade(b);
            }
            break;
    }
    if (sub == nullptr || sub->mTable == nullptr || sub->mRow < 0)
    {
        return false;
    }
    const Ekr::s32 column = sub->mTable->fColIndex(Ekr::tStringPtr(cTokenCostColumn));
    // A table without a token column makes the item cost 0, and the clamp in the call keeps a
    // negative cost from becoming a huge unsigned price.
    const Ekr::s32 cost = column >= 0 ? sub->mTable->fReadInt(sub->mRow, column) : 0;
    return fHeroProgress().fPurchaseUnlock(static_cast<Ekr::u32>(std::max(cost, 0)), key,
                                           tHeroTableRef::fTableName(static_cast<Ekr::u32>(sub->mKind)),
                                           sub->mTable->fRowName(static_cast<Ekr::u32>(sub->mRow)));
}

// Without a current hero record everything counts as locked.
bool tPlayer::fIsHeroItemUnlocked(Ekr::u32 kind, const Ekr::tStringPtr& key) const
{
    const tHeroRecord* const record = mProfile.fCurrentHeroRecord();
    return record != nullptr && !record->fIsItemLocked(tHeroTableRef::fTableName(kind), key);
}

// Same test by row number; the sign is checked before the cast, so -1 means locked and is not
// looked up.
bool tPlayer::fIsHeroListItemUnlocked(Ekr::u32 kind, Ekr::s32 index) const
{
    const tHeroRecord* const record = mProfile.fCurrentHeroRecord();
    return record != nullptr && index >= 0 && !record->fIsItemLocked(kind, static_cast<Ekr::u32>(index));
}

// The two extra characters reserved are the underscores, which are written even around empty
// parts: "usa", "GI", "Helmet" give "usa_GI_Helmet", and three empty texts give "__".
Ekr::tStringPtr tPlayer::fMakeItemKey(std::string_view a, std::string_view b, std::string_view c)
{
    std::string key;
    key.reserve(a.size() + b.size() + c.size() + 2);
    key.append(a).append(1, '_').append(b).append(1, '_').append(c);
    return Ekr::tStringPtr(key.c_str());
}

// The item named by key is left out of the test, whether locked or not. A key that matches no row
// excludes nothing, so every row must then be unlocked.
bool tPlayer::fAllOtherItemsUnlocked(tHeroRecord& record, Ekr::u32 kind, const Ekr::tStringPtr& key)
{
    record.fUnlocks().fDump();
    const Ekr::lip::tDataTableFile* const file = record.fConfig().fDataFile();
    const Ekr::lip::tDataTable* const table = file != nullptr && kind < tHeroTableRef::cItemTableCount
                                                  ? file->fFindTable(tHeroTableRef::fTableName(kind))
                                                  : nullptr;
    // A kind out of range or a table the hero's file lacks has no other items, so the answer is
    // true.
    if (table == nullptr)
    {
        return true;
    }
    const Ekr::tStringPtr category = tHeroTableRef::fTableName(kind);
    for (Ekr::u32 row = 0; row < table->fRowCount(); ++row)
    {
        const Ekr::tStringPtr item = table->fRowName(row);
        if (item != key && record.fIsItemLocked(category, item))
        {
            return false;
        }
    }
    return true;
}

// Both directions can be repeated without effect: closing needs an open menu, and creating keeps
// the one already there with the entries and money it was built with.
void tPlayer::fSetupWaveRadialMenu(bool create)
{
    if (!create)
    {
        if (mWaveRadialMenu)
        {
            mWaveRadialMenu->fFadeOut();
            mWaveRadialMenu.fRelease();
        }
        return;
    }
    if (mWaveRadialMenu)
    {
        return;
    }
    const tPlayerHost& host = fPlayerHost();
    mWaveRadialMenu =
        new Gui::tRadialMenu(host.fHudScript(cWaveMenuScript), fUserPtr(), mGameController.fGetRawPtr());
    Gui::tRadialMenu& menu = *mWaveRadialMenu;
    HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm();
    fPushScriptInstance(vm);
    // The player's script instance is taken from the top of the VM stack before sq_pop removes it,
    // which leaves the stack as it was found.
    const Ekr::tScriptObject player(vm, SQInteger{-1});
    sq_pop(vm, 1);
    Ekr::tScriptTable arguments(vm);
    arguments.fBind("Player", player);
    menu.fCall("DefaultSetup", static_cast<const Ekr::tScriptObject&>(arguments));
    const bool roundBased = host.fGameMode().fIsRoundBased();
    for (const tWaveListEntry& entry : mWaveLists)
    {
        // Only the first wave decides whether a list appears; an empty one hides the whole list.
        const tWaveDesc* const wave = entry.mList ? entry.mList->fWave(0) : nullptr;
        if (wave == nullptr || wave->mUnits.empty())
        {
            continue;
        }
        if (roundBased)
        {
            // In round-based play lists that cannot be launched appear too, with the flag
            // inverted: a launchable list passes false, another true. Outside it they are left
            // out.
            menu.fCall("AddPurchasableWave", entry.mList->fName(), entry.mIcon, entry.mLaunchable == 0, 0);
        }
        else if (entry.mLaunchable != 0)
        {
            menu.fCall("AddLaunchableWave", entry.mList->fName(), entry.mIcon);
        }
    }
    // Comes after the last icon has been added and passes the money held at this moment.
    menu.fCall("FinalizeIconSetup", mMoney);
    Gui::fAddToInGameLayerAtViewportCentre(menu, fUserPtr());
    if (Ekr::Gui::tCanvas* const canvas = menu.fCanvas().fNative())
    {
        Ekr::Math::tVec3f position = canvas->fPosition();
        // The shift starts from the position the centring call has just set, so it has to follow
        // that call.
        position.y += 30.0f;
        canvas->fSetPosition(position);
        const Ekr::tUser* const user = fUserPtr();
        // A menu opened while the user's viewport is hidden starts invisible too.
        if (user != nullptr && user->fViewport() != nullptr && user->fViewport()->fIsHidden())
        {
            canvas->fSetInvisible(true);
        }
    }
    menu.fFadeIn();
}

// The limit is only shown by the HUD here; the menu is set up without it, and also when there is
// no in-game menu.
void tPlayer::fBeginWavePurchases(Ekr::u32 limit)
{
    fSetupWaveRadialMenu(true);
    if (mInGameMenu)
    {
        mInGameMenu->fWaveSelectionIn(limit);
    }
}

void tPlayer::fTickWaveMenuInput()
{
    if (!mWaveRadialMenu || !fPlayerHost().fGameMode().fIsVersus())
    {
        return;
    }
    Gui::tRadialMenu& menu = *mWaveRadialMenu;
    const tGameController& controller = fGameController();
    // A menu that is not open reads its input at level 0.
    const Ekr::s32 level = menu.fIsOpen() ? menu.fInputLevel() : 0;
    const Ekr::u32 group = tGameController::cProfileCamera;
    const Ekr::Math::tVec2f stick = controller.fAimStick(group, level);
    // The angle is in radians from atan2, so a stick at (-0.5, 0) highlights at pi with magnitude
    // 0.5. Highlighting comes before the button test, so a press selects the icon the stick points
    // at in this same tick.
    menu.fHighlightByAngle(std::atan2(stick.y, stick.x), controller.fAimStickMagnitude(group, level));
    if (controller.fButtonDown(group, cWaveMenuSelect, level))
    {
        menu.fSelectActiveIcon();
    }
}

// Removes the fly-to camera by its class, so no handle to it has to be kept from when it was
// added.
void tPlayer::fLeaveSelectionView()
{
    fUnlockFromUnit(false);
    fCameraStack().fRemoveOfClass(tFlyToCamera::fClassId());
}
} // namespace Gav
