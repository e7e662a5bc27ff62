/*
 * Answers lobby and front-end queries by reading the application object afresh on each call; the
 * methods here cache nothing. Session queries go through the application's network pointer and
 * fall back to false or 0 when it is null, so callers need no check of their own. Calls into the
 * front-end movie first pass a loaded check, and level data is handed out as pointers into the
 * application's two lobby infos.
 */
#include "engine/ui/tFuiFunction.hpp"
#include "engine/ui/tFuiPlayer.hpp"
#include "game/app/tGameApp.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/app/tGameAppServices.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/tLobbyInfo.hpp"

namespace Gav
{
bool tGameLobbyServices::fHostsGameSession()
{
    const tOZMNetwork* network = mApp.fNetwork().fGetRawPtr();
    return network != nullptr && network->fHostsGameLobby();
}

void tGameLobbyServices::fBroadcastLevelData()
{
    if (tOZMNetwork* network = mApp.fNetwork().fGetRawPtr())
    {
        network->fBroadcastLevelData();
    }
}

Ekr::s32 tGameLobbyServices::fVoiceChatState(Ekr::s64 chatterId)
{
    const tOZMNetwork* network = mApp.fNetwork().fGetRawPtr();
    return network != nullptr ? network->fVoiceChatState(chatterId) : 0;
}

// Both tests must hold for the same player: a remote player with this id does not count. Empty
// player slots and players without a user are skipped.
bool tGameLobbyServices::fIsLocalUser(Ekr::u64 platformUserId)
{
    const auto& players = mApp.fPlayers();
    for (Ekr::u32 i = 0; i < players.fCount(); ++i)
    {
        const Ekr::tUser* user = players[i] ? players[i]->fUser() : nullptr;
        if (user != nullptr && user->fIsLocal() && user->fInfo().mUserId == platformUserId)
        {
            return true;
        }
    }
    return false;
}

Ekr::tStringPtr tGameLobbyServices::fLevelRowName(Ekr::s32 tableIndex, Ekr::s32 row)
{
    return mApp.fLevelTables().fLevelNameInTable(tableIndex, row);
}

Ekr::tResourcePtr tGameLobbyServices::fLevelTableFile()
{
    return mApp.fKeptTableResource(tGameApp::cLevelResourcesTable);
}

// Read-only view of the second lobby info's level data, whereas fCurrentLobbyLevelData gives a
// writable pointer into the other lobby info.
const tLevelData* tGameLobbyServices::fGameLevelData()
{
    return &mApp.fSecondLobbyInfo().fLevelData();
}

bool tGameLobbyServices::fFrontEndLoaded()
{
    const Ekr::tFuiPlayer* movie = tGameFuiDataStore::fInstance().fFrontEndMovie();
    return movie != nullptr && movie->fIsLoaded();
}

// Runs the movie function at path without arguments. While the movie is absent or still loading
// the call is dropped, not queued, and the caller is not told.
void tGameLobbyServices::fCallFrontEnd(const char* path)
{
    if (fFrontEndLoaded())
    {
        Ekr::tFuiFunction call;
        call.fCreate(path, tGameFuiDataStore::fInstance().fFrontEndMovie());
        call.fExecute(nullptr, 0);
    }
}

Ekr::u32 tGameLobbyServices::fSessionState()
{
    const tOZMNetwork* network = mApp.fNetwork().fGetRawPtr();
    return network != nullptr ? network->fState() : 0;
}

tLevelData* tGameLobbyServices::fCurrentLobbyLevelData()
{
    return &mApp.fLobbyInfo().fLevelData();
}

Ekr::s32 tGameLobbyServices::fPrimaryHeroCampaignTableIndex()
{
    tPlayer* player = mApp.fFrontEndPlayer();
    // -1 stands for no front-end player, so check for it before using the result as an index.
    return player != nullptr ? player->fHeroCampaignTableIndex() : -1;
}
} // namespace Gav
