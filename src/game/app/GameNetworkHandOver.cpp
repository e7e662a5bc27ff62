/*
 * Answers what the network manager asks of the running application: players for seats, the level
 * root, level loads, settings and reactions to notifications. Each root given to a seat gets a
 * replay record that handles the build actions arriving through it. On the host, the records of
 * clients' roots also check those actions, send refusals and later report running totals, which
 * the client applies to its own player. The level's waves are joined from two entry points,
 * because the root and the level can become ready in either order. The application is looked up at
 * call time and may be absent.
 */
#include "game/app/GameNetworkHandOver.hpp"

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/session/tGameAppSession.hpp"
#include "game/app/session/tGameSessionHost.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/online/tOnlineServices.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/multiplayer/tGameMessages.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/TurretBuildActions.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/wave/tNetGeneratorSync.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "game/world/net/tNetLevelSync.hpp"

#include "engine/base/debug/Log.hpp"

#include <iterator>
#include <memory>
#include <string_view>

namespace Gav
{
namespace
{
// The punch-through addresses come from the online services of the user signing in.
std::string fPunchUrl(const char* key)
{
    const tGameApp* app = tGameApp::fInstance();
    Ekr::tUser* user = app != nullptr ? app->fFrontEndOrJoiningUser() : nullptr;
    // No user to ask for, or no services for him, gives an empty address rather than an error.
    if (user == nullptr)
    {
        return std::string();
    }
    const Online::tOnlineServicesPtr services = Online::tOnlineServices::fFindOrCreate(user);
    return services ? services->fGetPunchUrl(key) : std::string();
}

bool fMatchRunning()
{
    const tGameApp* app = tGameApp::fInstance();
    return app != nullptr && app->fLevelActive() && !app->fFrontEndShown();
}
} // namespace

tPlayer* tGameNetworkAppSide::fPlayerOfUser(const Ekr::tUser* user) const
{
    const tGameApp* app = tGameApp::fInstance();
    return app != nullptr && user != nullptr ? app->fGetPlayerByUser(user) : nullptr;
}

void tGameNetworkAppSide::fOnMessageReceived(bool object, Ekr::s32 session, Ekr::s32 sender,
                                             const Ekr::u8* bytes, Ekr::u32 size)
{
    if (tGameApp* const app = tGameApp::fInstance())
    {
        app->fSessionData().mSession.fRecordReceivedMessage(object, session, sender, bytes, size);
    }
}

tNetSyncComponentPtr tGameNetworkAppSide::fCreateLevelRoot(bool authority, Ekr::u16 syncId)
{
    const tNetLevelSyncPtr root(new tNetLevelSync(authority, syncId));
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        // The link is made before the level starts its sync, so the root already knows its level
        // by then. Without a current level the root is still returned, unlinked.
        root->fLinkToLevel(*level);
        level->fStartNetSync();
    }
    return tNetSyncComponentPtr(root.fGetRawPtr());
}

tPlayer* tGameNetworkAppSide::fSeatPlayerWithoutUser(Ekr::s32 /*playerId*/, Ekr::s32 team, bool local)
{
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return nullptr;
    }
    if (local)
    {
        tPlayer* const seat = app->fBotSeat();
        // The bot seat is handed out only while it has neither a user nor a root, so one already
        // in use gives null. It belongs to the application and is not added to `mRemoteSeats`.
        return seat != nullptr && seat->fUserPtr() == nullptr && seat->fActionNode() == nullptr ? seat : nullptr;
    }
    const tPlayerPtr seat = app->fNewSeatPlayer();
    seat->fSetTeam(team);
    // This counted pointer keeps the seat alive after the local one goes, until the next
    // `fLoadLevel` clears the list.
    mRemoteSeats.push_back(seat);
    return seat.fGetRawPtr();
}

