// What scripts reach of the application through "GameApp": the level requests, the timed
// callbacks, the level's kept resources, the unit-table look-ups, the sound settings, the
// players and rewinds.

#include "game/app/tGameApp.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/session/tRewindSave.hpp"

#include "game/app/bindings/GameScriptExport.hpp"
#include "game/player/script/PlayerProfileScript.hpp"
#include "game/player/script/PlayerBarrageScript.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/script/PlayerScript.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioSystem.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>
#include <optional>

namespace Gav
{
namespace
{
bool fIntArg(HSQUIRRELVM vm, SQInteger index, Ekr::s32& value)
{
    SQInteger number = 0;
    if (sq_getinteger(vm, index, &number) < 0)
    {
        return false;
    }
    value = static_cast<Ekr::s32>(number);
    return true;
}

// LoadLevel(map type, row[, function(record)]): the function may change the record before it is
// requested; it runs with the application's instance as its environment.
SQInteger fScriptLoadLevel(HSQUIRRELVM vm)
{
    tGameApp* app = tGameApp::fInstance();
    Ekr::s32 mapType = 0;
    Ekr::s32 row = 0;
    if (app == nullptr || !fIntArg(vm, 2, mapType) || !fIntArg(vm, 3, row))
    {
        return sq_throwerror(vm, "LoadLevel takes a map type and a row");
    }
    Ekr::tScriptFunction adjust;
    if (sq_gettop(vm) >= 4 && (sq_gettype(vm, 4) == OT_CLOSURE || sq_gettype(vm, 4) == OT_NATIVECLOSURE))
    {
        HSQOBJECT environment;
        HSQOBJECT closure;
        sq_getstackobj(vm, 1, &environment);
        sq_getstackobj(vm, 4, &closure);
        adjust = Ekr::tScriptFunction(vm, environment, closure);
    }
    if (app->fScriptLevelLoadsHeld())
    {
        Ekr::fLogRaw(0, "LoadLevel(%d, %d) left: the network session starts the match\n",
                     static_cast<int>(mapType), static_cast<int>(row));
        return 0;
    }
    app->fLoadLevel(mapType, row, adjust);
    return 0;
}

// AddTimedCallback(seconds, function[, pausable]) and AddPausableTimedCallback(seconds, function).
SQInteger fAddTimedCallback(HSQUIRRELVM vm, bool alwaysPausable)
{
    tGameApp* app = tGameApp::fInstance();
    SQFloat seconds = 0.0f;
    HSQOBJECT environment;
    HSQOBJECT closure;
    if (app == nullptr || sq_gettop(vm) < 3 || sq_getfloat(vm, 2, &seconds) < 0 ||
        sq_getstackobj(vm, 1, &environment) < 0 || sq_getstackobj(vm, 3, &closure) < 0 ||
        (sq_gettype(vm, 3) != OT_CLOSURE && sq_gettype(vm, 3) != OT_NATIVECLOSURE))
    {
        return sq_throwerror(vm, "AddTimedCallback takes a time and a function");
    }
    SQBool pausable = alwaysPausable ? SQTrue : SQFalse;
    if (!alwaysPausable && sq_gettop(vm) >= 4)
    {
        sq_getbool(vm, 4, &pausable);
    }
    app->fAddTimedCallback(static_cast<Ekr::f32>(seconds), Ekr::tScriptFunction(vm, environment, closure),
                           pausable != SQFalse);
    return 0;
}

SQInteger fScriptAddTimedCallback(HSQUIRRELVM vm)
{
    return fAddTimedCallback(vm, false);
}

SQInteger fScriptAddPausableTimedCallback(HSQUIRRELVM vm)
{
    return fAddTimedCallback(vm, true);
}

// ForEachPlayer(f, v): f(player, v) for every player, in list order.
SQInteger fScriptForEachPlayer(HSQUIRRELVM vm)
{
    tGameApp* app = tGameApp::fInstance();
    if (app == nullptr || sq_gettop(vm) < 2 ||
        (sq_gettype(vm, 2) != OT_CLOSURE && sq_gettype(vm, 2) != OT_NATIVECLOSURE))
    {
        return sq_throwerror(vm, "ForEachPlayer takes a function");
    }
    HSQOBJECT environment;
    HSQOBJECT closure;
    sq_getstackobj(vm, 1, &environment);
    sq_getstackobj(vm, 2, &closure);
    const Ekr::tScriptFunction function(vm, environment, closure);
    const Ekr::tScriptObject value =
        sq_gettop(vm) >= 3 ? Ekr::tScriptObject(vm, SQInteger{3}) : Ekr::tScriptObject();
    // A player the function removes must not end the walk early or skip another: the list is
    // walked over the players held when it started.
    const Ekr::tGrowableArray<tPlayerPtr> players = app->fPlayers();
    for (const tPlayerPtr& player : players)
    {
        function.fCall(player.fGetRawPtr(), value);
    }
    return 0;
}

tGameMode fScriptGameMode(tGameApp* app)
{
    return app->fCurrentLevelLoadInfo().mGameMode;
}

// The level script's instance, held by the level's entity.
Ekr::tScriptObject fScriptCurrentLevelGet(tGameApp& app)
{
    const Ekr::tEntity* const owner = app.fCurrentLevel() ? app.fCurrentLevel()->fOwnerEntity() : nullptr;
    return owner != nullptr ? owner->fLogicHolder().fScriptObject() : Ekr::tScriptObject();
}

// The native level logic behind the script object becomes the current level; anything else
// leaves no current level.
void fScriptCurrentLevelSet(tGameApp& app, const Ekr::tScriptObject& level)
{
    app.fSetCurrentLevel(tLevelLogicPtr(Ekr::fScriptInstancePointer<tLevelLogic>(level)));
}

Ekr::s32 fScriptSpawningCurrentLevel(tGameApp* app)
{
    return app->fSpawningCurrentLevel() ? 1 : 0;
}

bool fScriptHasInvite(tGameApp* app)
{
    return static_cast<bool>(app->fPendingInvite());
}

bool fScriptSetPlayerLocalUser(tGameApp*, Ekr::s32, Ekr::s32)
{
    return false;
}

Ekr::tUser* fScriptGetLocalUser(tGameApp*, Ekr::s32 index)
{
    const auto& users = Ekr::tUser::fLocalUsers();
    return index >= 0 && static_cast<Ekr::u32>(index) < users.fCount()
               ? users[static_cast<Ekr::u32>(index)].fGetRawPtr()
               : nullptr;
}

// The player whose controller reports `button` down in control profile `a` at input filter
// level `b`.
tPlayer* fScriptAnyPlayerWithButtonDown(tGameApp* app, Ekr::s32 localOnly, Ekr::s32 a, Ekr::s32 b,
                                        Ekr::s32 button)
{
    return app->fAnyPlayerWithButtonDown(localOnly != 0, static_cast<Ekr::u32>(a),
                                         static_cast<Ekr::u32>(button), b);
}

Ekr::tUser* fScriptFindLocalUserWithGameControlPressed(tGameApp* app, Ekr::s32 action)
{
    return app->fFindWithGameControlPressed(action, false);
}

Ekr::s32 fScriptIsLocalGamepadButtonDown(tGameApp*, Ekr::s32 action)
{
    return tGameApp::fIsLocalGamepadButtonDown(action) ? 1 : 0;
}

Ekr::s32 fScriptLocalUserCount(tGameApp*)
{
    return static_cast<Ekr::s32>(Ekr::tUser::fLocalUsers().fCount());
}

Ekr::s32 fScriptWhichUser(tGameApp*, Ekr::tUser* user)
{
    const auto& users = Ekr::tUser::fLocalUsers();
    for (Ekr::u32 index = 0; user != nullptr && index < users.fCount(); ++index)
    {
        if (users[index].fGetRawPtr() == user)
        {
            return static_cast<Ekr::s32>(index);
        }
    }
    return -1;
}

Ekr::s32 fScriptGetDifficulty(tGameApp* app)
{
    return app->fCurrentLevelLoadInfo().mDifficulty;
}

Ekr::s32 fScriptGetChallengeMode(tGameApp* app)
{
    return app->fCurrentLevelLoadInfo().mChallengeMode;
}

// The game's pause: the scene graph, the sound of pausing or resuming, the engine's pause.
// Players have no in-game menus yet, so no menu hears of it.
void fScriptPause(tGameApp* app, bool pause, const Ekr::tScriptObject&)
{
    app->fPause(pause);
    if (app->fAudio() && app->fAudio()->fGlobalSource())
    {
        app->fAudio()->fGlobalSource()->fPostEvent(pause ? tGameApp::cPauseSoundEvent
                                                         : tGameApp::cResumeSoundEvent);
    }
}

bool fScriptPaused(tGameApp* app)
{
    return app->fIsPaused();
}

Ekr::tLocalizedString fScriptCurrentLevelDisplayName(tGameApp* app)
{
    return app->fCurrentLevelLoadInfo().mMapDisplayName;
}

Ekr::s32 fScriptNumLevelsInTable(tGameApp* app, Ekr::s32 mapType)
{
    return static_cast<Ekr::s32>(app->fNumLevelsInTable(mapType));
}

// No hero carries a reward list yet: no campaign reads as complete.
Ekr::s32 fScriptIsCampaignComplete(tGameApp*, Ekr::s32, tPlayer*)
{
    return 0;
}

Ekr::tStringPtr fScriptLevelNameInTable(tGameApp* app, Ekr::s32 mapType, Ekr::s32 row)
{
    return app->fLevelNameInTable(mapType, row);
}

tLevelLoadInfo fScriptGetLevelLoadInfo(tGameApp* app, Ekr::s32 mapType, Ekr::s32 row)
{
    tLevelLoadInfo record;
    app->fGetLevelLoadInfo(record, mapType, row);
    return record;
}

tLevelLoadInfo fScriptCurrentLevelLoadInfo(tGameApp* app)
{
    return app->fCurrentLevelLoadInfo();
}

tLevelLoadInfo fScriptNextLevelLoadInfo(tGameApp* app)
{
    return app->fNextLevelLoadInfo();
}

constexpr Ekr::s32 cDebugMapType = 5;

Ekr::s32 fScriptDebugLevelCount(tGameApp* app)
{
    return static_cast<Ekr::s32>(app->fNumLevelsInTable(cDebugMapType));
}

Ekr::tStringPtr fScriptDebugLevelName(tGameApp* app, Ekr::s32 row)
{
    return app->fLevelNameInTable(cDebugMapType, row);
}

Ekr::tDevVarBool gCantLose("AAACheats_CantLose", false);
Ekr::tDevVarBool gDisableRewindMenu("Debug_UI_DisableRewindMenu", false);
Ekr::tDevVarBool gDisableGamercardView("Debug_UI_DisableGamercardView", false);
Ekr::tDevVarBool gDebugMainMenuEnabled("Debug_DebugMainMenuEnabled", false);
Ekr::tDevVarBool gFastBootupScreens("Debug_FastBootupScreens", false);

template <Ekr::tDevVarBool* Switch>
Ekr::s32 fScriptSwitch(tGameApp*)
{
    return *Switch ? 1 : 0;
}

void fScriptAudioEvent(tGameApp* app, const char* event)
{
    app->fAudioEvent(event);
}

void fScriptMusicEvent(tGameApp* app, const char* event)
{
    app->fMusicEvent(event);
}

void fScriptSetAudioParam(tGameApp* app, const char* name, Ekr::f32 value)
{
    app->fSetAudioParam(name, value);
}

// With an invitation pending, the session joins its session and the invitation is used up.
Ekr::s32 fScriptJoinInviteSession(tGameApp* app)
{
    if (!app->fPendingInvite())
    {
        return 0;
    }
    app->fSessionData().mSession.fJoinInviteSession(app->fInviteId());
    app->fClearPendingInvite();
    return 1;
}

void fScriptClearInvite(tGameApp* app)
{
    app->fClearPendingInvite();
}

void fScriptFireInviteEvent(tGameApp* app)
{
    app->fFireInviteEvent();
}

tGameAppSession* fScriptGameAppSession(tGameApp* app)
{
    return &app->fSessionData().mSession;
}

// AC130BarrageData(viewport): a table of what the viewport's camera shows: "northAngle" (the
// heading of the view on the ground plane, atan2 of its x over its z) and "position" (the
// eye); on a mini-game level also "timeLeft", the level's mini-game time; elsewhere, when the
// viewport's player has a current barrage, "barrageData" (the barrage) and "progress" (its
// progress). Null for a viewport the screen does not have.
// The player whose user looks through the viewport; null when none does.
const tPlayer* fPlayerOfViewport(const tGameApp& app, Ekr::s32 viewport)
{
    for (Ekr::u32 i = 0; i < app.fPlayers().fCount(); ++i)
    {
        const tPlayer* player = app.fPlayers()[i].fGetRawPtr();
        if (player != nullptr && player->fUserPtr() != nullptr &&
            player->fUserPtr()->fViewportIndex() == viewport)
        {
            return player;
        }
    }
    return nullptr;
}

SQInteger fScriptAC130BarrageData(HSQUIRRELVM vm)
{
    tGameApp* const app = tGameApp::fInstance();
    Ekr::s32 index = 0;
    if (app == nullptr || !fIntArg(vm, 2, index))
    {
        return sq_throwerror(vm, "AC130BarrageData takes a viewport index");
    }
    Ekr::Gfx::tAppScreen* const screen = app->fScreen().fGetRawPtr();
    if (screen == nullptr || index < 0 || static_cast<Ekr::u32>(index) >= screen->fViewportCount())
    {
        sq_pushnull(vm);
        return 1;
    }
    const Ekr::Gfx::tTripod& tripod = screen->fViewport(static_cast<Ekr::u32>(index))->fCamera().fTripod();
    Ekr::f32 dx = tripod.mLookAt.x - tripod.mEye.x;
    Ekr::f32 dz = tripod.mLookAt.z - tripod.mEye.z;
    const Ekr::f32 length = std::sqrt(dx * dx + dz * dz);
    if (std::fabs(length) <= 1e-6f)
    {
        dx = 0.0f;
        dz = 1.0f;
    }
    else
    {
        dx /= length;
        dz /= length;
    }
    sq_newtable(vm);
    const tLevelLogicPtr& level = app->fCurrentLevel();
    if (level && level->fMapType() == tLevelLogic::cMapTypeMiniGame)
    {
        sq_pushstring(vm, "timeLeft", -1);
        sq_pushfloat(vm, level->fMiniGameTime());
        sq_newslot(vm, -3, SQFalse);
    }
    else if (const tPlayer* player = fPlayerOfViewport(*app, index))
    {
        const tBarrageController* controller = player->fBarrageControllerPtr();
        const tBarrageRef barrage = controller ? controller->fCurrent() : tBarrageRef();
        if (tBarrage* native = barrage.fNative())
        {
            sq_pushstring(vm, "barrageData", -1);
            // A table barrage has no script instance of its own: script sees it through a new one.
            if (barrage.fScriptObject().fIsNull())
            {
                Ekr::fPushCountedScriptInstance(vm, native);
            }
            else
            {
                sq_pushobject(vm, barrage.fScriptObject().fGetObject());
            }
            sq_newslot(vm, -3, SQFalse);
            sq_pushstring(vm, "progress", -1);
            sq_pushfloat(vm, native->fProgress());
            sq_newslot(vm, -3, SQFalse);
        }
    }
    sq_pushstring(vm, "northAngle", -1);
    sq_pushfloat(vm, std::atan2(dx, dz));
    sq_newslot(vm, -3, SQFalse);
    sq_pushstring(vm, "position", -1);
    Ekr::fPushScriptCopy<Ekr::Math::tVec3f>(vm, tripod.mEye);
    sq_newslot(vm, -3, SQFalse);
    return 1;
}

Ekr::s32 fScriptFromSaveGame(tGameApp* app)
{
    return app->fFromSaveGame() ? 1 : 0;
}

void fScriptSetBrightness(tGameApp* app, Ekr::f32 brightness)
{
    if (app->fScreen())
    {
        app->fScreen()->fSetGamma(brightness);
    }
}

Ekr::Math::tRect fScriptComputeScreenSafeRect(tGameApp*)
{
    return Ekr::Gfx::tAppScreen::fComputeSafeRect();
}

// Without a screen the rectangle is empty.
Ekr::Math::tRect fScriptComputeScreenUnsafeRect(tGameApp* app)
{
    return app->fScreen() ? app->fScreen()->fComputeUnsafeRect() : Ekr::Math::tRect();
}

// A local user's machine hosts when it hosts the session; a remote user's when it does not.
bool fScriptIsUserHost(tGameApp* app, Ekr::tUser* user)
{
    const bool host = !app->fNetwork() || app->fNetwork()->fIsGameSessionHost();
    return user != nullptr && user->fIsLocal() ? host : !host;
}

// Rewinds are for the campaign map types unless the level switched them off ("TutDisableRewind").
bool fScriptRewindEnabled(tGameApp* app)
{
    const tLevelLogicPtr& level = app->fCurrentLevel();
    return level && level->fRewindLock() == 0 &&
           static_cast<Ekr::u32>(level->fMapType()) >=
               static_cast<Ekr::u32>(tLevelLoadInfo::cFirstCampaignMapType);
}

Ekr::s32 fScriptOneManArmy(tGameApp* app)
{
    const tLevelLoadInfo& record = app->fCurrentLevelLoadInfo();
    return record.mMapType == 3 && record.mChallengeMode == 4 ? 1 : 0;
}

Ekr::s32 fScriptGetPlatformId(tGameApp*)
{
    return 0;
}

Ekr::s32 fScriptIsCampaign(Ekr::s32 mapType)
{
    return static_cast<Ekr::u32>(mapType) >= static_cast<Ekr::u32>(tLevelLoadInfo::cFirstCampaignMapType) ? 1
                                                                                                          : 0;
}

Ekr::tLocalizedString fScriptGetProductName(tGameApp* app)
{
    return app->fProductName();
}

Ekr::tLocalizedString fScriptGetProductVersion(tGameApp* app)
{
    return app->fProductVersion();
}

Ekr::s32 fScriptGetNumLocalPlayers(tGameApp* app)
{
    return static_cast<Ekr::s32>(app->fLocalPlayerCount());
}

void fScriptLoadFrontEnd(tGameApp* app)
{
    app->fLoadFrontEnd(0);
}

void fScriptReloadCurrentLevel(tGameApp* app)
{
    app->fReloadCurrentLevel();
}

void fScriptSetMusicVolume(tGameApp* app, Ekr::f32 volume)
{
    app->fSetMusicVolume(volume);
}

void fScriptSetSfxVolume(tGameApp* app, Ekr::f32 volume)
{
    app->fSetSfxVolume(volume);
}

void fScriptSetHUDVolume(tGameApp* app, Ekr::f32 volume)
{
    app->fSetHUDVolume(volume);
}

// Scripts pass the mode as a signed integer: a negative one is as far out of range as 3.
void fScriptSetListeningMode(tGameApp* app, Ekr::s32 mode)
{
    app->fSetListeningMode(static_cast<Ekr::u32>(mode));
}

// AddLevelResource(path): the level keeps the file while it runs.
bool fScriptAddLevelResource(tGameApp* app, const Ekr::tFilePathPtr& path)
{
    return app->fAddFlashRoot(path, tGameApp::cFlashRootLevel);
}

Ekr::tFilePathPtr fScriptUnitWaveIconPath(tGameApp* app, const Ekr::tStringPtr& unitId,
                                          const Ekr::tStringPtr& table)
{
    return app->fUnitWaveIconPath(unitId, table);
}

Ekr::tLocalizedString fScriptUnitPurchaseText(tGameApp* app, const Ekr::tStringPtr& unitId,
                                              const Ekr::tStringPtr& table, Ekr::s32 cost)
{
    return app->fUnitPurchaseText(unitId, table, cost);
}

void fScriptSetUnitUpgradeProgressionTable(tGameApp* app, const Ekr::tFilePathPtr& path)
{
    app->fSetUnitUpgradeProgressionTable(path);
}
Ekr::s32 fScriptStartLevelRow(tGameApp* app)
{
    return app->fStartLevelRow();
}
bool fScriptIsHeadless(tGameApp*)
{
    return tGameApp::fIsHeadless();
}

// Players: script holds each through its one instance, cut off when the player goes.
tPlayer* fScriptFrontEndPlayer(tGameApp* app)
{
    return app->fFrontEndPlayer();
}

tPlayer* fScriptSecondaryPlayer(tGameApp* app)
{
    return app->fSecondaryPlayer();
}

Ekr::s32 fScriptPlayerCount(tGameApp* app)
{
    return static_cast<Ekr::s32>(app->fPlayers().fCount());
}

tPlayer* fScriptGetPlayer(tGameApp* app, Ekr::s32 index)
{
    return index < 0 ? nullptr : app->fPlayer(static_cast<Ekr::u32>(index));
}

Ekr::s32 fScriptWhichPlayer(tGameApp* app, Ekr::tUser* user)
{
    return app->fWhichPlayer(user);
}

tPlayer* fScriptGetPlayerByUser(tGameApp* app, Ekr::tUser* user)
{
    return app->fGetPlayerByUser(user);
}

// Rewind(user, wave[, level time]): the level time is the level clock at which the script asks
// (its clock's tick), which dates the rewind; without it the rewind is dated at the frame's end.
SQInteger fScriptRewind(HSQUIRRELVM vm)
{
    tGameApp* app = tGameApp::fInstance();
    Ekr::s32 wave = 0;
    if (app == nullptr || sq_gettop(vm) < 3 || !fIntArg(vm, 3, wave))
    {
        return sq_throwerror(vm, "Rewind takes a user and a wave index");
    }
    std::optional<Ekr::f32> askedAt;
    SQFloat levelTime = 0.0f;
    if (sq_gettop(vm) >= 4 && sq_getfloat(vm, 4, &levelTime) >= 0)
    {
        askedAt = static_cast<Ekr::f32>(levelTime);
    }
    app->fRewind(Ekr::fScriptInstancePointer<Ekr::tUser>(vm, 2), wave, askedAt);
    return 0;
}

Ekr::s32 fScriptHighestRewindableWaveIndex(tGameApp* app)
{
    return app->fCurrentLevelLoadInfo().mHighestRewindableWaveIndex;
}

Ekr::s32 fScriptSingleScreenCoopGet(tGameApp& app)
{
    return app.fSingleScreenCoop() ? 1 : 0;
}

void fScriptSingleScreenCoopSet(tGameApp& app, Ekr::s32 on)
{
    app.fSetSingleScreenCoop(on != 0);
}

Ekr::s32 fScriptSingleScreenControlIndexGet(tGameApp& app)
{
    return app.fSingleScreenControlIndex();
}

void fScriptSingleScreenControlIndexSet(tGameApp& app, Ekr::s32 index)
{
    app.fSetSingleScreenControlIndex(index);
}

// Null for an index without a preview.
Ekr::tScriptObject fScriptRewindPreview(tGameApp* app, Ekr::s32 index)
{
    tSaveGameRewindPreview* const preview = app->fRewindPreview(index);
    return preview == nullptr ? Ekr::tScriptObject()
                              : preview->fScriptInstance(Ekr::tScriptVm::fInstance().fVm());
}

Ekr::s32 fPreviewMoney(tSaveGameRewindPreview* preview)
{
    return preview->mMoney;
}
void fPreviewSetMoney(tSaveGameRewindPreview* preview, Ekr::s32 money)
{
    preview->mMoney = money;
}

Ekr::s32 fPreviewMoneyPlayer2(tSaveGameRewindPreview* preview)
{
    return preview->mMoneyPlayer2;
}
void fPreviewSetMoneyPlayer2(tSaveGameRewindPreview* preview, Ekr::s32 money)
{
    preview->mMoneyPlayer2 = money;
}

Ekr::s32 fPreviewTickets(tSaveGameRewindPreview* preview)
{
    return preview->mTickets;
}
void fPreviewSetTickets(tSaveGameRewindPreview* preview, Ekr::s32 tickets)
{
    preview->mTickets = tickets;
}

Ekr::s32 fPreviewTurretCount(tSaveGameRewindPreview* preview)
{
    return static_cast<Ekr::s32>(preview->mTurrets.fCount());
}

// The record itself, which the preview keeps owning; null outside the list.
Ekr::tScriptObject fPreviewTurret(tSaveGameRewindPreview* preview, Ekr::s32 index)
{
    tSaveGameRewindPreviewTurret* turret = preview->fTurret(index);
    return turret != nullptr ? Ekr::fMakeScriptInstance(Ekr::fCurrentScriptVm(), turret)
                             : Ekr::tScriptObject();
}

Ekr::tStringPtr fTurretUnitId(tSaveGameRewindPreviewTurret* turret)
{
    return turret->mUnitId;
}
void fTurretSetUnitId(tSaveGameRewindPreviewTurret* turret, const Ekr::tStringPtr& id)
{
    turret->mUnitId = id;
}
Ekr::Math::tVec2f fTurretPosition(tSaveGameRewindPreviewTurret* turret)
{
    return turret->mPosition;
}
void fTurretSetPosition(tSaveGameRewindPreviewTurret* turret, const Ekr::Math::tVec2f& position)
{
    turret->mPosition = position;
}
Ekr::tStringPtr fTurretCountry(tSaveGameRewindPreviewTurret* turret)
{
    return turret->mCountry;
}
void fTurretSetCountry(tSaveGameRewindPreviewTurret* turret, const Ekr::tStringPtr& country)
{
    turret->mCountry = country;
}

bool fScriptErrorDialogConfirm(tGameApp* app, Ekr::s32 kind, Ekr::s32 choice, Ekr::tUser* user)
{
    return app->fErrorDialogConfirm(static_cast<Ekr::u32>(kind), choice, user);
}

Ekr::tUser* fScriptPlayerUser(tPlayer* player)
{
    return player->fUserPtr();
}

Ekr::s32 fScriptPlayerTeam(tPlayer* player)
{
    return player->fTeam();
}

// The player's lock into a unit: the level's unit of that name, or the unit given (null does
// nothing); the unit's logic, null without one.
tUnitLogic* fScriptLockInUnit(tPlayer* player, const Ekr::tStringPtr& name)
{
    Ekr::tLogic* const logic = player->fLockInUnit(name);
    return logic != nullptr ? tUnitLogic::fFromEntity(logic->fOwnerEntity()) : nullptr;
}

void fScriptLockInUnitDirect(tPlayer* player, tUnitLogic* unit)
{
    player->fLockInUnitDirect(unit != nullptr ? unit->fOwnerEntity() : nullptr);
}

// The player's index in the application's player list; -1 when it is not in it.
Ekr::s32 fScriptPlayerIndex(tPlayer* player)
{
    const tGameApp* const app = tGameApp::fInstance();
    return app != nullptr ? app->fPlayerIndex(player) : -1;
}

// The unit the player uses; null without one.
tUnitLogic* fScriptCurrentUnit(tPlayer* player)
{
    const Ekr::tLogic* const logic = player->fCurrentUnitLogic();
    return logic != nullptr ? tUnitLogic::fFromEntity(logic->fOwnerEntity()) : nullptr;
}

// A new empty table while index + 1 is below the row count of the game's data table 7 (its
// first table); a null object past it or without the table.
Ekr::tScriptObject fGetUnlockedUnitIDs(tPlayer*, Ekr::s32 index)
{
    const tGameApp* const app = tGameApp::fInstance();
    const Ekr::lip::tDataTableFile* const file = app != nullptr ? app->fLevelTable(7) : nullptr;
    const Ekr::lip::tDataTable* const table = file != nullptr ? file->fTable(0) : nullptr;
    if (table == nullptr || index < 0 ||
        static_cast<Ekr::s64>(index) + 1 >= static_cast<Ekr::s64>(table->fRowCount()))
    {
        return Ekr::tScriptObject();
    }
    return Ekr::tScriptTable(Ekr::tScriptVm::fInstance().fVm());
}

// The UI's shared colours (red, green, blue, alpha). Scripts get instances that refer to this
// storage, not copies: a script that changes a component changes it for every later reader.
Ekr::Math::tVec4f gColorDirtyWhite(0.9f, 0.8f, 0.6f, 1.0f);
Ekr::Math::tVec4f gColorCleanWhite(1.0f, 1.0f, 1.0f, 1.0f);
Ekr::Math::tVec4f gColorLockedGreen(0.6f, 0.7f, 0.6f, 1.0f);
Ekr::Math::tVec4f gColorSuspendedBlue(0.557f, 0.855f, 1.0f, 1.0f);
} // namespace

void tGameApp::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    tGameAppBase::fExportScriptInterface(vm);
    // The game's flag enumerations for scripts; the application's resource list keeps the
    // file. A missing or broken file is reported by the loading, and the export goes on.
    Ekr::tResourcePtr flags;
    fAddResource(flags,
                 fCompiledResourceId(Ekr::Rtti::FixedId::tScriptFile, Ekr::tFilePathPtr(cGameFlagsScript)),
                 true);
    GameScriptExport::fRun(*this, vm);
}

