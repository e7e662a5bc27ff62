#pragma once

// The game's network manager over the networking library, one per game application: it starts
// and stops the library with the game's controllers over it and carries the game's messages
// between the machines of its two sessions, the party and the game. Main thread only.
//
// Its parts: start-up (tOZMNetworkInitialize.cpp), the sessions (tOZMNetworkSessions.cpp), the
// state machine and the game lobby (tOZMNetworkLobby.cpp), the slot players and their command
// streams (tOZMNetworkStreams.cpp), the match (tOZMNetworkMatch.cpp), the voice chatters
// (tOZMNetworkVoice.cpp), the debug commands (tOZMNetworkDebugCommands.cpp) and the received
// messages (tOZMNetworkMessages.cpp).

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/multiplayer/tAppNotification.hpp"
#include "game/multiplayer/tGameMessages.hpp"
#include "game/multiplayer/tMultiplayerPlayerListService.hpp"
#include "game/multiplayer/tNetworkAppSide.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tSessionPlayer.hpp"
#include "game/uidata/tLobbyInfo.hpp"
#include "game/uidata/tMultiplayerCoopService.hpp"
#include "nimbral/sonvel/descriptors/SessionInfo.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nimbral
{
class Core;
class DataContainer;
class GlobalController;
class OperationTracker;
class ResultRelayer;
class DefaultVoiceChatController;
class FileOutput;
class LogOutput;
class MultiOutput;
namespace punch
{
class ClientParams;
}
namespace sonvel
{
class DefaultApplicationDescriptor;
namespace engine
{
class SEngineParamInit;
class SEngineParamStartUp;
} // namespace engine
} // namespace sonvel
struct CoreSettings;
} // namespace nimbral

namespace Ekr
{
class tUser;
}

namespace Gav
{
class tNetworkClock;
class tPeerChannelController;
class tNetObjectController;
class tSteamLobbyController;
class tLobbyUserSource;
class tPlayerActionNode;
class tGameVoiceChatController;
class tPunchResultRelay;
class tPlayer;

class tOZMNetwork : public Ekr::tRefCounter
{
public:
    // The session states the manager and its controllers test.
    static constexpr Ekr::s32 cStateNone = 0;
    static constexpr Ekr::s32 cStateIdle = 1;
    static constexpr Ekr::s32 cStatePartyLobby = 4;
    static constexpr Ekr::s32 cStateSearching = 6;
    static constexpr Ekr::s32 cStateJoiningGameLobby = 7;
    static constexpr Ekr::s32 cStateGameLobby = 9;
    static constexpr Ekr::s32 cStateInGame = 10;
    // The state event of a failed start-up, and of lost connectivity.
    static constexpr Ekr::u32 cEventStartUpFailed = 1;
    static constexpr Ekr::u32 cEventNetworkLost = 26;
    // The waits of start-up and shutdown.
    static constexpr Ekr::u32 cLibraryStartLimitMs = 500000;
    // The base name of the library's log files, in the log folder (see tSettings).
    static constexpr const char* cLibraryLogBaseName = "OZM_NetWork";
    static constexpr Ekr::u32 cLibraryLogFiles = 2;
    static constexpr Ekr::u32 cNatStartLimitMs = 5000;
    static constexpr Ekr::u32 cStopLimitMs = 5000;
    static constexpr Ekr::u32 cStartSonvelLimitMs = 10000;
    static constexpr Ekr::u32 cMasterObjectLimitMs = 50000;
    // The session selectors of `fSendToSessionMembers`.
    static constexpr Ekr::u32 cPartySession = 0;
    static constexpr Ekr::u32 cGameSession = 1;

    // What the application, or a test, gives the manager.
    struct tSettings
    {
        // The application's command line ("connect_lobby").
        std::string mCommandLine;
        // A started core to use instead of one of the manager's own (it is then not stopped).
        nimbral::Core* mCore = nullptr;
        // The clock of the waits and the request tracker; null: the system's.
        tNetworkClock* mClock = nullptr;
        // The folder of the library's log file.
        std::string mLogFolder = ".";
        // The online-services server address under a key ("detectUrl1", "detectUrl2",
        // "traversalUrl"); empty without the user's online services.
        std::string (*mPunchUrl)(const char* key) = nullptr;
        // The signed-in Steam user's id (online mode).
        Ekr::u64 (*mSteamUser)() = nullptr;
        // Whether the internet can be reached (the tick's retry of a failed start-up); null:
        // the UI layer's answer.
        bool (*mInternetAvailable)() = nullptr;
        // The next number of the shared random generator, in [0, 1]; null: the engine's.
        Ekr::f32 (*mRandom)() = nullptr;
        // The next map of the game session object's map list; null: 0.
        Ekr::s32 (*mDrawMap)() = nullptr;
        // The application's screen mode byte (0 front end and lobby screens); null: 0.
        Ekr::u8 (*mScreenMode)() = nullptr;
        // The application's mode byte (bit 1: a lost peer's team wins); null: 0.
        Ekr::u8 (*mAppModeByte)() = nullptr;
        // The application is in its in-game state; null: while the manager is in a match.
        bool (*mAppInGame)() = nullptr;
        // The application's side (not owned); null: the manager's own, which only records.
        tNetworkAppSide* mAppSide = nullptr;
        // The address the library's sockets bind to (the LAN module's too); empty: any.
        std::string mBindAddress;
        // The library's own port; 0 keeps the library's.
        Ekr::u16 mLocalPort = 0;
        // The LAN module's port and loopback mode (its searches go to 127.0.0.1), for machines
        // sharing one host; 0 keeps the library's port.
        Ekr::u16 mLanPort = 0;
        bool mLanLoopback = false;
        // Outside the loopback mode: a search goes to 127.0.0.1 as well as to the broadcast
        // address, so that it finds the games hosted on this machine's loopback too.
        bool mLanSearchesThisMachineToo = false;
        // The library's socket takes any free port (for a joiner, which nobody needs to find by
        // its port) in place of mLocalPort.
        bool mAnyLocalPort = false;
        // The packed client and content versions a lobby search must match.
        Ekr::u32 mClientVersion = 0;
        Ekr::u32 mContentVersion = 0;
        // A game hosted at a known address (the bind address and the library's port): its
        // session is known by that address (`fAddressSessionKey`), so that a machine told the
        // address joins it without a search.
        bool mSessionKeyOfAddress = false;
        // The library's peer key is the one of its bind address and port (`fAddressPeerKey`),
        // as a host's known by its address is, so that a game it hosts later on may be known by
        // that address too; also without a session known by it yet.
        bool mPeerKeyOfAddress = false;
        // The sessions this machine makes answer LAN discovery. Off for a machine that makes its
        // session only to search from (a joiner's party): another machine's search would take it
        // for a game to join.
        bool mAnswersLanSearches = true;
        // The game a search looks for, by its host's IPv4 address text and port: the search
        // finds it there at once and looks for nothing else. Empty: the usual search.
        std::string mJoinAddress;
        Ekr::u16 mJoinPort = 0;
        // The library runs its voice chat (a voice engine thread of its own); off, no chatter is
        // made.
        bool mVoiceChat = false;
        // Whether the local player's voice is blocked (a platform's parental or privacy
        // setting); null: no player's is.
        bool (*mVoiceBlocked)(Ekr::u32 localIndex) = nullptr;
    };

    tOZMNetwork();
    explicit tOZMNetwork(const tSettings& settings);

