/*
 * Binds the shape entities, physics objects, physics world and rag dolls to the script machine.
 * Small free functions adapt the engine's methods to signatures scripts can call, and each
 * exporter binds a group of them under the names scripts use. The world functions build a body
 * from an entity, add it to the world and then attach the logic that links the two. The last
 * function hands the exporters to the script machine's slots, and nothing is bound until one of
 * them is called with a machine.
 */
#include "engine/scene/shapes/ShapeScriptExports.hpp"

#include "engine/physics/PhysicsDevVars.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/tPhysicsWorld.hpp"
#include "engine/scene/shapes/tBodyLogic.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tCharacter.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/scene/shapes/tTestRagDollLogic.hpp"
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

// Script integers are signed, so masks arrive as s32; the cast to u32 keeps the bit pattern, even
// for a mask that uses the top bit.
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
// Only reports whether the disable flag is set, as 1 or 0, and changes nothing. Scripts set the
// flag through SetFlag with STANDARD_PHYSICS_DISABLE.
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
    // Without a current machine there is nowhere to make an instance, so the result is an empty
    // script object instead of an instance of Standard.
    if (vm == nullptr)
    {
        return tScriptObject();
    }
    return fMakeScriptInstance<tStandard>(vm, fPhysicalCast<tStandard>(physical));
}
// A dynamic body of the entity's shapes at the entity's placement, scale taken out (the shapes
// carry it), of unit mass; the entity follows it.
void fWorldCreateDynamicFromShapes(tPhysicsWorld& world, tEntity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    // This local pointer holds a count until the function returns, which keeps the body alive
    // through all the steps below.
    tRefCounterPtr<tRigidBody> body(new tRigidBody());
    tBodyLogic::fAddShapesFromEntity(*body, *entity);
    // Works on a copy, because normalising the basis in place would strip the scale from the
    // entity itself.
    Math::tMat3f placement = entity->fGetMatrix();
    // The shapes already contain the scale: for an entity scaled by 2, leaving it in the body's
    // transform would apply it a second time.
    placement.fNormalizeBasis();
    body->fSetTransform(placement);
    // The mass is derived from the shapes, so they must have been added by now.
    body->fSetMassFromShapes(1.f, 1.f);
    world.fAdd(body.fGetRawPtr());
    tBodyLogic::fAttachBodyLogic(body.fGetRawPtr(), *entity);
    // The body starts out moving down the y axis at the tunable's current value; a later change of
    // the tunable affects only bodies created afterwards.
    body->fSetLinearVelocity(Math::tVec3f(0.f, -PhysicsDevVars::gTestTunnelSpeed.fValue(), 0.f));
}

// A static box around the entity's subtree, oriented with the entity.
void fWorldCreateStaticFromObjectBounds(tPhysicsWorld& world, tEntity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    tRefCounterPtr<tStaticBody> body(new tStaticBody());
    const Math::tAabbf box = entity->fCombinedObjectSpaceBox();
    const Math::tMat3f& placement = entity->fGetMatrix();
    Math::tVec3f axes[3] = {placement.fXAxis(), placement.fYAxis(), placement.fZAxis()};
    // Each axis of the matrix carries the entity's scale as its length. The loop splits it into a
    // unit direction for the box's orientation and a length for its size.
    Math::tVec3f lengths(0.f);
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = axes[i].fLength();
        // An axis scaled to almost nothing is left as it is, since dividing by its length would
        // give infinities or NaNs. Its near-zero length then flattens the box along that axis.
        if (!Math::fIsNearZero(lengths[i]))
        {
            axes[i] /= lengths[i];
        }
    }
    // Half the object-space size, scaled per axis. A box from (-1, -1, -1) to (3, 1, 1) has half
    // extents (2, 1, 1); with an x axis of length 2 they become (4, 1, 1).
    const Math::tVec3f half = ((box.mMax - box.mMin) * 0.5f).fComponentProduct(lengths);
    // The centre goes through the full matrix, scale included, so it needs no lengths applied. In
    // the same example the local centre (1, 0, 0) lands 2 units along the entity's x direction
    // from its origin.
    const Math::tObbf oriented(placement.fXformPoint((box.mMin + box.mMax) * 0.5f), axes[0], axes[1], axes[2],
                               half);
    // The temporary pointer lives to the end of the whole statement, so the shape is owned while
    // it is being added.
    body->fAddShape(tRefCounterPtr<tCollisionShape>(new tBoxShape(oriented)).fGetRawPtr());
    world.fAdd(body.fGetRawPtr());
    tBodyLogic::fAttachBodyLogic(body.fGetRawPtr(), *entity);
}

