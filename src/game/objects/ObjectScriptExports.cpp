/*
 * Binds the gameplay classes into a script VM's root table, either here or by handing over to the
 * class's own export. Script reaches the C++ objects through the free functions ahead of the
 * exports, which turn members into what script can take: some flags as 0 or 1, entities as script
 * objects, a name as a C string. The classes bound here have no script constructor, so their
 * instances come from C++. A base class is exported before those that derive from it, so the
 * vehicle logic goes before the wheeled, airborne and hover ones.
 */
#include "game/objects/ObjectScriptExports.hpp"

#include "game/objects/tAirborneLogic.hpp"
#include "game/objects/tHoverLogic.hpp"
#include "game/objects/tBreakableLogic.hpp"
#include "game/objects/tGeneratorLogic.hpp"
#include "game/objects/tCharacterLogic.hpp"
#include "game/objects/tMobileTurretLogic.hpp"
#include "game/objects/tTurretLogic.hpp"
#include "game/objects/tUnitPath.hpp"
#include "game/objects/tWaypointLogic.hpp"
#include "game/objects/tUserControllableCharacterLogic.hpp"
#include "game/objects/tWheeledVehicleLogic.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::ObjectScriptExports
{
namespace
{
using Ekr::tLogic;
using Ekr::tScriptDerivedClass;
using Ekr::tScriptNoConstructor;

// The soldier's leg targets, made on first read; the instance holds a count on them, so a script
// that keeps it outlives nothing it points at.
Ekr::tScriptObject fIKLegs(tUserControllableCharacterLogic& character)
{
    return Ekr::fMakeCountedScriptInstance(Ekr::fCurrentScriptVm(), &character.fIKLegs());
}

// The vehicle's path, which lives as long as the vehicle.
Ekr::tScriptObject fVehicleUnitPath(tWheeledVehicleLogic& vehicle)
{
    // Uncounted, unlike the leg targets: the script instance does not keep the path alive, so a
    // script must not use it after the vehicle is gone.
    return Ekr::fMakeScriptInstance(Ekr::fCurrentScriptVm(), vehicle.fUnitPath());
}

// Script sees the flag as an integer: reading gives 1 or 0, and in the setter below any nonzero
// value, 2 or -1 included, switches it on.
Ekr::s32 fCameraAutoCentering(tWheeledVehicleLogic& vehicle)
{
    return vehicle.fCameraAutoCentering() ? 1 : 0;
}
void fSetCameraAutoCentering(tWheeledVehicleLogic& vehicle, Ekr::s32 on)
{
    vehicle.fSetCameraAutoCentering(on != 0);
}

const char* fConTrailTracerName(tAirborneLogic& aircraft)
{
    return aircraft.fConTrailTracerName().fCStr();
}
// A null name is turned into an empty string before the tStringPtr is built, so script can write
// null to the property without a null pointer reaching the string class.
void fSetConTrailTracerName(tAirborneLogic& aircraft, const char* name)
{
    aircraft.fSetConTrailTracerName(Ekr::tStringPtr(name != nullptr ? name : ""));
}

// The flag is the negative one on both sides: 1 means evasion is off, and writing 0 clears that.
Ekr::s32 fAirborneEvasionDisabled(tAirborneLogic& aircraft)
{
    return aircraft.fEvasionDisabled() ? 1 : 0;
}
void fSetAirborneEvasionDisabled(tAirborneLogic& aircraft, Ekr::s32 on)
{
    aircraft.fSetEvasionDisabled(on != 0);
}

// The unit path's members that take or give entities and events.
Ekr::tScriptObject fPathWaypoint(tUnitPath& path)
{
    return Ekr::fEntityScriptObject(path.fWaypoint());
}
bool fPathSentEvent(tUnitPath& path, const Ekr::tLogicEvent& event)
{
    return path.fSentEvent(event);
}
bool fPathLoopPaths(tUnitPath& path)
{
    return path.fLoopPaths();
}
void fPathSetLoopPaths(tUnitPath& path, bool loop)
{
    path.fSetLoopPaths(loop);
}
Ekr::s32 fPathMode(tUnitPath& path)
{
    return path.fPathMode();
}
Ekr::tStringPtr fPathLastStartedName(tUnitPath& path)
{
    return path.fLastStartedPathName();
}
Ekr::tScriptObject fContextWaypoint(tPathContext& context)
{
    return Ekr::fEntityScriptObject(context.fWaypoint());
}
// Lets a script handler that hears events of several paths tell whose it is: convert the context
// first, check for null, then ask this with the path it cares about.
bool fContextIsFromPath(tPathContext& context, tUnitPath* path)
{
    return context.fIsFromPath(path);
}
// "Convert": the context as a path context without owning it; null for another kind.
tPathContext* fContextConvert(Ekr::tEventContext* context)
{
    return Ekr::fEventContextCast<tPathContext>(context);
}

bool fSprinting(tUserControllableCharacterLogic& character)
{
    return character.fSprinting();
}

Ekr::f32 fDistanceTolerance(tUnitPath& path)
{
    return path.fDistanceTolerance();
}
Ekr::Math::tVec3f fTargetPosition(tUnitPath& path)
{
    return path.fTargetPosition();
}
Ekr::f32 fDistanceToTarget(tUnitPath& path)
{
    return path.fDistanceToTarget();
}
} // namespace

// Plain forwarding: the class binds itself, so a change to its script members belongs in its
// fExportScriptInterface and not here. The same holds for the other one-line exports.
void fExportTurretLogic(Ekr::tScriptVm& vm)
{
    tTurretLogic::fExportScriptInterface(vm);
}

void fExportMobileTurretLogic(Ekr::tScriptVm& vm)
{
    tMobileTurretLogic::fExportScriptInterface(vm);
}

void fExportCharacterLogic(Ekr::tScriptVm& vm)
{
    tCharacterLogic::fExportScriptInterface(vm);
}

void fExportUserControllableCharacterLogic(Ekr::tScriptVm& vm)
{
    // tCharacterLogic is named as the base, so a soldier in script also has the members bound for
    // CharacterLogic. Both properties are given a getter alone and so are read-only to script.
    vm.fRootTable().fBind("UserControllableCharacterLogic",
                          tScriptDerivedClass<tUserControllableCharacterLogic, tCharacterLogic,
                                              tScriptNoConstructor<tUserControllableCharacterLogic>>(vm.fVm())
                              .fProp("IKLegs", &fIKLegs)
                              .fProp("Sprinting", &fSprinting));
}

void fExportVehicleLogic(Ekr::tScriptVm& vm)
{
    tVehicleLogic::fExportScriptInterface(vm);
}

void fExportVehiclePassengerLogic(Ekr::tScriptVm& vm)
{
    tVehiclePassengerLogic::fExportScriptInterface(vm);
}

void fExportWheeledVehicleLogic(Ekr::tScriptVm& vm)
{
    // UnitPath has its own getter here, apart from the maker that fExportUnitPath sets for
    // tUnitLogic, so a change to how paths reach script concerns both places.
    vm.fRootTable().fBind("WheeledVehicleLogic",
                          tScriptDerivedClass<tWheeledVehicleLogic, tVehicleLogic,
                                              tScriptNoConstructor<tWheeledVehicleLogic>>(vm.fVm())
                              .fProp("UnitPath", &fVehicleUnitPath)
                              .fProp("CameraAutoCenteringRotation", &fCameraAutoCentering,
                                     &fSetCameraAutoCentering)
                              .fFunc("SetWheelDustZivedPath", &tWheeledVehicleLogic::fSetWheelDustPath));
}

void fExportAirborneLogic(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "AirborneLogic",
        tScriptDerivedClass<tAirborneLogic, tVehicleLogic, tScriptNoConstructor<tAirborneLogic>>(vm.fVm())
            .fFunc("SetRandomFlyTimeRemaining", &tAirborneLogic::fSetRandomFlyTime)
            .fFunc("GoToGoal", &tAirborneLogic::fGoToGoal)
            .fFunc("AddEnableBombBank", &tAirborneLogic::fAddEnableBombBank)
            .fFunc("AddDisableBombBank", &tAirborneLogic::fAddDisableBombBank)
            .fFunc("InitializeJetEngineFx", &tAirborneLogic::fInitializeJetEngineFx)
            .fFunc("SetEngineFxLocal", &tAirborneLogic::fSetEngineFxLocal)
            .fFunc("SetBoostFxLocal", &tAirborneLogic::fSetBoostFxLocal)
            .fProp("DisableEvasion", &fAirborneEvasionDisabled, &fSetAirborneEvasionDisabled)
            .fProp("ConTrailTracerName", &fConTrailTracerName, &fSetConTrailTracerName));
    // The values come from the class's own constants, so the script names cannot drift away from
    // the C++ ones.
    vm.fConstTable()
        .fSetInt("SPECIAL_ANIM_ROLL_LEFT", tAirborneLogic::SPECIAL_ANIM_ROLL_LEFT)
        .fSetInt("SPECIAL_ANIM_ROLL_RIGHT", tAirborneLogic::SPECIAL_ANIM_ROLL_RIGHT)
        .fSetInt("SPECIAL_ANIM_180", tAirborneLogic::SPECIAL_ANIM_180);
}

