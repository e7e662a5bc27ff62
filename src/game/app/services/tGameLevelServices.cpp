// What the level asks of the application (tGameLevelServices): the level being played and its
// load record, the pause and the timed callbacks, the players (their money, teams, HUD, cameras,
// floating texts, scores, victories, action nodes and profile saves), the cinematic flag, the
// voice relations, the session host, the record of the match end, the profile and match-end
// outlets; and the ranking records the application submits at level load and at the end of
// gameplay.

#include "game/app/tGameApp.hpp"
#include "game/app/plates/tPlayerNamePlateLogic.hpp"
#include "engine/user/tUser.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/session/tSaveUI.hpp"
#include "game/app/tGameAppServices.hpp"
#include "game/app/tGameAppLevelOutlets.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/wave/tGeneratorWaveManager.hpp"
#include "game/wave/tNetGeneratorSync.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/vehicle/tNetVehicleSync.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tScreenSpaceHealthBarList.hpp"
#include "game/player/stats/tPlayerKill.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/world/tBuildSiteLogic.hpp"

#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/steam/tLeaderboardBoardTable.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace Gav
{
namespace
{
// Clamps instead of letting a cast wrap: -1 becomes 0 and 300 becomes 255, where a bare cast to a
// byte would give 255 and 44.
Ekr::u8 fByte(Ekr::s32 value) noexcept
{
    return static_cast<Ekr::u8>(std::clamp(value, 0, 255));
}
} // namespace

// The base class takes the unclamped numbers first. Only then are they narrowed to bytes for the
// profile of the player at index 0, so without that player the base record is the one thing
// updated.
void tGameAppLevelProfile::fRecordLevel(Ekr::s32 levelNumber, Ekr::s32 subIndex)
{
    tLevelProfile::fRecordLevel(levelNumber, subIndex);
    if (tPlayer* const primary = mApp.fPlayer(0))
    {
        primary->fGetUserProfile()->fSetLastPlayedRewind(fByte(levelNumber), fByte(subIndex));
    }
}

// The base version runs first and without conditions, as in the other outlet overrides below; the
// application's own reaction follows only if its target exists. With no network manager the base
// call is all that happens.
void tGameAppMatchOutlets::fNetworkMatchEnded()
{
    tLevelMatchOutlets::fNetworkMatchEnded();
    if (const tOZMNetworkPtr& network = mApp.fNetwork())
    {
        network->fOnMatchEnded();
    }
}

void tGameAppMatchOutlets::fSetInGameHudActive(bool active)
{
    tLevelMatchOutlets::fSetInGameHudActive(active);
    tGameFuiDataStore::fInstance().fSetInGameHudActive(active);
}

void tGameAppMatchOutlets::fSessionMatchEnded(bool quit)
{
    tLevelMatchOutlets::fSessionMatchEnded(quit);
    mApp.fSessionData().mSession.fOnMatchEnded(quit);
}

// Turns player indices into player pointers for one call that covers the whole group. The order of
// the indices is kept, and an index without a player is dropped: {0, 5, 1} with two players in the
// list gives players 0 and 1.
void tGameAppMatchOutlets::fStoreSessionStats(const std::vector<Ekr::u32>& players, bool quit,
                                              Ekr::s32 outcome)
{
    tLevelMatchOutlets::fStoreSessionStats(players, quit, outcome);
    std::vector<tPlayer*> finished;
    for (const Ekr::u32 index : players)
    {
        if (tPlayer* const player = mApp.fPlayer(index))
        {
            finished.push_back(player);
        }
    }
    // Called once after the loop rather than once per player, and also when no index led to a
    // player, in which case the list is empty.
    tPlayer::fOnLevelFinished(quit, finished, outcome);
}

void tGameAppMatchOutlets::fOpenEndGameScreen()
{
    tLevelMatchOutlets::fOpenEndGameScreen();
    tGameFuiDataStore::fInstance().fShowEndGameMenu();
}

void tGameAppMatchOutlets::fSaveProfile(Ekr::u32 player)
{
    tLevelMatchOutlets::fSaveProfile(player);
    if (tPlayer* const found = mApp.fPlayer(player))
    {
        found->fSaveProfile();
    }
}

// Translates the level's report into the online record and sends it through the player it names.
// The base class gets the report even when that player no longer exists; the online report needs
// the player and is skipped without one.
void tGameAppMatchOutlets::fReportMatchEnd(const tReport& report)
{
    tLevelMatchOutlets::fReportMatchEnd(report);
    tPlayer* const found = mApp.fPlayer(report.mPlayer);
    if (found == nullptr)
    {
        return;
    }
    Online::tGameResultRecord record;
    record.mMatchId = Ekr::tStringPtr(report.mMatchId.c_str());
    record.mPlayerId = report.mSlot;
    // A verdict is copied only if the report has one. Otherwise mVictory keeps the value the
    // record was constructed with, so a missing verdict is not sent as an explicit defeat.
    if (report.mHasVictory)
    {
        record.mVictory = static_cast<Ekr::u32>(report.mVictorious);
    }
    // An empty reason means the report names none, and the record's field is then left as
    // constructed.
    if (!report.mQuitReason.empty())
    {
        record.mFailureReason = Ekr::tStringPtr(report.mQuitReason.c_str());
    }
    // The reporting player's own total play time.
    record.mPlayTime = found->fSessionTotalTime();
    found->fOnline().fReportGameResult(record);
}

namespace
{
// An argument that is a whole unsigned number, else nothing.
std::optional<Ekr::u32> fUnsignedArgument(const std::string& argument)
{
    Ekr::u32 value = 0;
    // from_chars stops at the first character it can't use, so success alone isn't enough: the end
    // must also be the end of the text. "12" gives 12, "12a" stops at the 'a' and is refused, "-1"
    // and " 12" fail at their first character, and "4294967296" is out of range for 32 bits.
    const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), value);
    if (argument.empty() || error != std::errc() || end != argument.data() + argument.size())
    {
        return std::nullopt;
    }
    return value;
}

// The same whole-text rule as for unsigned numbers, with one more condition: from_chars also reads
// "inf" and "nan" as valid numbers, so the result has to be finite before a HUD operation gets it.
// "0.5" and "1e3" pass.
std::optional<Ekr::f32> fFloatArgument(const std::string& argument)
{
    Ekr::f32 value = 0.0f;
    const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), value);
    if (argument.empty() || error != std::errc() || end != argument.data() + argument.size() ||
        !std::isfinite(value))
    {
        return std::nullopt;
    }
    return value;
}

// How the level's HUD call reaches an in-game HUD: one operation of the menu with the call's
// argument read as its kind; an argument that is not of that kind reaches no HUD.
using tHudForward = std::function<bool(tInGameMenu&, const std::string&)>;

