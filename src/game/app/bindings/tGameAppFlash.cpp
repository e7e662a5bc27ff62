// What the Flash UI reaches of the application: the data-store class of the application and its
// instance "gameApp", and the class of the players it hands out.

#include "game/app/tGameApp.hpp"
#include "engine/user/tUser.hpp"
#include "game/profile/tContentList.hpp"
#include "game/app/settings/tAppGraphicsSettings.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameLevelLoadState.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/os/OsUtil.hpp"
#include "engine/ui/DataTableFuiExports.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/app/script/LevelScriptExports.hpp"
#include "game/online/Orvia.hpp"
#include "game/player/script/PlayerFui.hpp"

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

// The pointer is the one fRegisterDataStore gave with the instance, a tGameApp* taken from this.
// The cast back is right only for exactly that type; a pointer to a base class could have another
// address.
tGameApp& fApp(void* instance)
{
    return *static_cast<tGameApp*>(instance);
}

// A null player gives an object with neither instance nor class, which is how the UI learns that
// there is no such player. For a real one the class is looked up by name at each call, so it must
// have been registered by then.
tDataStoreObject fPlayerObject(tPlayer* player)
{
    tDataStoreObject object;
    if (player != nullptr)
    {
        object.mInstance = player;
        object.mClass = tFuiDataStore::fInstance().fFindClass(tGameApp::cPlayerDataStoreName);
    }
    return object;
}

// An object of a registered class; an unregistered class gives the object without a class, and
// a null object the null object.
tDataStoreObject fObject(void* instance, const char* typeName)
{
    return Ekr::tFuiDataStore::fInstance().fObject(instance, typeName);
}

// Turns the path into plain text for the UI, without any lookup in the localisation tables.
tLocalizedString fPathText(const tFilePathPtr& path)
{
    return tLocalizedString::fFromCString(path.fCStr());
}

// Lets the integer functions below be written against tGameApp& in place of the store's untyped
// pointer. It takes a plain function pointer, so only lambdas without captures fit. Functions with
// other kinds of answers call fApp themselves.
tDataStoreFunction fInt(const char* name, s32 (*function)(tGameApp&, tFuiFunctionArgs&))
{
    return {name, tIntFunction([function](void* app, tFuiFunctionArgs& args)
                               { return function(fApp(app), args); })};
}

// Registers a name whose call is accepted and has no effect, so a movie that uses it still finds a
// function. Its arguments stay unread.
tDataStoreFunction fNothing(const char* name)
{
    return {name, tVoidFunction([](void*, tFuiFunctionArgs&) {})};
}
} // namespace

// Session mode 4 selects the first lobby; every other mode, and having no network at all, selects
// the second. So without a network the answer is entry 1 of the session's records, never entry 0.
tLobbyInfo& tGameApp::fLobbyInfo() noexcept
{
    return mNetwork && mNetwork->fSessionMode() == 4 ? fFirstLobbyInfo() : fSecondLobbyInfo();
}

// The network manager keeps the party and the game lobby; without one the session's records
// stand in.
tLobbyInfo& tGameApp::fFirstLobbyInfo() noexcept
{
    // Which record this is depends on mNetwork at the moment of the call. A reference kept across
    // fSetNetwork would go on naming the earlier record, so callers should ask again.
    return mNetwork ? mNetwork->fPartyLobby() : mSessionData->mLobbyInfos[0];
}

tLobbyInfo& tGameApp::fSecondLobbyInfo() noexcept
{
    return mNetwork ? mNetwork->fGameLobby() : mSessionData->mLobbyInfos[1];
}

// The inputs live in the session data, which must exist by the time this is called.
tRankingInputs& tGameApp::fRankingInputs() noexcept
{
    return mSessionData->mRankingInputs;
}

void tGameApp::fSetCurrentLevel(const tLevelLogicPtr& level)
{
    mCurrentLevel = level;
}

// Taken by value and moved into place, so a caller that moves its own pointer in hands the list
// over without a further copy of the pointer.
void tGameApp::fSetPendingContentList(tContentListPtr list)
{
    mPendingContentList = std::move(list);
}

// An empty pointer is allowed and takes the network away: the lobby functions then answer with the
// session's own records, and fStartGame has nobody to pass a lobby's level to.
void tGameApp::fSetNetwork(const tOZMNetworkPtr& network) noexcept
{
    mNetwork = network;
}

