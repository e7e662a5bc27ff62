// What scripts reach of the application through "GameApp": the level requests, the timed
// callbacks, the level's kept resources, the unit-table look-ups and the sound settings.

#include "game/app/tGameApp.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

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
// requested.
SQInteger fScriptLoadLevel(HSQUIRRELVM vm)
{
    tGameApp* app = tGameApp::fInstance();
    Ekr::s32 mapType = 0;
    Ekr::s32 row = 0;
    if (app == nullptr || !fIntArg(vm, 2, mapType) || !fIntArg(vm, 3, row))
    {
        return sq_throwerror(vm, "LoadLevel takes a map type and a row");
    }
    app->fLoadLevel(mapType, row);
    return 0;
}

// AddTimedCallback(seconds, function[, pausable]).
SQInteger fScriptAddTimedCallback(HSQUIRRELVM vm)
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
    SQBool pausable = SQFalse;
    if (sq_gettop(vm) >= 4)
    {
        sq_getbool(vm, 4, &pausable);
    }
    app->fAddTimedCallback(static_cast<Ekr::f32>(seconds), Ekr::tScriptFunction(vm, environment, closure),
                           pausable != SQFalse);
    return 0;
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
} // namespace

void tGameApp::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    tGameAppBase::fExportScriptInterface(vm);
    Ekr::tScriptDerivedClass<tGameApp, Ekr::tGameAppBase, Ekr::tScriptNoConstructor<tGameApp>> app(vm.fVm());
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
        .fFunc("SetUnitUpgradeProgressionTable", &fScriptSetUnitUpgradeProgressionTable);
    vm.fRootTable().fBind("tGameApp", app);
    tLevelLogic::fExportScriptInterface(vm);
    vm.fRootTable().fSetInstance("GameApp", this);
}
} // namespace Gav