tPlayer* tGameNetworkAppSide::fSeatRemotePlayer(Ekr::tUser& user, Ekr::s32 team)
{
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return nullptr;
    }
    const tPlayerPtr seat = app->fNewSeatPlayer();
    seat->fSetTeam(team);
    seat->fSetUser(&user);
    mRemoteSeats.push_back(seat);
    return seat.fGetRawPtr();
}

// Kept on the heap because its address matters: the root's build actions hold a plain pointer to
// `mHandler`, which must not move when `mReplays` grows. `mRoot` keeps the root alive, so the
// handler can still be detached from it. The told values are what the last answer carried, so that
// only changes are sent.
struct tGameNetworkAppSide::tReplay
{
    tPlayerActionNodePtr mRoot;
    TurretBuildActions::tReplayHandler mHandler;
    // On the host, for a client's player: the refusals sent him, the uses of his bar settled
    // before this root was his (his seat's count runs on), and the answer he was told last.
    Ekr::u32 mRefusalsSent = 0;
    Ekr::u32 mUsesBefore = 0;
    Ekr::u32 mToldCarriedOut = 0;
    Ekr::u32 mToldRefused = 0;
    Ekr::u32 mToldUses = 0;
};

void tGameNetworkAppSide::fOnSeatRootGiven(tPlayer& player, tPlayerActionNode& root)
{
    // The replays of roots their players no longer hold (an earlier match's) go.
    std::erase_if(mReplays,
                  [](const std::shared_ptr<tReplay>& replay)
                  {
                      const tPlayer* const owner = replay->mHandler.fPlayer();
                      if (owner != nullptr && owner->fActionNode() == replay->mRoot.fGetRawPtr())
                      {
                          return false;
                      }
                      // The handler dies with the erased record, so the root has to let go of it
                      // first; otherwise it would be left with a dangling pointer.
                      replay->mRoot->fBuildActions().fSetReplayHandler(nullptr);
                      return true;
                  });
    const tGameApp* const app = tGameApp::fInstance();
    const tOZMNetwork* const network = app != nullptr ? app->fNetwork().fGetRawPtr() : nullptr;
    // The match's host checks what a client tells of its player's builds; a client takes the
    // host's as they come.
    const bool checked = network != nullptr && network->fIsGameSessionHost() && !root.fIsLocal();
    const std::shared_ptr<tReplay> replay(
        new tReplay{tPlayerActionNodePtr(&root), TurretBuildActions::fReplayHandler(player, checked)});
    // Taken as the baseline because the player's count does not restart with a new root. If 7 uses
    // were settled before and the count now reads 9, the client is told 2.
    replay->mUsesBefore = player.fActionUsesSettled();
    if (checked)
    {
        // The player's machine hears of each refusal, so that it takes back what it made.
        const std::weak_ptr<tReplay> counted = replay;
        // The record is captured weakly because its own handler stores this callback: a shared
        // pointer would form a cycle and the record would never be freed. The player holds a copy
        // too, which may be called after the record is gone; the refusal is then still sent, but
        // no longer counted.
        const auto fRefuse = [counted](tPlayer& refused, Ekr::u32 type, Ekr::s32 x, Ekr::s32 z)
        {
            if (const std::shared_ptr<tReplay> kept = counted.lock())
            {
                ++kept->mRefusalsSent;
            }
            const tGameApp* const game = tGameApp::fInstance();
            if (tOZMNetwork* const net = game != nullptr ? game->fNetwork().fGetRawPtr() : nullptr)
            {
                net->fSendBuildRefusal(refused.fNetId(), type, x, z);
            }
        };
        replay->mHandler.fSetAnswer([fRefuse](tPlayer& refused, Ekr::u32 type, const tPositionKey& key)
                                    { fRefuse(refused, type, key.mX, key.mZ); });
        // And of each use of his action bar (deliveries, barrages), which his meter here pays.
        player.fCheckActionUses(
            [fRefuse](tPlayer& refused, Ekr::u32 kind)
            { fRefuse(refused, tBuildRefusedMessage::cPlayerActionBase + kind, -1, -1); });
    }
    // From here the root replays through this record, which the next line keeps alive by adding it
    // to the list.
    root.fBuildActions().fSetReplayHandler(&replay->mHandler);
    mReplays.push_back(replay);
    // Covers the case where the level was ready before the root had its player; `fOnLevelReady`
    // covers the other order.
    if (network != nullptr && network->fSessionHostRoot() == &root)
    {
        fJoinLevelWaves(root, &player);
    }
}