    // Sessions at known addresses, before `fInitialize`: the library's sockets and the LAN
    // module's bind `address` (empty: any), the library on `port`, and the LAN module listens
    // for searches on `lanPort`, in its loopback mode (its searches going to 127.0.0.1, and
    // datagrams from 127.0.0.1 taken) when `loopback`.
    void fUseLocalNetwork(const std::string& address, Ekr::u16 port, Ekr::u16 lanPort, bool loopback)
    {
        mSettings.mBindAddress = address;
        mSettings.mLocalPort = port;
        mSettings.mLanPort = lanPort;
        mSettings.mLanLoopback = loopback;
    }
    // A search of the local network also searches this machine's loopback (see tSettings).
    void fSearchThisMachineToo(bool also) noexcept { mSettings.mLanSearchesThisMachineToo = also; }
    // The library's socket takes any free port (see tSettings).
    void fUseAnyLocalPort(bool any) noexcept { mSettings.mAnyLocalPort = any; }
    // A game hosted here is known by the bind address and port (see tSettings).
    void fKnowSessionByAddress(bool known) noexcept { mSettings.mSessionKeyOfAddress = known; }
    bool fSessionKnownByAddress() const noexcept { return mSettings.mSessionKeyOfAddress; }
    // The library's peer key is its address's (see tSettings).
    void fKnowPeerByAddress(bool known) noexcept { mSettings.mPeerKeyOfAddress = known; }
    // The sessions made from now on answer LAN discovery, or not (see tSettings).
    void fAnswerLanSearches(bool answer) noexcept { mSettings.mAnswersLanSearches = answer; }
    bool fAnswersLanSearches() const noexcept { return mSettings.mAnswersLanSearches; }
    // Whether nothing of this machine has the UDP port of the address (empty: of any address),
    // so that the library's socket may take it.
    static bool fPortIsFree(const std::string& address, Ekr::u16 port);
    // The search finds the game hosted at the address and port, and only it.
    void fSetJoinAddress(const std::string& address, Ekr::u16 port)
    {
        mSettings.mJoinAddress = address;
        mSettings.mJoinPort = port;
    }
    const std::string& fJoinAddress() const noexcept { return mSettings.mJoinAddress; }
    Ekr::u16 fJoinPort() const noexcept { return mSettings.mJoinPort; }
    const std::string& fBindAddress() const noexcept { return mSettings.mBindAddress; }
    Ekr::u16 fLocalPort() const noexcept { return mSettings.mLocalPort; }
    // The session key of a game hosted at an IPv4 address (dotted text) and port: a marker byte,
    // the address's four bytes and the port's two, most significant first. Empty for text that
    // is no IPv4 address. Its length (7) is no Steam lobby's (8), so it never names one.
    static std::vector<Ekr::u8> fAddressSessionKey(const std::string& address, Ekr::u16 port);
    // The library's peer key (8 bytes) of a host known by its address: two marker bytes, the
    // address's four and the port's two, most significant first; empty as above.
    static std::vector<Ekr::u8> fAddressPeerKey(const std::string& address, Ekr::u16 port);
    // Dotted IPv4 text ("192.168.1.20"): four decimal numbers 0 to 255, each of one to three
    // digits without a leading zero; the address most significant byte first. False for
    // anything else.
    static bool fReadIPv4(const std::string& text, Ekr::u32& address) noexcept;
    ~tOZMNetwork() override;
    tOZMNetwork(const tOZMNetwork&) = delete;
    tOZMNetwork& operator=(const tOZMNetwork&) = delete;

    // The last manager made and not yet destroyed.
    static tOZMNetwork* fInstance() noexcept;

    // Start-up (1 online through Steam, 0 local network): creates what is missing and starts
    // the library; a refused start leaves the manager not initialised, not networked, state 1.
    // Blocks the main thread while it waits for the library, pumping its events itself: up to
    // 500 s for the library's start and 5 s for the NAT client.
    void fInitialize(Ekr::s32 onlineMode);
    // Once a frame: delivers the queued notifications, runs the library, joins an accepted
    // invitation, retries a failed start-up once the internet is there, then runs the state's
    // own tick.
    void fTick(Ekr::f32 frameTime);
    // Leaves the sessions this machine is in (waiting up to 5000 ms for the library to confirm
    // the leave), then stops the library in three phases and unregisters the controllers;
    // nothing when the library was never started. True when the leave and every phase that ran
    // were confirmed in time. Blocks as start-up does, 5 s at most for each stop phase.
    bool fShutdown();

    Ekr::s32 fOnlineMode() const noexcept { return mOnlineMode; }
    bool fIsActive() const noexcept { return mState != cStateNone; }
    bool fIsInitialised() const noexcept { return mNotInitialised == 0; }
    bool fIsNetworked() const noexcept { return mNetworked != 0; }
    bool fIsStarted() const noexcept { return mLibraryStarted; }
    // A first local user is there and the party or the game session exists.
    bool fHasSession() const noexcept;

    // A new tracked request for a library operation; null before start-up.
    nimbral::ResultRelayer* fTrackRequest(const char* name, Ekr::u32 timeoutMs);
    Ekr::u32 fLongTimeoutMs() const noexcept;
    Ekr::u32 fShortTimeoutMs() const noexcept;
    // Nothing when unchanged; else stored, the loss of connectivity given as event 26, and
    // notification 13 queued with the reason and the new flag.
    void fSetNetworked(bool networked, const char* reason);

    // Notifications --------------------------------------------------------------------------
    // Appends the records of the kind (kind 4 appends two).
    void fQueueAppNotification(Ekr::u32 kind, const Ekr::tStringPtr& name = Ekr::tStringPtr(),
                               Ekr::s32 value = -1, const std::u16string& text = std::u16string());
    // Delivers the queue in order to the receiver; what it does not take stays queued. Nothing
    // without a receiver, or while it accepts none.
    void fProcessAppNotifications();
    void fSetNotificationReceiver(tAppNotificationReceiver* receiver) noexcept { mNoteReceiver = receiver; }
    const std::vector<tAppNotification>& fQueuedNotifications() const noexcept { return mNotifications; }

    // The first local user's pending invitation: set when an invitation is accepted before the
    // user could join; the tick joins the invited party once the session controller has it.
    void fSetPendingInvitation(bool pending) noexcept { mPendingInvitation = pending; }
    bool fPendingInvitation() const noexcept { return mPendingInvitation; }
    // The session state machine's entry, which every session operation asks first: the state
    // the pair (state, event) leads to. On a change notification 7 is queued, the old state's
    // leave action runs and entering state 1 clears both invitation flags. True when the state
    // changed; every event is recorded.
    bool fHandleStateEvent(Ekr::u32 event);
    // The state the event leads to from the state; the state itself for a pair that leads nowhere.
    static Ekr::s32 fNextState(Ekr::s32 state, Ekr::u32 event) noexcept;
    // The two invitation flags: the running join of a party, of a game lobby, came from one.
    bool fJoinByInvitation() const noexcept { return mJoinByInvitation; }
    bool fJoinGameByInvitation() const noexcept { return mJoinGameByInvitation; }
    void fSetJoinGameByInvitation(bool invited) noexcept { mJoinGameByInvitation = invited; }

    // Messages -----------------------------------------------------------------------------
    // One message to one member of a session (nothing for session -1); false when not sent.
    bool fSendUnicastMessage(const tNimbralMessage& message, Ekr::s32 machine, Ekr::s32 session);
    // One unicast per distinct machine of the session's lobby, in slot order; the number sent.
    Ekr::u32 fSendToSessionMembers(const tNimbralMessage& message, Ekr::u32 selector);
    template <typename tMessage>
    bool fSendMessage(tMessage& message, Ekr::s32 machine, Ekr::s32 session)
    {
        return session != -1 &&
               fSendUnicastMessage(tNimbralMessage(fWriteMessage(message)), machine, session);
    }
    // The player-mask message to one machine on the channel; nothing on channel -1.
    bool fSendPlayerMaskMessage(tRemoveLocalUsersMessage& record, Ekr::s32 machine, Ekr::s32 channel)
    {
        return channel != -1 && fSendMessage(record, machine, channel);
    }
    // The match's host tells the match's machines that it refused a build action of the
    // player of the network id (the record's type and key); nothing elsewhere.
    void fSendBuildRefusal(Ekr::s32 playerNetId, Ekr::u32 type, Ekr::s32 x, Ekr::s32 z);
    // And how far it has answered him (tBuildAnswersMessage). Both go while the host holds its
    // match's end for the other machines' last records too (fTakeRecordsAfterTheEnd).
    void fSendBuildAnswers(Ekr::s32 playerNetId, Ekr::u32 carriedOut, Ekr::u32 refused, Ekr::u32 usesSettled);
    template <typename tMessage>
    Ekr::u32 fSendMessageToSession(tMessage& message, Ekr::u32 selector)
    {
        return fSendToSessionMembers(tNimbralMessage(fWriteMessage(message)), selector);
    }
    // The match as this machine knows it while in one, for a recording that plays it back
    // without the network: the game session, this machine's id in it, the match's random base,
    // the other machines whose levels are marked ready (a count, then their ids), then the game
    // lobby as its record travels (the seats, the host, the level). Empty outside a match.
    std::vector<Ekr::u8> fRecordedMatch() const;
    // Puts a manager outside every session into the recorded match, as a match start would:
    // this run's local users (`localUsers`, by their local index) become the manager's and take
    // the recorded machine's seats, the others become copies of the other machines' seats, and
    // the next tick loads the match's level. Nothing goes out: no library runs, and what the
    // match sends has no master object or channel to go through; what the other machines sent
    // is handed over as received (fOnPeerChannelMessage, fOnNetObjectMessage). False, changing
    // nothing, for bytes that are no recorded match or a manager in a session.
    bool fEnterRecordedMatch(const Ekr::u8* bytes, Ekr::u32 size, const std::vector<Ekr::tUser*>& localUsers);
    // What the streams of a set-up match received is carried out, as each in-game tick does (a
    // playback hands over what came within the network's ticks of a wait this way; a host that
    // holds its match's end carries out what it takes meanwhile, see fTakeRecordsAfterTheEnd).
    void fCarryOutReceived()
    {
        if ((mState == cStateInGame || mTakesRecordsAfterTheEnd) && mMatchSetUp)
        {
            fTickAllStreams();
        }
    }
    // Every message received over a peer channel; containers other than game messages are
    // ignored.
    void fOnPeerChannelMessage(const nimbral::DataContainer* container, Ekr::s32 session, Ekr::s32 sender);
    // Reads the type and decodes the message of types 12 to 34; any other is ignored.
    void fDispatchMessage(const Ekr::u8* data, Ekr::u32 size, Ekr::s32 session, Ekr::s32 sender);
    // The command-stream packets of the net-object controller (type 10, in a match only).
    void fOnNetObjectMessage(const nimbral::DataContainer* container, Ekr::s32 session, Ekr::s32 sender);
    // The messages handled, per type (0 to 35), and the last one's sender and whether it read.
    Ekr::u32 fReceivedCount(Ekr::u32 type) const noexcept
    {
        return type <= cMsgLastType ? mReceivedCounts[type] : 0;
    }
    Ekr::s32 fLastSender() const noexcept { return mLastSender; }
    // Messages read whole but refused: from a machine that may not send them, about slots the
    // sender does not hold, or to a machine that does not host the session.
    Ekr::u32 fRefusedCount() const noexcept { return mRefused; }
    bool fLastReadWhole() const noexcept { return mLastReadWhole; }
    Ekr::u32 fReceivedBytes() const noexcept { return mReceivedBytes; }
    // Replicated-state packets that came outside the game (not in the match's state), and so
    // were not handled.
    Ekr::u32 fDroppedOutsideGame() const noexcept { return mDroppedOutsideGame; }

