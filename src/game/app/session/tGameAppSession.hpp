#pragma once

// The game session object: where the platform's and the network's events meet the game. It
// holds the application's events (sign-in changes, invitations, lost input) while a level
// loads or a user joins and shows them once it can, turns the network manager's notifications
// into front-end script hooks and system-menu dialogs, opens and closes gameplay (seeding the
// synchronised generator from a replay file, or starting one), feeds a replay's input or
// records the players', drives the network indicators and keeps one generator per level table
// for the quick match's level choice. It reaches the application only through its host
// (session/tGameSessionHost.hpp); without one, the frame's steps do nothing. Main thread only.

#include "engine/app/replay/ReplayRecord.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRandom.hpp"
#include "game/app/session/tNetUI.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tDataStoreClass;
class tReplayReader;
class tReplayWriter;
class tSyncReader;
class tScriptVm;
class tUser;
} // namespace Ekr

namespace Gav
{
class tGameSessionHost;
struct tAppNotification;

// What the session knows of the local users' state; counted, as players refer to it.
class tUserStatusRecord : public Ekr::tRefCounter
{
};

class tGameAppSession
{
public:
    // The application's events the session posts or handles.
    static constexpr Ekr::u32 cSessionInviteAccepted = 65547;
    static constexpr Ekr::u32 cSessionInviteRejected = 65549;
    static constexpr Ekr::u32 cOnPlayerNoLive = 65553;
    static constexpr Ekr::u32 cOnPlayerYesLive = 65554;
    static constexpr Ekr::u32 cOnPlayerSignOut = 65555;
    static constexpr Ekr::u32 cOnPlayerSignIn = 65556;
    static constexpr Ekr::u32 cOnPlayerLoseInput = 65557;
    static constexpr Ekr::u32 cOnProfileStorageDeviceRemoved = 65561;
    // No event for a sign-in change.
    static constexpr Ekr::u32 cNoEvent = 0;
    static constexpr Ekr::u32 cLevelTableCount = 8;
    // The frame step of recordings and replays: 1/30 s in single precision.
    static constexpr Ekr::f32 cReplayFrameStep = 1.0f / 30.0f;
    // The net-wait indicator shows while a level loads and the network has waited this long.
    static constexpr Ekr::f32 cNetWaitSeconds = 20.0f;

    struct tAppEvent
    {
        Ekr::u32 mId = 0;
        Ekr::u32 mArgument = 0;
    };
    // A user's error dialog to show: its kind and the user's id in two words.
    struct tUserEvent
    {
        Ekr::u32 mKind = 0;
        Ekr::u32 mUnused = 0;
        Ekr::u32 mUserIdLow = 0;
        Ekr::u32 mUserIdHigh = 0;
    };

    // The eight level-table generators are seeded from the subjective generator, in index
    // order.
    tGameAppSession();
    ~tGameAppSession();
    tGameAppSession(const tGameAppSession&) = delete;
    tGameAppSession& operator=(const tGameAppSession&) = delete;

    void fSetHost(tGameSessionHost* host) noexcept { mHost = host; }
    tGameSessionHost* fHost() const noexcept { return mHost; }

