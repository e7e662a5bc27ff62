// The session object's members for the Flash front end ("gameAppSession"): the multiplayer
// search, the match start, the lobby countdown, the lobby's requests (leaving, invitations,
// votes, slots, profiles), the game mode, the team rule and the voice chat, read from the
// network manager and the application's lobby records. Without a network manager the network's
// members ask nothing and answer 0 (false), those whose answer is always true still true.

#include "game/app/session/tGameAppSession.hpp"

#include "game/app/tGameApp.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/tLobbyInfo.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

#include <set>

namespace Gav
{
using namespace Ekr;

namespace
{
// Read at each SetGameMode call, so a changed value counts from the next mode set on and leaves
// the flags already stored alone.
tDevVarBool gRoundBased("Network_GameMode_RoundBased", true);

using tIntFunction = tDataStoreFunction::tIntFunction;
using tTextFunction = tDataStoreFunction::tTextFunction;
using tStringFunction = tDataStoreFunction::tStringFunction;

// The network manager's states the members tell apart.
constexpr u32 cNetOfflinePlay = 4;
constexpr u32 cNetGameLobby = 9;
// Compared with sessionRefId, where all bits set stands for no session; a reference id of 0
// therefore counts as a session.
constexpr u32 cNoSession = 0xFFFFFFFFu;
// Where a level's customise values keep the goal box's health percentage and the money.
constexpr u32 cCustomiseGoalBoxHealth = 1;
// These two are indices into mCustomise, not values: a table row with StartingMoney 1500 and
// ToyBoxHPPercentage 80 ends as mCustomise[2] = 1500 and mCustomise[1] = 80.
constexpr u32 cCustomiseStartingMoney = 2;

// The state as the front end sees it. A missing manager reads as 0, the same as a manager in state
// 0, so the members built on this still answer without a network and cannot tell the two apart.
s32 fNetState(const tGameApp& app)
{
    const tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    return network != nullptr ? static_cast<s32>(network->fState()) : 0;
}

// A member of the application.
tDataStoreFunction fSessionInt(const char* name, s32 (*function)(tGameApp&, tFuiFunctionArgs&))
{
    // The application is looked up at each call and not captured when the members are registered.
    // Only the handler is captured, as a plain function pointer, so a lambda passed in here must
    // itself capture nothing.
    return {name, tIntFunction(
                      [function](void*, tFuiFunctionArgs& args)
                      {
                          tGameApp* const app = tGameApp::fInstance();
                          return app != nullptr ? function(*app, args) : 0;
                      })};
}

// A member of the application's network manager.
tDataStoreFunction fNetworkInt(const char* name, s32 (*function)(tGameApp&, tOZMNetwork&, tFuiFunctionArgs&))
{
    // The handler runs only when a network manager is there. That holds even for handlers that use
    // nothing but the application, such as HostPartyLobby: without a manager they are not called
    // and the member answers 0.
    return {name, tIntFunction(
                      [function](void*, tFuiFunctionArgs& args)
                      {
                          tGameApp* const app = tGameApp::fInstance();
                          // A missing application gives a null network too, so the one test below
                          // covers both pointers before they are dereferenced.
                          tOZMNetwork* const network =
                              app != nullptr ? app->fNetwork().fGetRawPtr() : nullptr;
                          return network != nullptr ? function(*app, *network, args) : 0;
                      })};
}

// A request of the network manager whose answer is always true.
tDataStoreFunction fNetworkRequest(const char* name,
                                   void (*function)(tGameApp&, tOZMNetwork&, tFuiFunctionArgs&))
{
    return {name,
            tIntFunction(
                [function](void*, tFuiFunctionArgs& args)
                {
                    tGameApp* const app = tGameApp::fInstance();
                    if (tOZMNetwork* const network = app != nullptr ? app->fNetwork().fGetRawPtr() : nullptr)
                    {
                        function(*app, *network, args);
                    }
                    // The 1 says nothing about the outcome: ViewProfile for an empty slot, or a
                    // call without a network, answers 1 as well. A member whose result the front
                    // end must know belongs in fNetworkInt.
                    return 1;
                })};
}

// The application's player whose user holds the slot (its id set and equal to the slot's user
// id); null for a slot of another machine. A slot with one is local.
tPlayer* fPlayerOfSlot(const tGameApp& app, const tLobbySlot& slot)
{
    // Entries of the player list can be null, and a player can be without a user; both are passed
    // over. Only the slot's mPlatformUserId is compared, not its mSecondUserId.
    for (const tPlayerPtr& player : app.fPlayers())
    {
        const tUser* const user = player ? player->fUserPtr() : nullptr;
        // The test against 0 keeps a user without an id from matching a slot whose mPlatformUserId
        // is 0, which would make that slot look local.
        if (user != nullptr && user->fInfo().mUserId != 0 && user->fInfo().mUserId == slot.mPlatformUserId)
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}

// Leaving multiplayer through the session ends a quick match.
s32 fExitMultiplayer(tGameApp& app, tOZMNetwork& network)
{
    // Cleared before leaving and whatever fLeaveMultiplayer answers, so a result of 0 does not
    // mean that the quick match still stands.
    app.fSessionData().mSession.mIsQuickMatch = 0;
    return network.fLeaveMultiplayer() ? 1 : 0;
}

// The custom game's starting money and goal-box health come from the first row of the
// multiplayer customise table; a missing table or column leaves the value.
void fTakeCustomGameValues(const tGameApp& app, tLevelData& level)
{
    const lip::tDataTableFile* const file = app.fKeptTable(tGameApp::cMultiplayerCustomizeTable);
    const lip::tDataTable* const table = file != nullptr ? file->fTable(0) : nullptr;
    // Row 0 is read below without a further check, so a table with no rows has to stop here.
    if (table == nullptr || table->fRowCount() == 0)
    {
        return;
    }
    const auto read = [table](const char* column, s32& out)
    {
        // Columns are found by name, so their order in the table is free. A negative index means
        // that the column is absent, and the level's value is then left as it was.
        const s32 index = table->fColIndex(tStringPtr(column));
        if (index >= 0)
        {
            out = table->fReadInt(0, index);
        }
    };
    read("ToyBoxHPPercentage", level.mCustomise[cCustomiseGoalBoxHealth]);
    read("StartingMoney", level.mCustomise[cCustomiseStartingMoney]);
}

// Works on the first lobby record, the party's, while GetGameMode and GameModeHasFlag read the
// second, the game lobby's; a mode set here need not show there at once. Any machine but the
// party's host gets 0 and changes nothing.
s32 fSetGameMode(tGameApp& app, tOZMNetwork& network, tFuiFunctionArgs& args)
{
    const std::string mode = args.fNextString();
    if (!network.fIsPartySessionHost())
    {
        return 0;
    }
    tLobbyInfo& offline = app.fFirstLobbyInfo();
    // A set, because what matters is how many different groups the slots hold, not how many slots
    // are grouped. Group ids 5, 5 and 0 give one entry, 5 and 9 give two; an id of 0 is no group
    // and is left out.
    std::set<u64> ids;
    for (const tLobbySlot& slot : offline.mSlots)
    {
        if (slot.mGroupId != 0)
        {
            ids.insert(slot.mGroupId);
        }
    }
    bool adopt = false;
    // The new flags are worked out from the old ones, so bits that the mode does not touch
    // survive: with internet and round-based play on, flags 0x02 and "OnlineCustomize" give 0xC6,
    // and a following "Versus", which is no known mode, leaves 0xC6. The same call fills adopt,
    // which is why the adoption is decided only further down.
    offline.mLevelData.mModeFlags =
        tGameAppSession::fGameModeFlags(offline.mLevelData.mModeFlags, mode, gRoundBased,
                                        network.fIsInternetAvailable(), ids.size() > 1, adopt);
    // Has to come before the adoption below, so that the lobby handed to the network already holds
    // the table's money and health.
    if (mode == "OnlineCustomize")
    {
        fTakeCustomGameValues(app, offline.mLevelData);
    }
    if (tSteamLobbyController* const lobbies = network.fSessionController())
    {
        lobbies->fHideLobby();
    }
    if (adopt)
    {
        network.fAdoptLobbySettings(offline);
    }
    // Tells that the host's request was taken, not that the mode changed: an unknown mode name
    // also ends here with 1.
    return 1;
}

// In the game lobby with a session: back to the party lobby; otherwise multiplayer ends.
s32 fExitLobby(tGameApp& app, tOZMNetwork& network, tFuiFunctionArgs&)
{
    // Either session is enough, the game's or the party's.
    const bool inSession = network.fGameSession().sessionRefId != cNoSession ||
                           network.fPartySession().sessionRefId != cNoSession;
    // Both conditions are needed. With session id 7 in state 9, the first call returns to the
    // party in state 4 and keeps the quick match; a second call, now in state 4, falls through to
    // fExitMultiplayer and ends it.
    if (network.fState() == cNetGameLobby && inSession)
    {
        network.fReturnToParty();
        return 1;
    }
    return fExitMultiplayer(app, network);
}

// The platform's profile page of a slot's user: of the party lobby in state 4, of the game
// lobby in state 9.
void fViewProfile(tGameApp& app, tOZMNetwork& network, tFuiFunctionArgs& args)
{
    // A negative argument wraps to a large unsigned number (-1 becomes 4294967295), so the single
    // upper bound below rejects it too.
    const u32 index = static_cast<u32>(args.fNextInt());
    tLobbyInfo* const lobby = network.fState() == cNetOfflinePlay ? &app.fFirstLobbyInfo()
                              : network.fState() == cNetGameLobby ? &app.fSecondLobbyInfo()
                                                                  : nullptr;
    // The order matters: the lobby and the index must be checked before the slot is read. In
    // states other than 4 and 9 the lobby is null and no page is shown.
    if (lobby == nullptr || index >= tLobbyInfo::cSlotCount || !lobby->mSlots[index].fIsOccupied())
    {
        return;
    }
    const tLobbySlot& slot = lobby->mSlots[index];
    // The player is null when the slot's user plays on another machine; the slot's user id is
    // passed in either case.
    tUser::fShowPlayerProfile(fPlayerOfSlot(app, slot), slot.mPlatformUserId);
}

// The voice state of the player's slot in the game lobby; 0 without a player, a user or a slot.
s32 fVoiceChatState(tGameApp& app, tOZMNetwork& network, tFuiFunctionArgs& args)
{
    // The argument numbers the application's players, not the lobby's slots; the slot is found
    // afterwards through the user id.
    const s32 index = args.fNextInt();
    const tPlayer* const player = index >= 0 ? app.fPlayer(static_cast<u32>(index)) : nullptr;
    const tUser* const user = player != nullptr ? player->fUserPtr() : nullptr;
    if (user == nullptr || user->fInfo().mUserId == 0)
    {
        return 0;
    }
    for (const tLobbySlot& slot : app.fSecondLobbyInfo().mSlots)
    {
        if (slot.fIsOccupied() && slot.mPlatformUserId == user->fInfo().mUserId)
        {
            // The voice chat is asked by the slot's chatter id, which is separate from the user id
            // that found the slot. The first matching slot decides.
            return network.fVoiceChatState(slot.mChatterId);
        }
    }
    return 0;
}

// Copies the game lobby into plain records and leaves the rule itself to fTeamRuleText, which
// needs no application. For example, user 77 with account status 2 and user 78 with status 1 give
// one line of text while 78 plays elsewhere, and an empty text once both are local players.
tLocalizedString fCustomGameRequirements(void*, tFuiFunctionArgs&)
{
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return tLocalizedString();
    }
    tGameAppSession::tTeamSlot slots[tLobbyInfo::cSlotCount];
    const tLobbyInfo& lobby = app->fSecondLobbyInfo();
    for (u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
    {
        const tLobbySlot& slot = lobby.mSlots[i];
        // The values go in by position: occupied, local, team, account status. Empty slots are
        // copied as well, so a record keeps its slot's index.
        slots[i] = {slot.fIsOccupied(), fPlayerOfSlot(*app, slot) != nullptr, slot.mTeam,
                    slot.mAccountStatus};
    }
    return tGameAppSession::fTeamRuleText(slots);
}
} // namespace

// Registers the members under the names by which the front end requests them. Most go through the
// wrappers above, which look up the application and network; RoomHostAddress, GetGameMode and
// CustomGameRequirementsMet return text instead of a number and so do their own null checks.
void tGameAppSession::fAddFuiMembers(tDataStoreClass& store)
{
    store
        .fAddFunction(fNetworkInt("StartMultiplayerSearch", [](tGameApp& app, tOZMNetwork&, tFuiFunctionArgs&)
                                  { return app.fStartSessionSearch() ? 1 : 0; }))
        .fAddFunction(fNetworkInt("MultiplayerBeginMatch",
                                  [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return network.fStartMatchIfReady() ? 1 : 0; }))
        .fAddFunction(fNetworkInt("RoomNumberSearching",
                                  [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return static_cast<s32>(network.fRoomsSearched()); }))
        .fAddFunction(fNetworkInt("RoomNumberTotal", [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return static_cast<s32>(network.fFoundSessionCount()); }))
        // The front end's list of the sessions found: a session's host, and the join of the one
        // the person picks (the script class's join of a found session).
        .fAddFunction({"RoomHostAddress", tStringFunction(
                                              [](void*, tFuiFunctionArgs& args)
                                              {
                                                  tGameApp* const app = tGameApp::fInstance();
                                                  const tOZMNetwork* const network =
                                                      app != nullptr ? app->fNetwork().fGetRawPtr() : nullptr;
                                                  const s32 index = args.fNextInt();
                                                  // Without a network, or for a negative index, the
                                                  // answer is an empty string; the sign is tested
                                                  // before the cast, which would turn -1 into a huge
                                                  // index.
                                                  return network != nullptr && index >= 0
                                                             ? network->fFoundSessionHost(
                                                                   static_cast<u32>(index))
                                                             : std::string();
                                              })})
        .fAddFunction(fNetworkInt("JoinRemoteSessionFromSearchIndex",
                                  [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs& args)
                                  {
                                      const s32 index = args.fNextInt();
                                      // A negative index answers 0 without asking the network to
                                      // join.
                                      return index >= 0 && network.fJoinSession(static_cast<u32>(index)) ? 1
                                                                                                         : 0;
                                  }))
        .fAddFunction(fNetworkInt("LobbyCountdownTimerState",
                                  [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return static_cast<s32>(network.fCountdownPhase()); }))
        .fAddFunction(fSessionInt("LobbyCountdownTimeLeftInSec",
                                  [](tGameApp& app, tFuiFunctionArgs&)
                                  {
                                      // With a countdown of 30 seconds, 12 elapsed gives 18 and 45
                                      // elapsed gives 0.
                                      const tLobbyInfo& lobby = app.fSecondLobbyInfo();
                                      return static_cast<s32>(fCountdownTimeLeft(lobby.mCountdownSeconds,
                                                                                 lobby.mCountdownElapsed));
                                  }))
        .fAddFunction(fSessionInt("LobbyCountdownTotalTimeInSec", [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fSecondLobbyInfo().mCountdownSeconds; }))
        .fAddFunction(fNetworkInt("MultiplayerExitLobby", &fExitLobby))
        .fAddFunction(fNetworkInt("GoBackLobbyFromGameMap",
                                  [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return network.fReturnToLobby(1) ? 1 : 0; }))
        .fAddFunction(fNetworkInt("ExitMultiplayer",
                                  [](tGameApp& app, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return fExitMultiplayer(app, network); }))
        .fAddFunction(fNetworkInt("InviteFriends", [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return network.fInviteFriends() ? 1 : 0; }))
        .fAddFunction(fNetworkRequest("VoteMap",
                                      [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs& args)
                                      {
                                          // Each fNextInt takes the next argument, so the two
                                          // reads stand in separate statements: written inside one
                                          // call, C++ would not fix which runs first, and map and
                                          // vote could swap.
                                          const u32 index = static_cast<u32>(args.fNextInt());
                                          const s32 vote = args.fNextInt();
                                          network.fVoteForMap(index, vote);
                                      }))
        .fAddFunction(fNetworkInt("HostPartyLobby", [](tGameApp& app, tOZMNetwork&, tFuiFunctionArgs&)
                                  { return app.fStartSessionHost() ? 1 : 0; }))
        .fAddFunction(fNetworkInt("SetGameMode", &fSetGameMode))
        .fAddFunction(
            {"GetGameMode", tStringFunction(
                                [](void*, tFuiFunctionArgs&)
                                {
                                    tGameApp* const app = tGameApp::fInstance();
                                    if (app == nullptr)
                                    {
                                        return std::string(fGameModeName(0, 0));
                                    }
                                    // The state goes in with the flags because it can override
                                    // them: flags 0x45 read "OnlineCoop" in state 9 but "Offline"
                                    // in state 4.
                                    return std::string(fGameModeName(
                                        fNetState(*app), app->fSecondLobbyInfo().mLevelData.mModeFlags));
                                })})
        .fAddFunction(fSessionInt(
            "GameModeHasFlag",
            [](tGameApp& app, tFuiFunctionArgs& args)
            {
                // The argument is a bit's number, not a mask. With flags 0x45 in state 9, 6
                // answers 1 (0x40 is set) and 8 answers 0; in state 4 even 6 answers 0.
                const u32 bit = static_cast<u32>(args.fNextInt());
                return fGameModeHasFlag(fNetState(app), app.fSecondLobbyInfo().mLevelData.mModeFlags, bit)
                           ? 1
                           : 0;
            }))
        .fAddFunction(
            fSessionInt("GetGameState", [](tGameApp& app, tFuiFunctionArgs&) { return fNetState(app); }))
        .fAddFunction(fNetworkRequest("ViewProfile", &fViewProfile))
        .fAddFunction(fNetworkRequest("EnterMultiplayerMap",
                                      [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                      { network.fStartMatchIfReady(); }))
        .fAddFunction(fSessionInt("IsGameLobbyReady", [](tGameApp&, tFuiFunctionArgs&) { return 2; }))
        .fAddFunction(fNetworkInt("IsPartyLobbyHost", [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return network.fIsPartySessionHost() ? 1 : 0; }))
        .fAddFunction(fNetworkInt("IsGameLobbyHost", [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return network.fIsGameSessionHost() ? 1 : 0; }))
        .fAddFunction(fNetworkRequest("ChangeGameLobbySlot",
                                      [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs& args)
                                      {
                                          // Read in separate statements for the same reason as in
                                          // VoteMap: the first argument is the slot left, the
                                          // second the slot wanted.
                                          const u32 from = static_cast<u32>(args.fNextInt());
                                          const u32 to = static_cast<u32>(args.fNextInt());
                                          network.fRequestSlotChange(from, to);
                                      }))
        .fAddFunction(fNetworkInt("IsInternetAvailable",
                                  [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return network.fIsInternetAvailable() ? 1 : 0; }))
        .fAddFunction(fNetworkInt("IsOnline", [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs&)
                                  { return network.fIsOnline() ? 1 : 0; }))
        .fAddFunction({"CustomGameRequirementsMet", tTextFunction(&fCustomGameRequirements)})
        .fAddFunction(fSessionInt("AnyLocalPlayersJoining", [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fSessionData().mSession.fAnyLocalPlayersJoining() ? 1 : 0; }))
        .fAddFunction(fSessionInt("VoiceChatCount",
                                  [](tGameApp& app, tFuiFunctionArgs&)
                                  {
                                      s32 count = 0;
                                      for (const tLobbySlot& slot : app.fSecondLobbyInfo().mSlots)
                                      {
                                          // Counts occupied slots, local and remote alike, without
                                          // asking the voice chat. A slot holding only a second
                                          // user is occupied too, and a slot adds one at most.
                                          count += slot.fIsOccupied() ? 1 : 0;
                                      }
                                      return count;
                                  }))
        .fAddFunction(fNetworkInt("VoiceChatState", &fVoiceChatState))
        // Every local player of the lobby mutes (or hears again) every remote one, where the
        // voice chat knows both chatters.
        .fAddFunction(
            fNetworkRequest("MuteAllPlayers", [](tGameApp&, tOZMNetwork& network, tFuiFunctionArgs& args)
                            { network.fSetTeamRelations(static_cast<u32>(args.fNextInt()), false); }));
}
} // namespace Gav
