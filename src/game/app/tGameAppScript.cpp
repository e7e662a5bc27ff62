// What scripts reach of the application through "GameApp": the level requests, the timed
// callbacks, the level's kept resources, the unit-table look-ups, the sound settings, the
// players and rewinds.

#include "game/app/tGameApp.hpp"

#include "game/app/GameScriptExport.hpp"
#include "game/player/PlayerScript.hpp"

#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
namespace
{
// Reads the integer at a stack slot into value. On failure value stays as it was and no script
// error is raised here, so the caller decides what to throw.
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
// requested.
SQInteger fScriptLoadLevel(HSQUIRRELVM vm)
{
    // The instance is looked up because a raw Squirrel function gets only the VM. Slot 1 holds the
    // object the script called on, so the map type is in slot 2 and the row in slot 3. The null
    // test stands first in the condition and ends it early.
    tGameApp* app = tGameApp::fInstance();
    Ekr::s32 mapType = 0;
    Ekr::s32 row = 0;
    if (app == nullptr || !fIntArg(vm, 2, mapType) || !fIntArg(vm, 3, row))
    {
        // sq_throwerror returns the error code, and returning that code is what makes the call
        // fail in the script.
        return sq_throwerror(vm, "LoadLevel takes a map type and a row");
    }
    app->fLoadLevel(mapType, row);
    // Zero means that no result was pushed, so the script gets null.
    return 0;
}

// AddTimedCallback(seconds, function[, pausable]).
SQInteger fScriptAddTimedCallback(HSQUIRRELVM vm)
{
    tGameApp* app = tGameApp::fInstance();
    SQFloat seconds = 0.0f;
    HSQOBJECT environment;
    HSQOBJECT closure;
    // The tests run left to right. A top of at least 3 means the calling object plus two
    // arguments, and slot 3 must hold a script or native function, so AddTimedCallback(3.0, 4)
    // fails at the last test with nothing registered.
    if (app == nullptr || sq_gettop(vm) < 3 || sq_getfloat(vm, 2, &seconds) < 0 ||
        sq_getstackobj(vm, 1, &environment) < 0 || sq_getstackobj(vm, 3, &closure) < 0 ||
        (sq_gettype(vm, 3) != OT_CLOSURE && sq_gettype(vm, 3) != OT_NATIVECLOSURE))
    {
        return sq_throwerror(vm, "AddTimedCallback takes a time and a function");
    }
    // The flag is optional and starts out false. sq_getbool writes only when slot 4 holds a real
    // bool, so a missing argument or a number such as 1 leaves the callback not pausable.
    SQBool pausable = SQFalse;
    if (sq_gettop(vm) >= 4)
    {
        sq_getbool(vm, 4, &pausable);
    }
    // sq_getstackobj adds no reference to the two handles, so the function object is built from
    // them while their values are still on the stack. The environment is slot 1, the object the
    // script called on.
    app->fAddTimedCallback(static_cast<Ekr::f32>(seconds), Ekr::tScriptFunction(vm, environment, closure),
                           pausable != SQFalse);
    return 0;
}

// Scripts pass no argument here; the application's parameter is fixed at 0.
void fScriptLoadFrontEnd(tGameApp* app)
{
    app->fLoadFrontEnd(0);
}

// Bound under two spellings, ReloadCurrentLevel and reloadCurrentLevel, so a change here reaches
// both.
void fScriptReloadCurrentLevel(tGameApp* app)
{
    app->fReloadCurrentLevel();
}

// Like the two volume setters after it, this hands the number on unchanged; no range is applied on
// the script side.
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
    // The cast turns -1 into 4294967295.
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
// Players: script holds each through its one instance, cut off when the player goes.
tPlayer* fScriptFrontEndPlayer(tGameApp* app)
{
    // A null player reaches the script as null, so scripts can compare the result with null before
    // using it.
    return app->fFrontEndPlayer();
}

tPlayer* fScriptSecondaryPlayer(tGameApp* app)
{
    return app->fSecondaryPlayer();
}

Ekr::s32 fScriptPlayerCount(tGameApp* app)
{
    // The count is an exclusive bound for GetPlayer: with two players the indices are 0 and 1.
    return static_cast<Ekr::s32>(app->fPlayers().fCount());
}

tPlayer* fScriptGetPlayer(tGameApp* app, Ekr::s32 index)
{
    // The sign is tested before the cast, which would otherwise turn -1 into 4294967295. An index
    // at or past the count is left to the application, which answers null for it.
    return index < 0 ? nullptr : app->fPlayer(static_cast<Ekr::u32>(index));
}

Ekr::s32 fScriptWhichPlayer(tGameApp* app, Ekr::tUser* user)
{
    // The result is an index, or -1 when no player matches, as for a null user. GetPlayer turns
    // that -1 into null, so the two calls can be chained.
    return app->fWhichPlayer(user);
}

tPlayer* fScriptGetPlayerByUser(tGameApp* app, Ekr::tUser* user)
{
    return app->fGetPlayerByUser(user);
}

void fScriptRewind(tGameApp* app, Ekr::tUser* user, Ekr::s32 wave)
{
    app->fRewind(user, wave);
}

Ekr::s32 fScriptHighestRewindableWaveIndex(tGameApp* app)
{
    // Read from the record of the current level, not from the one requested next.
    return app->fCurrentLevelLoadInfo().mHighestRewindableWaveIndex;
}

// Property accessors take the application by reference, while the plain functions take a pointer.
// The flag crosses as 0 or 1, not as a script bool.
Ekr::s32 fScriptSingleScreenCoopGet(tGameApp& app)
{
    return app.fSingleScreenCoop() ? 1 : 0;
}

void fScriptSingleScreenCoopSet(tGameApp& app, Ekr::s32 on)
{
    // Any value other than 0 turns the mode on, negative ones too. The call can also move the
    // control index, so scripts that need a certain index set it afterwards.
    app.fSetSingleScreenCoop(on != 0);
}

Ekr::s32 fScriptSingleScreenControlIndexGet(tGameApp& app)
{
    return app.fSingleScreenControlIndex();
}

void fScriptSingleScreenControlIndexSet(tGameApp& app, Ekr::s32 index)
{
    // The application may store another index than the one given: with two players joined, 5 reads
    // back as 1.
    app.fSetSingleScreenControlIndex(index);
}

// Null for an index without a preview.
Ekr::tScriptObject fScriptRewindPreview(tGameApp* app, Ekr::s32 index)
{
    // The preview is handed over as a ready script object, so the missing case needs an empty
    // object, which the script sees as null.
    tRewindPreview* const preview = app->fRewindPreview(index);
    return preview == nullptr ? Ekr::tScriptObject()
                              : preview->fScriptInstance(Ekr::tScriptVm::fInstance().fVm());
}

Ekr::s32 fPreviewMoney(tRewindPreview* preview)
{
    return preview->mMoney;
}

Ekr::s32 fPreviewMoneyPlayer2(tRewindPreview* preview)
{
    return preview->mMoneyPlayer2;
}

Ekr::s32 fPreviewTickets(tRewindPreview* preview)
{
    return preview->mTickets;
}

Ekr::s32 fPreviewTurretCount(tRewindPreview* preview)
{
    // Scripts learn only how many turrets the preview holds; the turrets themselves are not
    // exported.
    return static_cast<Ekr::s32>(preview->mTurrets.fCount());
}

bool fScriptErrorDialogConfirm(tGameApp* app, Ekr::s32 kind, Ekr::s32 choice, Ekr::tUser* user)
{
    // Only the kind is made unsigned, so -1 arrives as 4294967295; the choice keeps its sign.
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

// The UI's shared colours (red, green, blue, alpha). Scripts get instances that refer to this
// storage, not copies: a script that changes a component changes it for every later reader.
Ekr::Math::tVec4f gColorDirtyWhite(0.9f, 0.8f, 0.6f, 1.0f);
Ekr::Math::tVec4f gColorCleanWhite(1.0f, 1.0f, 1.0f, 1.0f);
Ekr::Math::tVec4f gColorLockedGreen(0.6f, 0.7f, 0.6f, 1.0f);
Ekr::Math::tVec4f gColorSuspendedBlue(0.557f, 0.855f, 1.0f, 1.0f);
} // namespace

// The base class exports its part first. The flags file is loaded next, and the game's own export
// runs last with this application and the VM.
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

// Scripts can't construct a player; they only receive existing ones. The class is filled in two
// steps, here and in PlayerScript, and gets its root table name once complete.
void tGameApp::fExportPlayerScript(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tPlayer, Ekr::tScriptNoConstructor<tPlayer>> player(vm.fVm());
    player.fFunc("User", &fScriptPlayerUser).fFunc("Team", &fScriptPlayerTeam);
    PlayerScript::fAddMembers(player);
    vm.fRootTable().fBind("Player", player);
}

// Previews can't be constructed by scripts either. Each property is registered with a getter
// alone, so the saved values are offered for reading only.
void tGameApp::fExportRewindPreviewScript(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tRewindPreview, Ekr::tScriptNoConstructor<tRewindPreview>> preview(vm.fVm());
    preview.fProp("Money", &fPreviewMoney)
        .fProp("MoneyPlayer2", &fPreviewMoneyPlayer2)
        .fProp("Tickets", &fPreviewTickets)
        .fProp("TurretCount", &fPreviewTurretCount);
    vm.fRootTable().fBind("SaveGameRewindPreview", preview);
}

void tGameApp::fExportGameAppScript(Ekr::tScriptVm& vm)
{
    // The script class derives from the one for tGameAppBase, so that class has to be exported to
    // the same VM beforehand.
    Ekr::tScriptDerivedClass<tGameApp, Ekr::tGameAppBase, Ekr::tScriptNoConstructor<tGameApp>> app(vm.fVm());
    // The first two entries read the VM stack themselves, which lets them take optional arguments
    // and throw their own messages. The others are typed functions whose arguments the binding
    // converts.
    app.fSquirrelFunc("LoadLevel", &fScriptLoadLevel)
        .fSquirrelFunc("AddTimedCallback", &fScriptAddTimedCallback)
        .fFunc("loadFrontEnd", &fScriptLoadFrontEnd)
        .fFunc("ReloadCurrentLevel", &fScriptReloadCurrentLevel)
        .fFunc("reloadCurrentLevel", &fScriptReloadCurrentLevel)
        .fFunc("SetMusicVolume", &fScriptSetMusicVolume)
        .fFunc("SetSfxVolume", &fScriptSetSfxVolume)
        .fFunc("SetHUDVolume", &fScriptSetHUDVolume)
        .fFunc("SetListeningMode", &fScriptSetListeningMode)
        .fFunc("AddLevelResource", &fScriptAddLevelResource)
        .fFunc("UnitWaveIconPath", &fScriptUnitWaveIconPath)
        .fFunc("UnitPurchaseText", &fScriptUnitPurchaseText)
        .fFunc("SetUnitUpgradeProgressionTable", &fScriptSetUnitUpgradeProgressionTable)
        .fFunc("FrontEndPlayer", &fScriptFrontEndPlayer)
        .fFunc("SecondaryPlayer", &fScriptSecondaryPlayer)
        .fFunc("PlayerCount", &fScriptPlayerCount)
        .fFunc("GetPlayer", &fScriptGetPlayer)
        .fFunc("WhichPlayer", &fScriptWhichPlayer)
        .fFunc("GetPlayerByUser", &fScriptGetPlayerByUser)
        .fFunc("Rewind", &fScriptRewind)
        .fFunc("HighestRewindableWaveIndex", &fScriptHighestRewindableWaveIndex)
        .fFunc("ErrorDialogConfirm", &fScriptErrorDialogConfirm)
        .fFunc("RewindPreview", &fScriptRewindPreview)
        .fProp("SingleScreenCoop", &fScriptSingleScreenCoopGet, &fScriptSingleScreenCoopSet)
        .fProp("SingleScreenControlIndex", &fScriptSingleScreenControlIndexGet,
               &fScriptSingleScreenControlIndexSet);
    // The class is bound before the instance below is set. Scripts see the class as tGameApp and
    // the running application as GameApp.
    vm.fRootTable().fBind("tGameApp", app);
    // The root table refers to these objects without owning them. The colours last as long as the
    // program, but the application must outlive any script use of GameApp.
    vm.fRootTable()
        .fSetInstance("GameApp", this)
        .fSetInstance("COLOR_DIRTY_WHITE", &gColorDirtyWhite)
        .fSetInstance("COLOR_CLEAN_WHITE", &gColorCleanWhite)
        .fSetInstance("COLOR_LOCKED_GREEN", &gColorLockedGreen)
        .fSetInstance("COLOR_SUSPENDED_BLUE", &gColorSuspendedBlue);
    // The font slots' constants ("FONT_FIXED_SMALL" ...) come from the engine's localisation
    // export, which runs before the game's.
    fRegisterDataStore();
}
} // namespace Gav