    // The application started: the network indicators are made (any earlier ones go); a run
    // that records or replays steps 1/30 s a frame from here on.
    void fStartup();
    // A level is about to spawn (the application's level load): from here on it ticks, so its
    // recording starts when one is asked for (`Game_Record`), or the installed replay's level
    // begins (the synchronised generator seeded with the recorded seed, frames of 1/30 s).
    void fOnLevelSpawning();
    // Gameplay of a level starts: the desync indicator hides, every user's gamepad is fed two
    // rest states and the simulation runs (a level that did not spawn through the application
    // starts its recording or replay here).
    void fBeginGameplay();
    // Gameplay ends: the lag indicator hides, the recording finishes, a replay ends the
    // program; with `keepLevel` 0 the pending level starts loading.
    void fEndGameplay(Ekr::s32 keepLevel);
    // The frame: held application events are dispatched once the session is not busy, one
    // user event is shown while a level plays, the debug overlay is refreshed and the net-wait
    // indicator follows the network.
    void fTick(Ekr::f32 frameTime);
    // The input frame: the user events posted move behind those waiting; the players' input
    // is recorded, or a replay's is fed to their gamepads.
    void fTickInput();
    // Busy while between levels or while a user joins: events are held then.
    bool fIsBusy() const;
    void fPostAppEvent(Ekr::u32 id, Ekr::u32 argument);
    // The sign-in watch: every local player's user (then the joining ones) posts its change.
    void fOnLocalUsersChanged();
    // The event a user's sign-in change posts (cNoEvent for none).
    static Ekr::u32 fSignInEvent(Ekr::s32 previous, Ekr::s32 current) noexcept;
    void fOnSystemUiChange(bool showing);
    // The application's invitations: the pending one's event was fired (its value goes with
    // the event), or one for another lobby came while one is pending.
    void fOnInviteAccepted(Ekr::u32 pendingInvite)
    {
        ++mInviteEventsFired;
        fPostAppEvent(cSessionInviteAccepted, pendingInvite);
    }
    void fOnInviteRejected(Ekr::u32 argument) { fPostAppEvent(cSessionInviteRejected, argument); }
    // A user waits to join, or the application's joining-player slot holds a player.
    bool fAnyLocalPlayersJoining() const;
    void fPostUserEvent(Ekr::u32 kind, Ekr::u32 userIdLow, Ekr::u32 userIdHigh);

    // The network manager's notifications: true when taken (GameNetworkHandOver.cpp hands them
    // over). Front-end hooks wait for the front end; dialogs for a system menu and a player.
    bool fOnNotification(const tAppNotification& note);
    // A peer's name made safe for the dialogs' markup (ampersands first).
    static Ekr::tLocalizedString fEscapeMarkup(const Ekr::tLocalizedString& text);

    // A replay to play, installed before the first level: its frames, and the seed, level and
    // players its start record holds. The levels before the recorded one play as they come and
    // are not recorded; the front end asks for the recorded level once it begins. False, nothing
    // installed and `why` saying why, when the reader is not open on a whole file, holds no
    // readable start record, holds other input streams than the record names, or recorded a
    // level the program cannot start.
    bool fInstallReplay(std::unique_ptr<Ekr::tReplayReader> reader, std::string* why = nullptr);
    const Ekr::tReplayReader* fReplayReader() const noexcept { return mReplayReader.get(); }
    const Ekr::tReplayWriter* fReplayWriter() const noexcept { return mReplayWriter.get(); }
    // The recorded level is being played.
    bool fPlayingReplay() const noexcept { return mReplayPlaying; }
    // While a replay is installed its records are the devices' input: the live devices are not
    // read.
    bool fReplayFeedsInput() const noexcept { return static_cast<bool>(mReplayReader); }
    // The program's run ends: a recording finishes its file, a replay its check.
    void fOnProgramEnd();
    // A message that came to the network manager from the session (GameNetworkHandOver.cpp
    // hands it over, before the manager reads it): the recording of a level played with other
    // machines keeps it in the frame it came, as a received block of its file (32-bit
    // little-endian: how it came, cReceivedOverPeerChannel or cReceivedThroughObject, the
    // session, the sender machine, where in the frame it came, then the message's bytes). Where
    // it came is cReceivedInNetworkTick, or in the pacing wait the number of the wait's network
    // tick that took it, from cReceivedInPacingWait up: each of those ticks carried out what it
    // took before the next took more, and a playback does so too. Nothing while no such
    // recording runs.
    static constexpr Ekr::u32 cReceivedOverPeerChannel = 1;
    static constexpr Ekr::u32 cReceivedThroughObject = 2;
    static constexpr Ekr::u32 cReceivedInNetworkTick = 0;
    static constexpr Ekr::u32 cReceivedInPacingWait = 1;
    void fRecordReceivedMessage(bool object, Ekr::s32 session, Ekr::s32 sender, const Ekr::u8* bytes,
                                Ekr::u32 size);
    // While set, what the network manager takes comes in the co-op pacing wait that ends a
    // frame (which keeps one machine from running ahead of the other), not in the frame's own
    // network tick: a playback feeds it at that point. The wait calls fOnPacingWaitTick before
    // each of its network ticks.
    void fSetInPacingWait(bool waiting) noexcept
    {
        mInPacingWait = waiting;
        mPacingWaitTicks = 0;
    }
    void fOnPacingWaitTick() noexcept { ++mPacingWaitTicks; }
    // The frame's network tick is about to run: a replay hands the network manager the blocks
    // its machine received in that tick.
    void fOnNetworkTick();
    // The frame's end, where a co-op machine's pacing wait took what came to it (after the
    // frame's tick, before what looks at the frame's outcome): a replay carries out there what
    // its machine took in that wait.
    void fOnFrameEnd();
    // A line the match printed: a state hash line (printed with `hashes` on) or its result line.
    // A recording keeps each in a file beside its own (its name with ".lines" added: "hashes 0"
    // or "hashes 1", then one line each, "hash " or "result " before the text), and a replay
    // checks each against the recorded one in turn: the first that differs, or a recorded one
    // that never comes, is a replay that does not play as recorded. Hash lines are checked when
    // both runs print them.
    void fOnMatchLine(const std::string& line, bool hashLine, bool hashes);

