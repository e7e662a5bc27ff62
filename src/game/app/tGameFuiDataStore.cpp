#include "game/app/tGameFuiDataStore.hpp"

#include "game/level/data/tGameMode.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <algorithm>

namespace Gav
{
tGameFuiDataStore& tGameFuiDataStore::fInstance()
{
    static auto* store = new tGameFuiDataStore;
    return *store;
}

void tGameFuiDataStore::fBuildHeroList(Ekr::tResourceDepot* depot)
{
    mHeroes.clear();
    if (depot == nullptr)
    {
        return;
    }
    tHeroTable& heroes = tHeroTable::fInstance();
    for (Ekr::u32 row = 0; row < heroes.fRowCount(); ++row)
    {
        const Ekr::tFilePathPtr path = heroes.fHeroTablePath(static_cast<Ekr::s32>(row));
        Ekr::tResourcePtr file =
            path.fEmpty() ? Ekr::tResourcePtr() : depot->fQuery(Ekr::fResourceIdFromPath(path));
        if (!file)
        {
            continue;
        }
        if (!file->fIsLoaded() && !file->fIsLoading())
        {
            file->fLoadDefault(this);
        }
        mHeroes.push_back(tHeroEntry{static_cast<Ekr::s32>(row), std::move(file)});
    }
}

void tGameFuiDataStore::fCreateInGameMenus(const tGameMode& mode)
{
    if (!mode.fIsFrontEnd() && !mEndGameMenu)
    {
        mEndGameMenu = new tEndGameMenu();
    }
    // A level's in-game HUD is active from its start until its match ends.
    mInGameHudActive = !mode.fIsFrontEnd();
}

void tGameFuiDataStore::fShowEndGameMenu()
{
    fClosePauseMenu();
    if (mEndGameMenu)
    {
        mEndGameMenu->fPopulateAndShow();
    }
}

void tGameFuiDataStore::fRegisterTextInputCallbacks()
{
    mCallbackNames = {"TextInputDialog.OnCancel", "TextInputDialog.OnAccept"};
}

void tGameFuiDataStore::fExportFuiInterface()
{
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"endGameMenu", Ekr::tDataStoreFunction::tObjectFunction(
                                          [](void* instance, Ekr::tFuiFunctionArgs&)
                                          {
                                              Ekr::tDataStoreObject menu;
                                              menu.mInstance =
                                                  static_cast<tGameFuiDataStore*>(instance)->fEndGameMenu();
                                              if (menu.mInstance != nullptr)
                                              {
                                                  menu.mClass = Ekr::tFuiDataStore::fInstance().fFindClass(
                                                      cEndGameMenuDataStoreName);
                                              }
                                              return menu;
                                          })})
        .fAddFunction({"closePauseMenu", Ekr::tDataStoreFunction::tVoidFunction(
                                             [](void* instance, Ekr::tFuiFunctionArgs&) {
                                                 static_cast<tGameFuiDataStore*>(instance)->fClosePauseMenu();
                                             })});
    // Exported again, the first entry stays: a handle a movie holds of the store keeps working.
    store.fAddInstance("gameFuiDataStore", cDataStoreName, this);
}

tWeeklyWarService& tWeeklyWarService::fInstance()
{
    static auto* service = new tWeeklyWarService;
    return *service;
}

void tWeeklyWarService::fAddRefreshCallback(const std::string& name)
{
    if (std::find(mRefreshCallbacks.begin(), mRefreshCallbacks.end(), name) == mRefreshCallbacks.end())
    {
        mRefreshCallbacks.push_back(name);
    }
}

void tWeeklyWarService::fRemoveRefreshCallback(const std::string& name)
{
    const auto found = std::find(mRefreshCallbacks.begin(), mRefreshCallbacks.end(), name);
    if (found != mRefreshCallbacks.end())
    {
        *found = std::move(mRefreshCallbacks.back());
        mRefreshCallbacks.pop_back();
    }
}

void tWeeklyWarService::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    const auto fService = [](void* instance) -> tWeeklyWarService&
    { return *static_cast<tWeeklyWarService*>(instance); };
    const auto fNothing = [](void*, Ekr::tFuiFunctionArgs&) {};
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"fWeeklyWarMenuData", tFunction::tObjectFunction([](void*, Ekr::tFuiFunctionArgs&)
                                                                        { return Ekr::tDataStoreObject(); })})
        .fAddFunction({"fLoadToMission", tFunction::tVoidFunction(fNothing)})
        .fAddFunction(
            {"fAddRefreshCallback",
             tFunction::tVoidFunction([fService](void* instance, Ekr::tFuiFunctionArgs& args)
                                      { fService(instance).fAddRefreshCallback(args.fNextString()); })})
        .fAddFunction(
            {"fRemoveRefreshCallback",
             tFunction::tVoidFunction([fService](void* instance, Ekr::tFuiFunctionArgs& args)
                                      { fService(instance).fRemoveRefreshCallback(args.fNextString()); })})
        .fAddFunction({"fSelectMission", tFunction::tVoidFunction(fNothing)});
    store.fRegisterInstance(cInstanceName, cDataStoreName, this);
}
} // namespace Gav