// The operation is a template argument, so each table entry is an ordinary function with its menu
// method built in and all entries share one signature. This kind takes no argument: whatever text
// came with the call is ignored and the call counts as accepted.
template <void (tInGameMenu::*tOperation)()>
bool fPlain(tInGameMenu& menu, const std::string&)
{
    (menu.*tOperation)();
    return true;
}

// Returns false without touching the menu when the text is not a whole unsigned number.
// tGameAppLevelHud::fCall uses that answer to stop trying further HUDs.
template <void (tInGameMenu::*tOperation)(Ekr::u32)>
bool fUnsigned(tInGameMenu& menu, const std::string& argument)
{
    const std::optional<Ekr::u32> value = fUnsignedArgument(argument);
    if (value)
    {
        (menu.*tOperation)(*value);
    }
    return value.has_value();
}

template <void (tInGameMenu::*tOperation)(Ekr::f32)>
bool fFloat(tInGameMenu& menu, const std::string& argument)
{
    const std::optional<Ekr::f32> value = fFloatArgument(argument);
    if (value)
    {
        (menu.*tOperation)(*value);
    }
    return value.has_value();
}

// Only the exact lower-case words are accepted. Without this test, "1" or "True" would fall
// through the comparison below and reach the menu as false.
template <void (tInGameMenu::*tOperation)(bool)>
bool fFlag(tInGameMenu& menu, const std::string& argument)
{
    if (argument != "true" && argument != "false")
    {
        return false;
    }
    (menu.*tOperation)(argument == "true");
    return true;
}

// Any text is a valid argument here, the empty one included, so this kind has no refusal.
template <void (tInGameMenu::*tOperation)(const Ekr::tStringPtr&)>
bool fText(tInGameMenu& menu, const std::string& argument)
{
    (menu.*tOperation)(Ekr::tStringPtr(argument.c_str()));
    return true;
}

// A message by its ON_SCREEN_MESSAGE value string.
bool fOnScreenMessage(tInGameMenu& menu, const std::string& argument)
{
    // A negative result marks a name the enum doesn't have. It must be caught before the cast
    // below, which would turn -1 into message number 4294967295.
    const Ekr::s32 value = ON_SCREEN_MESSAGEValueStringToEnum(Ekr::tStringPtr(argument.c_str()));
    if (value < 0)
    {
        return false;
    }
    menu.fShowOnScreenMessage(static_cast<Ekr::u32>(value));
    return true;
}

// The overtime message is the menu's own text; the level's copy of it is not needed.
bool fOvertime(tInGameMenu& menu, const std::string&)
{
    menu.fOvertimeMessage();
    return true;
}

// Maps the level's call paths to menu operations. To forward another call, add its path with the
// adapter that fits its argument; a path without an entry goes no further than the base class in
// fCall.
const std::unordered_map<std::string_view, tHudForward>& fHudForwards()
{
    // Built on the first call and kept for the rest of the program. The keys are views that don't
    // own their text, which works because they point at string literals; a key made from a
    // temporary string would dangle. Lookup compares the characters, not the pointers.
    static const std::unordered_map<std::string_view, tHudForward> forwards = {
        {"tInGameRoot.fRefreshToyBoxHealthUI", fUnsigned<&tInGameMenu::fRefreshToyBoxHealthUI>},
        {"tInGameRoot.fRefreshEnemyToyBoxHealthUI", fUnsigned<&tInGameMenu::fRefreshEnemyToyBoxHealthUI>},
        {"tInGameRoot.fTimer_Show", fUnsigned<&tInGameMenu::fTimer_Show>},
        {"tInGameRoot.fTimer_Set", fUnsigned<&tInGameMenu::fTimer_Set>},
        {"tInGameRoot.fTimer_Hide", fPlain<&tInGameMenu::fTimer_Hide>},
        {"tInGameRoot.fShowOnScreenMessage", fOnScreenMessage},
        {"tInGameRoot.fOvertimeMessage", fOvertime},
        {"tInGameRoot.fSetIsVisibleLeaderboard", fFlag<&tInGameMenu::fSetIsVisibleLeaderboard>},
        {"tInGameRoot.fUpdateUnitDisplay", fPlain<&tInGameMenu::fUpdateUnitDisplay>},
        {"tInGameRoot.fHideBossHealthBar", fPlain<&tInGameMenu::fHideBossHealthBar>},
        {"tInGameRoot.fTiltShiftCamActivated", fPlain<&tInGameMenu::fTiltShiftCamActivated>},
        {"tInGameRoot.fTiltShiftCamDeactivated", fPlain<&tInGameMenu::fTiltShiftCamDeactivated>},
        {"tInGameRoot.fChargeUpdate", fFloat<&tInGameMenu::fChargeUpdate>},
        {"tInGameRoot.fChargeThreshold", fFloat<&tInGameMenu::fChargeThreshold>},
        {"tInGameRoot.fTurnCountdownStarted", fPlain<&tInGameMenu::fTurnCountdownStarted>},
        {"tInGameRoot.fTurnCountdownFinished", fPlain<&tInGameMenu::fTurnCountdownFinished>},
        {"tInGameRoot.fAttackRoundIn", fPlain<&tInGameMenu::fAttackRoundIn>},
        {"tInGameRoot.fAttackRoundOut", fPlain<&tInGameMenu::fAttackRoundOut>},
        {"tInGameRoot.fDefendRoundIn", fPlain<&tInGameMenu::fDefendRoundIn>},
        {"tInGameRoot.fDefendRoundOut", fPlain<&tInGameMenu::fDefendRoundOut>},
        {"tInGameRoot.fWaveClearIn", fPlain<&tInGameMenu::fWaveClearIn>},
        {"tInGameRoot.fWaveClearOut", fPlain<&tInGameMenu::fWaveClearOut>},
        {"tInGameRoot.fPrepareDefensesIn", fPlain<&tInGameMenu::fPrepareDefensesIn>},
        {"tInGameRoot.fPrepareDefensesOut", fPlain<&tInGameMenu::fPrepareDefensesOut>},
        {"tInGameRoot.fWaveSelectionIn", fUnsigned<&tInGameMenu::fWaveSelectionIn>},
        {"tInGameRoot.fWaveSelectionOut", fPlain<&tInGameMenu::fWaveSelectionOut>},
        {"tInGameRoot.fWaveSelectionAddUnit", fText<&tInGameMenu::fWaveSelectionAddUnit>},
        {"tInGameRoot.fWaveSelectionAddTeamUnit", fText<&tInGameMenu::fWaveSelectionAddTeamUnit>},
        {"tInGameRoot.fRefreshDisplayedWaveList", fPlain<&tInGameMenu::fRefreshDisplayedWaveList>},
    };
    return forwards;
}
} // namespace