    // What a player of a recorded level was (tGameSessionHost::ePlayerKind).
    static constexpr Ekr::u32 cPlayerOther = 0;
    static constexpr Ekr::u32 cPlayerLocalUser = 1;
    static constexpr Ekr::u32 cPlayerBot = 2;
    // The input streams a recording adds after its players' while a local user plays: the
    // keyboard's keys down, its keys down at the poll before, the mouse.
    static constexpr Ekr::u32 cDeviceStreams = 3;
    // The program's exit status when a replay does not play as it was recorded.
    static constexpr Ekr::s32 cReplayMismatchStatus = 4;

    // The start record kept in a replay's blob 0 (32-bit little-endian numbers): the synchronised
    // generator's state and the game settings' flags; the player count, then per player its
    // user's id (two words), what it was (cPlayer...) and its user's index among the local users;
    // the level's map type and row, the players' view size, the device streams that follow the
    // players' and the local player's index (-1: none); the level's name as a counted text.
    struct tStartRecord
    {
        Ekr::u32 mSeed = 0;
        Ekr::u32 mSettingsFlags = 0;
        std::vector<Ekr::u64> mUserIds;
        std::vector<Ekr::u32> mPlayerKinds;
        std::vector<Ekr::u32> mLocalUsers;
        Ekr::s32 mMapType = -1;
        Ekr::s32 mLevelRow = 0;
        Ekr::u32 mViewWidth = 0;
        Ekr::u32 mViewHeight = 0;
        Ekr::u32 mDeviceStreams = 0;
        Ekr::s32 mLocalPlayer = -1;
        std::string mLevelName;
    };
    static constexpr Ekr::u32 cMaxLevelNameBytes = 256;
    // The largest side of a view: a replay's start record names a view of at most this many
    // pixels a side (0: drawn without a screen), as the command line's window size does.
    static constexpr Ekr::u32 cMaxViewSide = 16384;
    static std::vector<Ekr::u8> fWriteStartRecord(const tStartRecord& record);
    // Nothing when the bytes are not one whole start record.
    static std::optional<tStartRecord> fReadStartRecord(const std::vector<Ekr::u8>& bytes);
    // How a recorded level began (a replay's blob 1): whether the game was paused, the seconds
    // its match had played before and the rewind save it was loaded from (empty for a level
    // loaded afresh). Nothing when the bytes are too few or the time is no match's.
    struct tLevelStart
    {
        bool mPaused = false;
        Ekr::f32 mMatchTimeBefore = 0.0f;
        std::vector<Ekr::u8> mSave;
    };
    static std::vector<Ekr::u8> fWriteLevelStart(const tLevelStart& level);
    static std::optional<tLevelStart> fReadLevelStart(const std::vector<Ekr::u8>& bytes);
    // The installed replay's start record.
    const tStartRecord& fReplayStart() const noexcept { return mReplayStart; }
    const Gui::tNetUIPtr& fNetIndicators() const noexcept { return mNetIndicators; }
    Ekr::tRandom& fLevelTableRandom(Ekr::u32 table) noexcept { return mLevelTableRandoms[table]; }
    const Ekr::tGrowableArray<tAppEvent>& fPendingAppEvents() const noexcept { return mPendingAppEvents; }
    const Ekr::tGrowableArray<tUserEvent>& fAppliedUserEvents() const noexcept { return mAppliedUserEvents; }