    // Sessions -----------------------------------------------------------------------------
    nimbral::sonvel::session::SessionInfo& fPartySession() noexcept { return mPartySession; }
    nimbral::sonvel::session::SessionInfo& fGameSession() noexcept { return mGameSession; }
    // The address of the last host of the local network this machine asked to join, as text
    // ("ADDRESS:PORT"); empty before any.
    std::string fJoinedHostText() const;
    // Where the library's socket is reached, as text ("ADDRESS:PORT", the port the socket
    // took); empty before the library has started.
    std::string fLocalAddressText() const;
    tLobbyInfo& fPartyLobby() noexcept { return mPartyLobby; }
    tLobbyInfo& fGameLobby() noexcept { return mGameLobby; }
    // This machine's id in the party and in the game session (-1 outside them); the sessions
    // set them as they are joined or created.
    void fSetLocalMachineIds(Ekr::s32 party, Ekr::s32 game) noexcept
    {
        mPartyMachineId = party;
        mGameMachineId = game;
    }
    // The session being joined (the party host's followers join it too).
    void fSetJoinTarget(const Ekr::tStringPtr& name, Ekr::u64 address) noexcept
    {
        mJoinTargetName = name;
        mJoinTargetAddress = address;
    }
    // Whether the running join came from an invitation.
    void fSetJoinByInvitation(bool invited) noexcept { mJoinByInvitation = invited; }
    // The lobby countdown: 0 stopped, 1 running, 2 paused.
    Ekr::u8 fCountdownPhase() const noexcept { return mCountdownPhase; }
    // Phase 0 stops the countdown's stop-watch at 0, 1 runs it on from the game lobby's
    // elapsed seconds, 2 stops it keeping the time.
    void fSetCountdownPhase(Ekr::u8 phase) noexcept;
    // The countdown notification of a phase: 1 for 0, 2 for 1, 3 for 2.
    static Ekr::u32 fCountdownNote(Ekr::u8 phase) noexcept { return cNoteStopCountdown + (phase <= 2 ? phase : 0); }
    // The camera record the host's camera reaches (with `Debug_Network_UseHostCamera`): three
    // vectors, taken only while the record is valid.
    struct tCameraRecord
    {
        bool mValid = false;
        Ekr::f32 mVectors[3][3] = {};
    };
    tCameraRecord& fCameraRecord() noexcept { return mCamera; }
    // The match: its set-up message handled, and the random base its start gave.
    bool fMatchSetUp() const noexcept { return mMatchSetUp; }
    // Whether the match runs for the sessions: in the match of an online game lobby whose seats
    // are not all one owner's, once the match is set up; any other game (alone, one owner's
    // people, outside a match) is never held.
    bool fIsMatchActive() const noexcept;
    Ekr::u32 fRandomBase() const noexcept { return mRandomBase; }
    // Loads the game lobby's level: the voice of every remote player muted, a match without
    // another machine played offline, the profiles saved, then the application's level load.
    void fLoadMatchLevel();
    // The level the game lobby's level data name, with the load flags of its mode.
    tMatchLevelLoad fMatchLevelLoad() const;
    // Whether the game lobby is an online ranked game (its Steam lobby is hidden from searches).
    void fSetOnlineRanked(bool ranked) noexcept { mOnlineRanked = ranked; }
    void fSetFirstLocalUser(Ekr::tUser* user) noexcept;
    // Four version numbers packed one byte a number, the first in the top byte (the low byte of
    // each); -1 when the first or the second is negative.
    static Ekr::s32 fPackVersion(Ekr::s32 first, Ekr::s32 second, Ekr::s32 third, Ekr::s32 fourth) noexcept
    {
        if (first < 0 || second < 0)
        {
            return -1;
        }
        return static_cast<Ekr::s32>(Ekr::u32(first & 0xFF) << 24 | Ekr::u32(second & 0xFF) << 16 |
                                     Ekr::u32(third & 0xFF) << 8 | Ekr::u32(fourth & 0xFF));
    }
    // What lobbies publish and searches filter on.
    Ekr::u32 fPackedClientVersion() const noexcept { return mSettings.mClientVersion; }
    Ekr::u32 fPackedContentVersion() const noexcept { return mSettings.mContentVersion; }
    void fSetPackedContentVersion(Ekr::u32 version) noexcept { mSettings.mContentVersion = version; }
    // The average hero level of the occupied slots of the game lobby when it has players, else
    // of the party lobby; 0 without players.
    Ekr::s32 fAverageHeroLevel() const noexcept;
    // This peer's key as hexadecimal text (the key is the local peer's id); empty before start-up.
    std::string fLocalPeerGuid() const;
    // The session controller's notices (tOZMNetworkSessions.cpp); each is counted too.
    // Search results arrived: event 4.
    void fOnSearchResults();
    // The library created the session (acted on in states 3 and 8): it becomes the party, whose
    // lobby takes the local users' slots with this machine as host.
    void fOnSessionCreated(const nimbral::sonvel::session::SessionInfo& info);
    // The create failed (acted on in states 3 and 8): the party is played here alone, and a
    // networked manager goes offline with notification 16.
    void fOnSessionCreateFailed(const char* reason = "");
    // The join succeeded: the joined session becomes the party (state 2) or the game (state 7)
    // and its host gets this machine's join request.
    void fOnSessionJoined(const nimbral::sonvel::session::SessionInfo& info);
    // The join failed: an invited join reports the reason ("Unreachable" for one not known).
    void fOnSessionJoinFailed(const char* reason = "");
    // The session was lost ("ConnectionTimeOut" for a time-out, else "HostLeft").
    void fOnSessionLost(Ekr::s32 session, Ekr::u32 leave);
    // The user signed in (event 0; the local-user source is activated for user 1), a search
    // progressed (notification 0 while searching), a player's connectivity changed (a re-host
    // unless networked or joining a party).
    void fOnSignIn();
    void fOnSearchProgress();
    void fOnPlayerConnectivity();
    // How the library's reason for a machine's leave is taken: an empty one is a normal leave,
    // one naming a time-out a time-out, any other a loss.
    static Ekr::u32 fLeaveKind(const char* reason) noexcept;

