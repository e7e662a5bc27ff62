#pragma once

// What the game session object asks of the application it serves: the simulation flag, pauses
// and the frame step, the players and their users, the current and pending levels, the UI's
// menus and script objects, and the network manager. The application answers through one
// object of its own; tests answer through a small stand-in. Main thread only.

#include "engine/app/replay/ReplayRecord.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tUser;
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tSystemMenu;

class tGameSessionHost
{
public:
    virtual ~tGameSessionHost() = default;

    // The application: the simulation-running flag (the scene graph, players and effects tick
    // only while it is set), pauses, the fixed frame step and the program's end.
    virtual void fSetSimulationRunning(bool running) = 0;
    virtual bool fSimulationRunning() const = 0;
    virtual void fPause(bool paused) = 0;
    // The game's pause: a level loaded while it holds starts paused.
    virtual bool fPaused() const { return false; }
    virtual void fSetFixedFrameStep(Ekr::f32 seconds) = 0;
    virtual void fExitGame() = 0;
    // The program's end with an exit status of its own (a replay that did not play as recorded).
    virtual void fExitGameWithStatus(Ekr::s32 /*status*/) { fExitGame(); }
    // The platform's system overlay is showing.
    virtual bool fSystemOverlayShowing() const { return false; }
    // The application's folder (where replays are written) and its game settings' flags
    // (flag 4: the level runs on two machines).
    virtual Ekr::tFilePathPtr fAppFolder() const { return Ekr::tFilePathPtr(); }
    virtual Ekr::u32 fGameSettingsFlags() const { return 0; }
    // The current level is played with other machines (a session of the network manager).
    virtual bool fLevelOnSeveralMachines() const { return false; }
    // The network manager's match as this machine knows it (empty without one), and a playback
    // that puts the manager into such a match without the network (false for bytes that are
    // none), then hands it what the other machines sent: through the replicated object
    // (`object`) or over the peer channel.
    virtual std::vector<Ekr::u8> fRecordedMatch() const { return {}; }
    virtual bool fEnterRecordedMatch(const std::vector<Ekr::u8>& /*match*/) { return false; }
    virtual void fDeliverRecordedMessage(bool /*object*/, Ekr::s32 /*session*/, Ekr::s32 /*sender*/,
                                         const std::vector<Ekr::u8>& /*bytes*/)
    {
    }
    // What the network manager was handed outside its tick is carried out, as its ticks of a
    // wait carry it out.
    virtual void fCarryOutRecordedMessages() {}
    // A recorded frame of a client of such a match ends as its pacing wait began: once its
    // match runs, the client's level takes the host's clocks with the wait's slack.
    virtual void fEndRecordedClientFrame() {}
    // The level time of the clock the owner's match end went out to the other machines with
    // (-1 while it has not gone out, or on a level it does not own); a replay of the owner's
    // recording, which sends nowhere, takes the recorded one, which the level's match end time is.
    virtual Ekr::f32 fMatchEndSentAt() const { return -1.0f; }
    virtual void fTakeRecordedMatchEndSentAt(Ekr::f32 /*clock*/) {}

    // The players: the list, its local players, the primary player's index (-1 without one),
    // the player joining (its user), and the user waiting to join.
    virtual Ekr::u32 fPlayerCount() const = 0;
    virtual Ekr::tUser* fPlayerUser(Ekr::u32 index) const = 0;
    // The player at the index (the owner of a dialog); null when there is none.
    virtual tPlayer* fPlayerAt(Ekr::u32 /*index*/) const { return nullptr; }
    virtual Ekr::u32 fLocalPlayerCount() const = 0;
    virtual Ekr::s32 fPrimaryPlayerIndex() const = 0;
    virtual bool fHasJoiningPlayer() const { return false; }
    virtual Ekr::tUser* fJoiningPlayerUser() const { return nullptr; }
    virtual Ekr::tUser* fPendingJoinUser() const { return nullptr; }
    // The player refreshes itself from its user after a sign-in change.
    virtual void fRefreshPlayerFromUser(Ekr::u32) {}
    virtual void fForcePlayerLeave(Ekr::u32 index) = 0;
    virtual void fForceAllPlayersLeave() = 0;
    // What a player is to a recording: a local user's (its index among the local users in
    // `localUser`), the player bot's seat, or neither (another machine's).
    enum class ePlayerKind : Ekr::u32
    {
        cOther = 0,
        cLocalUser = 1,
        cBot = 2,
    };
    virtual ePlayerKind fPlayerKind(Ekr::u32 index, Ekr::u32& localUser) const
    {
        localUser = 0;
        return fPlayerUser(index) != nullptr ? ePlayerKind::cLocalUser : ePlayerKind::cOther;
    }
    // The player bot of a bot's seat: its decisions of the frame as one replay record (taken:
    // the next frame's start empty), and the recorded decisions it carries out this frame in
    // place of its own. False and nothing for a player without a bot.
    virtual bool fTakeBotRecord(Ekr::u32 /*index*/, Ekr::tReplayRecord& /*record*/) { return false; }
    virtual void fPlayBotRecord(Ekr::u32 /*index*/, const Ekr::tReplayRecord& /*record*/) {}