void tGameNetworkAppSide::fOnLevelReady()
{
    tNetworkAppSide::fOnLevelReady();
    const tGameApp* const app = tGameApp::fInstance();
    const tOZMNetwork* const network = app != nullptr ? app->fNetwork().fGetRawPtr() : nullptr;
    tPlayerActionNode* const root = network != nullptr ? network->fSessionHostRoot() : nullptr;
    if (root == nullptr)
    {
        return;
    }
    // Stays null when no record shows a player still holding the root. The wave lists are then
    // joined without him, and the generators follow once `fOnSeatRootGiven` supplies the player.
    tPlayer* player = nullptr;
    for (const std::shared_ptr<tReplay>& replay : mReplays)
    {
        tPlayer* const owner = replay->mHandler.fPlayer();
        if (replay->mRoot.fGetRawPtr() == root && owner != nullptr && owner->fActionNode() == root)
        {
            player = owner;
        }
    }
    fJoinLevelWaves(*root, player);
}

void tGameNetworkAppSide::fJoinLevelWaves(tPlayerActionNode& root, tPlayer* player)
{
    // Versus play keeps its generators with their players and its lists with the manager that
    // made them.
    tLevelLogic* const level = tLevelLogic::fCurrent();
    // Only a level that is both networked and co-op goes on.
    if (level == nullptr || !level->fGameMode().fIsNetworked() || !level->fGameMode().fIsCoOp())
    {
        return;
    }
    if (level->mWaveManager)
    {
        root.fSteerWaveLists(*level->mWaveManager);
    }
    if (player != nullptr)
    {
        tNetGeneratorSync::fAddLevelGenerators(root, *level, player);
    }
}

void tGameNetworkAppSide::fOnReceivedCarriedOut()
{
    const tGameApp* const app = tGameApp::fInstance();
    tOZMNetwork* const network = app != nullptr ? app->fNetwork().fGetRawPtr() : nullptr;
    // Only the host reports; a client's records have nothing to answer.
    if (network == nullptr || !network->fIsGameSessionHost())
    {
        return;
    }
    for (const std::shared_ptr<tReplay>& replay : mReplays)
    {
        const tPlayer* const owner = replay->mHandler.fPlayer();
        const Ekr::u32 carriedOut = replay->mRoot->fBuildActions().fCarriedOutCount();
        // Without an owner the count is taken as 0, which is never sent, since the test below
        // requires an owner.
        const Ekr::u32 uses = owner != nullptr ? owner->fActionUsesSettled() - replay->mUsesBefore : 0;
        // Sends only to a remote player who still holds this root, and only when a total has
        // moved. With 5 carried out and 5 told, one new refusal is enough to send; a following
        // tick without changes sends nothing.
        if (owner != nullptr && owner->fActionNode() == replay->mRoot.fGetRawPtr() &&
            !replay->mRoot->fIsLocal() &&
            (carriedOut != replay->mToldCarriedOut || replay->mRefusalsSent != replay->mToldRefused ||
             uses != replay->mToldUses))
        {
            // These are totals since the root was given, not differences, so each answer stands by
            // itself without the earlier ones.
            network->fSendBuildAnswers(owner->fNetId(), carriedOut, replay->mRefusalsSent, uses);
            replay->mToldCarriedOut = carriedOut;
            replay->mToldRefused = replay->mRefusalsSent;
            replay->mToldUses = uses;
        }
    }
}