void tGameApp::fExportPlayerScript(Ekr::tScriptVm& vm)
{
    PlayerScript::fExportEarnedItemData(vm);
    tPlayerAction::fExportScriptInterface(vm);
    PlayerScript::tPlayerClass player(vm.fVm());
    player.fFunc("User", &fScriptPlayerUser).fFunc("Team", &fScriptPlayerTeam);
    PlayerScript::fAddMembers(player);
    // The unit logic sits above the player: the application binds the members that take one.
    player.fFunc("LockInUnit", &fScriptLockInUnit)
        .fFunc("LockInUnitDirect", &fScriptLockInUnitDirect)
        .fFunc("CurrentUnit", &fScriptCurrentUnit)
        .fFunc("PlayerIndex", &fScriptPlayerIndex)
        .fFunc("GetUnlockedUnitIDs", &fGetUnlockedUnitIDs);
    PlayerProfileScript::fAddMembers(player);
    PlayerBarrageScript::fAddMembers(player);
    vm.fRootTable().fBind("Player", player);
}

void tSaveGameRewindPreview::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind("SaveGameRewindPreviewTurret",
                          Ekr::tScriptClass<tSaveGameRewindPreviewTurret>(vm.fVm())
                              .fProp("UnitID", &fTurretUnitId, &fTurretSetUnitId)
                              .fProp("Position", &fTurretPosition, &fTurretSetPosition)
                              .fProp("Country", &fTurretCountry, &fTurretSetCountry));
    Ekr::tScriptClass<tSaveGameRewindPreview, Ekr::tScriptCountedAlloc<tSaveGameRewindPreview>> preview(
        vm.fVm());
    preview.fProp("Money", &fPreviewMoney, &fPreviewSetMoney)
        .fProp("MoneyPlayer2", &fPreviewMoneyPlayer2, &fPreviewSetMoneyPlayer2)
        .fProp("Tickets", &fPreviewTickets, &fPreviewSetTickets)
        .fFunc("Turret", &fPreviewTurret)
        .fFunc("TurretCount", &fPreviewTurretCount);
    vm.fRootTable().fBind("SaveGameRewindPreview", preview);
}

