#include "engine/scene/shapes/ShapeScriptExports.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tCharacter.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
using Physics::tCharacter;
using Physics::tStandard;

s32 fShapeType(tShapeEntity& entity)
{
    return static_cast<s32>(entity.fShapeType());
}
bool fShapeEnabled(tShapeEntity& entity)
{
    return entity.fEnabled();
}
void fShapeSetEnabled(tShapeEntity& entity, bool on)
{
    entity.fSetEnabled(on);
}
tShapeEntity* fShapeConvert(tEntity* entity)
{
    return fLogicCast<tShapeEntity>(entity);
}

Math::tVec3f fSphereCenter(tSphereEntity& entity)
{
    return entity.fSphere().mCenter;
}
f32 fSphereRadius(tSphereEntity& entity)
{
    return entity.fSphere().mRadius;
}
tSphereEntity* fSphereConvert(tEntity* entity)
{
    return fLogicCast<tSphereEntity>(entity);
}

void fStandardSetFlag(tStandard& standard, s32 mask)
{
    standard.fSetFlag(static_cast<u32>(mask));
}
void fStandardClearFlag(tStandard& standard, s32 mask)
{
    standard.fClearFlag(static_cast<u32>(mask));
}
s32 fStandardTestFlag(tStandard& standard, s32 mask)
{
    return standard.fTestFlag(static_cast<u32>(mask)) ? 1 : 0;
}
s32 fStandardDisable(tStandard& standard)
{
    return standard.fTestFlag(tStandard::STANDARD_PHYSICS_DISABLE) ? 1 : 0;
}
// An instance of "Standard" in any case: one without an object when the argument is not a
// standard physics object, so that its methods report the missing object.
tScriptObject fStandardConvert(const tScriptObject& object)
{
    tPhysical* physical = fScriptInstancePointer<tPhysical>(object);
    HSQUIRRELVM vm = fCurrentScriptVm();
    if (vm == nullptr)
    {
        return tScriptObject();
    }
    return fMakeScriptInstance<tStandard>(vm, fPhysicalCast<tStandard>(physical));
}
} // namespace

void fExportShapeEntities(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    vm.fRootTable().fBind("ShapeEntity",
                          tScriptDerivedClass<tShapeEntity, tEntity, tScriptNoConstructor<tShapeEntity>>(sq)
                              .fProp("ShapeType", &fShapeType)
                              .fProp("Enabled", &fShapeEnabled, &fShapeSetEnabled)
                              .fStaticFunc("Convert", &fShapeConvert));
    vm.fRootTable().fBind(
        "SphereEntity",
        tScriptDerivedClass<tSphereEntity, tShapeEntity, tScriptNoConstructor<tSphereEntity>>(sq)
            .fProp("Center", &fSphereCenter)
            .fProp("Radius", &fSphereRadius)
            .fStaticFunc("Convert", &fSphereConvert));
    vm.fRootTable().fBind(
        "BoxEntity", tScriptDerivedClass<tBoxEntity, tShapeEntity, tScriptNoConstructor<tBoxEntity>>(sq));
    vm.fConstTable()
        .fConst("SHAPE_ENTITY_BOX", static_cast<s32>(SHAPE_ENTITY_BOX))
        .fConst("SHAPE_ENTITY_SPHERE", static_cast<s32>(SHAPE_ENTITY_SPHERE));
}

void fExportPhysical(tScriptVm& vm)
{
    vm.fRootTable().fBind("Physical", tScriptClass<tPhysical, tScriptNoConstructor<tPhysical>>(vm.fVm()));
}

void fExportPhysicsStandard(tScriptVm& vm)
{
    vm.fNamespace("Physics").fBind(
        "Standard", tScriptDerivedClass<tStandard, tPhysical, tScriptNoConstructor<tStandard>>(vm.fVm())
                        .fFunc("SetFlag", &fStandardSetFlag)
                        .fFunc("ClearFlag", &fStandardClearFlag)
                        .fFunc("TestFlag", &fStandardTestFlag)
                        .fFunc("Disable", &fStandardDisable)
                        .fStaticFunc("Convert", &fStandardConvert));
    vm.fConstTable()
        .fConst("STANDARD_PHYSICS_DISABLE", static_cast<s32>(tStandard::STANDARD_PHYSICS_DISABLE))
        .fConst("STANDARD_PHYSICS_FALLING", static_cast<s32>(tStandard::STANDARD_PHYSICS_FALLING));
}

void fExportPhysicsCharacter(tScriptVm& vm)
{
    vm.fNamespace("Physics").fBind(
        "Character", tScriptDerivedClass<tCharacter, tStandard, tScriptNoConstructor<tCharacter>>(vm.fVm()));
}

void fRegisterShapeScriptExporters() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportShapeEntity, &fExportShapeEntities);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPhysical, &fExportPhysical);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPhysicsStandard, &fExportPhysicsStandard);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPhysicsCharacter, &fExportPhysicsCharacter);
}
} // namespace Ekr
