#include "game/app/tGameFuiDataStore.hpp"

#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
tGameFuiDataStore& tGameFuiDataStore::fInstance()
{
    static auto* store = new tGameFuiDataStore;
    return *store;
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
    store.fRegisterInstance("gameFuiDataStore", cDataStoreName, this);
}

tWeeklyWarService& tWeeklyWarService::fInstance()
{
    static auto* service = new tWeeklyWarService;
    return *service;
}
} // namespace Gav