void tGameApp::fExportGameAppScript(Ekr::tScriptVm& vm)
{
    // The members in the order scripts have always seen them, then the lower-case forms the
    // front end's scripts call.
    Ekr::tScriptDerivedClass<tGameApp, Ekr::tGameAppBase, Ekr::tScriptNoConstructor<tGameApp>> app(vm.fVm());
    app.fFunc("GameMode", &fScriptGameMode)
        .fProp("CurrentLevel", &fScriptCurrentLevelGet, &fScriptCurrentLevelSet)
        .fFunc("SpawningCurrentLevel", &fScriptSpawningCurrentLevel)
        .fFunc("StartLevelRow", &fScriptStartLevelRow)
        .fFunc("IsHeadless", &fScriptIsHeadless)
        .fFunc("FrontEndPlayer", &fScriptFrontEndPlayer)
        .fFunc("SecondaryPlayer", &fScriptSecondaryPlayer)
        .fFunc("PlayerCount", &fScriptPlayerCount)
        .fFunc("HasInvite", &fScriptHasInvite)
        .fFunc("GetPlayer", &fScriptGetPlayer)
        .fFunc("SetPlayerLocalUser", &fScriptSetPlayerLocalUser)
        .fFunc("GetLocalUser", &fScriptGetLocalUser)
        .fFunc("LocalUserCount", &fScriptLocalUserCount)
        .fFunc("WhichUser", &fScriptWhichUser)
        .fFunc("WhichPlayer", &fScriptWhichPlayer)
        .fFunc("GetPlayerByUser", &fScriptGetPlayerByUser)
        .fSquirrelFunc("LoadLevel", &fScriptLoadLevel)
        .fFunc("GetDifficulty", &fScriptGetDifficulty)
        .fFunc("GetChallengeMode", &fScriptGetChallengeMode)
        .fFunc("ReloadCurrentLevel", &fScriptReloadCurrentLevel)
        .fFunc("AnyPlayerWithButtonDown", &fScriptAnyPlayerWithButtonDown)
        .fFunc("FindLocalUserWithGameControlPressed", &fScriptFindLocalUserWithGameControlPressed)
        .fFunc("IsLocalGamepadButtonDown", &fScriptIsLocalGamepadButtonDown)
        .fFunc("LoadFrontEnd", &fScriptLoadFrontEnd)
        .fFunc("Pause", &fScriptPause)
        .fFunc("Paused", &fScriptPaused)
        .fFunc("CurrentLevelDisplayName", &fScriptCurrentLevelDisplayName)
        .fFunc("NumLevelsInTable", &fScriptNumLevelsInTable)
        .fFunc("IsCampaignComplete", &fScriptIsCampaignComplete)
        .fFunc("LevelNameInTable", &fScriptLevelNameInTable)
        .fFunc("GetLevelLoadInfo", &fScriptGetLevelLoadInfo)
        .fFunc("CurrentLevelLoadInfo", &fScriptCurrentLevelLoadInfo)
        .fFunc("NextLevelLoadInfo", &fScriptNextLevelLoadInfo)
        .fFunc("DebugLevelCount", &fScriptDebugLevelCount)
        .fFunc("DebugLevelName", &fScriptDebugLevelName)
        .fFunc("UnitWaveIconPath", &fScriptUnitWaveIconPath)
        .fFunc("UnitPurchaseText", &fScriptUnitPurchaseText)
        .fFunc("SetUnitUpgradeProgressionTable", &fScriptSetUnitUpgradeProgressionTable)
        .fFunc("AAACantLose", &fScriptSwitch<&gCantLose>)
        .fSquirrelFunc("AddTimedCallback", &fScriptAddTimedCallback)
        .fSquirrelFunc("AddPausableTimedCallback", &fScriptAddPausableTimedCallback)
        .fFunc("AudioEvent", &fScriptAudioEvent)
        .fFunc("MusicEvent", &fScriptMusicEvent)
        .fFunc("SetAudioParam", &fScriptSetAudioParam)
        .fSquirrelFunc("ForEachPlayer", &fScriptForEachPlayer)
        .fFunc("JoinInviteSession", &fScriptJoinInviteSession)
        .fFunc("FireInviteEvent", &fScriptFireInviteEvent)
        .fFunc("ClearInvite", &fScriptClearInvite)
        .fFunc("GameAppSession", &fScriptGameAppSession)
        .fFunc("FromSaveGame", &fScriptFromSaveGame)
        .fFunc("RewindPreview", &fScriptRewindPreview)
        .fFunc("RewindMenuDisabled", &fScriptSwitch<&gDisableRewindMenu>)
        .fSquirrelFunc("Rewind", &fScriptRewind)
        .fFunc("HighestRewindableWaveIndex", &fScriptHighestRewindableWaveIndex)
        .fSquirrelFunc("AC130BarrageData", &fScriptAC130BarrageData)
        .fProp("SingleScreenCoop", &fScriptSingleScreenCoopGet, &fScriptSingleScreenCoopSet)
        .fProp("SingleScreenControlIndex", &fScriptSingleScreenControlIndexGet,
               &fScriptSingleScreenControlIndexSet)
        .fFunc("SetBrightness", &fScriptSetBrightness)
        .fFunc("SetMusicVolume", &fScriptSetMusicVolume)
        .fFunc("SetSfxVolume", &fScriptSetSfxVolume)
        .fFunc("SetHUDVolume", &fScriptSetHUDVolume)
        .fFunc("SetListeningMode", &fScriptSetListeningMode)
        .fFunc("ComputeScreenSafeRect", &fScriptComputeScreenSafeRect)
        .fFunc("ComputeScreenUnsafeRect", &fScriptComputeScreenUnsafeRect)
        .fFunc("GamercardViewDisabled", &fScriptSwitch<&gDisableGamercardView>)
        .fFunc("DebugMainMenuEnabled", &fScriptSwitch<&gDebugMainMenuEnabled>)
        .fFunc("DebugFastBootupScreens", &fScriptSwitch<&gFastBootupScreens>)
        .fFunc("ErrorDialogConfirm", &fScriptErrorDialogConfirm)
        .fVar("LevelNameReadyToRead", &tGameApp::mLevelNameReadyToRead)
        .fFunc("IsUserHost", &fScriptIsUserHost)
        .fFunc("RewindEnabled", &fScriptRewindEnabled)
        .fFunc("OneManArmy", &fScriptOneManArmy)
        .fVar("DifficultyOverride", &tGameApp::mDifficultyOverride)
        .fFunc("GetPlatformId", &fScriptGetPlatformId)
        .fStaticFunc("IsCampaign", &fScriptIsCampaign)
        .fFunc("GetProductName", &fScriptGetProductName)
        .fFunc("GetProductVersion", &fScriptGetProductVersion)
        .fFunc("GetNumLocalPlayers", &fScriptGetNumLocalPlayers)
        .fVar("CheckForPlayerJoinInput", &tGameApp::mCheckForPlayerJoinInput)
        .fFunc("AddLevelResource", &fScriptAddLevelResource)
        .fFunc("loadFrontEnd", &fScriptLoadFrontEnd)
        .fFunc("reloadCurrentLevel", &fScriptReloadCurrentLevel);
    vm.fRootTable().fBind("tGameApp", app);
    vm.fRootTable()
        .fSetInstance("GameApp", this)
        .fSetInstance("GameAppSession", &mSessionData->mSession)
        .fSetInstance("COLOR_DIRTY_WHITE", &gColorDirtyWhite)
        .fSetInstance("COLOR_CLEAN_WHITE", &gColorCleanWhite)
        .fSetInstance("COLOR_LOCKED_GREEN", &gColorLockedGreen)
        .fSetInstance("COLOR_SUSPENDED_BLUE", &gColorSuspendedBlue);
    // The font slots' constants ("FONT_FIXED_SMALL" ...) come from the engine's localisation
    // export, which runs before the game's.
    fRegisterDataStore();
}
} // namespace Gav