// A static body of the entity's shapes as they lie in the entity's own space, at the world
// origin: it does not follow the entity.
void fWorldCreateStaticFromShapes(tPhysicsWorld& world, tEntity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    // No transform is set on this body, unlike the dynamic one: a shape at (1, 0, 0) in an entity
    // placed at (5, 0, 0) collides at (1, 0, 0).
    tRefCounterPtr<tStaticBody> body(new tStaticBody());
    tBodyLogic::fAddShapesFromEntity(*body, *entity);
    world.fAdd(body.fGetRawPtr());
    tBodyLogic::fAttachBodyLogic(body.fGetRawPtr(), *entity);
}

// A rag doll of the entity's children (bodies joined at markers), built when the logic spawns.
void fWorldCreateRagDoll(tPhysicsWorld& world, tEntity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    tRefCounterPtr<tTestRagDollLogic> logic(new tTestRagDollLogic());
    // The logic needs its world before it spawns, so the setup comes before the entity acquires
    // it. The 0 is the useSkeleton argument, which scripts can choose themselves through Setup on
    // a TestRagDollLogic.
    logic->fSetup(&world, 0);
    entity->fAcquireLogic(logic.fGetRawPtr());
}

void fTestRagDollSetup(tTestRagDollLogic& logic, tPhysicsWorld* world, s32 useSkeleton)
{
    logic.fSetup(world, useSkeleton);
}

tRagDoll* fTestRagDollRagDoll(tTestRagDollLogic& logic)
{
    return logic.fRagDoll();
}
} // namespace

// The base class is bound before the sphere and box classes that derive from it; keep that order
// when adding a shape.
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
    // Adds no members of its own, so scripts work with a box through what ShapeEntity offers.
    vm.fRootTable().fBind(
        "BoxEntity", tScriptDerivedClass<tBoxEntity, tShapeEntity, tScriptNoConstructor<tBoxEntity>>(sq));
    // Scripts compare the ShapeType property with these constants; both sides are cast to s32 so
    // that the values agree.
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
    // The flags are exported as s32, the type the flag functions above take for their masks.
    vm.fConstTable()
        .fConst("STANDARD_PHYSICS_DISABLE", static_cast<s32>(tStandard::STANDARD_PHYSICS_DISABLE))
        .fConst("STANDARD_PHYSICS_FALLING", static_cast<s32>(tStandard::STANDARD_PHYSICS_FALLING));
}

// Character brings no functions of its own; the flag functions come from Standard, its base.
void fExportPhysicsCharacter(tScriptVm& vm)
{
    vm.fNamespace("Physics").fBind(
        "Character", tScriptDerivedClass<tCharacter, tStandard, tScriptNoConstructor<tCharacter>>(vm.fVm()));
}

void fExportPhysicsWorld(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    // Scripts find these functions by the quoted text, so changing a string breaks the scripts
    // that call it. Constraint has no constructor for scripts, whereas World can be created by
    // them.
    vm.fNamespace("Physics")
        .fBind("World", tScriptClass<tPhysicsWorld, tScriptCountedAlloc<tPhysicsWorld>>(sq)
                            .fFunc("CreateDymamicFromShapes", &fWorldCreateDynamicFromShapes)
                            .fFunc("CreateStaticFromObjectBounds", &fWorldCreateStaticFromObjectBounds)
                            .fFunc("CreateStaticFromShapes", &fWorldCreateStaticFromShapes)
                            .fFunc("CreateRagDoll", &fWorldCreateRagDoll))
        .fBind("Constraint", tScriptClass<tConstraint, tScriptNoConstructor<tConstraint>>(sq));
}

void fExportRagDoll(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    vm.fNamespace("Physics")
        .fBind("RagDoll", tScriptClass<tRagDoll, tScriptCountedAlloc<tRagDoll>>(sq))
        .fBind("TestRagDollLogic",
               tScriptDerivedClass<tTestRagDollLogic, tLogic, tScriptCountedAlloc<tTestRagDollLogic>>(sq)
                   .fFunc("Setup", &fTestRagDollSetup)
                   .fProp("RagDoll", &fTestRagDollRagDoll));
}

// Each slot must get the exporter of its own group. Only function pointers are passed here, so no
// script machine has to exist yet.
void fRegisterShapeScriptExporters() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPhysicsWorld, &fExportPhysicsWorld);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportRagDoll, &fExportRagDoll);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportShapeEntity, &fExportShapeEntities);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPhysical, &fExportPhysical);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPhysicsStandard, &fExportPhysicsStandard);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPhysicsCharacter, &fExportPhysicsCharacter);
}
} // namespace Ekr