// The base class gets the call as it came, even if no menu operation matches it. After that the
// path is looked up once, and the operation found is applied to each HUD the player number
// selects.
void tGameAppLevelHud::fCall(Ekr::s32 player, const char* path, const std::string& argument)
{
    tLevelHud::fCall(player, path, argument);
    // A string view can't be built from a null pointer, so a null path is looked up as the empty
    // text, which is not a key of the table and ends the call.
    const auto found = fHudForwards().find(path != nullptr ? path : "");
    if (found == fHudForwards().end())
    {
        return;
    }
    for (Ekr::u32 i = 0; i < mApp.fPlayers().fCount(); ++i)
    {
        tPlayer* const target = mApp.fPlayers()[i].fGetRawPtr();
        tInGameMenu* const menu = target != nullptr ? target->fInGameMenu() : nullptr;
        // Two ways of addressing: a number from 0 up selects the player at that place in the list,
        // local or not, while a negative one selects the local users. With three players of whom 0
        // and 2 are local, player 1 reaches only HUD 1, and player -1 reaches HUDs 0 and 2.
        // Players without a menu are passed over either way.
        if (menu == nullptr || (player >= 0 ? static_cast<Ekr::u32>(player) != i : !target->fIsLocalUser()))
        {
            continue;
        }
        // An argument one HUD refuses every HUD refuses.
        if (!found->second(*menu, argument))
        {
            return;
        }
    }
}

// Only a local player has a timer, radial menus and a done state to settle on this machine; for a
// remote player or an unused index the base call is enough.
void tGameAppMatchOutlets::fMatchLeft(Ekr::u32 player)
{
    tLevelMatchOutlets::fMatchLeft(player);
    tPlayer* const found = mApp.fPlayer(player);
    if (found == nullptr || !found->fIsLocalUser())
    {
        return;
    }
    // The index is passed on rather than a negative number, so by the addressing rule of
    // tGameAppLevelHud::fCall the timers of other local players stay up.
    tLevelLogic::fHud().fCall(static_cast<Ekr::s32>(player), "tInGameRoot.fTimer_Hide");
    found->fCloseRadialMenus();
    found->fSetDone(true);
}

void tGameAppMatchOutlets::fCountStat(Ekr::u32 player, const char* stat, Ekr::f32 amount)
{
    tLevelMatchOutlets::fCountStat(player, stat, amount);
    if (tPlayer* const found = mApp.fPlayer(player))
    {
        found->fStats().fIncStat(Ekr::tStringPtr(stat), amount);
    }
}

void tGameAppMatchOutlets::fAddHeroXP(Ekr::u32 player, Ekr::s32 amount)
{
    tLevelMatchOutlets::fAddHeroXP(player, amount);
    tPlayer* const found = mApp.fPlayer(player);
    // The test for a positive amount has to come before the cast: -5 would become 4294967291
    // experience points. Zero and negative amounts reach only the base class.
    if (found != nullptr && amount > 0)
    {
        found->fHeroProgress().fAddHeroXP(static_cast<Ekr::u32>(amount));
    }
}

void tGameAppMatchOutlets::fAddEarnedItem(Ekr::u32 player, Ekr::s32 kind, Ekr::s32 value)
{
    tLevelMatchOutlets::fAddEarnedItem(player, kind, value);
    if (tPlayer* const found = mApp.fPlayer(player))
    {
        found->fAddEarnedItem({kind, value, 0});
    }
}

void tGameAppMatchOutlets::fMoveCamera(Ekr::u32 player, Ekr::tEntity& target, Ekr::f32 seconds)
{
    tLevelMatchOutlets::fMoveCamera(player, target, seconds);
    if (tPlayer* const found = mApp.fPlayer(player))
    {
        found->fPushFlyToCamera(target.fGetMatrix(), seconds);
    }
}

// The caller doesn't name the statistic: it comes from the row of the player's current hero in the
// hero table.
void tGameAppMatchOutlets::fCountChallengeStat(Ekr::u32 player, Ekr::f32 amount)
{
    tLevelMatchOutlets::fCountChallengeStat(player, amount);
    tPlayer* const found = mApp.fPlayer(player);
    const tHeroConfigInfo* const hero = found != nullptr ? found->fProfile().fCurrentHeroConfig() : nullptr;
    // One empty name stands for three cases: no player, no current hero, and a hero whose row
    // names no statistic. The single test below then covers them all, and nothing is counted.
    const Ekr::tStringPtr stat =
        hero != nullptr ? tHeroTable::fInstance().fChallengesBeatStat(hero->fRow()) : Ekr::tStringPtr();
    if (!stat.fEmpty())
    {
        found->fStats().fIncStat(stat, amount);
    }
}

// Builds the description of each goal of the current level once and gives a copy to each player.
// The map type and level index come from the current load record, so that record must be set
// before this runs, and the players must already be in the list.
void tGameApp::fFillLevelGoals()
{
    // The table's slot has to be handed over before the next line asks for the table, since the
    // lookup goes through tLevelProgress.
    tLevelProgress::fUseDecorationsFile(mContent.fKeptTableSlot(cDecorationsTable));
    const tDecorationTablePtr& decorations = tLevelProgress::fDecorationTable();
    const tLevelTables levels = fLevelTables();
    for (Ekr::s32 goal = 0; goal < tLevelGoalScores::cGoalCount; ++goal)
    {
        tLevelGoalDesc desc;
        const Ekr::tStringPtr name =
            levels.fDecorationName(mCurrentLevelLoadInfo.mMapType, mCurrentLevelLoadInfo.mLevelIndex, goal);
        // A missing table and an empty goal name both end as row -1, the same as a name that is
        // not found, so one test decides whether the description is filled.
        const Ekr::s32 row = decorations && !name.fEmpty() ? decorations->fRowIndex(name) : -1;
        if (row >= 0)
        {
            desc.mSetupScript = decorations->fScriptPath(row);
            desc.mSetupFunction = decorations->fFunctionName(row);
            // The table holds an unsigned count and the description a signed one. Limiting it
            // first keeps a huge count from turning negative: 3000000000 becomes 2147483647.
            desc.mAwardCount =
                static_cast<Ekr::s32>(std::min<Ekr::u32>(decorations->fAwardCount(row), INT32_MAX));
            // A row carries two argument lists, and they keep their numbers and the order of their
            // entries in the description.
            for (Ekr::u32 list = 0; list < 2; ++list)
            {
                for (const Ekr::tStringPtr& arg : decorations->fArgs(row, list))
                {
                    desc.mArgs[list].push_back(arg.fCStr());
                }
            }
            desc.mNameLocId = decorations->fNameId(row);
            desc.mProgressLocId = decorations->fProgressDescriptionId(row);
            desc.mCompleteIconPath = decorations->fCompleteIconPath(row);
            desc.mIncompleteIconPath = decorations->fIncompleteIconPath(row);
        }
        // This loop runs for goals without a row too. The default description then overwrites
        // whatever the player's scores held at that place, so a goal of an earlier level doesn't
        // linger.
        for (Ekr::u32 i = 0; i < fPlayers().fCount(); ++i)
        {
            if (tPlayer* const player = fPlayers()[i].fGetRawPtr())
            {
                player->fLevelScores().mGoals[goal] = desc;
            }
        }
    }
}

