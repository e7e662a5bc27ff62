// What the Flash UI reaches of the application: the data-store class of the application and its
// instance "gameApp", and the (empty, for now) class of the players it hands out.

#include "game/app/tGameApp.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/os/OsUtil.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
using tIntFunction = tDataStoreFunction::tIntFunction;
using tTextFunction = tDataStoreFunction::tTextFunction;
using tObjectFunction = tDataStoreFunction::tObjectFunction;
using tVoidFunction = tDataStoreFunction::tVoidFunction;

// The platform client's web page; only http and https addresses are opened.
tDevVarStringPtr gOrviaWebAddress("Game_Orvia_WebAddress", tStringPtr("https://www.orvia.com/"));

// The data store passes the instance as a bare void pointer. The cast holds because
// fRegisterDataStore registers a tGameApp under the class whose functions use it; an instance of
// another type under that class would be read as an application.
tGameApp& fApp(void* instance)
{
    return *static_cast<tGameApp*>(instance);
}

// Both player getters pass their lookup result straight in. A null player gives a default object
// with neither instance nor class set, so a failed lookup needs no branch in the callers.
tDataStoreObject fPlayerObject(tPlayer* player)
{
    tDataStoreObject object;
    if (player != nullptr)
    {
        object.mInstance = player;
        // The class is looked up by name on each call, so cPlayerDataStoreName must be registered
        // before script can ask for a player. fRegisterDataStore does that first.
        object.mClass = tFuiDataStore::fInstance().fFindClass(tGameApp::cPlayerDataStoreName);
    }
    return object;
}

// Adapts a function on a typed application to the store's void pointer signature. The parameter is
// a plain function pointer, so a lambda given here must capture nothing; the wrapper copies the
// pointer and does not depend on this call's stack.
tDataStoreFunction fInt(const char* name, s32 (*function)(tGameApp&, tFuiFunctionArgs&))
{
    return {name, tIntFunction([function](void* app, tFuiFunctionArgs& args)
                               { return function(fApp(app), args); })};
}

// Gives script a name it can call without effect. The entry must stay registered for movies that
// call the name, even though arguments are ignored and nothing is returned.
tDataStoreFunction fNothing(const char* name)
{
    return {name, tVoidFunction([](void*, tFuiFunctionArgs&) {})};
}
} // namespace

