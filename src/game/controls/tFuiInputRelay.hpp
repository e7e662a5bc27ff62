#pragma once

// Player input for a Flash menu screen. Movies do not read devices: a screen embeds a relay,
// lists the local players whose input it takes, and ticks it once a frame. Each frame the relay
// asks every listed player's controller which actions of the menu profile went down or up and
// calls the screen's movie with them ("OnPlayerInputStart" naming the player first), forwards
// the player's mouse to the movie, and reports the two sticks ("gStickInputFunc"). The menus'
// accept and their four directions also reach the movie as its own keys (Enter and the arrows),
// which press its focused button and move the focus along its buttons. While active it holds an
// input filter level of each listed user, so that gameplay reading the base level sees nothing.
// Before any player exists (the title screen) it relays the default bindings against every
// gamepad and the shared keyboard, and the shared mouse, instead.
//
// A listed player is held counted; the controller it hands over lives as long as the player.
// Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/controls/tFuiCall.hpp"

namespace Ekr
{
class tFuiPlayer;
class tMouse;
} // namespace Ekr
namespace Ekr::Gui
{
class tFuiCanvas;
}

namespace Gav
{
class tGameController;

class tFuiInputRelay
{
public:
    struct tRelayPlayer
    {
        // The input filter level held for the player's user; 0 when none.
        Ekr::s32 mLevel = 0;
        Ekr::tRefCounterPtr<Ekr::tThreadSafeRefCounter> mPlayer;
        tGameController* mController = nullptr;
    };

    explicit tFuiInputRelay(Ekr::Gui::tFuiCanvas* canvas = nullptr) noexcept : mCanvas(canvas) {}
    ~tFuiInputRelay() { fClearPlayers(); }
    tFuiInputRelay(const tFuiInputRelay&) = delete;
    tFuiInputRelay& operator=(const tFuiInputRelay&) = delete;

    void fSetCanvas(Ekr::Gui::tFuiCanvas* canvas) noexcept { mCanvas = canvas; }
    // After the screen loaded its movie: the four calls on the canvas's current movie.
    void fBindFunctions();
    // When the screen closes: no call and no movie kept.
    void fUnbindFunctions() noexcept;

    // Lists a player (once) with its controller; a player whose user is not there is not
    // listed. While active, the player's user gets a level at once.
    void fAddPlayer(Ekr::tThreadSafeRefCounter& player, tGameController& controller);
    // Deactivates, then lets every player go.
    void fClearPlayers();
    Ekr::tThreadSafeRefCounter* fPlayer(Ekr::u32 index) const noexcept;
    Ekr::u32 fPlayerCount() const noexcept { return mPlayers.fCount(); }
    // The level held for the listed player at index; 0 when none.
    Ekr::s32 fLevel(Ekr::u32 index) const noexcept;

    // Activating skips the next frame (the press that opened the screen) and raises a level for
    // each listed user: the warning level with `warning` (warning dialogs), else a new one.
    // Deactivating gives every level back.
    void fSetActive(bool active, bool warning);
    bool fActive() const noexcept { return mActive != 0; }
    // Whether the action of the profile went down for some listed player, at its level.
    bool fAnyPlayerButtonDown(Ekr::u32 profile, Ekr::u32 action) const noexcept;

    // Once a frame by the screen; `withoutPlayers` relays the default bindings in place of the
    // listed players.
    void fTick(bool withoutPlayers);

private:
    void fRelayPlayer(const tRelayPlayer& entry);
    void fRelayDefaults();
    void fRelayMouse(Ekr::tFuiPlayer& movie, const Ekr::tMouse& mouse);
    Ekr::s32 fLevelOf(const tRelayPlayer& entry) const noexcept { return mActive != 0 ? entry.mLevel : 0; }

    Ekr::Gui::tFuiCanvas* mCanvas = nullptr;
    Ekr::s32 mActive = 0;
    Ekr::tGrowableArray<tRelayPlayer> mPlayers;
    tFuiCall4 mStickFunction;
    tFuiCall2 mDownFunction;
    tFuiCall2 mUpFunction;
    tFuiCall1 mPlayerStartFunction;
    Ekr::s32 mSkipFrames = 0;
    // The pointer's point the movie last heard (client pixels), once it heard one.
    Ekr::s32 mPointerHeard = 0;
    Ekr::s16 mPointerX = 0;
    Ekr::s16 mPointerY = 0;
};
} // namespace Gav