// There is one record, and each call overwrites it. The verdict is read from player 0 at this
// moment, so a victory set afterwards is not in it.
void tGameApp::fRecordMatchEnd(Ekr::s32 reason, Ekr::s32 outcome)
{
    const tPlayer* const primary = fPlayer(0);
    mMatchEndRecord.mReason = reason;
    mMatchEndRecord.mOutcome = outcome;
    mMatchEndRecord.mVictorious = primary != nullptr ? primary->fVictorious() : 0;
    // The count lets a reader notice a new match end even if reason, outcome and verdict equal
    // those of the one before.
    ++mMatchEndRecord.mCount;
}

// Finds the action node that stands for the host, with the session's own root preferred over a
// guess from the local players. The result may be null: outside a session, or when the chosen
// player doesn't exist or has no node.
tPlayerActionNode* tGameApp::fSessionHostActionNode() const
{
    const tOZMNetwork* network = fNetwork().fGetRawPtr();
    if (network == nullptr || !network->fInSession())
    {
        return nullptr;
    }
    // The host machine's root, once the session's roots are made: the seat that holds it may be
    // a player without a user (a bot's seat), which neither player below is.
    if (tPlayerActionNode* const root = network->fSessionHostRoot())
    {
        return root;
    }
    // Until a root is known, the host is looked for among two known players: on the hosting
    // machine it is the front-end player, on any other the secondary one.
    const tPlayer* host = network->fIsGameSessionHost() ? fFrontEndPlayer() : fSecondaryPlayer();
    return host != nullptr ? host->fActionNode() : nullptr;
}

std::optional<tGameMode> tGameLevelServices::fGameMode()
{
    return mApp.fCurrentLevelLoadInfo().mGameMode;
}

std::optional<Ekr::s32> tGameLevelServices::fMapType()
{
    return mApp.fCurrentLevelLoadInfo().mMapType;
}

void tGameLevelServices::fLevelSpawned(tLevelLogic& level)
{
    // The application points at the new level before the players are told below, so their handlers
    // already run with it as the current level.
    mApp.fSetCurrentLevel(tLevelLogicPtr(&level));
    // Made anew for each level, replacing the display of the level before. fSetVictoryFireworks
    // relies on it and drops requests made before any level has spawned.
    mFireworks = new Gui::tFireworksUI(mApp.fUiScript(Gui::tFireworksUI::cUiScriptSlot));
    for (const tPlayerPtr& player : mApp.fPlayers())
    {
        player->fOnLevelSpawned();
    }
}

// The bars go to the HUD of each local player; the canvas is the first player's user's.
tBossHealthBarsPtr tGameLevelServices::fMakeBossHealthBars()
{
    // The callback below is stored in the bar list and runs long after this function returns. It
    // refers to the application itself, not to this services object, so the application has to
    // outlive the bars.
    tGameApp& app = mApp;
    tPlayer* const first = app.fPlayer(0);
    // The bar list knows nothing of players: for each HUD operation it hands a function to this
    // callback, which applies it to the menu of each local player that has one. Menus are looked
    // up at every call, so a menu made or dropped later is taken into account.
    return tBossHealthBarsPtr(new Gui::tScreenSpaceHealthBarList(
        [&app](const std::function<void(tInGameMenu&)>& hudCall)
        {
            app.fForEachLocalPlayer(
                [&](Ekr::s32 index)
                {
                    tPlayer* const player = app.fPlayer(static_cast<Ekr::u32>(index));
                    tInGameMenu* const menu = player != nullptr ? player->fInGameMenu() : nullptr;
                    if (menu == nullptr)
                    {
                        return;
                    }
                    hudCall(*menu);
                    // The menu keeps a list of the calls made on it, and the newest entry is taken
                    // as the one just made. The test is needed because back() on an empty list is
                    // undefined.
                    if (!menu->fCalls().empty())
                    {
                        const tInGameMenu::tCall& made = menu->fCalls().back();
                        // A player without a local user index is logged as player 0 instead of
                        // with a negative number.
                        Ekr::fLogPrint(Ekr::LOG_GROUP_FUI, "HUD boss bar of player %d: %s(%s)\n",
                                       std::max(player->fLocalUserIndex(), 0), made.mPath.c_str(),
                                       made.mArguments.c_str());
                    }
                });
        },
        app.fUiScript(Gui::tScreenSpaceHealthBarList::cUiScriptSlot),
        first != nullptr ? first->fUserPtr() : nullptr));
}

void tGameLevelServices::fSetVictoryFireworks(Ekr::u32 active)
{
    if (mFireworks)
    {
        mFireworks->fSetActive(active);
    }
}

void tGameLevelServices::fTickTimedCallbacks(Ekr::f32 frameTime)
{
    // A level's timers count its play: they wait while it loads.
    if (mApp.fLevelActive())
    {
        mApp.fTickTimedCallbacks(frameTime);
    }
}

bool tGameLevelServices::fIsPaused()
{
    return mApp.fIsPaused();
}

bool tGameLevelServices::fHasLevelDescription()
{
    return mApp.fLevelTable(tGameApp::cCurrentLevelTable) != nullptr;
}

Ekr::u32 tGameLevelServices::fPlayerCount()
{
    return mApp.fPlayers().fCount();
}

// With no player this gives team 0, unlike fPlayerTeam, which answers -1 for a missing player.
// Code that must tell "no player" from "team 0" needs the latter.
Ekr::s32 tGameLevelServices::fPrimaryPlayerTeam()
{
    return mApp.fPlayers().fCount() != 0 && mApp.fPlayers()[0] ? mApp.fPlayers()[0]->fTeam() : 0;
}

// The conditions are tested from left to right, so the list is not indexed while it is empty.
// Without a first player the result is false and the caller's position is left as it was.
bool tGameLevelServices::fRadialMenuPosition(Ekr::Math::tVec3f& at)
{
    return mApp.fPlayers().fCount() != 0 && mApp.fPlayers()[0] && mApp.fPlayers()[0]->fRadialMenuPosition(at);
}

