/*
 * Binds logics, entities, their renderable and stateable kinds, weak pointers and the scene graph
 * to Squirrel classes. Small free functions adapt the C++ methods to what a script can pass or
 * receive, and the fExport functions at the end put them into the VM's tables under their script
 * names. Native pointers go out to scripts mostly through fInstanceOrNull, so a null pointer
 * becomes an empty script object. Most entity arguments coming in are tested for null first, and a
 * call without its entity then does nothing. The one piece of shared state is the light object
 * maker, which replaces the plain entity object for spawned lights.
 */
#include "engine/scene/world/EntityScriptExports.hpp"

#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tStateableEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// Wraps a native pointer as a script object in the current VM. Without an object or a current VM
// the result is an empty tScriptObject, so callers need no null test of their own.
template <typename T>
tScriptObject fInstanceOrNull(T* object)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    if (object == nullptr || vm == nullptr)
    {
        return tScriptObject();
    }
    fPushScriptInstance(vm, object);
    // The wrapper reads the instance from the top of the stack, so it has to be made before the
    // pop. The pop then leaves the stack as high as it was, which matters because this runs inside
    // calls made by scripts.
    tScriptObject instance(vm, -1);
    sq_pop(vm, 1);
    return instance;
}

tScriptObject fEntityObject(tEntity* entity)
{
    return fEntityScriptObject(entity);
}

// Gives an empty string for every logic; the argument is not looked at.
std::string fLogicDebugTypeName(tLogic&)
{
    return {};
}
bool fLogicHandleLogicEvent(tLogic& logic, const tLogicEvent& event)
{
    return logic.fHandleLogicEvent(event);
}
tScriptObject fLogicSceneGraph(tLogic& logic)
{
    return fInstanceOrNull(logic.fSceneGraph());
}
tScriptObject fLogicOwnerEntity(tLogic& logic)
{
    return fEntityScriptObject(logic.fOwnerEntity());
}
tScriptObject fLogicRootEntity(tLogic& logic)
{
    return fEntityScriptObject(logic.fRootEntity());
}
tScriptObject fLogicAnimatable(tLogic& logic)
{
    return fInstanceOrNull(logic.fAnimatable());
}
tScriptObject fAnimatableMotionMap(tAnimatable& animatable)
{
    return animatable.fMotionMap();
}
void fAnimatableSetMotionMap(tAnimatable& animatable, const tScriptObject& motionMap)
{
    animatable.fSetMotionMap(motionMap);
}
// The state name arrives as plain characters and becomes a tStringPtr here; the parameters object
// is handed on as the script gave it.
void fAnimatableExecuteMotionState(tAnimatable& animatable, const char* name, const tScriptObject& parameters)
{
    animatable.fExecuteMotionState(tStringPtr(name), parameters);
}
void fAnimatableLoadMotionMap(tAnimatable& animatable, const char* motionMap, const char* aniMap)
{
    animatable.fLoadMotionMap(motionMap, aniMap);
}
// No physical component class exists yet: no logic has one to hand out.
tScriptObject fLogicPhysical(tLogic&)
{
    return tScriptObject();
}
bool fLogicIsOwnerOrParent(tLogic& logic, tEntity* entity)
{
    return logic.fIsOwnerOrParent(entity);
}

// A raw Squirrel function: slot 1 of the stack is "this" and slot 2 the first argument, so it
// judges the value passed in and not the object it is called on. Null, a number or a table gives
// false, and so does an instance whose native pointer is null.
SQInteger fEntityIsValid(HSQUIRRELVM vm)
{
    SQUserPointer pointer = nullptr;
    // The type is tested first because sq_getinstanceup raises an error for a value that is not an
    // instance. The null type tag turns off its class check, so an instance of any class passes.
    const bool valid = sq_gettype(vm, 2) == OT_INSTANCE &&
                       SQ_SUCCEEDED(sq_getinstanceup(vm, 2, &pointer, nullptr)) && pointer != nullptr;
    sq_pushbool(vm, valid ? SQTrue : SQFalse);
    // Tells Squirrel that one value, the bool just pushed, is the result.
    return 1;
}

