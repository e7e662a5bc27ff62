// Versus play: the rounds of round-based play (announce, wave selection, attack, summary), the
// offensive waves a player buys in the selection phase or launches at one of its generators, and
// the match timer that wears both toy boxes down in overtime.

#include "game/level/tLevelLogic.hpp"
#include "game/level/tBoughtWave.hpp"
#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/level/units/tLevelGenerator.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/flags/GameFlags.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gRoundAnnounceTime("Gameplay_RoundBased_RoundAnnounceTimeS", 5.0f);
tDevVarFloat gWaveSelectionTotalTime("Gameplay_RoundBased_WaveSelectionTotalTime", 30.0f);
tDevVarFloat gWaveSelectionUnitTime("Gameplay_RoundBased_WaveSelectionUnitTime", 5.99f);
tDevVarU32 gMaxPurchasedWaves("Gameplay_RoundBased_MaxPurchasedWaves", 4u);
tDevVarS32 gMoneyEachTurn("Gameplay_RoundBased_MoneyEachTurn", 1000);
tDevVarFloat gSummaryTime("Gameplay_RoundBased_SummaryTimeS", 5.0f);
tDevVarFloat gMaxUnitTimeMultiplier("Gameplay_RoundBased_MaxUnitTimeMultiplier", 3.0f);
tDevVarU32 gMaxLaunchedWavesDisplayed("Gameplay_RoundBased_MaxLaunchedWavesDisplayed", 10u);
tDevVarFloat gReadyTimeOverride("Gameplay_RoundBased_ReadyTimeOverrideS", 0.0f);
tDevVarU32 gEnableTimerDamageToyBox("Gameplay_EnableTimerDamageToyBox", 1u);

// The debug commands that show the versus wave-selection messages on the HUD of the player the
// dev menu serves: the first player (the menu's input names no user).
s32 fIssuingPlayer(const tDevVarCallbackArgs&)
{
    return 0;
}
void fWaveSelectionInCommand(void*, tDevVarCallbackArgs& args)
{
    tLevelLogic::fHud().fCall(fIssuingPlayer(args), "tInGameRoot.fWaveSelectionIn",
                              std::to_string(static_cast<u32>(gMaxPurchasedWaves)));
    args.mText = "None";
}
void fWaveSelectionOutCommand(void*, tDevVarCallbackArgs& args)
{
    tLevelLogic::fHud().fCall(fIssuingPlayer(args), "tInGameRoot.fWaveSelectionOut");
    args.mText = "None";
}
void fWaveSelectionAddUnitCommand(void*, tDevVarCallbackArgs& args)
{
    tLevelLogic::fHud().fCall(fIssuingPlayer(args), "tInGameRoot.fWaveSelectionAddUnit",
                              "Gui/Textures/Icons/Infantry/german_infantry_standard_w_g.png");
    args.mText = "None";
}
tDevVarCallback gWaveSelectionIn("AAACheats_Versus_Message_WaveSelectionIn", "None",
                                 {nullptr, &fWaveSelectionInCommand});
tDevVarCallback gWaveSelectionOut("AAACheats_Versus_Message_WaveSelectionOut", "None",
                                  {nullptr, &fWaveSelectionOutCommand});
tDevVarCallback gWaveSelectionAddUnit("AAACheats_Versus_Message_WaveSelectionAddUnit", "None",
                                      {nullptr, &fWaveSelectionAddUnitCommand});

// The waves one attacker may buy in a turn: the selection count is 8 bits, so at most 255.
u32 fPurchaseLimit()
{
    return std::min<u32>(gMaxPurchasedWaves, 255u);
}

// The round machine's steps, on the log's wave-list group.
void fLogRound(const tVersusRoundState& round, const char* step)
{
    fLogPrint(tWaveDesc::cLogGroup,
              "Versus round: %s; phase %d, team %d attacks (team %d first), round %d, %.2f s\n", step,
              round.mPhase, round.mAttackingSide, round.mFirstAttackingSide, round.mRoundsPlayed + 1,
              static_cast<double>(round.mPhaseTimer));
}

