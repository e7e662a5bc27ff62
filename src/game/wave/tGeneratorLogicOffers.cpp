// The generator as a shop window in versus play: its radial menu and the waves that can be
// bought at it in round-based play.
#include "game/wave/tGeneratorLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/wave/tWaveServices.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// Decides who may use a generator and which waves its radial menu and hover panel show. The wave
// services supply each player's entries; the menu keeps those matching the unit types served here
// and hands them to its script. In round-based play the menu first fills mPurchasedWaves with free
// waves, and that shared list then feeds both the menu's purchased flag and the hover panel.
constexpr u32 cOfferUnitTypeCount = 15;

// The first served unit type that the entry holds; -1 for none.
s32 fFirstServedType(const std::vector<u32>& served, u32 mask)
{
    for (const u32 type : served)
    {
        // The bound keeps the shift inside the 32-bit mask. The order of served decides, not the
        // bit order: served {3, 2} with mask 12 (bits 2 and 3) gives 3.
        if (type < cOfferUnitTypeCount && (mask & (1u << type)) != 0)
        {
            return static_cast<s32>(type);
        }
    }
    return -1;
}

// The unit id of the wave's first unit entry, "" without one.
tStringPtr fFirstUnitId(const tWaveDesc& wave)
{
    return wave.mUnits.empty() || wave.mUnits.front().mUnitId.fEmpty() ? tStringPtr("") : wave.mUnits.front().mUnitId;
}
} // namespace

std::vector<tGeneratorLogic::tOwnerWaveEntry> tGeneratorLogic::fEntriesOf(const tPlayer& player)
{
    return tWaveServices::fGet().fWaveEntriesOf(player);
}

bool tGeneratorLogic::fIsOwnedBy(s32 team, s32 slot) const
{
    const tEntity* entity = fOwnerEntity();
    const s32 id = entity != nullptr ? entity->fQueryEnumValue(tLevelLogic::cEnumPlayerId, -1) : -1;
    // Without a player id from 0 to 7 the whole team owns the generator and slot is ignored; with
    // one, only the slot counts and team is ignored.
    if (id < 0 || id > 7)
    {
        return team == fTeam();
    }
    const s32 ownerIndex = fOwnerPlayer();
    const tPlayer* owner = ownerIndex >= 0 ? tWaveServices::fGet().fPlayer(ownerIndex) : nullptr;
    return owner != nullptr && fPlayerSlot(*owner) == slot;
}

bool tGeneratorLogic::fIsOwnedBy(const tPlayer& player) const
{
    return fIsOwnedBy(player.fTeam(), fPlayerSlot(player));
}

bool tGeneratorLogic::fCanBeUsedBy(const tPlayer& player) const
{
    return fSelectionEnabled() && fIsOwnedBy(player);
}

s32 tGeneratorLogic::fPlayerSlot(const tPlayer& player)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    const bool online = level != nullptr && level->fGameMode().fIsNetworked();
    // Slots and player ids are different numberings, so both sides of an ownership comparison must
    // come from here.
    return online ? player.fNetSlotIndex() : player.fPlayerId();
}

bool tGeneratorLogic::fHasPurchasedWave(const tOwnerWaveEntry& entry, const tPlayer& player) const noexcept
{
    for (const tGeneratorPurchasedWave& record : mPurchasedWaves)
    {
        // Compares identities: a record whose player is gone yields null and matches nobody.
        if (record.mPlayer.fGet() == &player && record.mWaveList == entry.mList)
        {
            return true;
        }
    }
    return false;
}

bool tGeneratorLogic::fGeneratorLists(std::vector<Gui::tHoverUnit::tGeneratorList>& lists) const
{
    lists.clear();
    for (const tGeneratorPurchasedWave& record : mPurchasedWaves)
    {
        Gui::tHoverUnit::tGeneratorList list;
        const tPlayer* const player = record.mPlayer.fGet();
        list.mOwner = player;
        const tWaveDesc* const first = record.mWaveList ? record.mWaveList->fWave(0) : nullptr;
        // A record without a first wave still gets its row, so rows keep the order and count of
        // mPurchasedWaves.
        if (first != nullptr)
        {
            list.mHasWave = true;
            list.mIconPath = first->fIconPath().fCStr();
            list.mUnitTypeIconPath = first->fDisplayUnitTypeIconPath().fCStr();
        }
        lists.push_back(std::move(list));
    }
    return true;
}