    // The Flash front end's rules (the members themselves: bindings/tGameAppSessionFlash.cpp).
    // Seconds left of a lobby countdown, never below 0.
    static Ekr::u32 fCountdownTimeLeft(Ekr::s32 total, Ekr::s32 elapsed) noexcept
    {
        return elapsed >= total ? 0u : static_cast<Ekr::u32>(total - elapsed);
    }
    // One occupied or free lobby slot as the two-team rule sees it.
    struct tTeamSlot
    {
        bool mOccupied = false;
        bool mLocal = false;
        Ekr::s32 mTeam = 0;
        Ekr::s32 mAccountStatus = 0;
    };
    static constexpr Ekr::s32 cAccountLinked = 2;
    // The keys of what keeps a custom game from starting, in their order: both teams need a
    // player, remote players need linked accounts, no team may have more than two.
    static std::vector<Ekr::tStringPtr> fTeamRuleKeys(const tTeamSlot (&slots)[4]);
    // Each key's text followed by a newline; empty when the rule is met.
    static Ekr::tLocalizedString fTeamRuleText(const tTeamSlot (&slots)[4]);
    // The mode-flags byte a game-mode name gives the lobby ("Online", "OnlineCoop",
    // "OnlineCustomize"; any other name changes nothing); `adopt` says whether the network
    // then takes the lobby as its settings.
    static Ekr::u8 fGameModeFlags(Ekr::u8 flags, std::string_view mode, bool roundBased, bool internet,
                                  bool distinctSlotIds, bool& adopt) noexcept;
    // The game mode's name: "Offline" in offline play (network state 4), else by the flags.
    static const char* fGameModeName(Ekr::s32 networkState, Ekr::u8 flags) noexcept;
    static bool fGameModeHasFlag(Ekr::s32 networkState, Ekr::u8 flags, Ekr::u32 bit) noexcept
    {
        return networkState != 4 && bit < 8 && ((flags >> bit) & 1u) != 0;
    }
    // The session class's members for the Flash front end, on the class the store registered.
    static void fAddFuiMembers(Ekr::tDataStoreClass& store);

    // The debug overlay's text (shown while Debug_GameSessionDebugInfo_Render is on). The
    // session keeps no user lists, so no user lines follow the headings.
    std::string fDebugText() const;
    // A user's line: four spaces, the index, the name and five flags in parentheses (signed
    // in, online, multiplayer privileges, guest, in a party; "-" for each that does not hold).
    static std::string fDebugUserLine(Ekr::u32 index, const Ekr::tUser& user);

    // Counted until they have more to do.
    void fOnLevelSwitch() noexcept { ++mLevelSwitches; }
    void fStatisticsStep(Ekr::s32 value) noexcept
    {
        ++mStatisticsSteps;
        mLastStatisticsValue = value;
    }
    void fCreateUserStatusRecord() { mUserStatus = new tUserStatusRecord; }
    // A networked level's rewind goes to the session, which passes it to the other machines
    // once sessions run.
    void fRequestRewind(Ekr::s32 wave) noexcept
    {
        mLastRewindRequest = wave;
        ++mRewindRequests;
    }
    // The session's bookkeeping of a finished (or, with quit, abandoned) match.
    void fOnMatchEnded(bool quit) noexcept
    {
        ++mMatchesEnded;
        mMatchesQuit += quit ? 1u : 0u;
    }
    // A level is about to load from a rewind save.
    void fOnSaveGameLoading() noexcept { ++mSaveGameLoads; }
    // Joins the session an invitation names (counted until lobbies run).
    void fJoinInviteSession(Ekr::u64 inviteId) noexcept
    {
        mJoinedInvite = inviteId;
        ++mInviteJoins;
    }
    bool fLoadingLevel() const noexcept { return mLoadingLevel != 0; }
    void fSetLoadingLevel(bool loading) noexcept { mLoadingLevel = loading ? 1 : 0; }

