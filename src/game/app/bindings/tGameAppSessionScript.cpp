// The game session object's script class "GameAppSession": what the scripts read of the
// session, of the network manager and of the host's and the client's players.

#include "game/app/session/tGameAppSession.hpp"

#include "game/app/tGameApp.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarS32 gNetLevelIndex("Game_Net_LvlIdx", -1);

tOZMNetwork* fNetwork()
{
    tGameApp* const app = tGameApp::fInstance();
    return app != nullptr ? app->fNetwork().fGetRawPtr() : nullptr;
}

bool fIsHost(tGameAppSession*)
{
    const tOZMNetwork* const network = fNetwork();
    return network == nullptr || network->fIsGameSessionHost();
}

// The session keeps no user lists: both counts read as all bits set.
s32 fNoCount(tGameAppSession*)
{
    return -1;
}

bool fIsOnline(tGameAppSession*)
{
    const tOZMNetwork* const network = fNetwork();
    return network != nullptr && network->fIsOnline();
}

bool fIsInactive(tGameAppSession*)
{
    const tOZMNetwork* const network = fNetwork();
    return network != nullptr && network->fState() != 0;
}

// A scan for sessions, as the front end's search starts one.
bool fBeginGameSearch(tGameAppSession*)
{
    tGameApp* const app = tGameApp::fInstance();
    return app != nullptr && app->fStartSessionSearch();
}

// The sessions the scan found, -1 for none.
s32 fFirstJoinableSession(tGameAppSession*)
{
    const tOZMNetwork* const network = fNetwork();
    const u32 found = network != nullptr ? network->fFoundSessionCount() : 0;
    return found != 0 ? static_cast<s32>(found) : -1;
}

bool fJoinSessionAt(tGameAppSession*, s32 index)
{
    tOZMNetwork* const network = fNetwork();
    return network != nullptr && index >= 0 && network->fJoinSession(static_cast<u32>(index));
}

void fNoAction(tGameAppSession*) {}

void fNothingWith(tGameAppSession*, const tScriptObject&) {}

// The network leaves multiplayer, which ends a quick match; the pending level is then no level
// (map type 2, no mode).
void fCancelSession(tGameAppSession* session)
{
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return;
    }
    if (tOZMNetwork* const network = fNetwork())
    {
        session->mIsQuickMatch = 0;
        network->fLeaveMultiplayer();
    }
    tLevelLoadInfo next = app->fNextLevelLoadInfo();
    next.mMapType = 2;
    next.mGameMode.mFlags = 0;
    app->fSetNextLevelLoadInfo(next);
}

// Tables 1 and 3 while networked: the table's generator picks a level; Game_Net_LvlIdx, when
// set, is answered in the pick's place (the generator still steps).
s32 fRandomQuickMatchLevelIndex(tGameAppSession* session, s32 table)
{
    const tOZMNetwork* const network = fNetwork();
    tGameApp* const app = tGameApp::fInstance();
    if ((table != 1 && table != 3) || network == nullptr || network->fState() == 0 || app == nullptr)
    {
        return -1;
    }
    const s32 pick = app->fPickRandomLevel(session->fLevelTableRandom(static_cast<u32>(table)), table);
    return gNetLevelIndex.mValue != -1 ? gNetLevelIndex.mValue : pick;
}

// Level records carry no leaderboard id yet: every level answers the empty text.
tStringPtr fGetLevelLeaderboardId(tGameAppSession*, s32, s32)
{
    return tStringPtr("");
}

void fNothingWith3(tGameAppSession*, const tScriptObject&, const tScriptObject&, const tScriptObject&) {}

tUser* fNoUser(tGameAppSession*, s32)
{
    return nullptr;
}

void fSetFrontEndLoadBehavior(tGameAppSession* session, u32 behaviour)
{
    session->mFrontEndLoadBehavior = behaviour;
}

bool fScriptLoadingLevel(tGameAppSession* session)
{
    return session->fLoadingLevel();
}

bool fIsQuickMatchGet(tGameAppSession* session)
{
    return session->mIsQuickMatch != 0;
}

void fIsQuickMatchSet(tGameAppSession* session, bool on)
{
    session->mIsQuickMatch = on ? 1 : 0;
}

s32 fMinigameScoreId(tGameAppSession*)
{
    return 2;
}

// The host's player is the primary one; the other side's is the secondary player.
tPlayer* fHostPlayer(tGameAppSession* session)
{
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return nullptr;
    }
    return fIsHost(session) ? app->fFrontEndPlayer() : app->fSecondaryPlayer();
}

tPlayer* fClientPlayer(tGameAppSession* session)
{
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return nullptr;
    }
    return fIsHost(session) ? app->fSecondaryPlayer() : app->fFrontEndPlayer();
}
} // namespace

void tGameAppSession::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tGameAppSession, tScriptNoConstructor<tGameAppSession>> binder(vm.fVm());
    binder.fFunc("IsHost", &fIsHost)
        .fFunc("LocalUserCount", &fNoCount)
        .fFunc("RemoteUserCount", &fNoCount)
        .fFunc("GameType", &fNoCount)
        .fFunc("IsOnline", &fIsOnline)
        .fFunc("IsInactive", &fIsInactive)
        .fFunc("BeginGameSearch", &fBeginGameSearch)
        .fFunc("FirstJoinableSession", &fFirstJoinableSession)
        .fFunc("JoinRemoteSessionFromSearchIndex", &fJoinSessionAt)
        .fFunc("CancelGameSearch", &fNoAction)
        .fFunc("CancelSession", &fCancelSession)
        .fFunc("StartQuickMatchMap", &fNothingWith3)
        .fFunc("RandomQuickMatchLevelIndex", &fRandomQuickMatchLevelIndex)
        .fFunc("StartMap", &fNothingWith3)
        .fFunc("RestartMap", &fNoAction)
        .fFunc("StartNextMap", &fNoAction)
        .fFunc("LocalUser", &fNoUser)
        .fFunc("RemoteUser", &fNoUser)
        .fFunc("FlushLeaderboards", &fNoAction)
        .fFunc("AddLocalUserToSession", &fNothingWith)
        .fFunc("AddLocalZombieToSession", &fNothingWith)
        .fFunc("RemoveLocalUserFromSession", &fNothingWith)
        .fFunc("GetLevelLeaderboardId", &fGetLevelLeaderboardId)
        .fFunc("SendClientStateChange", &fNothingWith)
        .fFunc("SendLevelSelectStatus", &fNothingWith)
        .fFunc("SetFrontEndLoadBehavior", &fSetFrontEndLoadBehavior)
        .fFunc("LoadingLevel", &fScriptLoadingLevel)
        .fProp("IsQuickMatch", &fIsQuickMatchGet, &fIsQuickMatchSet)
        .fFunc("LEADERBOARD_MINIGAME_SCORE_ID", &fMinigameScoreId)
        .fFunc("HostPlayer", &fHostPlayer)
        .fFunc("ClientPlayer", &fClientPlayer)
        .fFunc("WriteLossForOtherPlayer", &fNoAction);
    vm.fRootTable().fBind("GameAppSession", binder);
    vm.fConstTable()
        .fSetInt("FRONTEND_LOAD_BEHAVIOR_DESTROY_SESSION", static_cast<s32>(cFrontEndLoadDestroySession))
        .fSetInt("FRONTEND_LOAD_BEHAVIOR_END_SESSION", static_cast<s32>(cFrontEndLoadEndSession));
}
} // namespace Gav