namespace
{
// This machine's own player of the network id, who holds his root; null for none.
tPlayer* fOwnNetPlayer(Ekr::s32 playerNetId)
{
    const tGameApp* const app = tGameApp::fInstance();
    // The null test sits in the loop condition, so without an application the loop does not run
    // and the result is null.
    for (Ekr::u32 i = 0; app != nullptr && i < app->fPlayers().fCount(); ++i)
    {
        tPlayer* const player = app->fPlayers()[i].fGetRawPtr();
        const tPlayerActionNode* const root = player != nullptr ? player->fActionNode() : nullptr;
        // The root must be local as well: a player seated for another machine can carry the id but
        // must not be changed from here.
        if (root != nullptr && root->fIsLocal() && player->fNetId() == playerNetId)
        {
            return player;
        }
    }
    return nullptr;
}
} // namespace

void tGameNetworkAppSide::fOnBuildActionsAnswered(Ekr::s32 playerNetId, Ekr::u32 carriedOut, Ekr::u32 refused,
                                                  Ekr::u32 usesSettled)
{
    // An answer for a player who is not this machine's is dropped without a word, unlike a
    // refusal, which is logged.
    if (tPlayer* const player = fOwnNetPlayer(playerNetId))
    {
        player->fActionNode()->fBuildActions().fTakeAnswers(carriedOut, refused, usesSettled);
    }
}

void tGameNetworkAppSide::fOnBuildActionRefused(Ekr::s32 playerNetId, Ekr::u32 type, Ekr::s32 x, Ekr::s32 z)
{
    if (tPlayer* const player = fOwnNetPlayer(playerNetId))
    {
        // Noted before the two kinds part, so a refused use of the action bar is heard just as a
        // refused build is.
        player->fActionNode()->fBuildActions().fNoteRefusalHeard();
        if (tBuildRefusedMessage::fIsPlayerAction(type))
        {
            // Undoes the offset the host added: kind 2 travels as the base plus 2 and comes out as
            // 2 again. Its coordinates are sent as -1 and play no part.
            player->fTakeBackActionUse(type - tBuildRefusedMessage::cPlayerActionBase);
            return;
        }
        TurretBuildActions::fTakeBack(*player, type, tPositionKey{x, z});
        return;
    }
    Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                   "Warning: the host refused a build action of player %d at (%d, %d), who is not this machine's.\n",
                   static_cast<int>(playerNetId), static_cast<int>(x), static_cast<int>(z));
}

tDataDigest tGameNetworkAppSide::fDataDigest()
{
    tGameApp* const app = tGameApp::fInstance();
    // Reads the tree only while no digest is present, as it covers the whole game root. Without an
    // application the empty digest is returned and a later call tries again.
    if (!mDataDigest.fPresent() && app != nullptr)
    {
        mDataDigest = tDataDigest::fOfTree(app->fGameRootPath());
    }
    return mDataDigest;
}

void tGameNetworkAppSide::fLoadLevel(const tMatchLevelLoad& load)
{
    tNetworkAppSide::fLoadLevel(load);
    // Done before the early return, so the previous match's seats are let go for every kind of
    // load, not just co-op.
    mRemoteSeats.clear();
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr || load.mKind <= 0 || (load.mLoadFlags & tMatchLevelLoad::cFlagCoop) == 0)
    {
        return;
    }
    tLevelLoadInfo record;
    app->fGetLevelLoadInfo(record, load.mKind, load.mValue);
    // The mask lets only the co-op and networked bits into the game mode; other load flags would
    // otherwise be added as modes.
    record.mGameMode.fAdd(static_cast<Ekr::u8>(load.mLoadFlags & (tGameMode::cCoOp | tGameMode::cNetworked)));
    app->fRequestLevelLoad(record);
}

tPlayer* tGameNetworkAppSide::fPlayerOfPlatformId(Ekr::u64 platformId) const
{
    const tGameApp* app = tGameApp::fInstance();
    // Zero is turned away at the start, or it would match the first user whose own id is zero.
    if (app == nullptr || platformId == 0)
    {
        return nullptr;
    }
    for (Ekr::u32 i = 0; i < app->fPlayers().fCount(); ++i)
    {
        tPlayer* player = app->fPlayers()[i].fGetRawPtr();
        if (player != nullptr && player->fUserPtr() != nullptr && player->fUserPtr()->fSteamId() == platformId)
        {
            return player;
        }
    }
    return nullptr;
}