Ekr::s32 tGameLevelServices::fStartingMoney()
{
    return mApp.fCurrentLevelLoadInfo().mMoney;
}

// An index past the list or an empty place is ignored. This replaces the player's money;
// fGiveMoney adds to it.
void tGameLevelServices::fSetPlayerMoney(Ekr::u32 player, Ekr::s32 money)
{
    if (player < mApp.fPlayers().fCount() && mApp.fPlayers()[player])
    {
        mApp.fPlayers()[player]->fSetMoney(money);
    }
}

void tGameLevelServices::fVersusTimes(Ekr::f32& matchTime, Ekr::f32& overtime)
{
    matchTime = mApp.fCurrentLevelLoadInfo().mTime;
    overtime = mApp.fCurrentLevelLoadInfo().mOvertime;
}

// The result holds places in the player list, in ascending order, which is what the other methods
// here take as an index. They are not network slots.
std::vector<Ekr::u32> tGameLevelServices::fLocalPlayers()
{
    std::vector<Ekr::u32> local;
    for (Ekr::u32 i = 0; i < mApp.fPlayers().fCount(); ++i)
    {
        if (mApp.fPlayers()[i] && mApp.fPlayers()[i]->fIsLocalUser())
        {
            local.push_back(i);
        }
    }
    return local;
}

Ekr::s32 tGameLevelServices::fPlayerTeam(Ekr::u32 index)
{
    return mApp.fPlayer(index) != nullptr ? mApp.fPlayer(index)->fTeam() : -1;
}

// A missing player reads as 0, so the caller can't tell it from a player whose value is 0.
Ekr::s32 tGameLevelServices::fVictorious(Ekr::u32 index)
{
    return mApp.fPlayer(index) != nullptr ? mApp.fPlayer(index)->fVictorious() : 0;
}

void tGameLevelServices::fSetVictorious(Ekr::u32 index, Ekr::s32 victorious)
{
    if (tPlayer* found = mApp.fPlayer(index))
    {
        found->fSetVictorious(victorious);
    }
}

// The slot is the player's number in the network session and may differ from the list index; -1
// means there is no such player.
Ekr::s32 tGameLevelServices::fNetworkSlot(Ekr::u32 index)
{
    return mApp.fPlayer(index) != nullptr ? mApp.fPlayer(index)->fNetSlotIndex() : -1;
}

// The level's environment scene, loaded at once below the level's entity.
Ekr::tEntity* tGameLevelServices::fLoadEnvironmentScene(Ekr::tEntity& owner)
{
    const Ekr::tFilePathPtr& path = mApp.fCurrentLevelLoadInfo().mEnvironmentPath;
    // A level without an environment scene has an empty path. Nothing is spawned then and the
    // caller gets null.
    return path.fEmpty() ? nullptr : owner.fSpawnChildImmediate(path);
}

std::optional<tLevelLoadInfo> tGameLevelServices::fLevelLoadInfo()
{
    return mApp.fCurrentLevelLoadInfo();
}

// Without a network manager this machine counts as the host, so work reserved for the host also
// runs in an offline game.
bool tGameLevelServices::fIsSessionHost()
{
    return !mApp.fNetwork() || mApp.fNetwork()->fIsGameSessionHost();
}

void tGameLevelServices::fSetHudPlayer(Ekr::u32 index)
{
    mApp.fSetHudPlayerIndex(index);
}

// The spawning level resets each player before it hands out the starting money: what the
// players gathered while the level loaded (statistics, selections) starts again from zero.
void tGameLevelServices::fResetPlayerForLevel(Ekr::u32 index)
{
    if (tPlayer* const player = mApp.fPlayer(index))
    {
        player->fResetForLevel();
    }
}

// Clearing first makes repeated calls harmless: the level's players are the application's list
// once over, not appended again. Outside a level the list simply stays empty.
void tGameLevelServices::fRefillLevelPlayers(bool inLevel)
{
    mApp.fClearLevelPlayers();
    if (inLevel)
    {
        for (const tPlayerPtr& player : mApp.fPlayers())
        {
            mApp.fAddLevelPlayer(player);
        }
    }
}

void tGameLevelServices::fSetCinematic(bool on)
{
    mApp.fSetCinematic(on);
    // No name plates over a scripted camera flight.
    tPlayerNamePlateLogic::fSetAllHidden(on);
}

void tGameLevelServices::fSetVoiceRelations(Ekr::s32 a, Ekr::s32 b)
{
    if (mApp.fNetwork())
    {
        mApp.fNetwork()->fSetupVoiceRelations(a, b);
    }
}

void tGameLevelServices::fEndMatch(Ekr::s32 reason, Ekr::s32 outcome)
{
    mApp.fRecordMatchEnd(reason, outcome);
}

// Gives each player one fresh camera at a start point. The old stack is cleared first, so the new
// camera is the only one left and no earlier flight or view lies beneath it.
void tGameLevelServices::fPushStandardCameras(const std::vector<Ekr::tEntity*>& points)
{
    for (Ekr::u32 i = 0; i < mApp.fPlayers().fCount(); ++i)
    {
        tPlayer& player = *mApp.fPlayers()[i];
        player.fClearCameraStack();
        // Players beyond the number of points share the last one: with two points and four
        // players, the players get points 0, 1, 1 and 1. The empty case must be tested first,
        // because size() - 1 on an empty list wraps to a huge number.
        const Ekr::tEntity* point =
            points.empty() ? nullptr : points[std::min<std::size_t>(i, points.size() - 1)];
        // Without any point the camera is pushed with a null matrix, so the player still gets a
        // camera.
        player.fPushRTSCamera(point != nullptr ? &point->fGetMatrix() : nullptr);
    }
}

// The level's row stands for its number; the record has no sub-index of the game mode, so
// the level's rewind wave stands in its place (the profile keeps the two as the last rewind
// point played; -1 is recorded as 0).
void tGameLevelServices::fLevelIdentity(Ekr::s32& levelNumber, Ekr::s32& subIndex)
{
    levelNumber = mApp.fCurrentLevelLoadInfo().mLevelIndex;
    subIndex = mApp.fCurrentLevelLoadInfo().mHighestRewindableWaveIndex;
}

void tGameLevelServices::fSaveProfiles()
{
    for (const tPlayerPtr& player : mApp.fPlayers())
    {
        if (player)
        {
            player->fSaveProfile();
        }
    }
}

