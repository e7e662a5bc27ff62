// The debug menu's commands on a player: money, tokens, barrages, overcharge, the action meter,
// the profile, winning, losing or ending the level, the current hero's unlocks to the log, and a
// new request of the platform rewards.
// The menu names no user, so they act on the primary player; without one they do nothing.

#include "game/level/tLevelLogic.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav
{
namespace
{
using tPlayerCommand = void (*)(tPlayer&);

template <tPlayerCommand tCommand>
void fRunOnPrimaryPlayer(void*, Ekr::tDevVarCallbackArgs&)
{
    if (tPlayer* const player = fPlayerHost().fPrimaryPlayer())
    {
        tCommand(*player);
    }
}

template <tPlayerCommand tCommand>
constexpr Ekr::tDevVarCallbackAction cOnPrimaryPlayer{nullptr, &fRunOnPrimaryPlayer<tCommand>};

void fCheatAddMoney(tPlayer& player)
{
    player.fAddInGameMoney(10000);
}
void fCheatRemoveMoney(tPlayer& player)
{
    player.fSpendMoney(5000);
}
// The tokens count as purchased ones.
void fCheatAddSilverTokens(tPlayer& player)
{
    constexpr Ekr::s32 cTokens = 10000;
    player.fGetUserProfile()->fAddTokens(cTokens);
    player.fStats().fOnTokens(static_cast<Ekr::f32>(cTokens), true);
    player.fSaveProfile();
}
void fCheatGetBarrage(tPlayer& player)
{
    player.fGiveBarrage(false);
}
void fCheatGetOverCharge(tPlayer& player)
{
    player.fGiveOverCharge();
}
void fCheatGetAction(tPlayer& player)
{
    tActionMeter& meter = player.fActionMeter();
    meter.fAddPoints(meter.fMaximum() / 3);
}
void fCheatResetProfile(tPlayer& player)
{
    player.fResetAndSaveProfile();
}
void fCheatResetProfileGameVars(tPlayer& player)
{
    player.fGetUserProfile()->mGameVars.clear();
    player.fSaveProfile();
}

// Every goal box of the level whose team is (or, with false, is not) the team is destroyed.
void fDestroyGoalBoxes(const tLevelLogic& level, Ekr::s32 team, bool ofTeam)
{
    for (Ekr::u32 i = 0; i < level.fGoalBoxCount(); ++i)
    {
        tLevelUnit* const box = tLevelUnit::fFromEntity(level.fGoalBoxEntity(i));
        if (box != nullptr && (box->fTeam() == team) == ofTeam)
        {
            box->fDestroy();
        }
    }
}
void fCheatLose(tPlayer& player)
{
    if (const tLevelLogic* const level = tLevelLogic::fCurrent())
    {
        fDestroyGoalBoxes(*level, player.fTeam(), true);
    }
}
// Single or co-operative play ends the match with team 0 winning (a forced end as one left
// early); otherwise the other teams' goal boxes go.
void fWinWith(tPlayer& player, bool forced)
{
    tLevelLogic* const level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return;
    }
    const tGameMode& mode = level->fGameMode();
    if (mode.fIsSinglePlayer() || mode.fIsCoOp())
    {
        level->fEndMatch(forced, 0);
        return;
    }
    fDestroyGoalBoxes(*level, player.fTeam(), false);
}
void fCheatWin(tPlayer& player)
{
    fWinWith(player, false);
}
void fCheatForceEndLevel(tPlayer& player)
{
    fWinWith(player, true);
}
void fRequestOrviaRewards(tPlayer& player)
{
    player.fOnline().fRequestRewards();
}
// The current hero's locked and new items, every group in key order, to the log.
void fCheatDumpUnlocks(tPlayer& player)
{
    if (tHeroRecord* const hero = player.fGetUserProfile()->fSelectedHeroRecord())
    {
        hero->fUnlocks().fDump();
    }
}
} // namespace

void tPlayer::fRegisterDebugCommands()
{
    static Ekr::tDevVarCallback sAddMoney("AAACheats_AddMoney", "Add", cOnPrimaryPlayer<&fCheatAddMoney>);
    static Ekr::tDevVarCallback sRemoveMoney("AAACheats_RemoveMoney", "Remove",
                                             cOnPrimaryPlayer<&fCheatRemoveMoney>);
    static Ekr::tDevVarCallback sAddTokens("AAACheats_AddSilverTokens", "Add",
                                           cOnPrimaryPlayer<&fCheatAddSilverTokens>);
    static Ekr::tDevVarCallback sBarrage("AAACheats_Barrages_Get", "Get",
                                         cOnPrimaryPlayer<&fCheatGetBarrage>);
    static Ekr::tDevVarCallback sOverCharge("AAACheats_GetOverCharge", "Get",
                                            cOnPrimaryPlayer<&fCheatGetOverCharge>);
    static Ekr::tDevVarCallback sAction("AAACheats_GetAction", "Get", cOnPrimaryPlayer<&fCheatGetAction>);
    static Ekr::tDevVarCallback sResetProfile("AAACheats_ResetProfile", "Reset",
                                              cOnPrimaryPlayer<&fCheatResetProfile>);
    static Ekr::tDevVarCallback sResetGameVars("AAACheats_ResetProfileGameVars", "Reset",
                                               cOnPrimaryPlayer<&fCheatResetProfileGameVars>);
    static Ekr::tDevVarCallback sWin("AAACheats_Win", "Win!", cOnPrimaryPlayer<&fCheatWin>);
    static Ekr::tDevVarCallback sLose("AAACheats_Lose", "Lose!", cOnPrimaryPlayer<&fCheatLose>);
    static Ekr::tDevVarCallback sForceEnd("AAACheats_ForceEndLevel", "End!",
                                          cOnPrimaryPlayer<&fCheatForceEndLevel>);
    static Ekr::tDevVarCallback sDumpUnlocks("AAACheats_BlindBoxDumpAll", "Dump",
                                             cOnPrimaryPlayer<&fCheatDumpUnlocks>);
    static Ekr::tDevVarCallback sRequestRewards("Orvia_Rewards_DoRequest", "Trigger",
                                                cOnPrimaryPlayer<&fRequestOrviaRewards>);
}
} // namespace Gav