tOZMNetwork::tSettings fGameNetworkSettings(const std::string& commandLine, const Ekr::s32 (&contentValues)[4],
                                            const std::string& logFolder)
{
    tOZMNetwork::tSettings settings;
    // An empty folder leaves the settings' default in place.
    if (!logFolder.empty())
    {
        settings.mLogFolder = logFolder;
    }
    settings.mCommandLine = commandLine;
    settings.mVoiceChat = true;
    settings.mPunchUrl = &fPunchUrl;
    // The settings carry only its address, so it has to outlive them; as a static it lasts until
    // the program ends. Its replays and seats are therefore shared by every manager made from
    // these settings.
    static tGameNetworkAppSide sAppSide;
    settings.mAppSide = &sAppSide;
    const Ekr::tVersionNumber& client = Client::fClientVersion();
    // The client's third number is always 0.
    settings.mClientVersion =
        static_cast<Ekr::u32>(tOZMNetwork::fPackVersion(client.mMajor, client.mMinor, 0, client.mRevision));
    settings.mContentVersion = static_cast<Ekr::u32>(
        tOZMNetwork::fPackVersion(contentValues[0], contentValues[1], contentValues[2], contentValues[3]));
    return settings;
}

bool tSessionNotificationReceiver::fAcceptsNotifications() const noexcept
{
    if (const tGameSessionHost* const host = mSession.fHost())
    {
        const Ekr::s32 mapType = host->fCurrentMapType();
        // Map type 2 refuses outright, and type 0 needs either a root movie or a script that is
        // not null. Other types accept at once.
        return mapType != 2 && (mapType != 0 || host->fHasUiRootMovie() || !host->fUiRootScript().fIsNull());
    }
    return !mSession.fLoadingLevel();
}