// The position is returned by value: a script that changes the vector it got does not move the
// entity and has to call SetPosition with it.
tVec3f fEntityGetPosition(tEntity& entity)
{
    return entity.fGetPosition();
}
void fEntitySetPosition(tEntity& entity, const tVec3f& position)
{
    entity.fMoveTo(position);
}
// A copy as well, so edits to the matrix reach the entity only through MoveToXForm.
tMat3f fEntityGetMatrix(tEntity& entity)
{
    return entity.fGetMatrix();
}
// A null other entity gives 0, the same answer as for two entities in one place, so a script that
// must tell them apart has to test for null itself.
f32 fEntityDistance(tEntity& entity, tEntity* other)
{
    return other != nullptr ? entity.fDistance(*other) : 0.f;
}
// Adds the offset to the translation relative to the parent and keeps the rest of the matrix, so
// x, y and z run along the parent's axes and not the entity's own. A child at (1, 0, 0) moved by
// (0, 2, 0) ends at (1, 2, 0), however it is turned.
void fEntityTranslateParentRelative(tEntity& entity, f32 x, f32 y, f32 z)
{
    tMat3f relative = entity.fParentRelativeXForm();
    relative.fSetTranslation(relative.fTranslation() + tVec3f(x, y, z));
    entity.fSetParentRelativeXForm(relative);
}
// Places the other entity so that its child B lands on this entity's child A. Both children
// must exist; a missing one leaves the other entity where it is.
void fEntityOffsetLikeParentChild(tEntity& entity, const tStringPtr& childName, tEntity* other,
                                  const tStringPtr& otherChildName)
{
    const tEntity* a = entity.fFirstChildWithName(childName, true);
    // A null other entity leaves b null too, so the test below covers it before other is used.
    const tEntity* b = other != nullptr ? other->fFirstChildWithName(otherChildName, true) : nullptr;
    if (a == nullptr || b == nullptr)
    {
        return;
    }
    // For a B directly under the other entity, B's world matrix is the other's matrix times B's
    // relative one; solving for the other's gives A times the inverse. Without rotation, A at (5,
    // 0, 0) and B at (1, 0, 0) within the other entity put that entity at (4, 0, 0).
    other->fMoveToXForm(a->fGetMatrix() * b->fParentRelativeXForm().fInverse());
}
std::string fEntityGetName(tEntity& entity)
{
    return entity.fGetName();
}
tStringPtr fEntityGetNameStr(tEntity& entity)
{
    return entity.fGetNameStr();
}
// The form without a default passes -1, so a script cannot tell a missing value from a stored -1.
// The form below lets it choose another default.
s32 fEntityGetEnumValue(tEntity& entity, s32 type)
{
    return entity.fQueryEnumValue(type, -1);
}
s32 fEntityGetEnumValueOr(tEntity& entity, s32 type, s32 defaultValue)
{
    return entity.fQueryEnumValue(type, defaultValue);
}
// The script instance held for the logic: null without a logic and for one held natively.
tScriptObject fEntityGetLogic(tEntity& entity)
{
    return entity.fLogicHolder().fScriptObject();
}
// Null detaches the logic; a value that holds no logic changes nothing.
void fEntitySetLogic(tEntity& entity, const tScriptObject& value)
{
    // The property takes whatever the script assigns, so the value is first put in a holder, which
    // can tell whether there is a logic in it.
    const tLogicHolder holder(value);
    if (holder.fHasLogic() || value.fIsNull())
    {
        entity.fAcquireLogic(holder);
    }
}
tScriptObject fEntityFirstChildWithName(tEntity& entity, const tStringPtr& name)
{
    return fEntityObject(entity.fFirstChildWithName(name, true));
}

