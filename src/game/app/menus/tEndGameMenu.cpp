/*
 * Runs the end-of-match screen on top of a movie that is loaded undrawn, told to fill itself, and
 * only then drawn and made active. The movie calls back through functions registered by name,
 * which receive the menu as a raw pointer. Each action looks up the level record through
 * tEndGameServices and asks that same service for the move, and without a record no move is made.
 * The offer checks serve both the movie's queries and the actions themselves, so what is offered
 * and what happens agree.
 */
#include "game/app/menus/tEndGameMenu.hpp"

#include "game/app/menus/tEndGameServices.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFunction.hpp"

namespace Gav
{
namespace
{
Ekr::tDevVarBool gAutoSelectRewardedHeroes("Gameplay_EndGameMenu_AutoSelectRewardedHeroes", false);

// The pointer must have been stored as a tEndGameMenu pointer: the class has two bases, and the
// address of the second one would not cast back correctly.
tEndGameMenu& fMenu(void* instance)
{
    return *static_cast<tEndGameMenu*>(instance);
}
} // namespace

void tEndGameMenu::fLoadMovie()
{
    if (fMovie() != nullptr)
    {
        return;
    }
    fCreate(Ekr::tFilePathPtr(cMoviePath), tMenuServices::fGet().fHudRoot());
    // Asked for again because creation may have left no movie. Drawing stays off until
    // fPopulateAndShow, so the unfilled screen is not seen.
    if (Ekr::tFuiPlayer* movie = fMovie())
    {
        movie->mDrawEnabled = 0;
    }
}

void tEndGameMenu::fPopulateAndShow()
{
    ++mShows;
    Ekr::tFuiFunction call;
    // Called before drawing is enabled, so the first frame shown already has its data.
    call.fCreate("tEndGameRoot.fPopulateData", fMovie());
    call.fExecute(nullptr, 0);
    if (Ekr::tFuiPlayer* movie = fMovie())
    {
        movie->mDrawEnabled = 1;
    }
    fSetActive(true);
}

void tEndGameMenu::fCallMovie(const char* function)
{
    // Recorded ahead of the call, so the list tells what was asked for, whatever the movie does
    // with it.
    mMovieCalls.emplace_back(function);
    Ekr::tFuiFunction call;
    call.fCreate(function, fMovie());
    call.fExecute(nullptr, 0);
}

void tEndGameMenu::fSelectRewardedHeroes()
{
    if (!gAutoSelectRewardedHeroes)
    {
        return;
    }
    tEndGameServices::fGet().fForEachLocalPlayer(
        [](tPlayer& player)
        {
            const Ekr::u32 count = player.fHeroRewardCount();
            // Ends this player's visit only; the others still get theirs. It also protects the
            // unsigned count - 1 below, which would wrap at 0. With three rewards, index 2 is
            // taken.
            if (count == 0)
            {
                return;
            }
            // The UI data's selection: counted, saved and sent to the session.
            player.fData().fSelectHeroKey(player.fHeroReward(count - 1)->mHeroKey);
        });
}

Ekr::s32 tEndGameMenu::fExitGame()
{
    // Comes before the record check and the exit request, so the selection is made even when no
    // level is being played.
    fSelectRewardedHeroes();
    tEndGameServices& game = tEndGameServices::fGet();
    const tLevelLoadInfo* const record = game.fCurrentLevel();
    if (record == nullptr)
    {
        return 0;
    }
    // The record is read again after this request, so it has to outlive it.
    game.fRequestLevelExit();
    // Any one of the flags is enough to try the session. A versus match with no session to leave
    // falls through to fLoadFrontEnd; a plain single-player match goes there directly.
    if (record->mGameMode.fHas(tGameMode::cCoOp | tGameMode::cVersus | tGameMode::cNetworked) &&
        game.fLeaveSessionToFrontEnd())
    {
        return 0;
    }
    game.fLoadFrontEnd();
    return 0;
}

bool tEndGameMenu::fOffersReload()
{
    const tLevelLoadInfo* const record = tEndGameServices::fGet().fCurrentLevel();
    return record != nullptr && !record->mGameMode.fIsNetworked() &&
           (record->mGameMode.fIsSinglePlayerOrCoop() || record->mGameMode.fIsCustomise());
}

Ekr::s32 tEndGameMenu::fReloadLevel()
{
    // Checked again here, so a movie that calls without asking "CanReloadLevel" first still cannot
    // restart a networked match.
    if (fOffersReload())
    {
        tEndGameServices::fGet().fReloadCurrentLevel();
    }
    return 0;
}

void tEndGameMenu::fPlayNextLevel()
{
    fSelectRewardedHeroes();
    if (fOffersNextLevel())
    {
        tEndGameServices::fGet().fPlayNextLevel();
    }
}

bool tEndGameMenu::fOffersNextLevel()
{
    const tEndGameServices& game = tEndGameServices::fGet();
    const tLevelLoadInfo* const record = game.fCurrentLevel();
    // The null test must lead, and the service is asked for a next level only once the record
    // qualifies. A mission id such as "war_dev_mission" rules the offer out.
    return record != nullptr && record->mGameMode.fIsSinglePlayerOrCoop() &&
           !record->mGameMode.fIsNetworked() && record->mMissionId.fEmpty() && game.fHasNextLevel();
}

void tEndGameMenu::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    // The lambdas capture nothing: the menu arrives with each call, so one registration serves any
    // instance. The two queries ignore it, being static, and turn their bool into 1 or 0.
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"ExitGame", tFunction::tIntFunction([](void* menu, Ekr::tFuiFunctionArgs&)
                                                           { return fMenu(menu).fExitGame(); })})
        .fAddFunction({"ReloadLevel", tFunction::tIntFunction([](void* menu, Ekr::tFuiFunctionArgs&)
                                                              { return fMenu(menu).fReloadLevel(); })})
        .fAddFunction({"PlayNextLevel", tFunction::tVoidFunction([](void* menu, Ekr::tFuiFunctionArgs&)
                                                                 { fMenu(menu).fPlayNextLevel(); })})
        .fAddFunction({"HasNextLevel", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&)
                                                               { return fOffersNextLevel() ? 1 : 0; })})
        .fAddFunction({"CanReloadLevel", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&)
                                                                 { return fOffersReload() ? 1 : 0; })});
}
} // namespace Gav
