/*
 * Carries out the end-game menu's actions, which the UI calls by name through the data store.
 * Exiting and playing the next level first run the rewarded-hero selection, while reloading leaves
 * the heroes alone. Each action looks up the application afresh, does nothing more without one,
 * and consults the current level's game mode.
 */
#include "game/app/tEndGameMenu.hpp"

#include "game/app/tGameApp.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
namespace
{
Ekr::tDevVarBool gAutoSelectRewardedHeroes("Gameplay_EndGameMenu_AutoSelectRewardedHeroes", false);

// The cast is unchecked, so instance must point to a live tEndGameMenu.
tEndGameMenu& fMenu(void* instance)
{
    return *static_cast<tEndGameMenu*>(instance);
}
} // namespace

void tEndGameMenu::fSelectRewardedHeroes()
{
    tGameApp* const app = tGameApp::fInstance();
    if (!gAutoSelectRewardedHeroes || app == nullptr)
    {
        return;
    }
    app->fForEachLocalPlayer(
        [app](Ekr::s32 index)
        {
            tPlayer* const player = app->fPlayer(static_cast<Ekr::u32>(index));
            // A missing player counts as unrewarded, and the early return on 0 keeps count - 1
            // from wrapping.
            const Ekr::u32 count = player != nullptr ? player->fHeroRewardCount() : 0;
            if (count == 0)
            {
                return;
            }
            // The last reward wins: of three, index 2 is selected.
            player->fSelectHero(player->fHeroReward(count - 1)->mHeroKey);
            player->fSaveProfile();
        });
}

Ekr::s32 tEndGameMenu::fExitGame()
{
    fSelectRewardedHeroes();
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return 0;
    }
    if (const tLevelLogicPtr& level = app->fCurrentLevel())
    {
        level->fRequestExit();
    }
    const tGameMode& mode = app->fCurrentLevelLoadInfo().mGameMode;
    const tOZMNetworkPtr& network = app->fNetwork();
    // When the network manager takes over the leaving, loading the front end here as well would
    // request it twice; otherwise control falls through to the direct load.
    if (mode.fHas(tGameMode::cCoOp | tGameMode::cVersus | tGameMode::cNetworked) && network &&
        network->fLeaveToFrontEnd())
    {
        return 0;
    }
    app->fLoadFrontEnd(0);
    return 0;
}

Ekr::s32 tEndGameMenu::fReloadLevel()
{
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return 0;
    }
    const tGameMode& mode = app->fCurrentLevelLoadInfo().mGameMode;
    // Other modes load nothing, and the result is 0 either way, so it doesn't tell the caller
    // whether a reload began.
    if (mode.fIsSinglePlayerOrCoop() || mode.fIsCustomise())
    {
        app->fReloadCurrentLevel();
    }
    return 0;
}

void tEndGameMenu::fPlayNextLevel()
{
    fSelectRewardedHeroes();
    tGameApp* const app = tGameApp::fInstance();
    if (app == nullptr)
    {
        return;
    }
    const tLevelLoadInfo& record = app->fCurrentLevelLoadInfo();
    // The hero selection above has already run, so it stands even when a mission id or another
    // mode stops the load here.
    if (record.mGameMode.fIsSinglePlayerOrCoop() && record.mMissionId.fEmpty())
    {
        app->fLoadNextCampaignLevel();
    }
}

void tEndGameMenu::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    // The registered kind is part of the contract: the store refuses a request that expects Int
    // from PlayNextLevel or nothing from ExitGame.
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"ExitGame", tFunction::tIntFunction([](void* menu, Ekr::tFuiFunctionArgs&)
                                                           { return fMenu(menu).fExitGame(); })})
        .fAddFunction({"ReloadLevel", tFunction::tIntFunction([](void* menu, Ekr::tFuiFunctionArgs&)
                                                              { return fMenu(menu).fReloadLevel(); })})
        .fAddFunction({"PlayNextLevel", tFunction::tVoidFunction([](void* menu, Ekr::tFuiFunctionArgs&)
                                                                 { fMenu(menu).fPlayNextLevel(); })});
}
} // namespace Gav
