// Versus play: offensive waves a player buys in the selection phase of a round, or launches at
// one of its generators.

#include "game/level/tLevelLogic.hpp"
#include "game/level/tBoughtWave.hpp"
#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/services/tLevelServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gWaveSelectionUnitTime("Gameplay_RoundBased_WaveSelectionUnitTime", 5.99f);
tDevVarFloat gMaxUnitTimeMultiplier("Gameplay_RoundBased_MaxUnitTimeMultiplier", 3.0f);

// The player's entry of the running turn's purchases (const or not); null for none.
template <typename tTable>
auto* fFindPurchases(tTable& table, u32 player) noexcept
{
    for (u32 i = 0; i < table.mCount; ++i)
    {
        if (table.mEntries[i].mPlayer == static_cast<s32>(player))
        {
            return &table.mEntries[i];
        }
    }
    return static_cast<decltype(&table.mEntries[0])>(nullptr);
}

// The player's list index, -1 for none or a player the application does not list.
s32 fIndexOf(tLevelServices& host, const tPlayer* player)
{
    return player != nullptr ? host.fPlayerIndexOf(*player) : -1;
}
} // namespace

s32 tLevelLogic::fPurchasedWaveCount(u32 player) const noexcept
{
    const tVersusSelectionTable::tEntry* entry = fFindPurchases(mPresentation->mPurchasedWaves, player);
    return entry != nullptr ? entry->mCount : 0;
}

s32 tLevelLogic::fSelectionTimeLeft(u32 player) const noexcept
{
    const tVersusSelectionTable::tEntry* entry = fFindPurchases(mPresentation->mPurchasedWaves, player);
    const f32 since = std::fabs((entry != nullptr ? entry->mTime : 0.0f) - mPresentation->mRound.mTimer);
    return static_cast<s32>(gWaveSelectionUnitTime - since);
}

s32 fBoughtWaveBuyer(tLevelServices& host, const tWaveDesc& wave, const tPlayer* player, f32 (&increments)[3])
{
    const s32 index = fIndexOf(host, player);
    if (index < 0 || !host.fOffensiveWaveEntry(static_cast<u32>(index), wave.fList(), increments) ||
        wave.mUnits.empty())
    {
        return -1;
    }
    return index;
}

void fGiveBoughtWave(tLevelLogic& level, tWaveDesc& wave, u32 buyer, const f32 (&increments)[3], bool show)
{
    // Units grow stronger and slower to come with every round; the time multiplier is capped.
    const f32 round = static_cast<f32>(level.fPresentation().mRound.mRound);
    for (tWaveUnitEntry& unit : wave.mUnits)
    {
        unit.mHealthModifier = round * increments[0] + 1.0f;
        unit.mTimeModifier = std::min<f32>(gMaxUnitTimeMultiplier, round * increments[2] + 1.0f);
        unit.mThirdModifier = round * increments[1] + 1.0f;
    }

    // The versus wave manager keeps two slots per team, in the order of the team's players.
    tLevelServices& host = tLevelServices::fGet();
    const s32 team = host.fPlayerTeam(buyer);
    const u32 players = host.fPlayerCount();
    s32 position = 0;
    bool teammates = false;
    for (u32 i = 0; i < players; ++i)
    {
        if (i != buyer && host.fPlayerTeam(i) == team)
        {
            position += i < buyer ? 1 : 0;
            teammates = true;
        }
    }
    if (level.mVersusWaveManager && team >= 0 && team < 2)
    {
        static_cast<tVersusWaveManager*>(level.mVersusWaveManager.fGetRawPtr())
            ->fAddPlayerWave(wave, 2 * team + position, team);
    }
    if (!show)
    {
        return;
    }
    const std::string icon = wave.fIconPath().fCStr();
    const std::vector<u32> locals = host.fLocalPlayers();
    for (u32 local : locals)
    {
        if (teammates ? local != buyer && host.fPlayerTeam(local) == team : local == buyer)
        {
            tLevelLogic::fHud().fCall(static_cast<s32>(local), "tInGameRoot.fWaveSelectionAddTeamUnit", icon);
        }
    }
}

s32 tLevelLogic::fPurchaseOffensiveWave(tWaveDesc* wave, tPlayer* player)
{
    tLevelServices& host = tLevelServices::fGet();
    f32 increments[3] = {0.0f, 0.0f, 0.0f};
    const s32 index = wave != nullptr ? fBoughtWaveBuyer(host, *wave, player, increments) : -1;
    if (index < 0)
    {
        return 0;
    }
    const u32 buyer = static_cast<u32>(index);
    if (!host.fAttemptPurchase(buyer, wave->fGameDollarCost()))
    {
        return 0;
    }

    // The purchase counts with the round timer as its time; a table that is full counts none.
    tVersusSelectionTable& table = mPresentation->mPurchasedWaves;
    tVersusSelectionTable::tEntry* entry =
        const_cast<tVersusSelectionTable::tEntry*>(fFindPurchases(table, buyer));
    if (entry == nullptr && table.mCount < std::size(table.mEntries))
    {
        entry = &table.mEntries[table.mCount++];
        *entry = tVersusSelectionTable::tEntry{static_cast<s32>(buyer), 0, 0.0f};
    }
    if (entry != nullptr)
    {
        ++entry->mCount;
        entry->mTime = mPresentation->mRound.mTimer;
    }

    // On one machine the buyer's team mates see what was bought, or the buyer alone; online
    // the other machines show it when the purchase reaches them.
    fGiveBoughtWave(*this, *wave, buyer, increments, !mGameMode.fIsNetworked());
    if (tPlayerActionNode* node = host.fActionNode(buyer))
    {
        tRefCounterPtr<tOffensiveWavePurchaseAction> action(new tOffensiveWavePurchaseAction());
        if (wave->fList() != nullptr)
        {
            action->mWaveName = wave->fList()->fName();
        }
        node->fQueue(tOffensiveWavePurchaseAction::cActionKind, tNetActionRecordPtr(action.fGetRawPtr()));
    }
    return 1;
}

s32 tLevelLogic::fLaunchOffensiveWave(tWaveDesc* wave, tPlayer* player)
{
    tLevelServices& host = tLevelServices::fGet();
    const s32 index = fIndexOf(host, player);
    if (wave == nullptr || index < 0)
    {
        return 0;
    }
    const u32 launcher = static_cast<u32>(index);
    tEntity* selected = host.fPlayerSelectedUnit(launcher);
    if (selected == nullptr || !host.fAttemptPurchase(launcher, wave->fGameDollarCost()))
    {
        return 0;
    }
    tPlayerActionNode* node = host.fActionNode(launcher);
    if (host.fGeneratorAcceptsWave(*selected, *wave, launcher) && node != nullptr)
    {
        tRefCounterPtr<tOffensiveWaveLaunchAction> action(new tOffensiveWaveLaunchAction());
        action->mGenerator = tGeneratorKey::fAt(selected->fGetPosition());
        if (wave->fList() != nullptr)
        {
            action->mWaveName = wave->fList()->fName();
        }
        node->fQueue(tOffensiveWaveLaunchAction::cActionKind, tNetActionRecordPtr(action.fGetRawPtr()));
    }
    return 1;
}
} // namespace Gav