// Classes are registered first, then the instance that refers to its class by name. The functions
// run on the pointer given at the end, so the application must stay alive for as long as script
// can reach it.
void tGameApp::fRegisterDataStore()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    store.fRegisterClass(cPlayerDataStoreName);
    // The calls chain on the registered class, so the whole function table is one expression. The
    // quoted names are what the movies call: renaming one here breaks its callers without a
    // compile error.
    store.fRegisterClass(cDataStoreName)
        .fAddFunction(fInt("playerCount", [](tGameApp& app, tFuiFunctionArgs&)
                           { return static_cast<s32>(app.fPlayers().fCount()); }))
        .fAddFunction({"player", tObjectFunction(
                                     [](void* app, tFuiFunctionArgs& args)
                                     {
                                         // Script numbers are signed while fPlayer takes an
                                         // unsigned index. A negative index is turned into a null
                                         // player before the cast, since -1 would otherwise become
                                         // 4294967295.
                                         const s32 index = args.fNextInt();
                                         return fPlayerObject(
                                             index < 0 ? nullptr
                                                       : fApp(app).fPlayer(static_cast<u32>(index)));
                                     })})
        .fAddFunction(fInt("reloadCurrentLevel",
                           [](tGameApp& app, tFuiFunctionArgs&)
                           {
                               app.fReloadCurrentLevel();
                               // The entry is registered as an integer function and so has to
                               // return a number. The 0 is fixed and says nothing about whether
                               // the reload went through.
                               return 0;
                           }))
        .fAddFunction(fInt("loadFrontEnd",
                           [](tGameApp& app, tFuiFunctionArgs&)
                           {
                               app.fLoadFrontEnd(0);
                               return 0;
                           }))
        .fAddFunction(fInt("GetCurrentLevelIndex", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fCurrentLevelLoadInfo().mLevelIndex; }))
        .fAddFunction({"GetCurrentLevelName", tTextFunction([](void* app, tFuiFunctionArgs&)
                                                            { return fApp(app).fCurrentLevelName(); })})
        .fAddFunction(fInt("GetPlatformId", [](tGameApp&, tFuiFunctionArgs&) { return 0; }))
        .fAddFunction(fInt("isOnlineMode", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fCurrentLevelLoadInfo().mGameMode.fIsNetworked() ? 1 : 0; }))
        .fAddFunction(fInt("IsSplitScreen", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fLocalPlayerCount() > 1 ? 1 : 0; }))
        .fAddFunction(fInt("showHUDTimer",
                           [](tGameApp& app, tFuiFunctionArgs&) {
                               return app.fCurrentLevelLoadInfo().mGameMode.fHas(tGameMode::cVersus |
                                                                                 tGameMode::cSurvival)
                                          ? 1
                                          : 0;
                           }))
        .fAddFunction(
            {"exitGame", tVoidFunction([](void* app, tFuiFunctionArgs&) { fApp(app).fExitGame(); })})
        .fAddFunction({"webbrowserToOrvia", tVoidFunction(
                                                [](void* app, tFuiFunctionArgs&)
                                                {
                                                    // The page is handed to the system before the exit
                                                    // is requested, so the order of these two calls
                                                    // matters: the application must still be running to
                                                    // open it.
                                                    OsUtil::fOpenUrl(gOrviaWebAddress.mValue.fCStr());
                                                    fApp(app).fExitGame();
                                                })})
        .fAddFunction(fInt("GetNumLocalPlayers", [](tGameApp& app, tFuiFunctionArgs&)
                           { return static_cast<s32>(app.fLocalPlayerCount()); }))
        .fAddFunction(fInt("GetPlatformMaxLocalPlayers", [](tGameApp&, tFuiFunctionArgs&) { return 2; }))
        .fAddFunction(fInt("EnablePlayerLeaving",
                           [](tGameApp& app, tFuiFunctionArgs& args)
                           {
                               // The script's number is passed on as unsigned bits, so -1 arrives
                               // as 4294967295.
                               app.fSetPlayerLeavingEnabled(static_cast<u32>(args.fNextInt()));
                               return 0;
                           }))
        .fAddFunction(fInt("ForcePlayerLeave",
                           [](tGameApp& app, tFuiFunctionArgs& args)
                           {
                               const s32 bit = args.fNextInt();
                               // A negative number is dropped here because the cast would turn it
                               // into a huge bit index. Script gets 0 either way and cannot tell
                               // whether the request was passed on.
                               if (bit >= 0)
                               {
                                   app.fForcePlayerLeave(static_cast<u32>(bit));
                               }
                               return 0;
                           }))
        .fAddFunction({"GetProductName",
                       tTextFunction([](void* app, tFuiFunctionArgs&) { return fApp(app).fProductName(); })})
        .fAddFunction({"GetProductVersion", tTextFunction([](void* app, tFuiFunctionArgs&)
                                                          { return fApp(app).fProductVersion(); })})
        .fAddFunction(
            {"GetThemeControllingTeamPlayer",
             tObjectFunction(
                 [](void* app, tFuiFunctionArgs& args)
                 { return fPlayerObject(fApp(app).fGetThemeControllingTeamPlayer(args.fNextInt())); })})
        .fAddFunction(fInt("IsFinalCampaignLevel", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fIsFinalCampaignLevel() ? 1 : 0; }))
        .fAddFunction(fInt("DevMenuDefined", [](tGameApp&, tFuiFunctionArgs&) { return 1; }))
        .fAddFunction(fNothing("ShowPlatformStoreIcon"))
        .fAddFunction(fNothing("HidePlatformStoreIcon"))
        .fAddFunction(fNothing("ShowInternetDisconnectedError"))
        .fAddFunction(fInt("StreamingInstallPercentComplete",
                           [](tGameApp& app, tFuiFunctionArgs&) { return app.fStreamingInstallPercent(); }));
    // Comes last, when the class named by cDataStoreName already has its functions. From here on
    // script finds this application as "gameApp".
    store.fRegisterInstance("gameApp", cDataStoreName, this);
}
} // namespace Gav