tSessionReaction fSessionReaction(const tAppNotification& note, bool inMatch)
{
    // Indexed by the note's kind, so the order must follow the `cNote` numbering; a null entry
    // stands for a kind without a hook here.
    static constexpr const char* cHooks[] = {
        "UpdateMultiplayerSearch", "MultiplayerStopLobbyCountdown", "MultiplayerBeginLobbyCountdown",
        "MultiplayerPauseLobbyCountdown", "UpdatePlayerData", nullptr, "AcceptFriendInvite", "OnGameStateChanged"};
    tSessionReaction reaction;
    // A name or reason from the network is shown as data, after the box's own text.
    const std::string_view name = note.mName.fView();
    std::u16string named = note.mText;
    // The note's text wins, and the name is used only when the text is empty. Each byte becomes
    // one character without UTF-8 decoding. The unsigned cast matters where char is signed: byte
    // 0xE9 must become 0x00E9, not 0xFFE9.
    for (const char c : note.mText.empty() ? name : std::string_view())
    {
        named.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    const auto box = [&](std::initializer_list<const char*> keys, bool withName)
    {
        reaction.mBoxKeys.assign(keys.begin(), keys.end());
        if (withName)
        {
            reaction.mBoxName = named;
        }
    };
    switch (note.mKind)
    {
    case cNoteLobbyChanged:
        // Step 0 refreshes the lobby menu, while other steps run the script hook; the two never
        // come together.
        if (note.mStep == 0)
        {
            reaction.mRefresh = "LobbyMenu";
        }
        else
        {
            reaction.mHook = cHooks[cNoteLobbyChanged];
        }
        break;
    case cNoteCoopChanged:
        reaction.mRefresh = "MultiplayerCoopController.fRefresh";
        break;
    case cNoteLostPreGameLobby:
        box({"OnLostConnectionWithPreGameLobby"}, true);
        break;
    case cNoteLostGameLobby:
        box({"OnLostConnectionWithGameLobby"}, false);
        break;
    case cNoteLostGameHost:
        if (inMatch)
        {
            box({"OnLostConnectionWithGameHost", "YouWillReturnToMainMenu"}, false);
            // Only a flag is set here, as this function works on its arguments alone; `fDeliver`
            // acts on it.
            reaction.mLeaveMultiplayer = true;
        }
        else
        {
            box({"OnLostConnectionWithGameHost"}, false);
        }
        break;
    case cNotePreGameLobbyPeerLost:
    case cNoteGameLobbyPeerLost:
        reaction.mBoxTitle = "NetworkDialogHeader";
        box({note.mKind == cNotePreGameLobbyPeerLost ? "OnPreGameLobbyPeerLostConnection"
                                                      : "OnGameLobbyPeerLostConnection"},
            true);
        break;
    case cNoteInternetDisconnected:
        box({"OnInternetDisconnected", inMatch ? "YouWillReturnToMainMenu" : "OnlineFeaturesUnavailable"}, false);
        break;
    case cNoteJoinPreGameLobbyFailed:
        box({"OnFailedToJoinPreGameLobby"}, true);
        break;
    case cNoteJoinGameLobbyFailed:
        box({"OnFailedToJoinGameLobby"}, true);
        break;
    case cNoteHostPreGameLobbyFailed:
        box({"OnFailedToHostPreGameLobby", "OnlineFeaturesUnavailable"}, false);
        break;
    default:
        // The range test must come first, because kinds past the table also land here; they give
        // an empty reaction.
        if (note.mKind < std::size(cHooks) && cHooks[note.mKind] != nullptr)
        {
            reaction.mHook = cHooks[note.mKind];
        }
        break;
    }
    return reaction;
}

bool tSessionNotificationReceiver::fDeliver(const tAppNotification& note)
{
    if (mSession.fHost() != nullptr)
    {
        // The host's session may refuse a note, which is then not recorded. No reaction is stored
        // on this path, so `mTaken` and `mReactions` match by index only if every note came
        // without a host.
        if (!mSession.fOnNotification(note))
        {
            return false;
        }
        mTaken.push_back(note);
        return true;
    }
    mTaken.push_back(note);
    // Whether a match is running is asked before multiplayer is left below, since leaving could
    // change the answer. Without a callback it counts as not in a match.
    mReactions.push_back(fSessionReaction(note, mInMatch != nullptr && mInMatch()));
    if (mReactions.back().mLeaveMultiplayer && mNetwork != nullptr)
    {
        mNetwork->fLeaveMultiplayer();
    }
    return true;
}

void fHandOverContentVersion(tOZMNetwork& network, const Ekr::s32 (&contentValues)[4]) noexcept
{
    network.fSetPackedContentVersion(static_cast<Ekr::u32>(
        tOZMNetwork::fPackVersion(contentValues[0], contentValues[1], contentValues[2], contentValues[3])));
}

void fHandOverHeroConfigChanges() noexcept
{
    tHeroConfigInfo::fSetSlotChangedHook(
        []
        {
            // The manager is looked up at each slot change instead of being captured, so the hook
            // can stay installed when there is no manager or a different one.
            if (tOZMNetwork* network = tOZMNetwork::fInstance())
            {
                network->fSendHeroConfigs();
            }
        });
}

tSessionNotificationReceiver& fHandOverNotifications(tOZMNetwork& network, tGameAppSession& session)
{
    static std::unique_ptr<tSessionNotificationReceiver> sReceiver;
    // A second call destroys the earlier receiver, so a reference from the first must not be used
    // after it. The receiver keeps a reference to the session and a pointer to the network, and
    // both must outlive its use.
    sReceiver = std::make_unique<tSessionNotificationReceiver>(session, &network, &fMatchRunning);
    network.fSetNotificationReceiver(sReceiver.get());
    return *sReceiver;
}
} // namespace Gav
