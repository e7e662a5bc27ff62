#pragma once

// What the game session object asks of the application it serves: the simulation flag, pauses
// and the frame step, the players and their users, the current and pending levels, the UI's
// menus and script objects, and the network manager. The application answers through one
// object of its own; tests answer through a small stand-in. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>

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
    virtual void fSetFixedFrameStep(Ekr::f32 seconds) = 0;
    virtual void fExitGame() = 0;
    // The platform's system overlay is showing.
    virtual bool fSystemOverlayShowing() const { return false; }
    // The application's folder (where replays are written) and its game settings' flags
    // (flag 4: the level runs on two machines).
    virtual Ekr::tFilePathPtr fAppFolder() const { return Ekr::tFilePathPtr(); }
    virtual Ekr::u32 fGameSettingsFlags() const { return 0; }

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

    // Levels: the current request's map type (0 the front end, 2 one whose notifications
    // wait) and online flag; the pending request's load state; the transition state before
    // the current one; the way back to the front end (fading to black over no time).
    virtual Ekr::s32 fCurrentMapType() const = 0;
    virtual bool fCurrentLevelOnline() const = 0;
    virtual void fStartPendingLevelLoad() = 0;
    virtual void fClosePreviousTransition() {}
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
    virtual Ekr::tScriptObject fEndGameMenuScript() const { return {}; }
    virtual Ekr::tResourcePtr fNetUIScript() const { return {}; }
    // The session's debug text, on the screen's debug canvas for this frame (wrapped at 300,
    // at 786, 40 in screen units, white); nothing without a screen.
    virtual void fDrawDebugText(const std::string&) {}

    // The network manager: its state (0 when there is none), its sessions and its voice.
    virtual Ekr::s32 fNetworkState() const { return 0; }
    virtual void fLeaveSessions() {}
    virtual void fExitMultiplayer() {}
    virtual void fDeleteLocalChatter() {}
    virtual bool fNetworkWaitingLongerThan(Ekr::f32) const { return false; }
};
} // namespace Gav