// The player's list index, -1 for none or a player the application does not list.
s32 fIndexOf(tLevelServices& host, const tPlayer* player)
{
    return player != nullptr ? host.fPlayerIndexOf(*player) : -1;
}
} // namespace

bool tLevelPresentation::fIsLocalPlayer(const tPlayer& player)
{
    return tLevelServices::fGet().fIsLocalPlayer(player);
}

s32 tLevelLogic::fPurchasedWaveCount(u32 player) const noexcept
{
    return mPresentation->mPurchasedWaves.fWavesSelected(tLevelServices::fGet().fPlayer(player));
}

s32 tLevelLogic::fSelectionTimeLeft(u32 player) const noexcept
{
    const f32 start = mPresentation->mPurchasedWaves.fSelectionStart(tLevelServices::fGet().fPlayer(player));
    const f32 since = std::fabs(start - mPresentation->mRound.mPhaseTimer);
    return Ekr::fTruncateSaturated<Ekr::s32>(gWaveSelectionUnitTime - since);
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
    const f32 round = static_cast<f32>(level.fPresentation().mRound.mRoundsPlayed);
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

    // The purchase counts with the round timer as the start of the buyer's next countdown; what
    // it ends (the selection, once the buyer reached the limit) comes now.
    tVersusSelectionTable& table = mPresentation->mPurchasedWaves;
    table.fCountSelection(player);
    table.fSetSelectionStart(player, mPresentation->mRound.mPhaseTimer);
    mPresentation->mRound.fDueAgo(0.0f);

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
    fLogPrint(tWaveDesc::cLogGroup,
              "Versus round: player %u bought a wave of %s for %d (%u of %u) at %.2f s\n", buyer,
              wave->fList() != nullptr ? wave->fList()->fName().fCStr() : "no list", wave->fGameDollarCost(),
              static_cast<u32>(table.fWavesSelected(player)), fPurchaseLimit(),
              static_cast<double>(mPresentation->mRound.mPhaseTimer));
    if (table.fWavesSelected(player) >= fPurchaseLimit())
    {
        host.fEndWavePurchases(buyer);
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

std::vector<tPlayer*> tLevelLogic::fLocalPlayerObjects() const
{
    tLevelServices& host = tLevelServices::fGet();
    std::vector<tPlayer*> players;
    for (const u32 index : fLocalPlayerList())
    {
        if (tPlayer* player = host.fPlayer(index))
        {
            players.push_back(player);
        }
    }
    return players;
}

void tLevelLogic::fSetDefenderBuildSites(bool open)
{
    tLevelServices& host = tLevelServices::fGet();
    const s32 attackers = mPresentation->mRound.mAttackingSide;
    const std::vector<u32> locals = fLocalPlayerList();
    // The small platforms first, then the large ones.
    for (const tEntityRefs* platforms : {&mPlatforms[0], &mPlatforms[1]})
    {
        for (u32 i = 0; i < platforms->fCount(); ++i)
        {
            tEntity* platform = (*platforms)[i].fGetRawPtr();
            const tLevelUnit* unit = tLevelUnit::fFromEntity(platform);
            const s32 team = unit != nullptr ? unit->fTeam()
                             : platform != nullptr ? platform->fQueryEnumValue(cEnumTeam, -1)
                                                   : attackers;
            if (platform == nullptr || team == attackers)
            {
                continue;
            }
            for (const u32 local : locals)
            {
                if (fPlayerTeam(local) != attackers)
                {
                    host.fOpenBuildSite(*platform, local, open);
                }
            }
        }
    }
}

void tLevelLogic::fAnnounceRound()
{
    tVersusRoundState& round = mPresentation->mRound;
    for (const u32 local : fLocalPlayerList())
    {
        const bool attacks = fPlayerTeam(local) == round.mAttackingSide;
        fHud().fCall(static_cast<s32>(local), attacks ? "tInGameRoot.fAttackRoundIn" : "tInGameRoot.fDefendRoundIn");
    }
    mPresentation->mPurchasedWaves.fResetForLocalPlayers(fLocalPlayerObjects());
    round.fBeginDefend(gRoundAnnounceTime);
    fSound().fPostNamedEvent("Play_UI_Text_Flyin_Multiplayer_Defend");
    fLogRound(round, "announced");
}

void tLevelLogic::fBeginWaveSelection()
{
    tLevelServices& host = tLevelServices::fGet();
    tVersusRoundState& round = mPresentation->mRound;
    round.fBeginWaveSelect(gWaveSelectionTotalTime);
    for (u32 i = 0; i < mGenerators.fCount(); ++i)
    {
        if (tLevelGenerator* generator = tLevelGenerator::fFromEntity(mGenerators[i].fGetRawPtr()))
        {
            generator->fResetWaves();
        }
    }
    for (const u32 local : fLocalPlayerList())
    {
        host.fGiveMoney(local, mPresentation->mRoundBonusMoney);
        fHud().fCall(static_cast<s32>(local), "tInGameRoot.fTurnCountdownStarted");
        if (fPlayerTeam(local) == round.mAttackingSide)
        {
            host.fSetUpWavePurchases(local, fPurchaseLimit());
        }
        else
        {
            fHud().fCall(static_cast<s32>(local), "tInGameRoot.fPrepareDefensesIn");
        }
    }
    fSetDefenderBuildSites(true);
    mTutDisableUse = 1;
    mTutDisableBarrage = 1;
    mTurretMenuChanged = 2;
    // The players' countdowns start where the timer stood when the selection was due, not where
    // this update found it.
    for (tPlayer* player : fLocalPlayerObjects())
    {
        mPresentation->mPurchasedWaves.fSetSelectionStart(player, gWaveSelectionTotalTime);
    }
    fLogRound(round, "wave selection");
}

bool tLevelLogic::fStepWaveSelection()
{
    tLevelServices& host = tLevelServices::fGet();
    const tVersusRoundState& round = mPresentation->mRound;
    const tVersusSelectionTable& table = mPresentation->mPurchasedWaves;
    const u32 limit = fPurchaseLimit();
    bool buying = false;
    for (const u32 local : fLocalPlayerList())
    {
        if (fPlayerTeam(local) != round.mAttackingSide)
        {
            if (host.fHasActiveInput(local))
            {
                host.fLeaveSelectionView(local);
            }
            continue;
        }
        tPlayer* player = host.fPlayer(local);
        if (table.fWavesSelected(player) >= limit)
        {
            continue;
        }
        if (fSelectionTimeLeft(local) <= 0)
        {
            // Time is up for this wave: the first purchasable one is bought for the player. The
            // time left, counted in whole seconds, came to 0 when less than one second was left;
            // the next countdown counts from then, not from the frame that found it, so that the
            // purchases keep their times at every frame step.
            const f32 start = table.fSelectionStart(player);
            const f32 overshoot = std::fabs(start - round.mPhaseTimer) - (gWaveSelectionUnitTime - 1.0f);
            const s32 bought = fPurchaseOffensiveWave(host.fFirstPurchasableWave(local), player);
            if (bought != 0 && overshoot > 0.0f)
            {
                mPresentation->mPurchasedWaves.fSetSelectionStart(player, round.mPhaseTimer + overshoot);
                mPresentation->mRound.fDueAgo(overshoot);
            }
            if (table.fWavesSelected(player) >= limit)
            {
                continue;
            }
        }
        buying = true;
    }
    return !buying;
}

void tLevelLogic::fBeginAttack()
{
    tLevelServices& host = tLevelServices::fGet();
    tVersusRoundState& round = mPresentation->mRound;
    const std::vector<u32> locals = fLocalPlayerList();
    for (const u32 local : locals)
    {
        fHud().fCall(static_cast<s32>(local), "tInGameRoot.fTurnCountdownFinished");
        host.fSpawnHero(local);
        if (fPlayerTeam(local) == round.mAttackingSide)
        {
            host.fTakeHeroAfterUpdate(local);
        }
        else
        {
            fHud().fCall(static_cast<s32>(local), "tInGameRoot.fPrepareDefensesOut");
            host.fLeaveSelectionView(local);
        }
    }
    mTutDisableUse = 0;
    mTutDisableBarrage = 0;
    mTurretMenuChanged = 2;
    tLevelPresentation& presentation = *mPresentation;
    presentation.mUnitsSpawned = 0;
    presentation.mUnitsKilled = 0;
    presentation.mToyBoxHitPointsAtRoundStart = 0.0f;
    presentation.mRoundBonusMoney = 0;
    if (round.mAttackingSide == 0 || round.mAttackingSide == 1)
    {
        presentation.mToyBoxHitPointsAtRoundStart = fToyBoxHitPoints(1 - round.mAttackingSide);
    }
    if (mVersusWaveManager)
    {
        static_cast<tVersusWaveManager*>(mVersusWaveManager.fGetRawPtr())
            ->fLaunchTeamWaves(round.mAttackingSide, round.fLate());
    }
    fSetDefenderBuildSites(false);
    round.fBeginAttack();
    fLogRound(round, "attack");
    for (const u32 local : locals)
    {
        const u32 message = fPlayerTeam(local) == round.mAttackingSide ? ON_SCREEN_MESSAGE_VERSUS_MESSAGE_ATTACK
                                                                       : ON_SCREEN_MESSAGE_VERSUS_MESSAGE_DEFEND;
        fHud().fCall(static_cast<s32>(local), "tInGameRoot.fShowOnScreenMessage",
                     ON_SCREEN_MESSAGEEnumToValueString(message).fCStr());
    }
}

namespace
{
// The list launches the group of its current wave, and no group follows it.
bool fLaunchedItsLastGroup(const tWaveList& list)
{
    if (!list.fIsLaunching())
    {
        return false;
    }
    for (u32 i = list.fCurrentIndex() + 1; i < list.fWaveCount(); ++i)
    {
        if (const tWaveDesc* wave = list.fWave(i); wave != nullptr && !wave->fIsContinuation())
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool tLevelLogic::fAttackOver()
{
    const s32 attackers = mPresentation->mRound.mAttackingSide;
    for (u32 i = 0; i < mGenerators.fCount(); ++i)
    {
        tEntity* entity = mGenerators[i].fGetRawPtr();
        const tLevelUnit* unit = tLevelUnit::fFromEntity(entity);
        const tLevelGenerator* generator = tLevelGenerator::fFromEntity(entity);
        if (unit != nullptr && generator != nullptr && unit->fTeam() == attackers && !generator->fIsClear())
        {
            return false;
        }
    }
    tWaveList* list = mVersusWaveManager && (attackers == 0 || attackers == 1)
                          ? mVersusWaveManager->fList(static_cast<u32>(attackers))
                          : nullptr;
    if (list != nullptr && list->fActive())
    {
        // A list whose launches are done is finished off; the turn ends on a later update. A
        // list still readying or waiting for its next group has launched nothing of it yet.
        if (fLaunchedItsLastGroup(*list) && list->fFinishedLaunching())
        {
            list->fSetActive(false);
        }
        return false;
    }
    return true;
}

void tLevelLogic::fEndAttack()
{
    tLevelServices& host = tLevelServices::fGet();
    tVersusRoundState& round = mPresentation->mRound;
    // An attack with waves to send ends in the frame that finds the last of them done; one with
    // none takes no game time of its own, and the summary counts from when it was due to begin.
    const s32 attackers = round.mAttackingSide;
    const tWaveList* list = mVersusWaveManager && (attackers == 0 || attackers == 1)
                                ? mVersusWaveManager->fList(static_cast<u32>(attackers))
                                : nullptr;
    if (list != nullptr && list->fWaveCount() > 0)
    {
        round.fDueAgo(0.0f);
    }
    mPresentation->mRoundBonusMoney = (round.mRoundsPlayed + 1) * gMoneyEachTurn;
    tEntity* owner = fOwnerEntity();
    for (const u32 local : fLocalPlayerList())
    {
        const s32 team = fPlayerTeam(local);
        tEntity* camera = nullptr;
        for (u32 i = 0; owner != nullptr && i < owner->fChildCount() && camera == nullptr; ++i)
        {
            tEntity* child = owner->fChild(i);
            if (child != nullptr && child->fGetNameStr() == tStringPtr("overviewcamera") &&
                child->fQueryEnumValue(cEnumTeam, -1) == team)
            {
                camera = child;
            }
        }
        host.fEndTurnView(local, camera);
        fHud().fCall(static_cast<s32>(local), "tInGameRoot.fWaveClearIn");
    }
    mTutDisableUse = 1;
    mTutDisableBarrage = 1;
    mTurretMenuChanged = 2;
    fSound().fPostNamedEvent("Play_UI_Text_Flyin_Multiplayer_End_Round");
    round.fEndRound(gSummaryTime);
    fLogPrint(tWaveDesc::cLogGroup, "Versus round: turn over, round bonus money %d\n",
              mPresentation->mRoundBonusMoney);
    fLogRound(round, "summary");
}

void tLevelLogic::fUpdateRounds(f32 dt)
{
    if (mLevelRunning == 0)
    {
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    tVersusRoundState& round = mPresentation->mRound;
    round.fTick(dt);
    const bool authority = fIsRoundAuthority();
    switch (round.mPhase)
    {
    case tVersusRoundState::cPhaseWaiting:
        // The rounds start as the level begins to run, which it did before this update's step (a
        // fly-in ends in a frame's timed callbacks, after the level's act step): the first
        // announcement counts from the start of the step.
        fAnnounceRound();
        break;
    case tVersusRoundState::cPhaseDefend:
        if (round.mPhaseTimer <= 0.0f)
        {
            round.fEndDefend();
            fLogRound(round, "announcement over");
            for (const u32 local : fLocalPlayerList())
            {
                const bool attacks = fPlayerTeam(local) == round.mAttackingSide;
                fHud().fCall(static_cast<s32>(local),
                             attacks ? "tInGameRoot.fAttackRoundOut" : "tInGameRoot.fDefendRoundOut");
            }
        }
        break;
    case tVersusRoundState::cPhaseDefendOver:
        fSendRoundState(round);
        if (authority)
        {
            fBeginWaveSelection();
        }
        break;
    case tVersusRoundState::cPhaseWaveSelect:
    {
        const bool allDone = fStepWaveSelection();
        if (round.mPhaseTimer <= 0.0f || allDone)
        {
            fSendRoundState(round);
            for (const u32 local : fLocalPlayerList())
            {
                if (fPlayerTeam(local) == round.mAttackingSide)
                {
                    host.fEndWavePurchases(local);
                    fHud().fCall(static_cast<s32>(local), "tInGameRoot.fWaveSelectionOut");
                }
            }
            round.fBeginRound();
            fLogRound(round, "selection over");
        }
        break;
    }
    case tVersusRoundState::cPhaseRoundStart:
        for (const u32 local : fLocalPlayerList())
        {
            if (fPlayerTeam(local) != round.mAttackingSide && host.fHasActiveInput(local))
            {
                host.fLeaveSelectionView(local);
            }
        }
        if (authority)
        {
            fBeginAttack();
        }
        break;
    case tVersusRoundState::cPhaseAttack:
        if (authority && fAttackOver())
        {
            fEndAttack();
        }
        break;
    case tVersusRoundState::cPhaseRoundOver:
        if (round.mPhaseTimer <= 0.0f)
        {
            for (const u32 local : fLocalPlayerList())
            {
                fHud().fCall(static_cast<s32>(local), "tInGameRoot.fWaveClearOut");
            }
            round.fSwapSides();
            fAnnounceRound();
        }
        break;
    default:
        break;
    }
    if (authority)
    {
        fSendRoundState(round);
    }
}

bool tLevelLogic::fIsRoundAuthority() const
{
    return mNetLevelRoot != nullptr ? mNetLevelSync->fIsAuthority()
                                    : tLevelServices::fGet().fIsRoundAuthority();
}

void tLevelLogic::fSendRoundState(const tVersusRoundState& round) const
{
    if (mNetLevelRoot != nullptr)
    {
        mNetLevelRoot->fSendRoundState(round);
        return;
    }
    tLevelServices::fGet().fSendRoundState(round);
}

void tLevelLogic::fFollowRoundState(s32 phase, s32 attackingSide, s32 firstSide, s32 roundsPlayed, f32 timer)
{
    if (fIsRoundAuthority())
    {
        return;
    }
    tVersusRoundState& round = mPresentation->mRound;
    round.mPhase = phase;
    round.mAttackingSide = attackingSide;
    round.mFirstAttackingSide = firstSide;
    round.mRoundsPlayed = roundsPlayed;
    round.mPhaseTimer = std::max(timer, 0.0f);
}

void tLevelLogic::fStartRoundsFromMessage(s32 firstSide)
{
    // The first side travels as one byte; 3 means none, anything else is not a side.
    if (firstSide == 0 || firstSide == 1 || firstSide == tVersusRoundState::cNoSide)
    {
        mPresentation->mRound.fStart(firstSide);
    }
}

void tLevelLogic::fUpdateMatchTimer(f32 dt)
{
    // In round-based play the match time runs only while an attack does.
    const bool running = !mGameMode.fIsRoundBased() || mPresentation->mRound.mPhase == tVersusRoundState::cPhaseAttack;
    const bool overtimeDamage = mToyBoxTimerLimit >= 0.0f && gEnableTimerDamageToyBox != 0u && running;
    if (!overtimeDamage)
    {
        if (mToyBoxTimerLimit < 0.0f)
        {
            mToyBoxTimerElapsed += dt;
        }
        return;
    }
    mToyBoxTimerElapsed += dt;
    if (mToyBoxTimerElapsed < mToyBoxTimerLimit)
    {
        return;
    }
    if (mToyBoxOvertime < 0.0f)
    {
        fEndMatch(false, 2);
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    if (mOvertimeStarted == 0)
    {
        mOvertimeStarted = 1;
        const std::string text = host.fLocalizedText("Message_Overtime_Caps");
        for (const u32 local : fLocalPlayerList())
        {
            fHud().fCall(static_cast<s32>(local), "tInGameRoot.fOvertimeMessage", text);
        }
    }
    // Online the damage waits for the level's replica to run; the level root's owner deals it
    // and the goal boxes' damage records carry it to the other machines.
    const bool dealsDamage = !mGameMode.fIsNetworked() || host.fReplicaActive() ||
                             (mNetLevelSync && mNetLevelSync->fIsAuthority());
    if (mToyBoxOvertime > 0.0f && dealsDamage)
    {
        const f32 damage = 100.0f / mToyBoxOvertime * dt;
        for (u32 i = 0; i < mGoalBoxes.fCount(); ++i)
        {
            if (tLevelUnit* unit = tLevelUnit::fFromEntity(mGoalBoxes[i].fGetRawPtr()))
            {
                unit->fDealDamage(damage, -1);
            }
        }
    }
}
} // namespace Gav