// Calls the script function with each entity; "this" is the root table.
struct tEntityScriptVisitor
{
    void operator()(tEntity& child) const
    {
        tScriptVm& vm = tScriptVm::fInstance();
        // With the root table as "this", the callback does not see the members of the object that
        // started the walk; it has to capture what it needs in local variables.
        const tScriptFunction call(vm.fVm(), vm.fRootTable().fGetObject(), mFunction.fGetObject());
        // The callback's result is dropped, so returning a value does not end the walk early.
        call.fCall(fEntityObject(&child));
    }
    // A reference to the caller's object: the visitor is valid only during the ForEach call it is
    // made for and must not be kept beyond it.
    const tScriptObject& mFunction;
};
void fEntityForEachChild(tEntity& entity, const tScriptObject& function)
{
    entity.fForEachChild(tEntityScriptVisitor{function});
}
void fEntityForEachChildWithName(tEntity& entity, const tScriptObject& function, const tStringPtr& name)
{
    entity.fForEachChildWithName(tEntityScriptVisitor{function}, name);
}
void fEntityForEachChildWithNameRecursive(tEntity& entity, const tScriptObject& function,
                                          const tStringPtr& name)
{
    entity.fForEachChildWithNameRecursive(tEntityScriptVisitor{function}, name);
}
// If fSpawnChild yields no entity, the script gets an empty object and should test for it before
// using the child.
tScriptObject fEntitySpawnChild(tEntity& entity, const tFilePathPtr& path)
{
    return fEntityObject(entity.fSpawnChild(path));
}
// Null until fSetLightScriptObjectMaker is called. It is a plain variable shared by all VMs and
// has no lock.
tLightScriptObjectMaker gLightScriptObjectMaker = nullptr;

// With a maker set, the maker alone decides which script object stands for the light; it receives
// the pointer just as fSpawnLight returned it. Without one the script gets a plain entity object.
tScriptObject fEntitySpawnLight(tEntity& entity)
{
    tEntity* const light = entity.fSpawnLight();
    return gLightScriptObjectMaker != nullptr ? gLightScriptObjectMaker(light) : fEntityObject(light);
}
tScriptObject fEntitySpawnChildFromProxy(tEntity& entity, const tFilePathPtr& path, tEntity* proxy,
                                         bool bindToSkeleton)
{
    return fEntityObject(entity.fSpawnChildFromProxy(path, proxy, bindToSkeleton));
}
// A null parent is ignored and the entity stays where it is in the tree, so this cannot be used to
// detach it.
void fEntityReparent(tEntity& entity, tEntity* parent)
{
    if (parent != nullptr)
    {
        entity.fReparent(parent);
    }
}
// This entity's tags only, not its children's; the mask back.
u32 fEntityAddGameTags(tEntity& entity, u32 mask)
{
    entity.fAddGameTags(mask);
    return mask;
}

// The count is made signed to match the script's integers.
s32 fEntityChildCount(tEntity& entity)
{
    return static_cast<s32>(entity.fChildCount());
}
tScriptObject fEntityParent(tEntity& entity)
{
    return fEntityObject(entity.fParent());
}
void fEntityAttachChild(tEntity& entity, tEntity* child)
{
    if (child != nullptr)
    {
        entity.fAttachChild(child);
    }
}
// Hide and Show are the same recursive call with true and false. Nothing here remembers the
// earlier flags, so Show does not bring back a mix of hidden and visible children.
void fEntityHide(tEntity& entity)
{
    Gfx::tRenderableEntity::fSetInvisibleRecursive(entity, true);
}
void fEntityShow(tEntity& entity)
{
    Gfx::tRenderableEntity::fSetInvisibleRecursive(entity, false);
}

