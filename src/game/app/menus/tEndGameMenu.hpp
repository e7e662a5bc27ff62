#pragma once

// The menu the end of a match shows. Its movie ("gui/flash/endgameroot.swf") fills itself from
// the data store and calls back three actions: leave for the front end, play the level again,
// play the next level. The game's data store holds one for the life of a level (not in the front
// end). Until the movies play, showing the menu only counts that it was shown.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tEndGameMenu : public Ekr::tRefCounter
{
public:
    static constexpr const char* cMoviePath = "gui/flash/endgameroot.swf";
    static constexpr const char* cDataStoreName = "class Gav::tEndGameMenu";

    // "ExitGame": the level is told that the player leaves; a co-op, versus or online match
    // leaves its session through the network manager, and otherwise (or when there is no session
    // to leave) the application goes back to the front end. Answers 0.
    Ekr::s32 fExitGame();
    // "ReloadLevel": a single-player, co-op or customised match plays its level again; any other
    // changes nothing. Answers 0.
    Ekr::s32 fReloadLevel();
    // "PlayNextLevel": a single-player or co-op match outside the weekly war goes on to the next
    // level of the campaign; any other changes nothing.
    void fPlayNextLevel();
    // The match-end countdown ran out: the movie fills itself and shows.
    void fPopulateAndShow() noexcept { ++mShows; }
    Ekr::u32 fShows() const noexcept { return mShows; }
    // A function of the menu's movie the game calls (the reward screens); until the movies play
    // the calls are kept in order.
    void fCallMovie(const char* function) { mMovieCalls.emplace_back(function); }
    const std::vector<std::string>& fMovieCalls() const noexcept { return mMovieCalls; }

    // The UI class: "ExitGame" (Int), "ReloadLevel" (Int), "PlayNextLevel" (Void).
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