    // Joining and leaving -------------------------------------------------------------------
    // Joins the search's result `index` (event 8); false without such a result.
    bool fJoinSession(Ekr::u32 index);
    // Joins the game lobby the session controller's invitation names (event 7).
    bool fJoinInvitedGameLobby();
    // From the game lobby back to the party (event 6): a separate game session is left, a
    // party turned into the game lobby shown to friends again; the party host tells the others.
    bool fReturnToParty();
    // Leaves one session through the library; the current lobby becomes the party's (none after
    // the party).
    bool fLeaveGameSession();
    bool fLeavePartySession();
    // Leaves the game session and, when different, the party; resets everything; state 1.
    bool fLeaveSessions();
    // Clears the networked flag (event 26); from the party lobby on leaves the sessions but
    // keeps their references.
    void fGoOffline();
    // Re-creates a hosted session lost while offline (state 4 as party host, or state 9 when
    // the game session object allows it).
    void fRehost();
    // The kept state of a re-host: 9 while a game lobby is being re-made, else -1.
    Ekr::s32 fPendingState() const noexcept { return mPendingState; }
    // User 1's player in the library's sessions: added as "Player" with its platform id as the
    // player's id, removed again; false when no request was made.
    bool fAddPlayer();
    bool fRemovePlayer();
    // The game session's key as text; empty without a game session.
    void fGameSessionName(Ekr::tStringPtr& name) const;
    bool fCanInvite() const noexcept;

    // Local users ---------------------------------------------------------------------------
    // A local player as the application hands it to the manager: its user (null: none), its
    // index among the application's players, its platform state pair and what its slot shows.
    struct tLocalPlayer
    {
        Ekr::tUser* mUser = nullptr;
        Ekr::u32 mPlayerIndex = 0;
        Ekr::u32 mPlatformState[2] = {0, 0};
        Ekr::u64 mPlatformId = 0;
        Ekr::u32 mUserValues[3] = {0, 0, 0};
        std::u16string mName;
        tHeroConfigInfoPtr mHeroConfig;
        Ekr::s32 mAccountStatus = 0;
    };
    // A local player entered: a slot of the local lobby, user 1 or user 2, and with a party a
    // slot there (a second user sharing the first's platform id becomes its guest).
    void fOnLocalUserAdded(const tLocalPlayer& player);
    void fOnLocalUserRemoved(const Ekr::tUser* user);
    // User 1 (index 0) and user 2 (index 1); null when absent.
    const tLocalPlayer* fLocalUser(Ekr::u32 index) const noexcept
    {
        return index < 2 && mUsers[index].mUser != nullptr ? &mUsers[index] : nullptr;
    }
    tLocalPlayer* fLocalUserToChange(Ekr::u32 index) noexcept
    {
        return index < 2 && mUsers[index].mUser != nullptr ? &mUsers[index] : nullptr;
    }
    tLobbyInfo& fLocalLobby() noexcept { return mLocalLobby; }
    // User 1 (index 0) or user 2 (index 1), null when absent; the application's player of that
    // user; the player of the game host's first slot; `Network_PlayerCountRequiredForEnterMap`.
    Ekr::tUser* fUser(Ekr::u32 index) const noexcept { return index < 2 ? mUsers[index].mUser : nullptr; }
    tPlayer* fPlayerOfUser(Ekr::u32 index);
    tPlayer* fHostPlayer();
    Ekr::s32 fRequiredPlayerCount() const noexcept;
    // Appends, in slot order, the application's player of each occupied slot of the game lobby
    // (by the slot's platform id); slots without such a player add nothing.
    void fSlotPlayers(std::vector<tPlayer*>& players);
    // The local users' data to the lobbies' other machines, then notification 4 each.
    void fSendHeroConfigs();
    void fBroadcastPlayerNames();
    void fBroadcastAccountStatus();
    // A player's online session changed: each local user takes its application player's
    // account status and platform state pair again, its local lobby slot the status with it;
    // a user without a player keeps its own. Nothing is sent.
    void fRefreshPlatformState();
    void fBroadcastLevelData();
    // The state ticks of the sessions; counted until those come.
    // Joins the party an invitation names: event 9, the join marked as invited, and with a
    // first local user the join itself (notification 6, the session controller's invitation
    // lobby); without one the invitation waits, marked, for the first local user.
    void fJoinInvitedParty();
    // The same for the invitation's lobby, which the session controller takes as its
    // invitation first; false, joining nothing, without a session controller or a lobby.
    bool fJoinInvitedPartyWith(Ekr::u64 lobby);
    void fJoinPendingParty();
    // Leaving multiplayer (event 16 and a full leave), and a local player made to leave the
    // game (the application's force-leave mask).
    bool fLeaveMultiplayer();
    void fForceLocalPlayerLeave(Ekr::u32 player) noexcept
    {
        mNotices.mForcedLeaves |= 1u << (player & 31);
        fAppSide().fForcePlayerLeave(player);
    }
    // The party lobby's step (state 4): the voice chatters follow into the party session.
    void fPartyLobbyTick();
    // The search's step (state 6): online, no result makes the party the game lobby at once; on
    // the local network the search waits `Network_LANSearchingTimeoutInSec`, then creates one,
    // and asks again every cLanSearchRepeatMs meanwhile (a datagram lost on the way loses no
    // host). A tenth of a second: through a network that loses 30 % of its datagrams half the
    // rounds miss the host, and each missed round is this long of the joiner's wait; a round is
    // one small datagram to each address searched.
    void fSearchTick(Ekr::f32 frameTime);
    static constexpr Ekr::u32 cLanSearchRepeatMs = 100;
    // The shortest time between two runs of the library's network update (its default is 30 ms).
    // Each run reads what arrived since the last one and runs the library's timed tasks that are
    // due, so a datagram waits up to this long before it is read, and a task due every 100 ms (the
    // session clock's question while a joiner converges) runs on the first update after it is due:
    // every 120 ms at 30 ms, every 100-110 ms at 10 ms.
    static constexpr Ekr::u32 cNetworkUpdateIntervalMs = 10;
    // The game lobby's step of the tick: readiness, the countdown, the host's reservations, and
    // the match start once everyone is ready and the countdown ran out or every vote agrees.
    void fGameLobbyTick(Ekr::f32 frameTime);
    // The match's step: the level's load, the set-up once every machine is ready, the command
    // streams' sends and the bandwidth monitor.
    void fInGameTick(Ekr::f32 frameTime);
    void fSetState(Ekr::s32 state) noexcept { mState = state; }
    // What a session cannot go on without goes again, every `cResendIntervalMs`, until its
    // answer arrives (each side ignores what it already has): the join request until the
    // lobby record takes this machine in (states 2 and 7); the game lobby to each member whose
    // seats are not ready yet (its members mark themselves ready again on each record they
    // get); the match start to each member that has not reported its level (state 10); and
    // this machine's level ready until the match is set up (the host answers a level ready
    // that comes after its set-up with the set-up again). A tenth of a second: through a
    // network that loses datagrams each lost step of the join waits about this long (the peer
    // channel's own repeat waits for its next keep-alive), and the messages are small.
    static constexpr Ekr::u32 cResendIntervalMs = 100;
    void fResendTick();
    // What went again, by message type (0 to 35).
    Ekr::u32 fResentCount(Ekr::u32 type) const noexcept { return type <= cMsgLastType ? mResentCounts[type] : 0; }
    // Messages this machine could not send or dropped on arrival because its session state had
    // no use for them (a match start before the game lobby); each one is logged.
    Ekr::u32 fDroppedCount() const noexcept { return mDropped; }
    struct tNotices
    {
        Ekr::u32 mSearchResults = 0;
        Ekr::u32 mCreateFailed = 0;
        Ekr::u32 mJoinFailed = 0;
        // Join requests the host refused (its refusal's reason is fLastJoinRefusal).
        Ekr::u32 mJoinsRefused = 0;
        Ekr::u32 mLeaveSessions = 0;
        Ekr::u32 mPeersLeft = 0;
        Ekr::u32 mCreated = 0;
        Ekr::u32 mJoined = 0;
        Ekr::u32 mSessionsLost = 0;
        Ekr::u32 mMultiplayerLeaves = 0;
        Ekr::u32 mLevelLoads = 0;
        // Bit i: local player i was made to leave.
        Ekr::u32 mForcedLeaves = 0;
        Ekr::u32 mInvitedPartyJoins = 0;
        // The team-win reactions asked of the game session, for team 0.
        Ekr::u32 mTeamWins = 0;
        // The front end's loads asked for, and the master objects asked of the library.
        Ekr::u32 mFrontEndLoads = 0;
        Ekr::u32 mMasterObjectRequests = 0;
        // States 4, 6, 9 and 10.
        Ekr::u32 mStateTicks[4] = {};
    };
    const tNotices& fNotices() const noexcept { return mNotices; }
    // The reason the host gave for the last join request it refused ("LobbyIsFull" ...); empty
    // before any.
    const std::string& fLastJoinRefusal() const noexcept { return mLastJoinRefusal; }