Ekr::tEntity* tGameLevelServices::fSpawnPlayerText(Ekr::u32 index, const tLevelText& text)
{
    tPlayer* const player = mApp.fPlayer(index);
    if (player == nullptr)
    {
        return nullptr;
    }
    tFloatingText floating;
    floating.mText = text.mText;
    floating.mPosition = text.mPosition;
    floating.mColour = Ekr::Math::tVec3f(text.mColour.x, text.mColour.y, text.mColour.z);
    floating.mScale = text.mScale;
    floating.mDuration = text.mLifetime;
    return player->fSpawnText(floating);
}

// The players' action nodes keep their controllable units and their generators in step; a
// generator belongs to the player its PLAYER_ID names, else to this machine's primary player
// while it hosts the session.
void tGameLevelServices::fTrackControllableUnit(Ekr::s32 slot, Ekr::tEntity& unit, bool turret)
{
    if (const tPlayer* const owner = mApp.fPlayerBySlot(slot))
    {
        fTrackUnitOf(*owner, unit, turret);
    }
}

// Online, this machine's player - the network manager's first local user's - keeps the parked
// vehicles in step.
void tGameLevelServices::fTrackParkedVehicle(Ekr::tEntity& vehicle)
{
    const tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr();
    if (!mApp.fCurrentLevelLoadInfo().mGameMode.fIsNetworked() || network == nullptr)
    {
        return;
    }
    // The local user carries an index into the application's player list. It is checked against
    // the list's length and for an empty place before use, since the two are kept by different
    // objects.
    const tOZMNetwork::tLocalPlayer* const local = network->fLocalUser(0);
    const auto& players = mApp.fPlayers();
    if (local != nullptr && local->mPlayerIndex < players.fCount() && players[local->mPlayerIndex])
    {
        fTrackUnitOf(*players[local->mPlayerIndex], vehicle, false);
    }
}

// The common end of both tracking methods above: the node takes the unit, then the unit gets a
// state tree below that node under the owner's net id.
void tGameLevelServices::fTrackUnitOf(const tPlayer& owner, Ekr::tEntity& unit, bool turret)
{
    tPlayerActionNode* const node = owner.fActionNode();
    // A unit the node already tracks is left alone. Without this test a second request would add a
    // second state tree for the same unit.
    if (node == nullptr || node->fTracksUnit(unit))
    {
        return;
    }
    node->fTrackUnit(unit, turret);
    // Turrets and all other units are kept in step by different trees, so the caller's flag
    // decides which kind is added. A parked vehicle comes here with false.
    if (turret)
    {
        tNetTurretSync::fAddTurretTree(*node, unit, owner.fNetId());
    }
    else
    {
        tNetVehicleSync::fAddVehicleTree(*node, unit, owner.fNetId());
    }
}

// Handles both joining and leaving: the owner is worked out the same way in both cases, then the
// generator is added to the owner's node or released from it.
void tGameLevelServices::fOnlineGenerator(Ekr::tEntity& generator, bool joins)
{
    // A generator without the enum value asks for slot -1, and the result then depends on whether
    // a player is found for it; null leads to the fallback below.
    const tPlayer* owner = mApp.fPlayerBySlot(generator.fQueryEnumValue(tLevelLogic::cEnumPlayerId, -1));
    // Only a generator that names its player is that player's on every machine.
    const bool named = owner != nullptr;
    // The fallback also covers a game without a network manager. On a machine that is not the
    // host, an unnamed generator gets no owner, so nothing is done with it there.
    if (owner == nullptr && (!mApp.fNetwork() || mApp.fNetwork()->fIsGameSessionHost()))
    {
        owner = mApp.fPlayer(0);
    }
    tPlayerActionNode* const node = owner != nullptr ? owner->fActionNode() : nullptr;
    if (node != nullptr && joins)
    {
        node->fAddGenerator(generator);
        // Its state tree joins the owner's root once, in the order the level registers its
        // generators on every machine.
        const tGeneratorLogic* logic = tGeneratorLogic::fFromEntity(&generator);
        // A tree is added only for a named owner and only while the generator has none, so joining
        // a second time adds the generator to the node without doubling its tree. A generator that
        // fell to the host by default is kept by the node but gets no tree.
        if (named && logic != nullptr && logic->fNetSync() == nullptr)
        {
            tNetGeneratorSync::fAddGeneratorTree(*node, generator, const_cast<tPlayer*>(owner));
        }
    }
    else if (node != nullptr)
    {
        node->fReleaseGenerator(generator);
    }
}

// The session host's node keeps the breakable units the level registers for sync, each with a
// damage tree of its own below the node.
void tGameLevelServices::fSyncBreakableUnit(Ekr::tEntity& unit)
{
    tPlayerActionNode* const node = mApp.fSessionHostActionNode();
    // The test covers both steps below, so registering a unit twice gives it one damage tree.
    // Without a session there is no host node and nothing is synchronised.
    if (node != nullptr && !node->fSyncsDamageOf(unit))
    {
        node->fAddDamageTree(unit);
        tNetDamageSync::fAddDamageTree(*node, unit);
    }
}

// The icon follows the hero of the player who controls the team's theme. It is looked up on each
// call, so a change of hero shows at the next request; without such a player or hero the path is
// empty.
Ekr::tFilePathPtr tGameLevelServices::fToyBoxIconForTeam(Ekr::s32 team)
{
    tPlayer* const player = mApp.fGetThemeControllingTeamPlayer(team);
    const tHeroConfigInfo* const hero = player != nullptr ? player->fProfile().fCurrentHeroConfig() : nullptr;
    return hero != nullptr ? tHeroTable::fInstance().fPathCell(tHeroTable::cGoalBoxIcon, hero->fRow())
                           : Ekr::tFilePathPtr();
}

void tGameLevelServices::fTiltShiftCameras(bool push)
{
    mApp.fForEachLocalPlayer(
        [this, push](Ekr::s32 index)
        {
            tPlayer& player = *mApp.fPlayer(static_cast<Ekr::u32>(index));
            push ? player.fPushTiltShiftCamera() : player.fPopTiltShiftCamera();
        });
}

void tGameLevelServices::fFocusTarget(Ekr::tEntity& entity, const Ekr::tStringPtr& item)
{
    mApp.fFocusTarget(entity, item);
}

// The level's current player is the primary one (as for its team).
Ekr::tEntity* tGameLevelServices::fSelectedUnit()
{
    const tPlayer* const primary = mApp.fPlayer(0);
    return primary != nullptr ? primary->fSelectedUnit() : nullptr;
}

bool tGameLevelServices::fMaySaveStats(Ekr::u32 index)
{
    return mApp.fPlayer(index) != nullptr && mApp.fPlayer(index)->fMaySaveStats();
}

