#pragma once

// The menu the end of a match shows. Its movie ("gui/flash/endgameroot.swf", root object
// tEndGameRoot) is loaded hidden with the level; when the match ends it fills itself from the
// data store ("tEndGameRoot.fPopulateData") and shows, and calls back three actions: leave for
// the front end, play the level again, play the next level. The game's data store holds one for
// the life of a level (not in the front end). Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/controls/tBaseInGameMenu.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tEndGameMenu : public Ekr::tRefCounter, public tBaseInGameMenu
{
public:
    static constexpr const char* cMoviePath = "gui/flash/endgameroot.swf";
    static constexpr const char* cDataStoreName = "class Gav::tEndGameMenu";
    static constexpr Ekr::s32 cLayer = 1;

    tEndGameMenu() : tBaseInGameMenu(cLayer) {}

    // Loads the movie, hidden, unless one is loaded.
    void fLoadMovie();
    // Relays the frame's input to the movie: its players', or, when no local player is listed
    // (nobody joined), the shared keyboard's, mouse's and every gamepad's, so that whoever sees
    // the results can leave them.
    void fTick(Ekr::f32) { fRelay().fTick(fRelay().fPlayerCount() == 0); }

    // "ExitGame": the level is told that the player leaves; a co-op, versus or online match
    // leaves its session through the network manager, and otherwise (or when there is no session
    // to leave) the application goes back to the front end. Answers 0.
    Ekr::s32 fExitGame();
    // "ReloadLevel": a single-player, co-op or customised match of this machine's own plays its
    // level again; any other changes nothing. A networked match is never started again from
    // here: the level would load on this machine alone, its other machines left on their
    // results (a match of a session starts from its lobby, on every machine). Answers 0.
    Ekr::s32 fReloadLevel();
    // "CanReloadLevel" (1 or 0): whether "ReloadLevel" would play the level again, so that the
    // movie offers it only then.
    static bool fOffersReload();
    // "PlayNextLevel": a single-player or co-op match of this machine's own outside the weekly
    // war goes on to the next level of its level table that its players can play; any other
    // (a networked one, as for "ReloadLevel"), or the last such level, changes nothing.
    void fPlayNextLevel();
    // "HasNextLevel" (1 or 0): whether "PlayNextLevel" would start a level, so that the movie
    // offers it only then.
    static bool fOffersNextLevel();
    // The match-end countdown ran out: the movie fills itself ("tEndGameRoot.fPopulateData"),
    // shows and takes its players' input.
    void fPopulateAndShow();
    Ekr::u32 fShows() const noexcept { return mShows; }
    // Calls a function of the menu's movie with no argument (the reward screens); the calls are
    // also kept in order.
    void fCallMovie(const char* function);
    const std::vector<std::string>& fMovieCalls() const noexcept { return mMovieCalls; }

    // The UI class: "ExitGame" (Int), "ReloadLevel" (Int), "PlayNextLevel" (Void), "HasNextLevel"
    // (Int), "CanReloadLevel" (Int).
    static void fExportFuiInterface();

private:
    // With Gameplay_EndGameMenu_AutoSelectRewardedHeroes on, every local player takes the last
    // hero it was rewarded in the match as its selected hero.
    static void fSelectRewardedHeroes();

    Ekr::u32 mShows = 0;
    std::vector<std::string> mMovieCalls;
};
using tEndGameMenuPtr = Ekr::tRefCounterPtr<tEndGameMenu>;
} // namespace Gav