    // Sessions ------------------------------------------------------------------------------
    // A search for a game lobby, by the party's host (event 3); false when refused.
    bool fScanSessions();
    // Creates a session (event 2); false when refused or failed at once.
    bool fCreateSession();
    // The party becomes the game lobby with the record (event 5).
    bool fTurnPartyIntoGameLobby(const tLobbyInfo& record);
    // True when not networked; else false without the session; else whether this machine hosts it.
    bool fIsPartySessionHost() const noexcept;
    // The vote's two candidate maps from two draws: equal ones become n and n - 1 (0 and 1 for 0).
    static void fVoteCandidates(Ekr::s32& first, Ekr::s32& second) noexcept;
    // New candidates and drawn values for the lobby (the party lobby also takes the debug
    // customisation).
    void fFreshLevelData(tLobbyInfo& lobby);

    // Lobby and match flow (tOZMNetworkLobby.cpp, tOZMNetworkMatch.cpp) ----------------------
    // The teams of the game lobby's occupied slots (state 9 only); the lobby then goes to all.
    void fBalanceTeams();
    // Lobby requests: the game host applies them at once, a member asks the host.
    void fRequestSlotChange(Ekr::u32 from, Ekr::u32 to);
    void fRequestOwnSlotChange(Ekr::u32 to);
    void fRequestTeamChange(Ekr::s32 machine, Ekr::u32 localIndex, Ekr::s32 team);
    void fVoteForMap(Ekr::u32 localIndex, Ekr::s32 vote);
    // The game host's match start once every occupied slot is ready; false when it did not start.
    bool fStartMatchIfReady();
    // The match's random base from the generator's number r: floor(r x 2^32 + 0.5) formed in
    // 64 bits, its low 32 bits kept (r = 1 gives 0).
    static Ekr::u32 fRandomBaseOf(Ekr::f64 r) noexcept;
    // The level logic's end of the match: the return countdown, fresh votes.
    void fOnMatchEnded();
    // Back from the match to the lobby (0: the host brings everyone; 1: this machine goes).
    bool fReturnToLobby(Ekr::u32 flag);
    // This machine hosts the game session's lobby.
    bool fHostsGameLobby() const noexcept { return fHostsLobby(mGameLobby); }

    // Slot players and command streams (tOZMNetworkStreams.cpp) ---------------------------
    // The replicated state roots of one machine's players (and its level root once the match
    // is set up), in creation order: this machine's own in the host list, each other
    // machine's in its peer list. A root's sync id names it on the wire.
    struct tStreamList
    {
        // A root's packet that the master object refused: what the root took from its queues
        // to write it, kept until a send takes it.
        struct tUnsent
        {
            Ekr::u16 mSyncId = 0;
            std::vector<Ekr::u8> mBytes;
        };
        Ekr::s32 mMachineId = -1;
        bool mReady = false;
        std::vector<Ekr::tRefCounterPtr<tNetSyncComponent>> mRoots;
        // At most one per root.
        std::vector<tUnsent> mUnsent;
        // Packets from the list's machine for a root not made here yet (its level root, whose
        // packets can come ahead of the set-up that makes it here), oldest first: the root takes
        // them as it is made. At most `cMaxEarlyPackets`; more are dropped, and logged.
        static constexpr Ekr::u32 cMaxEarlyPackets = 64;
        std::vector<tUnsent> mEarly;
    };
    // A session player record for every seat held by a machine whose user has none yet,
    // numbered counter[team] + 2 x team in seat order: a seat of this machine binds the
    // application's player of the seat's platform id (and its user); another machine's seat
    // gets a remote user made from the seat's identity and the player the application seats
    // for it (none while it keeps no players for remote seats).
    void fAttachSlotPlayers(const tLobbyInfo& lobby);
    // The seat's record with that player id, unless its user has one already (its seat moved).
    void fAttachSlotPlayer(const tLobbySlot& slot, Ekr::s32 playerId);
    // The application's player of a seat's platform id: the player of the local user of that
    // id (a guest's id is the manager's own, not his user's, and a session may give its users
    // ids of its own), else the player whose user has the id.
    tPlayer* fPlayerOfSeat(Ekr::u64 platformId);
    const std::vector<tSessionPlayerPtr>& fSlotPlayers() const noexcept { return mSessionPlayers.mRecords; }
    // The records of the machine's seats are reset and leave the list.
    void fRemoveSlotPlayers(Ekr::s32 machine);
    // Clears the in-game flags, the slot players and the stream lists.
    void fResetInGame();
    // Every slot player record is reset and leaves the list.
    void fClearSlotPlayers();
    // The host list and the peer lists, with their roots, go.
    void fClearStreamLists();
    // The in-game data, both lobbies and the four stop-watches.
    void fResetAll();
    // The net-object ids start over and every slot player gets its state root: the sync id is
    // its player id, the authority where it plays, seeded with base + the slot's machine id.
    // The application's player of the slot takes the id as its network slot index, keeps the
    // root, and registers as a player (by its place among the records' player numbers).
    void fCreateCommandStreams(Ekr::u32 base);
    // Each slot player's player (the record's, else the application's of the seat's platform
    // id) takes the state root of its player id from its machine's list (fGiveRoot).
    void fAssignSlotPlayers();
    // At the match's set-up, once every machine's level is loaded: a record still without a
    // player whose root no player holds takes the one the application seats without a user
    // (this machine's bot seat, or a player it keeps for another machine's seat), which then
    // holds the root as a player given at the match's start does. The players seated.
    Ekr::u32 fSeatPlayersWithoutUser();
    // The level's root in the machine's list: the next sync id after the list's last root (0
    // for none), the authority on this machine.
    tNetSyncComponent& fCreateStreamFor(Ekr::s32 machine);
    // The stream (a state root) joins the host list, or the machine's peer list, which is made
    // when the machine has none.
    void fAddHostStream(const tNetSyncComponentPtr& stream);
    void fAddPeerStream(const tNetSyncComponentPtr& stream, Ekr::s32 machine);
    const tStreamList& fHostList() const noexcept { return mHostList; }
    const std::vector<tStreamList>& fPeerLists() const noexcept { return mPeerLists; }
    // The player root of the sync id in the list, null for none.
    static tPlayerActionNode* fPlayerRoot(const tStreamList& list, Ekr::u16 syncId) noexcept;
    // The player root of the game lobby's host machine with the lowest sync id, on every
    // machine: the root that steers the level's waves and the generators no player names. Null
    // before that machine's roots are made.
    tPlayerActionNode* fSessionHostRoot() const noexcept;
    // The player takes the root: its id as network slot index, the root as its action node, a
    // registration as a player, and what the application ties to a seat's root.
    void fGiveRoot(tPlayer& owner, tPlayerActionNode& root);
    // Each root of the host list and then of each peer list serialises its tree, ticks, and,
    // when it wrote, sends the tree as message 10: broadcast from the host list, to the list's
    // machine from a peer list. A refused packet is kept and goes out first at a later send; the
    // root writes nothing new until it went, so that its records arrive once and in order.
    void fSendTick();
    // Once a frame, for the host list and each peer list: every root of the list applies what
    // arrived, and the player roots carry out their players' received actions.
    void fTickStreams(const tStreamList& list);
    // Leaves the game and party sessions and waits up to cStopLimitMs for the library to
    // confirm; true when it did or there was nothing to leave.
    bool fLeaveSessionsAndAwait();
    // A machine of a set-up match leaves: what its roots received and have not applied yet (a
    // packet that came in the frame of its leave) is applied, and its player roots settle
    // their actions (fSettleAsOwnerLeaves), before anything of it goes.
    void fSettleLeavingMachine(Ekr::s32 machine);
    // The host list's streams, then each peer list's.
    void fTickAllStreams();
    // The level runs here: the application side hears it, then message 13 goes to all game
    // members.
    void fReportLevelReady();
    bool fAllPeersReady() const noexcept;
    // The master object's sends; the size of an accepted one is counted as sent. A send waits
    // (refused, kept by its caller) while a machine it goes to has not found the object: the
    // broadcast while any machine of the game lobby has not.
    bool fBroadcast(const tNimbralMessage& packet);
    bool fUnicast(const tNimbralMessage& packet, Ekr::s32 machine);
    bool fCreateMasterObject();
    // Whether the machine has found this machine's master object; the first wait for a machine
    // and its end are logged.
    bool fFoundByMachine(Ekr::s32 machine);
    // The net-object controller saw the game session's master object.
    void fOnMasterObjectSeen(Ekr::s32 objectId, Ekr::u64 group) noexcept
    {
        mMasterObjectId = objectId;
        mMasterGroup = group;
    }
    bool fHasMasterObject() const noexcept { return mMasterObjectId != -1; }