// The pointer leads into the player itself, so it is good only while that player exists and must
// not be deleted by the caller.
tLevelGoalScores* tGameLevelServices::fLevelScores(Ekr::u32 index)
{
    return mApp.fPlayer(index) != nullptr ? &mApp.fPlayer(index)->fLevelScores() : nullptr;
}

// The first player's tracker of the level: the profile's of the record's weekly war, else the
// campaign tracker of the current hero.
tLevelProgressPtr tGameLevelServices::fLevelProgress(const tLevelLoadInfo& record)
{
    tPlayer* const first = mApp.fPlayer(0);
    if (first == nullptr)
    {
        return tLevelProgressPtr();
    }
    if (!record.mMissionId.fEmpty())
    {
        const tUserProfile* const profile = first->fGetUserProfile();
        return profile != nullptr ? profile->fItem(record.mMissionId) : tLevelProgressPtr();
    }
    tHeroRecord* const hero = first->fProfile().fCurrentHeroRecord();
    return hero != nullptr ? hero->fLevelProgressPtr() : tLevelProgressPtr();
}

// The front end's UI shows no movie of its own yet: the reward screens reach the end-game
// menu of a match only.
void tGameLevelServices::fRewardsScreen(const char* function, bool inMatch)
{
    // The menu is fetched on each call because it may not exist yet; the function name is then
    // dropped without an error.
    tEndGameMenu* const menu = tGameFuiDataStore::fInstance().fEndGameMenu();
    if (inMatch && menu != nullptr)
    {
        menu->fCallMovie(function);
    }
}

// Versus purchases and launches.
Ekr::s32 tGameLevelServices::fPlayerIndexOf(const tPlayer& buyer)
{
    return mApp.fPlayerIndex(&buyer);
}

Ekr::s32 tGameLevelServices::fPlayerIndexOfUser(const Ekr::tUser& user)
{
    return mApp.fWhichPlayer(&user);
}

// Looks for the buyer's entry that holds this very list object, compared by pointer, so an equal
// copy of the list doesn't match. On false the caller's increments are left unchanged.
bool tGameLevelServices::fOffensiveWaveEntry(Ekr::u32 index, const tWaveList* list, tIncrements& increments)
{
    const tPlayer* const buyer = mApp.fPlayer(index);
    if (buyer == nullptr || list == nullptr)
    {
        return false;
    }
    for (const tPlayer::tWaveListEntry& entry : buyer->fWaveLists())
    {
        if (entry.mList.fGetRawPtr() == list)
        {
            // The whole array of the entry is copied, so the caller's array must be at least as
            // long as mUnitUpgradeSteps.
            std::copy(std::begin(entry.mUnitUpgradeSteps), std::end(entry.mUnitUpgradeSteps), increments);
            return true;
        }
    }
    return false;
}

bool tGameLevelServices::fAttemptPurchase(Ekr::u32 index, Ekr::s32 cost)
{
    return mApp.fPlayer(index) != nullptr && mApp.fPlayer(index)->fAttemptPurchase(cost, false);
}

tPlayer* tGameLevelServices::fPlayer(Ekr::u32 index)
{
    return mApp.fPlayer(index);
}

bool tGameLevelServices::fIsLocalPlayer(const tPlayer& player)
{
    return player.fIsLocalUser();
}

void tGameLevelServices::fGiveMoney(Ekr::u32 index, Ekr::s32 money)
{
    if (tPlayer* player = mApp.fPlayer(index))
    {
        player->fAddInGameMoney(money);
    }
}

// Only the first wave of each list is considered. Given an entry that is not launchable, one whose
// first wave has no units and one whose first wave has three, the third entry's wave is returned.
// It still belongs to its list, and null means that no entry qualified.
tWaveDesc* tGameLevelServices::fFirstPurchasableWave(Ekr::u32 index)
{
    const tPlayer* const player = mApp.fPlayer(index);
    if (player == nullptr)
    {
        return nullptr;
    }
    // The first usable entry whose list has a wave with units.
    for (const tPlayer::tWaveListEntry& entry : player->fWaveLists())
    {
        // An entry that can't be launched or has no list yields null here, so the test below skips
        // it in the same way as a list without a first wave.
        tWaveDesc* wave = entry.mLaunchable != 0 && entry.mList ? entry.mList->fWave(0) : nullptr;
        if (wave != nullptr && !wave->mUnits.empty())
        {
            return wave;
        }
    }
    return nullptr;
}

// Opens the player's purchases with the given limit; fEndWavePurchases is its counterpart at the
// end.
void tGameLevelServices::fSetUpWavePurchases(Ekr::u32 index, Ekr::u32 limit)
{
    if (tPlayer* player = mApp.fPlayer(index))
    {
        player->fBeginWavePurchases(limit);
    }
}

void tGameLevelServices::fEndWavePurchases(Ekr::u32 index)
{
    if (tPlayer* player = mApp.fPlayer(index))
    {
        player->fEndWavePurchases();
    }
}

bool tGameLevelServices::fHasActiveInput(Ekr::u32 index)
{
    const tPlayer* const player = mApp.fPlayer(index);
    return player != nullptr && player->fGameController().fAnyInput();
}

void tGameLevelServices::fLeaveSelectionView(Ekr::u32 index)
{
    if (tPlayer* player = mApp.fPlayer(index))
    {
        player->fLeaveSelectionView();
    }
}

// The defender's versus text over the site shows for the turn, or goes.
void tGameLevelServices::fOpenBuildSite(Ekr::tEntity& platform, Ekr::u32 index, bool open)
{
    // The platform leads to its site, and the text is shown or hidden for the given player's user.
    // If either the site or the player is missing, neither happens.
    tBuildSiteLogic* const site = tBuildSiteLogic::fOfPlatform(&platform);
    const tPlayer* const player = mApp.fPlayer(index);
    if (site == nullptr || player == nullptr)
    {
        return;
    }
    if (open)
    {
        site->fShowVersusText(player->fUserPtr());
    }
    else
    {
        site->fHideVersusText(player->fUserPtr());
    }
}

void tGameLevelServices::fSpawnHero(Ekr::u32 index)
{
    if (tPlayer* player = mApp.fPlayer(index))
    {
        player->fSpawnHeroUnit();
    }
}