void fExportHoverLogic(Ekr::tScriptVm& vm)
{
    // Adds no members of its own: script gets the type name and what was bound for tVehicleLogic.
    vm.fRootTable().fBind("HoverLogic",
                          tScriptDerivedClass<tHoverLogic, tVehicleLogic, tScriptNoConstructor<tHoverLogic>>(vm.fVm()));
}

void fExportUnitPath(Ekr::tScriptVm& vm)
{
    // Every unit's "UnitPath" makes its path's instance of this class.
    tUnitLogic::fSetUnitPathScriptMaker(
        [](tUnitLogic& unit)
        {
            // The maker is stored now and runs later, so it captures nothing, not even vm, and
            // uses the VM current at that moment. A unit without a path yields an empty script
            // object, not an instance around null.
            tUnitPath* path = unit.fUnitPath();
            return path != nullptr ? Ekr::fMakeScriptInstance(Ekr::fCurrentScriptVm(), path) : Ekr::tScriptObject();
        });
    // Convert is static because it starts from a general event context: script calls it on the
    // class, gets a PathContext or null, and only then can read Waypoint or ask IsFromPath.
    vm.fRootTable().fBind("PathContext",
                          Ekr::tScriptClass<tPathContext, tScriptNoConstructor<tPathContext>>(vm.fVm())
                              .fFunc("IsFromPath", &fContextIsFromPath)
                              .fProp("Waypoint", &fContextWaypoint)
                              .fStaticFunc("Convert", &fContextConvert));
    // A property given one function can only be read: script sees PathMode, Waypoint,
    // TargetPosition and DistanceToTarget but cannot assign them. DistanceTolerance, LoopPaths and
    // LastStartedPathName also have a setter.
    vm.fRootTable().fBind(
        "UnitPath",
        Ekr::tScriptClass<tUnitPath, tScriptNoConstructor<tUnitPath>>(vm.fVm())
            .fFunc("SetOwnerEntity", &tUnitPath::fSetOwnerEntity)
            .fFunc("EnqueueWaypoint", &tUnitPath::fEnqueueWaypoint)
            .fFunc("AdvanceWaypoint", &tUnitPath::fAdvanceWaypoint)
            .fProp("Waypoint", &fPathWaypoint)
            .fProp("TargetPosition", &fTargetPosition)
            .fProp("DistanceToTarget", &fDistanceToTarget)
            .fFunc("StartPathSequence", &tUnitPath::fStartPathSequence)
            .fFunc("Resume", &tUnitPath::fResume)
            .fFunc("Wait", &tUnitPath::fWait)
            .fFunc("ClearPathSequence", &tUnitPath::fClearPathSequence)
            .fFunc("ClearPath", &tUnitPath::fClearPath)
            .fFunc("AdvancePathSequence", &tUnitPath::fAdvancePathSequence)
            .fFunc("AddSimpleVehiclePath", &tUnitPath::fAddSimpleVehiclePath)
            .fFunc("StartSimplePointPath", &tUnitPath::fStartSimplePointPath)
            .fFunc("StartNewPath", &tUnitPath::fStartNewPath)
            .fProp("PathMode", &fPathMode)
            .fFunc("SentEvent", &fPathSentEvent)
            .fProp("DistanceTolerance", &fDistanceTolerance, &tUnitPath::fSetDistanceTolerance)
            .fProp("LoopPaths", &fPathLoopPaths, &fPathSetLoopPaths)
            .fProp("LastStartedPathName", &fPathLastStartedName, &tUnitPath::fSetLastStartedPathName));
    // PathMode reaches script as a bare integer; these names let a script compare it without
    // writing the number.
    vm.fConstTable()
        .fSetInt("PATH_MODE_FOLLOW", tUnitPath::PATH_MODE_FOLLOW)
        .fSetInt("PATH_MODE_STOP", tUnitPath::PATH_MODE_STOP);
}

void fExportWaypointLogic(Ekr::tScriptVm& vm)
{
    tWaypointLogic::fExportScriptInterface(vm);
}

void fExportBreakableLogic(Ekr::tScriptVm& vm)
{
    tBreakableLogic::fExportScriptInterface(vm);
}

void fExportGeneratorLogic(Ekr::tScriptVm& vm)
{
    tGeneratorLogic::fExportScriptInterface(vm);
}
} // namespace Gav::ObjectScriptExports