    // A machine left a session: how (a normal leave, a time-out, another loss).
    static constexpr Ekr::u32 cLeaveNormal = 0;
    static constexpr Ekr::u32 cLeaveTimeOut = 1;
    static constexpr Ekr::u32 cLeaveLost = 2;
    // Its slots leave the lobbies (the hosts tell the others), a loss in a match is reported
    // per player with the peer-loss value, and its players and streams go.
    void fOnPeerLeft(Ekr::s32 session, Ekr::s32 machine, Ekr::u32 leave);
    // With bit 1 of the application's mode byte: 0 when no occupied slot of the game lobby is in
    // team 1, else 1 when none is in team 0, else 2; 2 without the bit.
    Ekr::s32 fPeerLossValue() const noexcept;

    // Bandwidth monitor: the period's and the peak byte counts of the command streams.
    void fBandwidthMonitor(Ekr::f32 frameTime);
    Ekr::u32 fSentBytes() const noexcept { return mSentBytes; }
    Ekr::u32 fPeakSentBytes() const noexcept { return mPeakSentBytes; }
    Ekr::u32 fPeakReceivedBytes() const noexcept { return mPeakReceivedBytes; }
    // A debug-menu command by its name; false for a name that is not one.
    bool fRunDebugCommand(const char* name);
    // Registers every network command with the debug menu, each running on the last manager
    // made (nothing without one).
    static void fRegisterDebugCommands();

    // Voice chatters (tOZMNetworkVoice.cpp) -----------------------------------------------
    // The chatter's name: its id as sixteen upper-case hexadecimal digits.
    static std::string fChatterName(Ekr::s64 id);
    // Moves every local chatter attached elsewhere to the session; the requests made.
    Ekr::u32 fMoveChatterToSession(Ekr::s32 session);
    bool fCreateChatter(Ekr::u32 localIndex);
    // Every local chatter deleted, both users' ids forgotten.
    bool fDeleteChatter();
    // One request per local chatter.
    bool fSetPlaybackVolume(Ekr::u32 volume);
    bool fMuteSpeaker(bool mute);
    bool fMuteMic(bool mute);
    // The relation between two chatters: muted for flag 1, else heard.
    bool fMuteRelation(Ekr::s64 first, Ekr::s64 second, Ekr::u32 flag);
    // Every local chatter towards the remote chatter `target` (every remote one for the wildcard).
    static constexpr Ekr::s64 cEveryChatter = 0xFFFFFFFF;
    bool fMuteRelationById(Ekr::s64 target, Ekr::u32 flag);
    // Local towards remote players of the current lobby; with the switch only towards the other
    // team.
    bool fSetTeamRelations(Ekr::u32 flag, bool enemiesOnly);
    // The voice-chat controller's step once a chatter entered a session: the relations of the
    // current lobby's local and remote players muted or heard (with the switch only those
    // between teams).
    bool fUpdateRelationMutes(bool mute, bool differentTeamsOnly)
    {
        return fSetTeamRelations(mute ? 1 : 0, differentTeamsOnly);
    }
    Ekr::u32 fLocalChatterCount() const noexcept;
    // The voice-chat controller's step once a local chatter was made (the voice engine makes it
    // with its microphone and speaker muted): while no local player's voice is blocked every
    // local chatter speaks and hears; once one is, every local chatter is muted and deleted.
    // The local players whose voice is blocked.
    void fApplyLocalVoiceBlocks();
    Ekr::u32 fBlockedVoiceCount() const;
    Ekr::s64 fChatterId(Ekr::u32 localIndex) const noexcept { return localIndex < 2 ? mChatterIds[localIndex] : -1; }
    nimbral::DefaultVoiceChatController* fVoiceChat() const noexcept;
    // The lobby's user source, made by the start-up; null before it.
    tLobbyUserSource* fUserSource() const noexcept { return mUserSource.get(); }
    // The voice engine refused the local chatter of the user: the user's next session tries
    // again.
    void fOnLocalChatterRefused(Ekr::u32 localIndex) noexcept;
    // While held, this machine does not mark its seats of the game lobby ready (the host does
    // not start the match without them).
    void fHoldSeatsReady(bool hold) noexcept { mSeatsReadyHeld = hold; }
    // While set, a search of the local network lists what it finds for a person to pick from
    // (fJoinSession): the search tick joins no session of its own accord, and once the search's
    // time is up it hosts no game either but tells the front end (notification 0) that the
    // list is complete.
    void fListSearchResults(bool list) noexcept { mListsSearchResults = list; }
    // A listing search has ended (its time is up) and waits for the person's pick.
    bool fSearchListed() const noexcept
    {
        return mListsSearchResults && mState == cStateSearching && !mSearchWatch.mRunning;
    }

    // What the manager asks of the application.
    tNetworkAppSide& fAppSide() noexcept { return mSettings.mAppSide ? *mSettings.mAppSide : mOwnAppSide; }

    // The owned objects, for the application and tests (null until made).
    tSteamLobbyController* fSessionController() const noexcept { return mSessionController.get(); }
    tPeerChannelController* fPeerChannelController() const noexcept { return mPeerChannel.get(); }
    tNetObjectController* fNetObjectController() const noexcept { return mNetObject.get(); }
    tPunchResultRelay* fPunchResultRelay() const noexcept { return mPunchRelay.get(); }
    nimbral::OperationTracker* fRequestTracker() const noexcept { return mTracker.get(); }
    // The messages this machine sends in a match (its unicasts and broadcasts) are numbered as
    // they go: the number the next one gets, and whether one numbered below `serial` is still
    // unconfirmed (neither delivered to every machine it went to nor failed).
    Ekr::u32 fNextSendSerial() const noexcept;
    bool fSendsUnconfirmedBefore(Ekr::u32 serial) const noexcept;
    // While set, and the match is still set up, the replicated state the other machines send
    // is taken after the match's end too: what a client did before its end reaches the host
    // that holds its end for it.
    void fTakeRecordsAfterTheEnd(bool take) noexcept { mTakesRecordsAfterTheEnd = take; }
    // The program ends in a match: what this machine's roots hold goes out in a last send, and
    // the manager waits up to `limitMs` for the other machines to confirm everything it sent
    // (its stop would lose what the library had not delivered yet), saying how it went in one
    // line. A machine in a match it does not host then waits, within what is left of the limit,
    // for the host's answers to its players' records (fOwnRecordsAnswered), sending meanwhile as
    // in the match; a warning line when they did not all come. True when all of it was
    // confirmed and answered, or outside a set-up match.
    bool fSendLastRecords(Ekr::u32 limitMs);
    static constexpr Ekr::u32 cLastRecordsLimitMs = 3000;
    // The program ends (its process may end at once after): the match's last records go
    // (fSendLastRecords, within cLastRecordsLimitMs), then the sessions are left as the
    // shutdown leaves them. True when both were confirmed.
    bool fLeaveAtProgramEnd();
    // Called with a machine of the match that is leaving the game session, once what it sent
    // before it left is carried out here and before its seats and the objects of its players
    // go (a host holding its end sums the match up with them still there); empty for none.
    void fOnMachineLeaving(std::function<void(Ekr::s32 machine)> hook) { mMachineLeaving = std::move(hook); }
    // The match's host has answered every build record and every use of the action bar this
    // machine's players sent (carried out or settled there, each refusal heard here); true on the
    // host and outside a match.
    bool fOwnRecordsAnswered() const noexcept;
    // How many times the replicated state went out (a send of every root's queued records).
    Ekr::u32 fSendTicks() const noexcept { return mSendTicks; }
    nimbral::GlobalController* fGlobalController() const noexcept { return mGlobal.get(); }
    nimbral::sonvel::DefaultApplicationDescriptor* fApplicationDescriptor() const noexcept
    {
        return mApplicationDescriptor.get();
    }
    nimbral::sonvel::engine::SEngineParamStartUp* fSessionParameters() const noexcept
    {
        return mSessionParams.get();
    }
    nimbral::punch::ClientParams* fNatParameters() const noexcept { return mNatParams.get(); }
    nimbral::sonvel::engine::SEngineParamInit* fEngineParameters() const noexcept { return mEngineParams.get(); }
    nimbral::FileOutput* fLogFile() const noexcept { return mLogFile.get(); }
    // The output the library's core and controllers write to: the log file within it.
    nimbral::MultiOutput* fLogger() const noexcept { return mLogger.get(); }
    const nimbral::CoreSettings* fDispatcherParameters() const noexcept { return mDispatcherParams.get(); }
    const std::vector<Ekr::u32>& fStateEvents() const noexcept { return mStateEvents; }