// The hero is not taken at once: the work is handed to the current level to run later. With no
// current level there is nothing to hand it to, and the request is dropped.
void tGameLevelServices::fTakeHeroAfterUpdate(Ekr::u32 index)
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return;
    }
    tGameApp* const app = &mApp;
    // The call keeps the application and the index, not the player or the hero, because either may
    // be gone by the time it runs. Both are looked up afresh inside and a missing one ends the
    // call quietly.
    level->fDeferCall(
        [app, index]
        {
            tPlayer* player = app->fPlayer(index);
            tUnitLogic* hero = player != nullptr ? tUnitLogic::fFromEntity(player->fHeroUnit()) : nullptr;
            if (hero == nullptr)
            {
                return;
            }
            // The selection view is left before the hero is used, so the hero takes over from the
            // ordinary view. The services are fetched through their global access because the call
            // doesn't hold this object.
            tLevelServices::fGet().fLeaveSelectionView(index);
            hero->fTryToUse(static_cast<Ekr::s32>(index));
        });
}

// Ends the turn in a fixed order: the hero goes, the player is unlocked from its unit, and only
// then does the overview camera go on, so the unlock can't disturb the new view.
void tGameLevelServices::fEndTurnView(Ekr::u32 index, Ekr::tEntity* overviewCamera)
{
    tPlayer* player = mApp.fPlayer(index);
    if (player == nullptr)
    {
        return;
    }
    if (Ekr::tEntity* hero = player->fHeroUnit())
    {
        hero->fDelete();
    }
    // This runs whether or not there was a hero, since the player may be locked to another unit.
    player->fUnlockFromUnit(true);
    // The view cuts to the team's overview camera (a flight of no length).
    if (overviewCamera != nullptr && player->fUser() != nullptr)
    {
        player->fPushFlyToCamera(overviewCamera->fGetMatrix(), 0.0f);
    }
}

tPlayerActionNode* tGameLevelServices::fActionNode(Ekr::u32 index)
{
    return mApp.fPlayer(index) != nullptr ? mApp.fPlayer(index)->fActionNode() : nullptr;
}

Ekr::tEntity* tGameLevelServices::fPlayerSelectedUnit(Ekr::u32 index)
{
    return mApp.fPlayer(index) != nullptr ? mApp.fPlayer(index)->fSelectedUnit() : nullptr;
}

// A generator names its owner by list index offline and by network slot online.
bool tGameLevelServices::fGeneratorAcceptsWave(Ekr::tEntity& unit, const tWaveDesc& wave, Ekr::u32 index)
{
    const tGeneratorLogic* const generator = tGeneratorLogic::fFromEntity(&unit);
    const tPlayer* const launcher = mApp.fPlayer(index);
    if (generator == nullptr || generator->fWaveManager() == nullptr || launcher == nullptr)
    {
        return false;
    }
    const bool online = mApp.fCurrentLevelLoadInfo().mGameMode.fIsNetworked();
    // The number passed must be of the kind the generator uses for its owner. For the player at
    // list index 1 with network slot 3, that is 3 online and 1 offline.
    return generator->fWaveManager()->fLaunchWave(
        wave, launcher, online ? launcher->fNetSlotIndex() : static_cast<Ekr::s32>(index));
}

// The object is dereferenced without a test, as in fMatchOutlets and fHud below, so all three
// depend on fInstallLevelServices having filled the session data first.
tLevelProfile& tGameLevelServices::fProfile()
{
    return *mApp.fSessionData().mLevelProfile;
}

Ekr::u32 tGameProfileServices::fLevelRowCount(Ekr::s32 table) const
{
    return mApp.fNumLevelsInTable(table);
}

// The record is filled from the table and only its DLC number is kept. It is a local copy, so the
// current level's load record is not affected.
Ekr::s32 tGameProfileServices::fLevelDlcNumber(Ekr::s32 table, Ekr::s32 row) const
{
    tLevelLoadInfo record;
    mApp.fGetLevelLoadInfo(record, table, row);
    return record.mDlcNumber;
}

void tGameProfileServices::fQueueSave(Ekr::tSaveTask* task)
{
    mApp.fQueueSave(task);
}

// Busy means that tasks are still in the save queue's list. Before the save display exists there
// is nothing to wait for, and the answer is false.
bool tGameProfileServices::fSavesBusy() const
{
    const Gui::tSaveUIPtr& saves = mApp.fSessionData().mSaveUI;
    return saves && !saves->fTasks().fIsEmpty();
}

tLevelMatchOutlets& tGameLevelServices::fMatchOutlets()
{
    return *mApp.fSessionData().mMatchOutlets;
}

tLevelHud& tGameLevelServices::fHud()
{
    return *mApp.fSessionData().mLevelHud;
}

// Creates the services and makes them reachable. The install calls get references while ownership
// stays with this set and the session data, so these must outlive any use of the services.
void tGameAppServiceSet::fInstallLevelServices()
{
    // The profile's script asks the level tables which level opens a DLC; its saves run on the
    // application's save queue.
    mProfileServices = std::make_unique<tGameProfileServices>(mApp);
    tProfileServices::fInstall(*mProfileServices);

    // The three session objects are made before the level services are installed, since fProfile,
    // fMatchOutlets and fHud dereference them as soon as someone asks.
    mApp.fSessionData().mLevelProfile = std::make_unique<tGameAppLevelProfile>(mApp);
    mApp.fSessionData().mMatchOutlets = std::make_unique<tGameAppMatchOutlets>(mApp);
    mApp.fSessionData().mLevelHud = std::make_unique<tGameAppLevelHud>(mApp);
    mLevelServices = std::make_unique<tGameLevelServices>(mApp);
    tLevelServices::fInstall(*mLevelServices);
}

// Gathers the ranking table, the hero table and the players, then leaves the writing to the
// session's ranking writer.
void tGameApp::fSubmitRankingStats(bool incomplete, bool frontEndMode)
{
    // A copy, so the values filled in below hold for this submission only. The session's own
    // inputs keep their empty table, and the fallback is looked up again next time.
    tRankingInputs inputs = mSessionData->mRankingInputs;
    // Without a table of its own the rows are the leaderboard services' board table.
    Ekr::tLeaderboardBoardTable* const boards = Ekr::tLeaderboard::fBoardTable();
    // A table already set in the inputs wins over the board table. If there is neither, the
    // pointer stays null and is passed on like that.
    if (inputs.mRankingTable == nullptr && boards != nullptr)
    {
        inputs.mRankingTable = &boards->fTable();
    }
    inputs.mHeroTable = mSharedHeroTable;
    inputs.mFrontEndMode = frontEndMode;
    // The writer takes bare pointers, so empty places are left out here. A player's position in
    // this list can therefore differ from its index in the application's list.
    std::vector<tPlayer*> players;
    for (const tPlayerPtr& player : fPlayers())
    {
        if (player)
        {
            players.push_back(player.fGetRawPtr());
        }
    }
    mSessionData->mRankingWriter.fSubmitRankingStats(inputs, players, incomplete);
}
} // namespace Gav