// Bound as a static function, so the entity is an argument and may be null, which is ignored. The
// script's signed integer is reinterpreted as 32 bits: -1 sets every bit of the mask.
void fStateableSetStateMaskRecursive(tEntity* entity, s32 mask)
{
    if (entity != nullptr)
    {
        tStateableEntity::fSetStateMaskRecursive(*entity, static_cast<u32>(mask));
    }
}
// Takes a state and not a whole mask, and so passes it on signed, without the cast used above.
void fStateableStateMaskEnableRecursive(tEntity* entity, s32 state)
{
    if (entity != nullptr)
    {
        tStateableEntity::fStateMaskEnableRecursive(*entity, state);
    }
}

// This and the next two setters accept any tEntity, not just a renderable one, and leave it to the
// recursive calls to deal with the tree below it.
void fRenderableSetTint(tEntity* entity, const Math::tVec4f& tint)
{
    if (entity != nullptr)
    {
        Gfx::tRenderableEntity::fSetTintRecursive(*entity, tint);
    }
}
void fRenderableSetInvisible(tEntity* entity, bool invisible)
{
    if (entity != nullptr)
    {
        Gfx::tRenderableEntity::fSetInvisibleRecursive(*entity, invisible);
    }
}
void fRenderableSetCameraDepthOffset(tEntity* entity, f32 offset)
{
    if (entity != nullptr)
    {
        Gfx::tRenderableEntity::fSetCameraDepthOffsetRecursive(*entity, offset);
    }
}
// Unlike the setters above, this acts through a call that is not the recursive kind, and it needs
// both entities: a null box entity changes nothing, so it does not remove an override set earlier.
void fRenderableSetObjectSpaceBoxOverride(tEntity* entity, tEntity* boxEntity)
{
    if (entity != nullptr && boxEntity != nullptr)
    {
        Gfx::tRenderableEntity::fSetObjectSpaceBoxOverride(*entity, boxEntity);
    }
}

// An empty weak pointer gives an empty script object, so a script can read the property and test
// the result without asking IsNull first.
tScriptObject fWeakPtrEntity(tEntityWeakPtr& pointer)
{
    return fEntityObject(pointer.fGetEntity());
}
// Null is passed on to fReset here instead of being ignored, unlike in fEntityReparent and
// fEntityAttachChild.
void fWeakPtrSetEntity(tEntityWeakPtr& pointer, tEntity* entity)
{
    pointer.fReset(entity);
}
bool fWeakPtrIsNull(tEntityWeakPtr& pointer)
{
    return pointer.fIsNull();
}
} // namespace

tScriptObject fEntityScriptObject(tEntity* entity)
{
    return fInstanceOrNull(entity);
}

// The last maker set wins and serves later SpawnLight calls; objects already handed out are not
// touched. Null brings back plain entity objects.
void fSetLightScriptObjectMaker(tLightScriptObjectMaker maker) noexcept
{
    gLightScriptObjectMaker = maker;
}

// An entity can arrive here as a tLogic pointer. It is cast first so that the script gets an
// Entity instance with the entity methods and not a bare Logic. The logic may be null, as
// fAttachedLogicScriptObject passes it on untested; the result is then an empty object.
tScriptObject fLogicScriptObject(tLogic* logic)
{
    if (tEntity* entity = fLogicCast<tEntity>(logic))
    {
        return fEntityScriptObject(entity);
    }
    return fInstanceOrNull(logic);
}

// Goes from the owner to its entity and then to the logic which that entity holds, which need not
// be the owner itself. An owner that is null or has no entity ends in an empty object.
tScriptObject fAttachedLogicScriptObject(tLogic* owner)
{
    tEntity* entity = owner != nullptr ? owner->fOwnerEntity() : nullptr;
    // The script object already in the holder comes first, because a new wrapper around the native
    // logic would lack the members that the script gave its own instance. Only a logic held
    // natively is wrapped.
    if (entity != nullptr && entity->fLogicHolder().fHasScriptObject())
    {
        return entity->fLogicHolder().fScriptObject();
    }
    return fLogicScriptObject(entity != nullptr ? entity->fLogic() : nullptr);
}