    // What the game application asks of the sessions ---------------------------------------
    // In the game lobby or its match, with the game session there.
    bool fInSession() const noexcept
    {
        return mGameSession.sessionRefId != 0xFFFFFFFFu &&
               (mState == cStateGameLobby || mState == cStateInGame);
    }
    bool fIsConnected() const noexcept { return false; }
    // Whether this machine hosts the game session: outside a session the game is its own.
    bool fIsGameSessionHost() const noexcept { return !fInSession() || fHostsLobby(mGameLobby); }
    Ekr::u32 fState() const noexcept { return static_cast<Ekr::u32>(mState); }
    // The kind of session the lobby runs (4 for the one whose lobby is the first record); 0
    // while in none.
    Ekr::u32 fSessionMode() const noexcept { return 0; }
    bool fIsOnline() const noexcept { return false; }
    // Networking is switched on once, by the UI before an online game; leaving an online game
    // leaves its session (none yet).
    void fEnableNetworking() noexcept { mNetworkingEnabled = 1; }
    bool fNetworkingEnabled() const noexcept { return mNetworkingEnabled != 0; }
    void fLeaveOnlineGame() noexcept { ++mOnlineGamesLeft; }
    // Leaves the session for the front end; whether that takes the game there. The session here
    // has no way back to the front end of its own (the level's switch ends the match), so the
    // caller always goes back to the front end itself: a player at the end of a co-op match who
    // asks for the front end gets it.
    bool fLeaveToFrontEnd() noexcept
    {
        if (fInSession())
        {
            fLeaveOnlineGame();
        }
        return false;
    }
    // The level's word on who hears whom in the match's voice chat: the relations from this
    // machine's players to the other machines' in the current lobby muted (mute 1) or heard
    // (0), with `enemiesOnly` set only those between teams. The level's first camera flight
    // opens them (0, 0) and mutes the other team (1, 1); its end-game transition mutes all
    // (1, 0). Without a session there is no relation to set.
    void fSetupVoiceRelations(Ekr::s32 mute, Ekr::s32 enemiesOnly);
    // Starts the game the lobby chose; false while the lobby is not ready, which outside a
    // session it never is. The requests are counted.
    bool fStartGame() noexcept
    {
        ++mGameStartRequests;
        return false;
    }
    Ekr::u32 fGameStartRequests() const noexcept { return mGameStartRequests; }
    Ekr::u32 fMatchEndNotices() const noexcept { return mMatchEndNotices; }
    Ekr::u32 fOnlineGamesLeft() const noexcept { return mOnlineGamesLeft; }
    Ekr::u32 fTicks() const noexcept { return mTicks; }

    // What the front end's session members read and ask ------------------------------------
    // Whether the internet can be reached: the settings' answer, else the UI layer's.
    bool fIsInternetAvailable() const;
    // The rooms the running search has looked at (a scan starts them at 0), and the sessions
    // the last search found.
    Ekr::u32 fRoomsSearched() const noexcept { return mRoomsSearched; }
    Ekr::u32 fFoundSessionCount() const noexcept;
    // The host of the found session at the index as "ADDRESS:PORT"; empty past the last.
    std::string fFoundSessionHost(Ekr::u32 index) const;
    // The friend invitation: the session controller's invite overlay while the internet is
    // there, else the application's invitation screen; false when the overlay had no lobby.
    bool fInviteFriends();
    // The party lobby takes the record's level data (the game mode the front end chose); as
    // the party's host the party's members are sent the lobby. Notification 4 follows.
    void fAdoptLobbySettings(const tLobbyInfo& lobby);
    // The voice state of the chatter with the game's id: 0 when unknown or without a headset,
    // 3 with its microphone muted, 2 while talking, else 1.
    Ekr::s32 fVoiceChatState(Ekr::s64 chatterId) const noexcept;
    tMultiplayerPlayerListService& fPlayerList() noexcept { return *mPlayerList; }
    tMultiplayerCoopService& fCoopService() noexcept { return *mCoopService; }

private:
    template <typename tMessage>
    void fHandle(const Ekr::u8* data, Ekr::u32 size, Ekr::s32 session, Ekr::s32 sender, tMessage message);
    // The receivers of the messages read whole (tOZMNetworkMessages.cpp), which apply a message
    // once its sender is checked; those of the sessions' flow come with it and only count.
    template <typename tMessage>
    void fReceive(tMessage&, Ekr::s32, Ekr::s32)
    {
    }
    void fReceive(tLobbyRecordMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tSlotOccupancyMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tChangeSlotMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tMapVoteMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tHeroConfigMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tReadyMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tCountdownMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tPlayerNameMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tAccountStatusMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tLevelDataMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tTeamChangeMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tBuildRefusedMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tBuildAnswersMessage& message, Ekr::s32 session, Ekr::s32 sender);
    // The match's host, in it or taking the other machines' last records after its end: it sends
    // its refusals and answers of their builds.
    bool fAnswersBuilds() const noexcept;
    // A message of the match's host to this machine, which plays in the match and does not host it.
    bool fHeardFromMatchHost(Ekr::s32 session, Ekr::s32 sender) noexcept;
    void fReceive(tBackToPartyMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tBackToLobbyMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tFollowIntoGameLobbyMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tRemoveLocalUsersMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tJoinRefusedMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tJoinRequestMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tGameLobbyFromPartyMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tMatchStartMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tStartLevelMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tMatchSetUpMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tHostCameraMessage& message, Ekr::s32 session, Ekr::s32 sender);
    // Answers a join request with its refusal, and says so.
    // The refusal's line adds the detail; a refusal for the data carries the host's digest.
    void fRefuseJoin(const char* reason, const tJoinRequestMessage& request, Ekr::s32 session,
                     Ekr::s32 sender, const std::string& detail = std::string(),
                     const tDataDigest& data = tDataDigest());
    // The refusal's reason for a joiner whose data tree differs from the host's.
    static constexpr const char* cWrongData = "WrongData";
    // The request, made once per local chatter with a tracked request of the name.
    template <typename tRequest>
    void fForEachLocalChatter(const char* name, tRequest request);
    void fReceive(tLevelReadyMessage& message, Ekr::s32 session, Ekr::s32 sender);
    void fReceive(tCommandStreamMessage& message, Ekr::s32 session, Ekr::s32 sender);
    // The leave action of a state the machine leaves.
    void fLeaveState(Ekr::s32 state);
    // Sends the lobby to all its session's members.
    void fSendLobby(const tLobbyInfo& lobby);
    void fSendCountdown();
    // The match's start on this machine from the lobby and the base (the host's and message 26's).
    void fBeginMatch(Ekr::u32 base);
    // The host's set-up of the match (message 14) for the current level.
    tMatchSetUpMessage fMatchSetUpMessage() const;
    tStreamList* fPeerList(Ekr::s32 machine) noexcept;
    // The machine's peer list, made (empty, not ready) when it has none.
    tStreamList& fMadePeerList(Ekr::s32 machine);
    void fSendStreamList(tStreamList& list, bool host);
    // A stop-watch over the manager's clock, in milliseconds.
    struct tNetworkStopWatch
    {
        bool mRunning = false;
        Ekr::u32 mStartMs = 0;
        Ekr::u32 mKeptMs = 0;
    };
    void fStart(tNetworkStopWatch& watch, Ekr::u32 fromMs) noexcept;
    void fStop(tNetworkStopWatch& watch) noexcept;
    Ekr::u32 fElapsedMs(const tNetworkStopWatch& watch) const noexcept;
    // The slot of local user `localIndex` as machine `machine` holds it (owner and group unset).
    tLobbySlot fSlotForUser(Ekr::u32 localIndex, Ekr::s32 machine) const;
    // Leaves the game session and the party (one session serving both once).
    void fLeaveBoth();
    static void fResetLobby(tLobbyInfo& lobby) noexcept;
    // Free slots: 2 in a co-operative lobby, else `Network_MaxPlayerCount`, less the occupied.
    static Ekr::s32 fFreeSlots(const tLobbyInfo& lobby) noexcept;
    // Puts the slot in place of the one of its user, else into the first free slot; false when
    // there is none.
    static bool fPlaceSlot(tLobbyInfo& lobby, const tLobbySlot& slot) noexcept;
    // The lobby of the session a message arrived on, and whether the sender hosts it or this
    // machine does; null for a session this machine is not in.
    tLobbyInfo* fLobbyOfSession(Ekr::s32 session) noexcept;
    bool fSentByHost(const tLobbyInfo& lobby, Ekr::s32 sender) const noexcept;
    bool fHostsLobby(const tLobbyInfo& lobby) const noexcept;
    // The slot the sender holds for its local user; null when it holds none.
    static tLobbySlot* fSlotOf(tLobbyInfo& lobby, Ekr::s32 machine, Ekr::s32 localIndex) noexcept;
    void fRefuse(const char* what, Ekr::s32 sender);
    // A message the session's state has no use for, or one that could not be sent: logged.
    void fDrop(const char* what, Ekr::s32 machine, const char* why);
    // Sends again what the resends carry (fResendTick), once the interval has passed.
    void fResendNow();
    template <typename tMessage>
    void fResend(tMessage& message, Ekr::s32 machine, Ekr::s32 session, const char* what)
    {
        ++mResentCounts[tMessage::cType];
        if (!fSendMessage(message, machine, session))
        {
            fDrop(what, machine, "it could not be sent");
        }
    }
    // Waits for the relayer's result or the limit, pumping the library; true with a result.
    bool fAwait(nimbral::ResultRelayer& relayer, Ekr::u32 limitMs);
    // Updates the library each millisecond while `pending` holds, `limitMs` at most; false when
    // it still held then.
    bool fUpdateWhile(const std::function<bool()>& pending, Ekr::u32 limitMs);
    // Start-up steps that refuse (validation, the library's start) end here.
    void fFailStartUp(const char* why);
    void fPrepareSessionParameters();
    bool fValidateSessionParameters() const noexcept;
    // The library's log file and the multi output over it (`Debug_Network_EnableLogging`).
    void fCreateLibraryLog();
    std::string fLibraryLogName() const;
    void fStopLibrary();

