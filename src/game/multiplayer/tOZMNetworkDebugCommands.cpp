// The debug menu's network commands.

#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"

#include <cstring>
#include <memory>
#include <vector>

namespace Gav
{
// Debug-menu commands ---------------------------------------------------------------------

namespace
{
// Every command of the debug menu's network page; the first two do nothing.
constexpr const char* cDebugCommands[] = {
    "Network_CheckInternetStatus", "Network_JoinPartyGameSession", "Network_Search",
    "Network_Host", "Network_Join", "Network_ChangeSlot", "Network_LeaveLobby", "Network_EnterGame",
    "Network_NextLevel", "Network_GoBackLobby", "Network_ExitMultiplayer", "Network_EnterCustomGame",
    "Network_LoadFrontEnd", "Network_InviteFriends", "Network_InviteFriendsToGameSeesion",
    "Network_ViewProfile", "Network_VoteMapA", "Network_VoteMapB", "Network_CreateChatter",
    "Network_MoveChatterToSession", "Network_MuteSpeaker", "Network_UnMuteSpeaker", "Network_MuteMic",
    "Network_UnMuteMic", "Network_SetMaxVolume", "Network_MuteAll", "Network_UnuteAll", "Network_MuteEnemy",
    "Network_UnMuteRelation", "Network_PrintPartyLobby", "Network_PrintGameLobby", "Network_UpdatePlayerList",
};

// Trampoline between the debug menu and the manager: the void pointer is the command name that
// fRegisterDebugCommands stored in the action, so it is cast back to text here. The result of
// fRunDebugCommand is dropped, so an unknown name passes silently.
void fRunNetworkCommand(void* name, Ekr::tDevVarCallbackArgs&)
{
    // The manager is looked up at each call, not at registration, so a command chosen while none
    // exists does nothing.
    if (tOZMNetwork* network = tOZMNetwork::fInstance())
    {
        network->fRunDebugCommand(static_cast<const char*>(name));
    }
}
} // namespace

void tOZMNetwork::fRegisterDebugCommands()
{
    // Static, so the callbacks outlive this call and are shared by every manager.
    static std::vector<std::unique_ptr<Ekr::tDevVarCallback>> sCommands;
    // A later call finds the list filled and returns, so no name is registered twice.
    if (!sCommands.empty())
    {
        return;
    }
    for (const char* name : cDebugCommands)
    {
        const bool idle = std::strcmp(name, "Network_CheckInternetStatus") == 0 ||
                          std::strcmp(name, "Network_JoinPartyGameSession") == 0;
        // The cast only drops const to fit the void pointer. The names are string literals, so the
        // pointer stays valid for the whole run, and fRunNetworkCommand only reads through it.
        const Ekr::tDevVarCallbackAction action{const_cast<char*>(name), idle ? nullptr : &fRunNetworkCommand};
        sCommands.push_back(std::make_unique<Ekr::tDevVarCallback>(name, "None", action));
    }
}

// Returns whether the name is known, not whether anything happened: a command whose state check
// fails still gives true.
bool tOZMNetwork::fRunDebugCommand(const char* name)
{
    // A null name becomes empty text, which matches no branch and ends in false.
    const std::string command = name != nullptr ? name : "";
    const bool inMatch = mState == cStateInGame;
    const bool internet = fIsInternetAvailable();
    if (command == "Network_Search")
    {
        // 0xFFFFFFFF is the reference id of no session, so a search starts only while this machine
        // is in no game session.
        if (mGameSession.sessionRefId == 0xFFFFFFFFu)
        {
            fAppSide().fPrepareLobby(tNetworkAppSide::cLobbyOnlineRanked);
            fScanSessions();
        }
    }
    else if (command == "Network_Host")
    {
        fCreateSession();
    }
    else if (command == "Network_Join")
    {
        // Index 0 is joined below, so the controller must exist and its last search must have
        // found something.
        if (mSessionController && !mSessionController->fSearchResults().empty())
        {
            fJoinSession(0);
        }
    }
    else if (command == "Network_LeaveLobby")
    {
        fAppSide().fLeaveLobby();
    }
    else if (command == "Network_EnterCustomGame")
    {
        fAppSide().fPrepareLobby(tNetworkAppSide::cLobbyCustomised);
    }
    else if (command == "Network_LoadFrontEnd")
    {
        ++mNotices.mFrontEndLoads;
        fAppSide().fLoadFrontEnd();
    }
    else if (command == "Network_InviteFriends")
    {
        if (mState == cStatePartyLobby || (mState == cStateGameLobby && mGameLobby.mLevelData.fIsCoop()))
        {
            // Passes the real internet state, while the game session variant below passes true and
            // checks no lobby state.
            fAppSide().fShowInvitations(internet);
        }
    }
    else if (command == "Network_InviteFriendsToGameSeesion")
    {
        fAppSide().fShowInvitations(true);
    }
    else if (command == "Network_ViewProfile")
    {
        fAppSide().fViewProfile(0);
    }
    else if (command == "Network_MuteSpeaker" || command == "Network_UnMuteSpeaker")
    {
        fMuteSpeaker(command == "Network_MuteSpeaker");
    }
    else if (command == "Network_MuteMic" || command == "Network_UnMuteMic")
    {
        fMuteMic(command == "Network_MuteMic");
    }
    else if (command == "Network_SetMaxVolume")
    {
        fSetPlaybackVolume(255);
    }
    else if (command == "Network_MuteAll")
    {
        fSetTeamRelations(1, false);
    }
    else if (command == "Network_UnuteAll")
    {
        // The command's odd spelling matches its entry in cDebugCommands; changing only one of
        // them would send it to the final branch and return false.
        fSetTeamRelations(0, false);
    }
    else if (command == "Network_MuteEnemy")
    {
        fSetTeamRelations(0, true);
    }
    else if (command == "Network_UnMuteRelation")
    {
        fMuteRelationById(cEveryChatter, 0);
    }
    else if (command == "Network_ChangeSlot")
    {
        if (!inMatch)
        {
            fRequestOwnSlotChange(mDebugSlotTarget);
            // Each use asks for the next slot and wraps after the last: with a count of 4 the
            // targets run 0, 1, 2, 3, 0. It advances whatever came of the request.
            mDebugSlotTarget = (mDebugSlotTarget + 1) % tLobbyInfo::cSlotCount;
        }
    }
    else if (command == "Network_EnterGame")
    {
        if (!inMatch)
        {
            fStartMatchIfReady();
        }
    }
    else if (command == "Network_NextLevel")
    {
        if (inMatch)
        {
            // The same call as Network_EnterGame; only the state check differs, so that one works
            // outside a match and this one inside it.
            fStartMatchIfReady();
        }
    }
    else if (command == "Network_GoBackLobby")
    {
        if (inMatch)
        {
            fReturnToLobby(0);
        }
    }
    else if (command == "Network_ExitMultiplayer")
    {
        fLeaveMultiplayer();
    }
    else if (command == "Network_VoteMapA" || command == "Network_VoteMapB")
    {
        fVoteForMap(0, command == "Network_VoteMapA" ? 0 : 1);
    }
    else if (command == "Network_CreateChatter")
    {
        fCreateChatter(0);
    }
    else if (command == "Network_MoveChatterToSession")
    {
        // With no game session the id 0xFFFFFFFF turns into -1 in this cast.
        fMoveChatterToSession(static_cast<Ekr::s32>(mGameSession.sessionRefId));
    }
    else if (command == "Network_UpdatePlayerList")
    {
        fQueueAppNotification(cNoteLobbyChanged);
    }
    else if (command != "Network_CheckInternetStatus" && command != "Network_JoinPartyGameSession" &&
             command != "Network_PrintPartyLobby" && command != "Network_PrintGameLobby")
    {
        // Reached only by names that no branch knows; the four names excluded above are accepted
        // without any action.
        return false;
    }
    return true;
}
} // namespace Gav
