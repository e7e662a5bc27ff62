// The debug menu's commands on a player: money, tokens, experience and levels, barrages,
// overcharge, the action meter, a desynchronising draw, the profile, winning, losing or ending
// the level, blind boxes and the current hero's unlocks, fake messages and notifications, and a
// new request of the platform rewards. Development builds only: the shipped program registers
// none, so an option file cannot run them there.
// They act on the player of the user whose menu is open, or, run from text, on the primary
// player; without such a player they do nothing.

#include "game/level/tLevelLogic.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/services/DevelopmentBuild.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroRecord.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/user/tDebugMenu.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Gav
{
namespace
{
using tPlayerCommand = void (*)(tPlayer&);

// The player of the user whose debug menu is open (none when that user has no player); a
// command run from text, with no menu open, acts on the primary player.
tPlayer* fTriggeringPlayer()
{
    for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : Ekr::tUser::fLocalUsers())
    {
        if (user && user->fDevMenu().fIsOpen())
        {
            return fPlayerHost().fPlayerByUser(user.fGetRawPtr());
        }
    }
    return fPlayerHost().fPrimaryPlayer();
}

template <tPlayerCommand tCommand>
void fRunOnTriggeringPlayer(void*, Ekr::tDevVarCallbackArgs&)
{
    if (tPlayer* const player = fTriggeringPlayer())
    {
        tCommand(*player);
    }
}

template <tPlayerCommand tCommand>
constexpr Ekr::tDevVarCallbackAction cOnTriggeringPlayer{nullptr, &fRunOnTriggeringPlayer<tCommand>};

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
// The experience the hero still needs for its next level; 0 at the last level.
Ekr::u32 fXPToNextLevel(const tHeroConfigInfo& config) noexcept
{
    const Ekr::u32 level = config.fLevel();
    if (level >= tHeroConfigInfo::fMaxLevel())
    {
        return 0;
    }
    // The experience from level 1 to the next level, against what the hero has gathered.
    Ekr::u64 needed = 0;
    for (Ekr::u32 l = 1; l <= level; ++l)
    {
        needed += static_cast<Ekr::u32>(std::max(config.fXPForLevel(l), 0));
    }
    return needed > config.fXP()
               ? static_cast<Ekr::u32>(std::min<Ekr::u64>(needed - config.fXP(), 0xFFFFFFFFu))
               : 0;
}

// A whole number from 100 to 999 for a draw in [0, 1).
Ekr::s32 fFakeNotificationValue(Ekr::f32 r) noexcept
{
    return static_cast<Ekr::s32>(std::floor(r * 899.98f + 99.51f + 0.5f));
}

// Every hero record's configuration gains the experience; its level follows from the table.
void fCheatAddXP(tPlayer& player)
{
    constexpr Ekr::u32 cPoints = 1000;
    player.fGetUserProfile()->fForEachHeroRecord(
        [](tHeroRecord& record)
        {
            record.fConfig().fAddXP(cPoints);
            return true;
        });
}
// The current hero gains what it still needs for its next level; nothing at the last level.
void fCheatLevelUp(tPlayer& player)
{
    const tHeroRecord* const record = player.fGetUserProfile()->fSelectedHeroRecord();
    if (record != nullptr)
    {
        player.fHeroProgress().fAddHeroXP(fXPToNextLevel(record->fConfig()));
    }
}
void fCheatResetLevel(tPlayer& player)
{
    if (tHeroRecord* const record = player.fGetUserProfile()->fSelectedHeroRecord())
    {
        record->fConfig().fResetLevel();
    }
}
// One draw of the objective generator that the peers do not make.
void fCheatCauseDesync(tPlayer& player)
{
    if (player.fIsLocalUser())
    {
        static_cast<void>(Ekr::tRandom::fObjectiveRand().fFloatZeroToOne());
    }
}
// The profile is read again from the user's storage: the stored bytes are read on a worker,
// then, on the main thread, the player (held until then) loads and applies them.
void fCheatReloadProfile(tPlayer& player)
{
    if (player.fUserPtr() != nullptr)
    {
        Ekr::tUser::fQueueProfileTask(player.fUserPtr(),
                                      [held = tPlayerPtr(&player)](bool) { held->fLoadAndApplyProfile(); });
    }
}
Ekr::tDevVarBool gBlindBoxType("AAACheats_BlindBoxType", false);
void fCheatBlindBoxReward(tPlayer& player)
{
    player.fStoreCustomer().fGrantBlindBox(Ekr::tStringPtr(gBlindBoxType ? "Overstuffed" : "Regular"));
    player.fOnline().fUpdateOrviaRewards();
    player.fSaveProfile();
}
// The current hero's blind-box items up to its level, all of them, or none.
void fCheatBlindBoxUnlockLevel(tPlayer& player)
{
    if (tHeroRecord* const record = player.fGetUserProfile()->fSelectedHeroRecord())
    {
        record->fUnlockItemsUpToLevel(record->fConfig().fLevel());
        player.fOnline().fUpdateOrviaRewards();
    }
}
void fCheatBlindBoxUnlockAll(tPlayer& player)
{
    if (tHeroRecord* const record = player.fGetUserProfile()->fSelectedHeroRecord())
    {
        record->fUnlockItemsUpToLevel(std::numeric_limits<Ekr::u32>::max());
        player.fOnline().fUpdateOrviaRewards();
    }
}
void fCheatBlindBoxLockAll(tPlayer& player)
{
    if (tHeroRecord* const record = player.fGetUserProfile()->fSelectedHeroRecord())
    {
        record->fResetUnlockedItems();
        player.fOnline().fUpdateOrviaRewards();
        player.fSaveProfile();
    }
}
void fCheatWriteTestMobileRecords(tPlayer&) {}
Ekr::tDevVarS32 gFakeMessageValue("OnScreenMessage_FakeValue", 8);
void fFakeOnScreenMessage(tPlayer& player)
{
    if (player.fInGameMenu() != nullptr && gFakeMessageValue.fValue() >= 0)
    {
        player.fShowOnScreenMessage(static_cast<Ekr::u32>(gFakeMessageValue.fValue()));
    }
}
void fFakeNotifications(tPlayer& player)
{
    static const char* const cTitle = "Fake Action Complete";
    fPlayerHost().fShowNotification(player, cTitle, std::string(), 0);
    fPlayerHost().fShowNotification(
        player, cTitle, "Fake action description to describe the fake action",
        fFakeNotificationValue(Ekr::tRandom::fSubjectiveRand().fFloatZeroToOne()));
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
// early); otherwise the other teams' goal boxes go. A win (not a forced end) of a level with
// level keys first awards both ration tickets.
void fWinWith(tPlayer& player, bool forced)
{
    tLevelLogic* const level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return;
    }
    const tGameMode& mode = level->fGameMode();
    const bool singleOrCoop = mode.fIsSinglePlayer() || mode.fIsCoOp();
    Ekr::tStringPtr table;
    Ekr::tStringPtr row;
    if ((!forced || !singleOrCoop) && fPlayerHost().fCurrentLevelKeys(table, row))
    {
        level->fAwardRationTicket(0);
        level->fAwardRationTicket(1);
    }
    if (singleOrCoop)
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
    if (!fDevelopmentBuild())
    {
        return;
    }
    static Ekr::tDevVarCallback sAddMoney("AAACheats_AddMoney", "Add", cOnTriggeringPlayer<&fCheatAddMoney>);
    static Ekr::tDevVarCallback sRemoveMoney("AAACheats_RemoveMoney", "Remove",
                                             cOnTriggeringPlayer<&fCheatRemoveMoney>);
    static Ekr::tDevVarCallback sAddTokens("AAACheats_AddSilverTokens", "Add",
                                           cOnTriggeringPlayer<&fCheatAddSilverTokens>);
    static Ekr::tDevVarCallback sBarrage("AAACheats_Barrages_Get", "Get",
                                         cOnTriggeringPlayer<&fCheatGetBarrage>);
    static Ekr::tDevVarCallback sOverCharge("AAACheats_GetOverCharge", "Get",
                                            cOnTriggeringPlayer<&fCheatGetOverCharge>);
    static Ekr::tDevVarCallback sAction("AAACheats_GetAction", "Get", cOnTriggeringPlayer<&fCheatGetAction>);
    static Ekr::tDevVarCallback sResetProfile("AAACheats_ResetProfile", "Reset",
                                              cOnTriggeringPlayer<&fCheatResetProfile>);
    static Ekr::tDevVarCallback sResetGameVars("AAACheats_ResetProfileGameVars", "Reset",
                                               cOnTriggeringPlayer<&fCheatResetProfileGameVars>);
    static Ekr::tDevVarCallback sWin("AAACheats_Win", "Win!", cOnTriggeringPlayer<&fCheatWin>);
    static Ekr::tDevVarCallback sLose("AAACheats_Lose", "Lose!", cOnTriggeringPlayer<&fCheatLose>);
    static Ekr::tDevVarCallback sForceEnd("AAACheats_ForceEndLevel", "End!",
                                          cOnTriggeringPlayer<&fCheatForceEndLevel>);
    static Ekr::tDevVarCallback sDumpUnlocks("AAACheats_BlindBoxDumpAll", "Dump",
                                             cOnTriggeringPlayer<&fCheatDumpUnlocks>);
    static Ekr::tDevVarCallback sRequestRewards("Orvia_Rewards_DoRequest", "Trigger",
                                                cOnTriggeringPlayer<&fRequestOrviaRewards>);
    static Ekr::tDevVarCallback sAddXP("AAACheats_AddXP", "Add", cOnTriggeringPlayer<&fCheatAddXP>);
    static Ekr::tDevVarCallback sLevelUp("AAACheats_LevelUp", "Level up",
                                         cOnTriggeringPlayer<&fCheatLevelUp>);
    static Ekr::tDevVarCallback sResetLevel("AAACheats_ResetLevel", "Reset",
                                            cOnTriggeringPlayer<&fCheatResetLevel>);
    static Ekr::tDevVarCallback sDesync("AAACheats_CauseDesync", "Desync",
                                        cOnTriggeringPlayer<&fCheatCauseDesync>);
    static Ekr::tDevVarCallback sReloadProfile("AAACheats_ReloadProfile", "Reload",
                                               cOnTriggeringPlayer<&fCheatReloadProfile>);
    static Ekr::tDevVarCallback sBlindBox("AAACheats_BlindBoxReward", "Grant",
                                          cOnTriggeringPlayer<&fCheatBlindBoxReward>);
    static Ekr::tDevVarCallback sUnlockLevel("AAACheats_BlindBoxUnlockLevel", "Unlock",
                                             cOnTriggeringPlayer<&fCheatBlindBoxUnlockLevel>);
    static Ekr::tDevVarCallback sUnlockAll("AAACheats_BlindBoxUnlockAll", "Unlock",
                                           cOnTriggeringPlayer<&fCheatBlindBoxUnlockAll>);
    static Ekr::tDevVarCallback sLockAll("AAACheats_BlindBoxLockAll", "Lock",
                                         cOnTriggeringPlayer<&fCheatBlindBoxLockAll>);
    static Ekr::tDevVarCallback sMobile("AAACheats_WriteTestMobileRecords", "Write",
                                        cOnTriggeringPlayer<&fCheatWriteTestMobileRecords>);
    static Ekr::tDevVarCallback sFakeMessage("OnScreenMessage_DoFake", "Show",
                                             cOnTriggeringPlayer<&fFakeOnScreenMessage>);
    static Ekr::tDevVarCallback sFakeNotifications("Orvia_Notifications_DoFake", "Show",
                                                   cOnTriggeringPlayer<&fFakeNotifications>);
}
} // namespace Gav
