#include "game/objects/ObjectScriptExports.hpp"

#include "game/objects/tAirborneLogic.hpp"
#include "game/objects/tCharacterLogic.hpp"
#include "game/objects/tTurretLogic.hpp"
#include "game/objects/tUnitPath.hpp"
#include "game/objects/tUserControllableCharacterLogic.hpp"
#include "game/objects/tWheeledVehicleLogic.hpp"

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
    HSQUIRRELVM vm = Ekr::fCurrentScriptVm();
    Ekr::fPushCountedScriptInstance(vm, &character.fIKLegs());
    Ekr::tScriptObject legs(vm, SQInteger{-1});
    sq_pop(vm, 1);
    return legs;
}

tUnitPath& fCharacterUnitPath(tCharacterLogic& character)
{
    return character.fUnitPath();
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
} // namespace

void fExportTurretLogic(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "TurretLogic",
        tScriptDerivedClass<tTurretLogic, tLogic, tScriptNoConstructor<tTurretLogic>>(vm.fVm()));
}

void fExportCharacterLogic(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "CharacterLogic",
        tScriptDerivedClass<tCharacterLogic, tLogic, tScriptNoConstructor<tCharacterLogic>>(vm.fVm()).fProp(
            "UnitPath", &fCharacterUnitPath));
}

void fExportUserControllableCharacterLogic(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind("UserControllableCharacterLogic",
                          tScriptDerivedClass<tUserControllableCharacterLogic, tCharacterLogic,
                                              tScriptNoConstructor<tUserControllableCharacterLogic>>(vm.fVm())
                              .fProp("IKLegs", &fIKLegs)
                              .fProp("Sprinting", &fSprinting));
}

void fExportWheeledVehicleLogic(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "WheeledVehicleLogic",
        tScriptDerivedClass<tWheeledVehicleLogic, tLogic, tScriptNoConstructor<tWheeledVehicleLogic>>(
            vm.fVm()));
}

void fExportAirborneLogic(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "AirborneLogic",
        tScriptDerivedClass<tAirborneLogic, tLogic, tScriptNoConstructor<tAirborneLogic>>(vm.fVm()));
}

void fExportUnitPath(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "UnitPath", Ekr::tScriptClass<tUnitPath, tScriptNoConstructor<tUnitPath>>(vm.fVm())
                        .fProp("DistanceTolerance", &fDistanceTolerance, &tUnitPath::fSetDistanceTolerance)
                        .fProp("TargetPosition", &fTargetPosition));
}
} // namespace Gav::ObjectScriptExports