    // What a front-end load does with a running session.
    static constexpr Ekr::u32 cFrontEndLoadDestroySession = 0;
    static constexpr Ekr::u32 cFrontEndLoadEndSession = 1;
    // The script class "GameAppSession" and its two constants (bindings/tGameAppSessionScript.cpp).
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    const Ekr::tRefCounterPtr<tUserStatusRecord>& fUserStatus() const noexcept { return mUserStatus; }

    Ekr::u32 mTicks = 0;
    Ekr::u32 mLevelSwitches = 0;
    Ekr::u32 mStatisticsSteps = 0;
    Ekr::s32 mLastStatisticsValue = 0;
    Ekr::u32 mRewindRequests = 0;
    Ekr::s32 mLastRewindRequest = -1;
    Ekr::u32 mSaveGameLoads = 0;
    Ekr::u32 mMatchesEnded = 0;
    Ekr::u32 mMatchesQuit = 0;
    Ekr::u32 mInviteJoins = 0;
    Ekr::u32 mInviteEventsFired = 0;
    Ekr::u64 mJoinedInvite = 0;

    Ekr::tRandom mLevelTableRandoms[cLevelTableCount];
    Ekr::u32 mReplaySeed = 0;
    Ekr::u32 mFrontEndLoadBehavior = cFrontEndLoadDestroySession;
    Ekr::u32 mLoadingLevel = 0;
    Ekr::u32 mIsQuickMatch = 0;

private:
    void fDispatchAppEvent(const tAppEvent& event);
    void fShowSignOut(Ekr::u32 playerIndex);
    void fPostSignInChange(const Ekr::tUser& user, Ekr::u32 argument);
    void fStartRecording();
    void fWriteRecordedFrame();
    void fPlayReplayFrame();
    // The players' records of the frame just played or recorded, the bots' decisions added, go
    // to the file (when recording) and, with the match's state after the frame, to the sync
    // file; a replay checks them against its recording's.
    void fCloseFrame();
    void fFinishRecording();
    void fFinishReplay();
    void fBeginReplay();
    // A level begins while a replay is installed: the recorded one plays; another, once the
    // recorded one was asked for, ends the replay.
    void fReplayLevelBegins();
    // A replay that stops playing as recorded: the message, then the program's end.
    void fReplayMismatch(const std::string& what, const std::string& report);
    void fReadMatchLines();
    bool fIsReplayLevel() const;
    void fStartSync(const Ekr::tFilePathPtr& writePath);
    void fStopSync();
    // The frame's input records as sync events, then the match's state.
    void fLogFrameToSync() const;
    void fRecordDevices(std::vector<Ekr::tReplayRecord>& records) const;
    void fFeedDevices(const std::vector<Ekr::tReplayRecord>& records);
    // A message a replay's machine received, as its block holds it.
    struct tReceivedBlock
    {
        bool mObject = false;
        Ekr::s32 mSession = -1;
        Ekr::s32 mSender = -1;
        // In the pacing wait, the number of the wait's network tick that took it.
        Ekr::u32 mPacingWaitTick = 0;
        std::vector<Ekr::u8> mBytes;
    };
    // The current frame's received blocks, kept for its network tick and its pacing wait at the
    // frame's end. False, with the replay ended, for a block that does not read as one.
    bool fTakeReceivedBlocks();
    // Hands the blocks over (emptying the list).
    void fDeliverBlocks(std::vector<tReceivedBlock>& blocks);
    void fDeliverPacingWaitBlocks();
    void fJoinReplayPlayers();
    // A run that records or replays steps 1/30 s a frame from its start, so that a level's
    // spawn frame is stepped alike in both.
    void fUseReplayFrameStep();
    bool fCallFrontEndHook(const char* hook);
    bool fCallCountdownHook(const char* hook);
    bool fShowNetworkDialog(const char* title, const Ekr::tLocalizedString& message, bool allPlayers,
                            bool withCompletion, bool returnToFrontEnd);
    // The handlers of the network manager's notifications, one a kind: the front-end and
    // countdown hooks, and the dialogs of lost and failed sessions.
    bool fOnUpdateMultiplayerSearch(const tAppNotification& note);
    bool fOnStopLobbyCountdown(const tAppNotification& note);
    bool fOnBeginLobbyCountdown(const tAppNotification& note);
    bool fOnPauseLobbyCountdown(const tAppNotification& note);
    bool fOnUpdatePlayerData(const tAppNotification& note);
    bool fOnAcceptFriendInvite(const tAppNotification& note);
    bool fOnGameStateChanged(const tAppNotification& note);
    bool fOnLostPreGameLobby(const tAppNotification& note);
    bool fOnLostGameLobby(const tAppNotification& note);
    bool fOnLostGameHost(const tAppNotification& note);
    bool fOnPreGameLobbyPeerLost(const tAppNotification& note);
    bool fOnGameLobbyPeerLost(const tAppNotification& note);
    bool fOnFailedToJoinPreGameLobby(const tAppNotification& note);
    bool fOnFailedToJoinGameLobby(const tAppNotification& note);
    bool fOnFailedToHostPreGameLobby(const tAppNotification& note);
    bool fOnInternetDisconnected(const tAppNotification& note);
    void fRefreshDebugOverlay();