namespace
{
// Folds two cases, no player and a player without a choice, into one null, so callers test once.
// The level belongs to the player's data and should be used at once, not kept.
const tLevelUIData* fChosenLevel(const tPlayer* player) noexcept
{
    return player != nullptr ? player->fData().fSelectedLevel() : nullptr;
}
} // namespace

// Starts in one of two ways. A level in the second lobby's data is left to the network to start;
// otherwise the level chosen by the front-end player is loaded directly. With neither, the call
// does nothing.
void tGameApp::fStartGame()
{
    if (fSecondLobbyInfo().fLevelData().fHasLevel())
    {
        if (mNetwork)
        {
            mNetwork->fStartGame();
        }
        // Returns even when there is no network, so a level named by the lobby is never replaced
        // by the front-end player's own choice.
        return;
    }
    const tLevelUIData* level = fChosenLevel(fFrontEndPlayer());
    if (level == nullptr)
    {
        return;
    }
    tLevelLoadInfo record;
    // Fills the record from the level tables first; the two names are written afterwards, so those
    // of the choice are the ones that stay. The players are then set up from the finished record
    // before the load is requested with the same record.
    fGetLevelLoadInfo(record, level->mTableIndex, level->mRow);
    record.mTableName = level->mTableKey;
    record.mRowName = level->mLevelKey;
    fSetUpPlayersForLevel(record);
    fRequestLevelLoad(record);
}

// Gives the front-end player the start level of the debug table as the choice, so that fStartGame
// has something to load. With keepChoice an existing choice stays; without it, it is replaced.
void tGameApp::fChooseFirstDevelopmentLevel(bool keepChoice)
{
    tPlayer* const frontEnd = fFrontEndPlayer();
    const Ekr::s32 row = fFindStartLevelRow();
    // Nothing is chosen when the current level's map type is not 0, when there is no front-end
    // player, when a choice is to be kept, or when the start level has no row, which shows as a
    // negative number. Testing for the player here also makes the use of frontEnd at the end
    // valid.
    if (mCurrentLevelLoadInfo.mMapType != 0 || frontEnd == nullptr ||
        (keepChoice && fChosenLevel(frontEnd) != nullptr) || row < 0)
    {
        return;
    }
    tLevelLoadInfo first;
    fGetLevelLoadInfo(first, tLevelTables::cDebugMapType, row);
    // A record that came back without a row name cannot be offered as a level, and the earlier
    // choice, if there was one, stays as it was.
    if (first.mRowName.fEmpty())
    {
        return;
    }
    tLevelUIData level;
    level.mTableIndex = tLevelTables::cDebugMapType;
    level.mRow = row;
    // The keys are taken from the filled record, and fStartGame later copies them from the choice
    // into a record of its own, so the names make the whole round unchanged.
    level.mTableKey = first.mTableName;
    level.mLevelKey = first.mRowName;
    // Its row answers the level list as the campaign's entries do (its name, its pictures).
    level.mLevelTable =
        tLevelTable::fFindOrCreateByIndex(mDataTables[cLevelResourcesTable], level.mTableIndex);
    frontEnd->fData().fChooseLevel(level);
}

// Tells the key of the level the front-end player has chosen, which need not be the one loaded. It
// is looked up anew from table index and row, not taken from the stored mLevelKey, and is empty
// without a choice.
tStringPtr tGameApp::fCurrentLevelKey() const
{
    const tLevelUIData* level = fChosenLevel(fFrontEndPlayer());
    return level != nullptr ? fLevelNameInTable(level->mTableIndex, level->mRow) : tStringPtr();
}

// Prefers the front-end player's choice and falls back to the start level of the debug table. Both
// outputs are written in either case, so after false they hold the debug map type and a negative
// row; the caller must test the result before using them.
bool tGameApp::fCoopLevel(Ekr::s32& mapType, Ekr::s32& row)
{
    // A choice whose row is negative counts as no choice and takes the fallback as well.
    if (const tLevelUIData* level = fChosenLevel(fFrontEndPlayer()); level != nullptr && level->mRow >= 0)
    {
        mapType = level->mTableIndex;
        row = level->mRow;
        return true;
    }
    mapType = tLevelTables::cDebugMapType;
    row = fStartLevelRow();
    return row >= 0;
}

Ekr::Gui::tLoadScreen* tGameApp::fLoadScreen() const noexcept
{
    // Null while there is no load state; "GetLoadScreen" passes that on to the UI as the null
    // object.
    return mLevelLoadState ? mLevelLoadState->fLoadScreen() : nullptr;
}

