/*
 * Makes proximity queries and their property groups usable from script. Members whose signatures
 * suit script are bound directly, while small wrappers adapt the others, turning flags into
 * integers and signed property types into unsigned ones. The wrappers hold no state: each works on
 * the native object it is given, so a change made by script is seen at once by native code.
 */
#include "engine/scene/proximity/ProximityScriptExports.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
s32 fProximityEntityCount(tProximity& proximity)
{
    return static_cast<s32>(proximity.fEntityCount());
}

// -1 when no live entity was visited, 0 when the function answered true for every one, 1 when
// it answered anything else for one.
s32 fTestEachEntityForScript(tProximity& proximity, const tScriptObject& function)
{
    // A null function gives the same answer as a query without entities, and visits nothing.
    if (function.fIsNull())
    {
        return -1;
    }
    tScriptVm& vm = tScriptVm::fInstance();
    // The root table is the function's environment, so its "this" is the root table, not the
    // proximity.
    const tScriptFunction call(vm.fVm(), vm.fRootTable().fGetObject(), function.fGetObject());
    return proximity.fTestEachEntity(
        [&call](tEntity* entity)
        {
            // Starts false and also needs fEvaluate to succeed, so a function that returns nothing
            // counts as a refusal and ends the walk with 1.
            bool answer = false;
            return call.fEvaluate(answer, entity) && answer;
        });
}

void fProximityPause(tProximity& proximity, s32 paused)
{
    proximity.fPause(paused != 0);
}
// Into the query's tag filter, which the next search uses; the mask back.
u32 fProximityAddTag(tProximity& proximity, u32 mask)
{
    // The result is the argument, not the combined filter: with tags 4 set, adding 0x100008
    // returns 0x100008 while the filter holds 0x10000C.
    proximity.fFilter().fAddTag(mask);
    return mask;
}

s32 fProximityFilterByLogicEnts(tProximity& proximity)
{
    return proximity.mFilterByLogicEnts ? 1 : 0;
}
// Flags cross as integers. Any nonzero value sets one, and it reads back as 1, so setting 2 later
// returns 1.
void fProximitySetFilterByLogicEnts(tProximity& proximity, s32 value)
{
    proximity.mFilterByLogicEnts = value != 0;
}
s32 fProximityQueryInheritedProperties(tProximity& proximity)
{
    return proximity.mQueryInheritedProperties ? 1 : 0;
}
void fProximitySetQueryInheritedProperties(tProximity& proximity, s32 value)
{
    proximity.mQueryInheritedProperties = value != 0;
}
s32 fProximityTrackNewEnts(tProximity& proximity)
{
    return proximity.mTrackNewEnts ? 1 : 0;
}
void fProximitySetTrackNewEnts(tProximity& proximity, s32 value)
{
    proximity.mTrackNewEnts = value != 0;
}

// Adding and removing cast the type in the same way, so a negative type given to both still names
// the same property: -1 becomes 0xFFFFFFFF each time.
void fGroupAddProperty(tProximityPropertyGroup& group, s32 type, s32 value)
{
    group.fAddProperty(static_cast<u32>(type), value);
}
// The result tells script whether the pair was there: removing the same pair twice gives true,
// then false.
bool fGroupRemoveProperty(tProximityPropertyGroup& group, s32 type, s32 value)
{
    return group.fRemoveProperty(static_cast<u32>(type), value);
}
void fGroupAddMustHaveProperty(tProximityPropertyGroup& group, s32 type, s32 value)
{
    group.fAddMustHaveProperty(static_cast<u32>(type), value);
}
bool fGroupRemoveMustHaveProperty(tProximityPropertyGroup& group, s32 type, s32 value)
{
    return group.fRemoveMustHaveProperty(static_cast<u32>(type), value);
}
} // namespace

// The two names go into the root table of the given VM, so this must run before a script uses
// either class. Filter and LogicFilter are bound without a setter: script edits the group it gets
// and cannot put another in its place. TrackNewEnts is a property, written as an assignment,
// whereas the other two flags are a getter and setter pair of functions.
void fExportProximity(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    vm.fRootTable().fBind("Proximity",
                          tScriptClass<tProximity, tScriptNoConstructor<tProximity>>(sq)
                              .fFunc("ClearShapes", &tProximity::fClearShapes)
                              .fFunc("AddAabb", &tProximity::fAddAabb)
                              .fFunc("AddObb", &tProximity::fAddObb)
                              .fFunc("AddSphere", &tProximity::fAddSphere)
                              .fFunc("EntityCount", &fProximityEntityCount)
                              .fFunc("TestEachEntityForScript", &fTestEachEntityForScript)
                              .fFunc("Pause", &fProximityPause)
                              .fFunc("SetRefreshFrequency", &tProximity::fSetRefreshFrequency)
                              .fFunc("AddTag", &fProximityAddTag)
                              .fFunc("FilterByLogicEnts", &fProximityFilterByLogicEnts)
                              .fFunc("SetFilterByLogicEnts", &fProximitySetFilterByLogicEnts)
                              .fFunc("QueryInheritedProperties", &fProximityQueryInheritedProperties)
                              .fFunc("SetQueryInheritedProperties", &fProximitySetQueryInheritedProperties)
                              .fProp("Filter", &tProximity::fFilter)
                              .fProp("LogicFilter", &tProximity::fLogicFilter)
                              .fProp("TrackNewEnts", &fProximityTrackNewEnts, &fProximitySetTrackNewEnts));
    // This is the class of the groups that Filter and LogicFilter give to script. Tags can be
    // assigned whole or changed by mask through AddTag and RemoveTag.
    vm.fRootTable().fBind(
        "ProximityPropertyGroup",
        tScriptClass<tProximityPropertyGroup, tScriptNoConstructor<tProximityPropertyGroup>>(sq)
            .fFunc("AddTag", &tProximityPropertyGroup::fAddTag)
            .fFunc("RemoveTag", &tProximityPropertyGroup::fRemoveTag)
            .fProp("Tags", &tProximityPropertyGroup::fTags, &tProximityPropertyGroup::fSetTags)
            .fFunc("AddProperty", &fGroupAddProperty)
            .fFunc("RemoveProperty", &fGroupRemoveProperty)
            .fFunc("AddMustHaveProperty", &fGroupAddMustHaveProperty)
            .fFunc("RemoveMustHaveProperty", &fGroupRemoveMustHaveProperty));
}
} // namespace Ekr