    tGameSessionHost* mHost = nullptr;
    std::unique_ptr<Ekr::tReplayWriter> mReplayWriter;
    bool mInPacingWait = false;
    Ekr::u32 mPacingWaitTicks = 0;
    std::unique_ptr<Ekr::tReplayReader> mReplayReader;
    tStartRecord mReplayStart;
    tLevelStart mReplayLevelStart;
    // A replay of a level played with other machines: the network manager's match at the
    // level's start (blob 2), and the blocks of the current frame's pacing wait.
    std::vector<Ekr::u8> mReplayMatch;
    std::vector<tReceivedBlock> mNetworkTickBlocks;
    std::vector<tReceivedBlock> mPacingWaitBlocks;
    // The current frame's pacing wait was carried out at the frame's end.
    bool mPacingWaitDone = false;
    // The recording's (or the replay's) players and device streams.
    std::vector<Ekr::u32> mFramePlayerKinds;
    Ekr::u32 mFrameDevices = 0;
    // The records of the current frame, one per stream.
    std::vector<Ekr::tReplayRecord> mFrameRecords;
    // Frames recorded or played in the current level.
    Ekr::u32 mFrames = 0;
    bool mFrameOpen = false;
    bool mReplayPlaying = false;
    bool mReplayEnded = false;
    bool mReplayLevelAsked = false;
    // The replay's file, the sync file recorded beside it (read frame by frame) and why its
    // match is not checked when it is not.
    Ekr::tFilePathPtr mReplayPath;
    std::unique_ptr<Ekr::tSyncReader> mRecordedSync;
    std::string mUncheckedWhy;
    bool mMismatch = false;
    // The match's lines: those a recording printed so far ("hash ..." and "result ..."), or those
    // a replay's recording printed and how many of each this run has checked.
    std::vector<std::string> mMatchLines;
    bool mMatchLineHashes = false;
    bool mCheckingLines = false;
    std::vector<std::string> mRecordedHashLines;
    std::vector<std::string> mRecordedResultLines;
    std::size_t mHashLinesChecked = 0;
    std::size_t mResultLinesChecked = 0;
    bool mHashLinesPrinted = false;
    bool mOffsetsUnchecked = false;
    // The clock the owner's match end went out with, as the recording took it with its result
    // line (-1: none), and as a replay takes it from the recording.
    Ekr::f32 mMatchEndSentAt = -1.0f;
    // The sync recorder runs for the session (a recording's file or a replay's check), and
    // the switch of its logging as it was before.
    bool mSyncRunning = false;
    bool mSyncWasEnabled = false;
    // Each file name this run recorded into, so that no level overwrites another's.
    std::vector<std::string> mRecordedNames;
    // The keyboard's held-frame counts a replay builds from its keys.
    std::array<Ekr::u8, 256> mReplayHeldFrames{};
    Gui::tNetUIPtr mNetIndicators;
    Ekr::tGrowableArray<tAppEvent> mPendingAppEvents;
    Ekr::tGrowableArray<tUserEvent> mPendingUserEvents;
    Ekr::tGrowableArray<tUserEvent> mAppliedUserEvents;
    Ekr::tRefCounterPtr<tUserStatusRecord> mUserStatus;
};
} // namespace Gav