// Registers the classes first and the instance last. The functions name the classes of the objects
// they hand out by text and look them up when they are called, so a class such as tLobbyInfo's may
// be registered after this, as long as it is there before a movie asks.
void tGameApp::fRegisterDataStore()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    PlayerFui::fAddMembers(store.fRegisterClass(cPlayerDataStoreName));
    // Registered without functions here; it gives the object answered by "currentLevel" a class to
    // carry.
    store.fRegisterClass(tLevelLogic::cDataStoreName);
    tGameAppSession::fAddFuiMembers(store.fRegisterClass(cSessionDataStoreName));
    store.fRegisterClass(cDataStoreName)
        .fAddFunction(fInt("playerCount", [](tGameApp& app, tFuiFunctionArgs&)
                           { return static_cast<s32>(app.fPlayers().fCount()); }))
        .fAddFunction({"player", tObjectFunction(
                                     [](void* app, tFuiFunctionArgs& args)
                                     {
                                         // A negative index is caught before the cast, which would
                                         // turn -1 into 4294967295, and gives the object without a
                                         // player.
                                         const s32 index = args.fNextInt();
                                         return fPlayerObject(
                                             index < 0 ? nullptr
                                                       : fApp(app).fPlayer(static_cast<u32>(index)));
                                     })})
        .fAddFunction(
            {"frontEndOrJoiningUser",
             tObjectFunction([](void* app, tFuiFunctionArgs&)
                             { return fObject(fApp(app).fFrontEndOrJoiningUser(), "class Ekr::tUser"); })})
        .fAddFunction({"currentLevel", tObjectFunction(
                                           [](void* app, tFuiFunctionArgs&) {
                                               return fObject(fApp(app).fCurrentLevel().fGetRawPtr(),
                                                              tLevelLogic::cDataStoreName);
                                           })})
        .fAddFunction(
            fInt("currentTeam", [](tGameApp& app, tFuiFunctionArgs&) { return app.fCurrentTeam(); }))
        .fAddFunction(fInt("reloadCurrentLevel",
                           [](tGameApp& app, tFuiFunctionArgs&)
                           {
                               // The functions that only act are still integer functions, so they
                               // have to return something; 0 is what these answer.
                               app.fReloadCurrentLevel();
                               return 0;
                           }))
        .fAddFunction(fInt("loadFrontEnd",
                           [](tGameApp& app, tFuiFunctionArgs&)
                           {
                               app.fLoadFrontEnd(0);
                               return 0;
                           }))
        .fAddFunction(fInt("setNetworkEnabled",
                           [](tGameApp& app, tFuiFunctionArgs& args)
                           {
                               // Can only switch networking on. An argument of 0, a missing
                               // network or one that is already enabled leaves everything as it
                               // is.
                               if (args.fNextInt() != 0 && app.fNetwork() &&
                                   !app.fNetwork()->fNetworkingEnabled())
                               {
                                   app.fNetwork()->fEnableNetworking();
                               }
                               return 0;
                           }))
        .fAddFunction({"UnitWaveIconPath", tTextFunction(
                                               [](void* app, tFuiFunctionArgs& args)
                                               {
                                                   // Two statements, so that the unit is surely read
                                                   // before the table. As arguments of one call, C++
                                                   // could read them in either order and swap the two
                                                   // names.
                                                   const tStringPtr unit(args.fNextString());
                                                   const tStringPtr table(args.fNextString());
                                                   return fPathText(fApp(app).fUnitWaveIconPath(unit, table));
                                               })})
        .fAddFunction({"GetLoadScreen", tObjectFunction(
                                            [](void* app, tFuiFunctionArgs&) {
                                                return fObject(fApp(app).fLoadScreen(),
                                                               tGameLevelLoadState::cLoadScreenDataStoreName);
                                            })})
        .fAddFunction({"GetCurrentLevelName", tTextFunction([](void* app, tFuiFunctionArgs&)
                                                            { return fApp(app).fCurrentLevelName(); })})
        .fAddFunction({"GetCurrentLevelLoadText", tTextFunction(
                                                      [](void* app, tFuiFunctionArgs&)
                                                      {
                                                          // When the check holds for the current level's
                                                          // record, the UI gets an empty text, and the level's
                                                          // own load text otherwise.
                                                          // "GetNextLevelLoadBackground" puts the same check
                                                          // to the next level's record to choose between its
                                                          // two pictures.
                                                          return fApp(app).fLevelLoadTextCheck(
                                                                     fApp(app).fCurrentLevelLoadInfo())
                                                                     ? tLocalizedString()
                                                                     : fApp(app).fCurrentLevelLoadText();
                                                      })})
        .fAddFunction(fInt("GetCurrentLevelIndex", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fCurrentLevelLoadInfo().mLevelIndex; }))
        .fAddFunction(fInt("GetCurrentLevelLoadTextPosition", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fCurrentLevelLoadTextPosition(); }))
        .fAddFunction({"GetNextLevelLoadBackground",
                       tTextFunction(
                           [](void* app, tFuiFunctionArgs&)
                           {
                               // Asks about the level to come, not the current one. The check and
                               // both pictures use this one record, so picture and level cannot
                               // come apart.
                               const tLevelLoadInfo& next = fApp(app).fNextLevelLoadInfo();
                               return fPathText(fApp(app).fLevelLoadTextCheck(next)
                                                    ? next.mLoadingBackground
                                                    : next.mLoadingStoryBackground);
                           })})
        .fAddFunction(
            {"gameAppSession",
             tObjectFunction([](void* app, tFuiFunctionArgs&)
                             { return fObject(&fApp(app).fSessionData().mSession, cSessionDataStoreName); })})
        .fAddFunction(
            {"lobbyInfo",
             tObjectFunction([](void* app, tFuiFunctionArgs&)
                             { return fObject(&fApp(app).fLobbyInfo(), tLobbyInfo::cDataStoreName); })})
        .fAddFunction(fInt("LevelNameReadyToRead",
                           [](tGameApp& app, tFuiFunctionArgs& args)
                           {
                               // Reads and writes under one name. With a number the value is
                               // stored first and the new one returned; without an argument the
                               // stored one is returned unchanged. A call with 1 answers 1, and so
                               // does a later call with no argument. "MainMenuIndex" works the
                               // same way.
                               if (args.fHasNextInt())
                               {
                                   app.mLevelNameReadyToRead = static_cast<u32>(args.fNextInt());
                               }
                               return static_cast<s32>(app.mLevelNameReadyToRead);
                           }))
        .fAddFunction(fInt("MainMenuIndex",
                           [](tGameApp& app, tFuiFunctionArgs& args)
                           {
                               if (args.fHasNextInt())
                               {
                                   app.mMainMenuIndex = args.fNextInt();
                               }
                               return app.mMainMenuIndex;
                           }))
        .fAddFunction(fInt("GetPlatformId", [](tGameApp&, tFuiFunctionArgs&) { return 0; }))
        .fAddFunction(fInt("isOnlineMode", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fCurrentLevelLoadInfo().mGameMode.fIsNetworked() ? 1 : 0; }))
        .fAddFunction(fInt("IsSplitScreen", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fLocalPlayerCount() > 1 ? 1 : 0; }))
        .fAddFunction(fInt("HasNonMatchingOrviaId", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fHasNonMatchingOrviaId() ? 1 : 0; }))
        .fAddFunction(fInt("showHUDTimer",
                           [](tGameApp& app, tFuiFunctionArgs&) {
                               return app.fCurrentLevelLoadInfo().mGameMode.fHas(tGameMode::cVersus |
                                                                                 tGameMode::cSurvival)
                                          ? 1
                                          : 0;
                           }))
        .fAddFunction(fInt("exitOnlineGame",
                           [](tGameApp& app, tFuiFunctionArgs&)
                           {
                               // Answers 1 however the exit went, since fExitOnlineGame's outcome
                               // is not passed on.
                               app.fExitOnlineGame();
                               return 1;
                           }))
        .fAddFunction(
            {"exitGame", tVoidFunction([](void* app, tFuiFunctionArgs&) { fApp(app).fExitGame(); })})
        .fAddFunction({"webbrowserToOrvia", tVoidFunction(
                                                [](void* app, tFuiFunctionArgs&)
                                                {
                                                    // The page is opened while the game is still
                                                    // running, and the exit is asked for last.
                                                    OsUtil::fOpenUrl(gOrviaWebAddress.mValue.fCStr());
                                                    fApp(app).fExitGame();
                                                })})
        .fAddFunction(fInt("DisplayOrviaPCInstallFail",
                           [](tGameApp&, tFuiFunctionArgs&) { return Online::fOrviaIsRunning() ? 0 : 1; }))
        .fAddFunction(fInt("GetNumLocalPlayers", [](tGameApp& app, tFuiFunctionArgs&)
                           { return static_cast<s32>(app.fLocalPlayerCount()); }))
        .fAddFunction(fInt("GetPlatformMaxLocalPlayers", [](tGameApp&, tFuiFunctionArgs&) { return 2; }))
        .fAddFunction(fInt("EnablePlayerLeaving",
                           [](tGameApp& app, tFuiFunctionArgs& args)
                           {
                               app.fSetPlayerLeavingEnabled(static_cast<u32>(args.fNextInt()));
                               return 0;
                           }))
        .fAddFunction(fInt("ForcePlayerLeave",
                           [](tGameApp& app, tFuiFunctionArgs& args)
                           {
                               const s32 bit = args.fNextInt();
                               // Negative numbers are dropped without a word, as the cast would
                               // otherwise pass -1 on as 4294967295. The answer is 0 in both
                               // cases, so the UI cannot tell them apart.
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
        .fAddFunction({"AudioEvent", tVoidFunction([](void* app, tFuiFunctionArgs& args)
                                                   { fApp(app).fAudioEvent(args.fNextString().c_str()); })})
        .fAddFunction(
            {"GetThemeControllingTeamPlayer",
             tObjectFunction(
                 [](void* app, tFuiFunctionArgs& args)
                 { return fPlayerObject(fApp(app).fGetThemeControllingTeamPlayer(args.fNextInt())); })})
        .fAddFunction(fInt("IsFinalCampaignLevel", [](tGameApp& app, tFuiFunctionArgs&)
                           { return app.fIsFinalCampaignLevel() ? 1 : 0; }))
        .fAddFunction({"GetMultiplayerCustomizeTableView",
                       tObjectFunction(
                           [](void* app, tFuiFunctionArgs&) {
                               // Only the bare pointer goes to the UI, and the store's object does
                               // not keep the view alive; that is up to the application's side.
                               return fObject(fApp(app).fRowView(cMultiplayerCustomizeView).fGetRawPtr(),
                                              cDataTableViewFuiName);
                           })})
        .fAddFunction(fInt("StartGame",
                           [](tGameApp& app, tFuiFunctionArgs&)
                           {
                               app.fStartGame();
                               return 0;
                           }))
        .fAddFunction({"currentGameMode", tObjectFunction(
                                              [](void* app, tFuiFunctionArgs&)
                                              {
                                                  // The record's own mode: the UI's setters change the
                                                  // current level's.
                                                  return fObject(&fApp(app).mCurrentLevelLoadInfo.mGameMode,
                                                                 LevelScriptExports::cGameModeDataStoreName);
                                              })})
        .fAddFunction({"ProfileGraphicsSettingsForScript",
                       tObjectFunction(
                           [](void* app, tFuiFunctionArgs&) {
                               // This pointer comes back as the instance in the functions that
                               // tAppGraphicsSettings::fExportDataStore registers, where it is
                               // cast without a check. The object and the class name beside it
                               // therefore have to be changed together.
                               return fObject(&fApp(app).fSessionData().mGraphicsSettings,
                                              tAppGraphicsSettings::cDataStoreName);
                           })})
        .fAddFunction(fInt("DevMenuDefined", [](tGameApp&, tFuiFunctionArgs&) { return 1; }))
        .fAddFunction(
            {"SetInitial3DUIState", tVoidFunction([](void* app, tFuiFunctionArgs& args)
                                                  { fApp(app).mInitial3DUIState = args.fNextInt(); })})
        .fAddFunction(
            fInt("IsPaused", [](tGameApp& app, tFuiFunctionArgs&) { return app.fIsPaused() ? 1 : 0; }))
        .fAddFunction(
            {"CurrentLevelKey",
             tTextFunction([](void* app, tFuiFunctionArgs&)
                           { return tLocalizedString::fFromCString(fApp(app).fCurrentLevelKey().fCStr()); })})
        .fAddFunction({"FindLocalPlayerWithGameControlPressed",
                       tObjectFunction(
                           [](void* app, tFuiFunctionArgs& args) {
                               return fObject(fApp(app).fFindWithGameControlPressed(args.fNextInt(), true),
                                              "class Ekr::tUser");
                           })})
        .fAddFunction(fNothing("ShowPlatformStoreIcon"))
        .fAddFunction(fNothing("HidePlatformStoreIcon"))
        .fAddFunction(fNothing("ShowInternetDisconnectedError"))
        .fAddFunction(fInt("StreamingInstallPercentComplete",
                           [](tGameApp& app, tFuiFunctionArgs&) { return app.fStreamingInstallPercent(); }));
    // Comes last, once the class has its functions. The pointer given here is what fApp casts back
    // on each call, so the application has to stay alive for as long as a movie can reach
    // "gameApp".
    store.fRegisterInstance("gameApp", cDataStoreName, this);
}
} // namespace Gav