    tSettings mSettings;
    tNetworkAppSide mOwnAppSide;
    tNetworkClock* mClock;
    tLocalPlayer mUsers[2];
    tLobbyInfo mLocalLobby;
    Ekr::s32 mPendingState = -1;
    Ekr::s32 mState = cStateNone;
    Ekr::s32 mOnlineMode = 0;
    Ekr::s32 mNetworked = 1;
    Ekr::s32 mNotInitialised = 1;
    bool mLibraryStarted = false;
    Ekr::tUser* mFirstLocalUser = nullptr;
    nimbral::sonvel::session::SessionInfo mPartySession;
    nimbral::sonvel::session::SessionInfo mGameSession;
    tLobbyInfo mPartyLobby{tLobbyInfo::cPartyLobby};
    tLobbyInfo mGameLobby{tLobbyInfo::cGameLobby};
    Ekr::s32 mPartyMachineId = -1;
    Ekr::s32 mGameMachineId = -1;
    Ekr::tStringPtr mJoinTargetName;
    Ekr::u64 mJoinTargetAddress = 0;
    Ekr::u8 mCountdownPhase = 0;
    bool mOnlineRanked = false;
    bool mJoinByInvitation = false;
    bool mJoinGameByInvitation = false;
    tNetworkStopWatch mSearchWatch;
    // When (on the search's watch) the local network's search last asked.
    Ekr::u32 mLanAskedAtMs = 0;
    tNetworkStopWatch mCountdownWatch;
    tNetworkStopWatch mReturnWatch;
    tNetworkStopWatch mLevelWatch;
    bool mLevelStarted = false;
    bool mLevelReadyReported = false;
    bool mLeavingAfterLevel = false;
    Ekr::f32 mSendAccumulatorMs = 0;
    Ekr::u32 mSendTicks = 0;
    bool mTakesRecordsAfterTheEnd = false;
    std::function<void(Ekr::s32)> mMachineLeaving;
    Ekr::f32 mStatisticsMs = 0;
    Ekr::u32 mSentBytes = 0;
    Ekr::u32 mPeakSentBytes = 0;
    Ekr::u32 mPeakReceivedBytes = 0;
    Ekr::s32 mMasterObjectId = -1;
    Ekr::u64 mMasterGroup = 0;
    tSessionPlayerList mSessionPlayers;
    tStreamList mHostList;
    std::vector<tStreamList> mPeerLists;
    Ekr::u32 mDebugSlotTarget = 0;
    Ekr::s64 mChatterIds[2] = {-1, -1};
    Ekr::u32 mChatterNumber = 0;
    bool mMatchSetUp = false;
    tCameraRecord mCamera;
    Ekr::u32 mRandomBase = 0;
    Ekr::u32 mRefused = 0;
    Ekr::u32 mDropped = 0;
    // The resends: the join request this machine sent (to the host, on the session), the match
    // start the host sent, and the clock of the last round.
    tJoinRequestMessage mJoinRequest;
    Ekr::s32 mJoinRequestHost = -1;
    Ekr::s32 mJoinRequestSession = -1;
    tMatchStartMessage mMatchStart;
    bool mMatchStartSent = false;
    tNetworkStopWatch mResendWatch;
    Ekr::u32 mResentCounts[cMsgLastType + 1] = {};

    // Owned objects, destroyed in the reverse of this order after the explicit steps of the
    // destructor.
    nimbral::Core* mCore = nullptr;
    bool mOwnsCore = false;
    std::unique_ptr<nimbral::GlobalController> mGlobal;
    std::unique_ptr<tPeerChannelController> mPeerChannel;
    std::unique_ptr<tSteamLobbyController> mSessionController;
    std::unique_ptr<tNetObjectController> mNetObject;
    // The machines whose finding of the master object a send waits for.
    std::vector<Ekr::s32> mAwaitedMachines;
    std::unique_ptr<tGameVoiceChatController> mVoiceChat;
    // The lobby screens' player list and co-op snapshot, refreshed by notifications 4 and 5.
    std::unique_ptr<tMultiplayerPlayerListService> mPlayerList;
    std::unique_ptr<tMultiplayerCoopService> mCoopService;
    std::unique_ptr<tPunchResultRelay> mPunchRelay;
    std::unique_ptr<nimbral::sonvel::DefaultApplicationDescriptor> mApplicationDescriptor;
    // Every request the manager makes, with a name and a time limit.
    std::unique_ptr<nimbral::OperationTracker> mTracker;
    std::unique_ptr<nimbral::sonvel::engine::SEngineParamStartUp> mSessionParams;
    std::unique_ptr<nimbral::CoreSettings> mDispatcherParams;
    std::unique_ptr<nimbral::sonvel::engine::SEngineParamInit> mEngineParams;
    std::unique_ptr<nimbral::punch::ClientParams> mNatParams;
    std::unique_ptr<tLobbyUserSource> mUserSource;
    std::unique_ptr<nimbral::ResultRelayer> mNatResultRelayer;
    // The library's outputs are counted: this manager's reference is released, the core's its own.
    struct tReleaseLogOutput
    {
        void operator()(nimbral::LogOutput* output) const noexcept;
    };
    std::unique_ptr<nimbral::FileOutput, tReleaseLogOutput> mLogFile;
    std::unique_ptr<nimbral::MultiOutput, tReleaseLogOutput> mLogger;

    std::vector<Ekr::u32> mStateEvents;
    std::vector<tAppNotification> mNotifications;
    tAppNotificationReceiver* mNoteReceiver = nullptr;
    bool mPendingInvitation = false;
    Ekr::u32 mReceivedCounts[cMsgLastType + 1] = {};
    Ekr::s32 mLastSender = -1;
    bool mLastReadWhole = false;
    Ekr::u32 mReceivedBytes = 0;
    Ekr::u32 mDroppedOutsideGame = 0;
    tNotices mNotices;
    std::string mLastJoinRefusal;

    Ekr::u32 mTicks = 0;
    Ekr::u32 mNetworkingEnabled = 0;
    Ekr::u32 mOnlineGamesLeft = 0;
    // fHoldSeatsReady.
    bool mSeatsReadyHeld = false;
    // fListSearchResults.
    bool mListsSearchResults = false;
    Ekr::u32 mMatchEndNotices = 0;
    Ekr::u32 mGameStartRequests = 0;
    Ekr::u32 mRoomsSearched = 0;
};
using tOZMNetworkPtr = Ekr::tRefCounterPtr<tOZMNetwork>;
} // namespace Gav