void fExportLogic(tScriptVm& vm)
{
    // What "Animatable" hands out: instances come only from logics.
    vm.fRootTable().fBind("Animatable",
                          tScriptClass<tAnimatable, tScriptNoConstructor<tAnimatable>>(vm.fVm())
                              .fFunc("OnSpawn", &tAnimatable::fOnSpawn)
                              .fProp("MotionMap", &fAnimatableMotionMap, &fAnimatableSetMotionMap)
                              .fFunc("ExecuteMotionState", &fAnimatableExecuteMotionState)
                              .fFunc("LoadMotionMap", &fAnimatableLoadMotionMap));
    // IsValid is bound as a raw function so that it can be handed a value of any type, null
    // included. The properties have getters only, so scripts can read them but not assign them.
    vm.fRootTable().fBind("Logic", tScriptClass<tLogic, tScriptCountedAlloc<tLogic>>(vm.fVm())
                                       .fSquirrelFunc("IsValid", &fEntityIsValid)
                                       .fFunc("DebugTypeName", &fLogicDebugTypeName)
                                       .fFunc("OnSpawn", &tLogic::fOnSpawn)
                                       .fFunc("OnDelete", &tLogic::fOnDelete)
                                       .fFunc("OnEmptyNest", &tLogic::fOnEmptyNest)
                                       .fProp("Animatable", &fLogicAnimatable)
                                       .fProp("Physical", &fLogicPhysical)
                                       .fProp("SceneGraph", &fLogicSceneGraph)
                                       .fProp("OwnerEntity", &fLogicOwnerEntity)
                                       .fProp("RootEntity", &fLogicRootEntity)
                                       .fFunc("HandleLogicEvent", &fLogicHandleLogicEvent)
                                       .fFunc("IsOwnerOrParent", &fLogicIsOwnerOrParent));
}

