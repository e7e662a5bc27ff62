#pragma once

// The base of every object that owns a Flash movie on screen (the front end, a player's HUD,
// the end-game, pause, fly-in and system menus): the canvas that plays the movie, the relay of
// the local players' input to it, the load of the movie with its "fCreate" call, and for a
// per-player menu the fit of the movie to the player's viewport and the movie's
// "fSetPlayerAndViewport" call. A menu is built with a layer; its canvas lies at the depth
// (6 - layer) x 0.00011. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRect.hpp"
#include "game/controls/tFuiInputRelay.hpp"
#include "game/services/tService.hpp"

#include <functional>
#include <string>

namespace Ekr
{
class tFuiPlayer;
class tLogic;
class tScriptVm;
namespace Gui
{
class tCanvasFrame;
class tFuiCanvas;
} // namespace Gui
} // namespace Ekr

namespace Gav
{
// What the game's menus ask of the game; without the application nothing is online, paused or
// held back, and there is no HUD root to attach to.
class tMenuServices : public tService<tMenuServices>
{
public:
    virtual ~tMenuServices() = default;
    // Whether the session's match is played online: the screen then never pauses the game.
    virtual bool fMatchIsOnline() const { return false; }
    virtual void fPause(bool /*paused*/) {}
    virtual bool fIsPaused() const { return false; }
    // Whether the application has asked for a level load (or reload) at least once.
    virtual bool fLevelLoadRequested() const { return false; }
    // Whether the scene graph's pause mask is set (the fly-in screen then takes no input).
    virtual bool fSceneGraphPaused() const { return false; }
    // Whether a player bound to the screen has the tilt-shift camera disabled.
    virtual bool fTiltShiftDisabled(Ekr::tThreadSafeRefCounter& /*player*/) const { return false; }
    // The frame of the HUD root's canvases; null: menus are not attached.
    virtual Ekr::Gui::tCanvasFrame* fHudRoot() const { return nullptr; }
    // Hides or shows the HUD's layers: what the level draws over its world (health bars, the
    // cursor, a turret's crosshair, floating texts) and the players' transient HUD elements.
    virtual void fSetHudLayersHidden(bool /*hidden*/) {}
    // The screen's back-buffer size; 0 x 0 without a screen.
    virtual void fScreenSize(Ekr::u32& width, Ekr::u32& height) const { width = height = 0; }
    // What a boss's health bar shows of the boss unit whose logic this is: the wave icon of its
    // unit id and country, the localised text of its unit id and its stage count; false for a
    // logic that is no unit.
    virtual bool fBossBar(const Ekr::tLogic& /*boss*/, Ekr::tStringPtr& /*icon*/, std::u16string& /*name*/,
                          Ekr::u32& /*stages*/) const
    {
        return false;
    }
    // Each local player with its controller, in the order of the players.
    virtual void
    fForEachLocalPlayer(const std::function<void(Ekr::tThreadSafeRefCounter&, tGameController&)>& /*visit*/)
    {
    }
};

class tBaseInGameMenu
{
public:
    explicit tBaseInGameMenu(Ekr::s32 layer);
    ~tBaseInGameMenu();
    tBaseInGameMenu(const tBaseInGameMenu&) = delete;
    tBaseInGameMenu& operator=(const tBaseInGameMenu&) = delete;

    static Ekr::f32 fLayerDepth(Ekr::s32 layer) noexcept
    {
        return static_cast<Ekr::f32>(6 - layer) * 0.00011f;
    }

    // Plays the movie on the canvas, lets every player go, binds the input functions to the new
    // movie, calls its "fCreate" and attaches the canvas to the parent (none: not attached).
    void fCreate(const Ekr::tFilePathPtr& moviePath, Ekr::Gui::tCanvasFrame* parent);

    // Where a player's menu goes: its place in the application's players, the number of local
    // players, its viewport's pixel rectangle for the screen and the screen's size.
    struct tViewportFit
    {
        Ekr::u32 mPlayerIndex = 0;
        Ekr::u32 mLocalPlayers = 1;
        Ekr::f32 mLeft = 0.0f;
        Ekr::f32 mTop = 0.0f;
        Ekr::f32 mRight = 0.0f;
        Ekr::f32 mBottom = 0.0f;
        Ekr::u32 mScreenWidth = 0;
        Ekr::u32 mScreenHeight = 0;
    };
    // Lists the player with the relay (once). With a fit, the movie is moved to the viewport's
    // rounded rectangle, fitted to the screen (when there is one: a size of 0 is none) and told
    // which player it serves; without a fit the movie hears nothing.
    void fSetPlayerAndViewport(Ekr::tThreadSafeRefCounter& player, tGameController& controller,
                               const tViewportFit* fit);
    // The fit alone, for a menu whose player is not listed with its relay (the HUD's owner holds
    // the HUD). Nothing while no movie is loaded.
    void fFitToViewport(const tViewportFit& fit);
    // Deactivates the relay, unbinds the input functions and unloads the movie.
    void fReleaseMovie();
    // Deactivates the relay and lets every player go.
    void fClearPlayers();
    // The canvas leaves the frame it was attached to.
    void fDetachCanvas();

    // Whether the relay passes input to the movie.
    bool fActive() const noexcept { return mRelay.fActive(); }
    void fSetActive(bool active) { mRelay.fSetActive(active, false); }
    // The frame's input to the movie.
    void fRelayInput() { mRelay.fTick(false); }

    Ekr::Gui::tFuiCanvas& fCanvas() const noexcept { return *mCanvas; }
    // The movie's player; null while no movie is loaded.
    Ekr::tFuiPlayer* fMovie() const noexcept;
    tFuiInputRelay& fRelay() noexcept { return mRelay; }
    // The script class "tBaseInGameMenu", with no members of its own: the derived menus' script
    // classes name it.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    const tFuiInputRelay& fRelay() const noexcept { return mRelay; }

private:
    Ekr::tRefCounterPtr<Ekr::Gui::tFuiCanvas> mCanvas;
    tFuiInputRelay mRelay;
};
} // namespace Gav
