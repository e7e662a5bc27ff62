// The session object's members for the Flash front end ("gameAppSession"): the multiplayer
// search, the lobby countdown, the game mode and the team rule, read from the network manager
// and the application's lobby records.

#include "game/app/session/tGameAppSession.hpp"

#include "game/app/tGameApp.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/tLobbyInfo.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

#include <set>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gRoundBased("Network_GameMode_RoundBased", true);

using tIntFunction = tDataStoreFunction::tIntFunction;
using tTextFunction = tDataStoreFunction::tTextFunction;
using tStringFunction = tDataStoreFunction::tStringFunction;

tOZMNetwork* fSessionNetwork()
{
    tGameApp* const app = tGameApp::fInstance();
    return app != nullptr ? app->fNetwork().fGetRawPtr() : nullptr;
}

s32 fNetState()
{
    const tOZMNetwork* const network = fSessionNetwork();
    return network != nullptr ? static_cast<s32>(network->fState()) : 0;
}

tDataStoreFunction fSessionInt(const char* name, s32 (*function)(tGameApp&, tFuiFunctionArgs&))
{
    return {name, tIntFunction(
                      [function](void*, tFuiFunctionArgs& args)
                      {
                          tGameApp* const app = tGameApp::fInstance();
                          return app != nullptr ? function(*app, args) : 0;
                      })};
}

// A slot is local when one of the application's players has that slot's user.
bool fSlotIsLocal(const tGameApp& app, const tLobbySlot& slot)
{
    for (const tPlayerPtr& player : app.fPlayers())
    {
        const tUser* const user = player ? player->fUserPtr() : nullptr;
        if (user != nullptr && user->fInfo().mUserId != 0 && user->fInfo().mUserId == slot.mPlatformUserId)
        {
            return true;
        }
    }
    return false;
}
} // namespace

void tGameAppSession::fAddFuiMembers(tDataStoreClass& store)
{
    store
        .fAddFunction(fSessionInt("StartMultiplayerSearch",
                                  [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fNetwork() && app.fNetwork()->fScanSessions() ? 1 : 0; }))
        .fAddFunction(fSessionInt("LobbyCountdownTimeLeftInSec",
                                  [](tGameApp& app, tFuiFunctionArgs&)
                                  {
                                      const tLobbyInfo& lobby = app.fSecondLobbyInfo();
                                      return static_cast<s32>(
                                          fCountdownTimeLeft(lobby.mCountdownSeconds, lobby.mCountdownElapsed));
                                  }))
        .fAddFunction(fSessionInt("LobbyCountdownTotalTimeInSec", [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fSecondLobbyInfo().mCountdownSeconds; }))
        .fAddFunction(fSessionInt("ExitMultiplayer",
                                  [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fNetwork() && app.fNetwork()->fLeaveMultiplayer() ? 1 : 0; }))
        .fAddFunction(fSessionInt("SetGameMode",
                                  [](tGameApp& app, tFuiFunctionArgs& args)
                                  {
                                      const tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
                                      const std::string mode = args.fNextString();
                                      if (network == nullptr || !network->fIsPartySessionHost())
                                      {
                                          return 0;
                                      }
                                      tLobbyInfo& offline = app.fLobbyInfo();
                                      std::set<u64> ids;
                                      for (const tLobbySlot& slot : offline.mSlots)
                                      {
                                          if (slot.mGroupId != 0)
                                          {
                                              ids.insert(slot.mGroupId);
                                          }
                                      }
                                      bool adopt = false;
                                      offline.mLevelData.mModeFlags = fGameModeFlags(
                                          offline.mLevelData.mModeFlags, mode, gRoundBased,
                                          false, ids.size() > 1, adopt);
                                      return 1;
                                  }))
        .fAddFunction({"GetGameMode", tStringFunction(
                                          [](void*, tFuiFunctionArgs&)
                                          {
                                              tGameApp* const app = tGameApp::fInstance();
                                              const u8 flags =
                                                  app != nullptr ? app->fSecondLobbyInfo().mLevelData.mModeFlags : 0;
                                              return std::string(fGameModeName(fNetState(), flags));
                                          })})
        .fAddFunction(fSessionInt("GameModeHasFlag",
                                  [](tGameApp& app, tFuiFunctionArgs& args)
                                  {
                                      const u32 bit = static_cast<u32>(args.fNextInt());
                                      return fGameModeHasFlag(fNetState(), app.fSecondLobbyInfo().mLevelData.mModeFlags,
                                                              bit)
                                                 ? 1
                                                 : 0;
                                  }))
        .fAddFunction(fSessionInt("GetGameState", [](tGameApp&, tFuiFunctionArgs&) { return fNetState(); }))
        .fAddFunction(fSessionInt("IsGameLobbyReady", [](tGameApp&, tFuiFunctionArgs&) { return 2; }))
        .fAddFunction(fSessionInt("IsPartyLobbyHost",
                                  [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fNetwork() && app.fNetwork()->fIsPartySessionHost() ? 1 : 0; }))
        .fAddFunction(fSessionInt("IsGameLobbyHost",
                                  [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fNetwork() && app.fNetwork()->fIsGameSessionHost() ? 1 : 0; }))
        .fAddFunction(fSessionInt("IsOnline", [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fNetwork() && app.fNetwork()->fIsOnline() ? 1 : 0; }))
        .fAddFunction({"CustomGameRequirementsMet",
                       tTextFunction(
                           [](void*, tFuiFunctionArgs&)
                           {
                               tGameApp* const app = tGameApp::fInstance();
                               if (app == nullptr)
                               {
                                   return tLocalizedString();
                               }
                               tTeamSlot slots[4];
                               const tLobbyInfo& lobby = app->fSecondLobbyInfo();
                               for (u32 i = 0; i < 4; ++i)
                               {
                                   const tLobbySlot& slot = lobby.mSlots[i];
                                   slots[i] = tTeamSlot{slot.fIsOccupied(), fSlotIsLocal(*app, slot), slot.mTeam,
                                                        slot.mAccountStatus};
                               }
                               return fTeamRuleText(slots);
                           })})
        .fAddFunction(fSessionInt("AnyLocalPlayersJoining", [](tGameApp& app, tFuiFunctionArgs&)
                                  { return app.fRoster().fHasJoiningPlayer() ? 1 : 0; }))
        .fAddFunction(fSessionInt("VoiceChatCount",
                                  [](tGameApp& app, tFuiFunctionArgs&)
                                  {
                                      s32 count = 0;
                                      for (const tLobbySlot& slot : app.fSecondLobbyInfo().mSlots)
                                      {
                                          count += slot.fIsOccupied() ? 1 : 0;
                                      }
                                      return count;
                                  }));
}
} // namespace Gav