// Binds Entity before StateableEntity, which names tEntity as its base class, just as Entity names
// tLogic; keep the order when adding classes. Methods whose arguments or results need care go
// through the functions above, the others are bound directly.
void fExportEntity(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    tScriptDerivedClass<tEntity, tLogic, tScriptNoConstructor<tEntity>> entity(sq);
    // Squirrel calls _tostring when it turns an instance into text. HasGameTag and HasAnyGameTag
    // share one function, so a mask with two tags passes if either is set, and SetPosition and
    // MoveTo are likewise the same. The last argument of fOverload tells the two GetEnumValue
    // forms apart by the number of script arguments: 1 without a default, 2 with one.
    entity.fFunc("_tostring", &tEntity::fToString)
        .fFunc("GetPosition", &fEntityGetPosition)
        .fFunc("SetPosition", &fEntitySetPosition)
        .fFunc("GetMatrix", &fEntityGetMatrix)
        .fFunc("Distance", &fEntityDistance)
        .fFunc("TranslateParentRelative", &fEntityTranslateParentRelative)
        .fFunc("OffsetLikeParentChild", &fEntityOffsetLikeParentChild)
        .fFunc("Translate", &tEntity::fTranslate)
        .fFunc("SetName", &tEntity::fSetName)
        .fFunc("GetName", &fEntityGetName)
        .fFunc("GetNameStr", &fEntityGetNameStr)
        .fFunc("GetSubName", &tEntity::fGetSubName)
        .fFunc("AddGameTags", &fEntityAddGameTags)
        .fFunc("AddGameTagsRecursive", &tEntity::fAddGameTagsRecursive)
        .fFunc("HasGameTag", &tEntity::fHasAnyGameTag)
        .fFunc("HasAnyGameTag", &tEntity::fHasAnyGameTag)
        .fFunc("HasAllGameTags", &tEntity::fHasAllGameTags)
        .fFunc("RemoveGameTagsRecursive", &tEntity::fRemoveGameTagsRecursive)
        .fOverload("GetEnumValue", &fEntityGetEnumValue, 1)
        .fOverload("GetEnumValue", &fEntityGetEnumValueOr, 2)
        .fFunc("SetEnumValue", &tEntity::fSetEnumValue)
        .fFunc("FirstChildWithName", &fEntityFirstChildWithName)
        .fFunc("ForEachChild", &fEntityForEachChild)
        .fFunc("ForEachChildWithName", &fEntityForEachChildWithName)
        .fFunc("ForEachChildWithNameRecursive", &fEntityForEachChildWithNameRecursive)
        .fFunc("Delete", &tEntity::fDelete)
        .fFunc("DeleteImmediate", &tEntity::fDeleteImmediate)
        .fFunc("ClearChildren", &tEntity::fClearChildren)
        .fFunc("Reparent", &fEntityReparent)
        .fFunc("SpawnLight", &fEntitySpawnLight)
        .fFunc("SpawnChild", &fEntitySpawnChild)
        .fFunc("SpawnChildFromProxy", &fEntitySpawnChildFromProxy)
        .fProp("Logic", &fEntityGetLogic, &fEntitySetLogic)
        .fProp("ChildCount", &fEntityChildCount)
        .fProp("Parent", &fEntityParent)
        .fProp("LockedToParent", &tEntity::fLockedToParent, &tEntity::fSetLockedToParent)
        .fProp("CombinedWorldSpaceBox", &tEntity::fCombinedWorldSpaceBox)
        .fProp("CombinedObjectSpaceBox", &tEntity::fCombinedObjectSpaceBox)
        .fFunc("AttachChild", &fEntityAttachChild)
        .fFunc("MoveTo", &fEntitySetPosition)
        .fFunc("MoveToXForm", &tEntity::fMoveToXForm)
        .fFunc("Hide", &fEntityHide)
        .fFunc("Show", &fEntityShow);
    vm.fRootTable().fBind("Entity", entity);
    // The two static functions are called on the class with the entity as an argument, while
    // StateMaskEnable is called on an instance.
    vm.fRootTable().fBind(
        "StateableEntity",
        tScriptDerivedClass<tStateableEntity, tEntity, tScriptNoConstructor<tStateableEntity>>(sq)
            .fFunc("StateMaskEnable", &tStateableEntity::fStateMaskEnable)
            .fStaticFunc("SetStateMaskRecursive", &fStateableSetStateMaskRecursive)
            .fStaticFunc("StateMaskEnableRecursive", &fStateableStateMaskEnableRecursive));
    // Has no script base class and only static functions, so it serves as a named group of calls
    // that take an Entity, not as something to get entity methods from.
    vm.fNamespace("Gfx").fBind(
        "RenderableEntity",
        tScriptClass<Gfx::tRenderableEntity, tScriptNoConstructor<Gfx::tRenderableEntity>>(sq)
            .fStaticFunc("SetTint", &fRenderableSetTint)
            .fStaticFunc("SetInvisible", &fRenderableSetInvisible)
            .fStaticFunc("SetCameraDepthOffset", &fRenderableSetCameraDepthOffset)
            .fStaticFunc("SetObjectSpaceBoxOverride", &fRenderableSetObjectSpaceBoxOverride));
    // Named without tScriptNoConstructor, unlike the entity classes above. Entity can be read and
    // assigned like a field, and each access goes through the weak pointer again.
    vm.fRootTable().fBind("EntityWeakPtr", tScriptClass<tEntityWeakPtr>(sq)
                                               .fProp("Entity", &fWeakPtrEntity, &fWeakPtrSetEntity)
                                               .fFunc("IsNull", &fWeakPtrIsNull));
}

// GameTime has no setter, so scripts can read the time but not change it. They reach a scene graph
// through the SceneGraph property of a logic.
void fExportSceneGraph(tScriptVm& vm)
{
    vm.fRootTable().fBind("SceneGraph",
                          tScriptClass<tSceneGraph, tScriptNoConstructor<tSceneGraph>>(vm.fVm()).fProp(
                              "GameTime", &tSceneGraph::fGameTime));
}
} // namespace Ekr
