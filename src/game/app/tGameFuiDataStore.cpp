#include "game/app/tGameFuiDataStore.hpp"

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

tWeeklyWarService& tWeeklyWarService::fInstance()
{
    static auto* service = new tWeeklyWarService;
    return *service;
}
} // namespace Gav