    // Levels: the current request's map type (0 the front end, 2 one whose notifications
    // wait) and online flag; the pending request's load state; the transition state before
    // the current one; the way back to the front end (fading to black over no time).
    virtual Ekr::s32 fCurrentMapType() const = 0;
    virtual bool fCurrentLevelOnline() const = 0;
    virtual void fStartPendingLevelLoad() = 0;
    virtual void fClosePreviousTransition() {}
    // The current level's row in its table and its name (the row's, or its map's); the size the
    // players' view is drawn at (0 without a screen).
    virtual Ekr::s32 fCurrentLevelRow() const { return 0; }
    virtual std::string fCurrentLevelName() const { return "level"; }
    virtual void fViewSize(Ekr::u32& width, Ekr::u32& height) const
    {
        width = 0;
        height = 0;
    }
    // A replay to play: false when its level is none the program can start. The bot takes an
    // empty seat as it did in the recorded level; the user joins as a local player; the level
    // is asked for (from the front end, as its own script would).
    virtual bool fCanStartLevel(Ekr::s32 mapType, Ekr::s32 /*row*/, const std::string& /*name*/) const
    {
        return mapType >= 0;
    }
    virtual void fSetBotTakesEmptySeat(bool) {}
    virtual bool fJoinLocalUser(Ekr::u32 /*localUser*/) { return false; }
    virtual void fLoadLevel(Ekr::s32 /*mapType*/, Ekr::s32 /*row*/) {}
    // The rewind save the current level was loaded from, and the seconds its match had played
    // before (none and 0 for a level loaded afresh); a level loaded from such a save.
    virtual std::vector<Ekr::u8> fLevelStartSave(Ekr::f32& matchTimeBefore) const
    {
        matchTimeBefore = 0.0f;
        return {};
    }
    virtual void fLoadLevelFromSave(std::vector<Ekr::u8> /*save*/, Ekr::f32 /*matchTimeBefore*/) {}
    virtual void fReturnToFrontEnd() = 0;
    // The storage or profile error of that kind, shown to the player of that user.
    virtual void fShowErrorDialog(Ekr::u32 kind, Ekr::u32 userIdLow, Ekr::u32 userIdHigh) = 0;
    // The first goal box of the current level whose team is not `team` takes a hundred times
    // its remaining hit points.
    virtual void fForfeitMatchTo(Ekr::s32 team) = 0;

    // The UI: the system menu (none while the UI has none), the in-game pause screen, the
    // script objects of the UI root and the end-game menu (null when there are none), and the
    // preloaded script of the network indicators.
    virtual tSystemMenu* fSystemMenu() const = 0;
    virtual void fShowPauseScreen() {}
    virtual Ekr::tScriptObject fUiRootScript() const { return {}; }
    // The UI root's movie (the front end's while it is current), whose functions are the UI
    // root's script hooks too: whether it is there, and a call of its function of the hook's
    // name with no arguments (a movie without the function skips it); false without a movie.
    virtual bool fHasUiRootMovie() const { return false; }
    virtual bool fCallUiRootMovie(const char* /*hook*/) { return false; }
    virtual Ekr::tScriptObject fEndGameMenuScript() const { return {}; }
    virtual Ekr::tResourcePtr fNetUIScript() const { return {}; }
    // The session's debug text, on the screen's debug canvas for this frame (wrapped at 300,
    // at 786, 40 in screen units, white); nothing without a screen.
    virtual void fDrawDebugText(const std::string&) {}
    // The match's state (what the state hash covers, value by value) as sync events of the
    // calling thread.
    virtual void fLogSyncState() {}

    // The network manager: its state (0 when there is none), its sessions and its voice.
    virtual Ekr::s32 fNetworkState() const { return 0; }
    virtual void fLeaveSessions() {}
    virtual void fExitMultiplayer() {}
    virtual void fDeleteLocalChatter() {}
    virtual bool fNetworkWaitingLongerThan(Ekr::f32) const { return false; }
};
} // namespace Gav