// Appends without clearing, so calling it on a filled list would double the records.
void tGeneratorLogic::fBuildPurchasedWaves()
{
    const s32 ownerIndex = fOwnerPlayer();
    tPlayer* owner = ownerIndex >= 0 ? tWaveServices::fGet().fPlayer(ownerIndex) : nullptr;
    if (owner == nullptr)
    {
        return;
    }
    const auto fAddRecordsOf = [this](tPlayer& player)
    {
        const std::vector<tOwnerWaveEntry> entries = fEntriesOf(player);
        // An entry is recorded once per served type it holds: two teammates, each with one free
        // launchable wave of two served types, give four records.
        for (const u32 type : mUnitTypes)
        {
            for (const tOwnerWaveEntry& entry : entries)
            {
                const tWaveDesc* first = entry.mList ? entry.mList->fWave(0) : nullptr;
                if (entry.mLaunchable && type < cOfferUnitTypeCount &&
                    (entry.mUnitTypeMask & (1u << type)) != 0 && first != nullptr &&
                    first->fGameDollarCost() == 0)
                {
                    mPurchasedWaves.push_back({entry.mList, tPlayerWeakPtr(&player)});
                }
            }
        }
    };
    const tEntity* entity = fOwnerEntity();
    const s32 id = entity != nullptr ? entity->fQueryEnumValue(tLevelLogic::cEnumPlayerId, -1) : -1;
    if (id >= 0 && id < 8)
    {
        fAddRecordsOf(*owner);
        return;
    }
    for (s32 index = 0; index < 8; ++index)
    {
        tPlayer* player = tWaveServices::fGet().fPlayer(index);
        if (player != nullptr && player->fTeam() == fTeam())
        {
            fAddRecordsOf(*player);
        }
    }
}

void tGeneratorLogic::fCreateRadialMenu(Gui::tRadialMenuPtr& menu, tPlayer& player)
{
    menu = new Gui::tRadialMenu(tWaveServices::fGet().fRadialMenuScript(), player.fUserPtr(),
                                &player.fGameController());
    // The script hears of the menu the player has open (null for none).
    menu->fCall("DefaultSetup", player.fRadialMenu(), &player);
    // A missing manager counts as idle. While a wave is held the menu gets no waves but is still
    // finalized.
    if (!mWaveManager || mWaveManager->fIsIdle())
    {
        const bool roundBased = fRoundBased();
        // Only an empty list is filled, so later changes to the entries do not reach existing
        // records until these are cleared.
        if (roundBased && mPurchasedWaves.empty())
        {
            fBuildPurchasedWaves();
        }
        for (const tOwnerWaveEntry& entry : fEntriesOf(player))
        {
            tWaveDesc* wave = entry.mList ? entry.mList->fWave(0) : nullptr;
            // One matching type is enough, so an entry holding several is listed once here, unlike
            // in the records.
            if (wave == nullptr || fFirstServedType(mUnitTypes, entry.mUnitTypeMask) < 0)
            {
                continue;
            }
            if (roundBased)
            {
                // Entries that cannot be launched are listed too, flagged as disabled; outside
                // rounds they are left out.
                menu->fCall("AddPurchasableWave", wave, fFirstUnitId(*wave), s32{1}, !entry.mLaunchable,
                            s32{fHasPurchasedWave(entry, player) ? 1 : 0});
            }
            else if (entry.mLaunchable)
            {
                menu->fCall("AddLaunchableWave", wave, fFirstUnitId(*wave), s32{1});
            }
        }
    }
    menu->fCall("FinalizeIconSetup");
}
} // namespace Gav
