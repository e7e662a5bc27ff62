/*
 * Binds three event records to script so that a script can build one, fill it and read it back.
 * Each fExportScriptInterface makes a class binder on the VM, adds the members and then binds the
 * finished class in the root table under its script name. The helpers in the unnamed namespace are
 * the functions those binders hand to scripts. Two of the records are plain integers, while the
 * context-animation record derives from the engine's event context and has its animation names go
 * through string accessors.
 */
#include "game/app/ScriptEventTables.hpp"

#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// The state is stored without a range check, and the message type keeps its default of 7.
void fClientStateSet(tClientStateChange& record, s32 state)
{
    record.mState = state;
}

// The script passes the level first and the DLC last: Set(3, 1, 0, 2) selects level 3, selecting
// mode 1, selected mode 0 and DLC 2.
void fLevelSelectSet(tLevelSelectStatus& record, s32 level, s32 selecting, s32 selected, s32 dlc)
{
    record.mSelectedLevel = level;
    record.mSelectingMode = selecting;
    record.mSelectedMode = selected;
    record.mCurrentDlc = dlc;
}

// A copy of the context when it is a context-animation event, else a record of defaults; the
// script owns the new record either way.
tContextAnimEvent fContextAnimConvert(const tScriptObject& context)
{
    if (const tContextAnimEvent* source = fEventContextCast<tContextAnimEvent>(fScriptEventContext(context)))
    {
        // The copy also carries the filter tags and the row scalar, which the script class doesn't
        // expose.
        return *source;
    }
    // The defaults are 1 for the row scalar and the jump velocity, and 0 for the other numbers.
    return tContextAnimEvent();
}

// The animation names read as script strings; a script string written is interned.
template <tStringPtr tContextAnimEvent::*Member>
std::string fAnimGet(tContextAnimEvent& record)
{
    return std::string((record.*Member).fView());
}

// With the member as a template argument, each name gets its own plain function, which fProp can
// take as a pointer.
template <tStringPtr tContextAnimEvent::*Member>
void fAnimSet(tContextAnimEvent& record, const std::string& name)
{
    record.*Member = tStringPtr(name);
}
} // namespace

void tClientStateChange::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tClientStateChange> binder(vm.fVm());
    // The message type isn't bound, so scripts see only the state.
    binder.fFunc("Set", &fClientStateSet).fVar("State", &tClientStateChange::mState);
    vm.fRootTable().fBind("ClientStateChange", binder);
    vm.fConstTable()
        .fSetInt("CLIENTSTATE_DROPPED", cDropped)
        .fSetInt("CLIENTSTATE_READYREQUEST", cReadyRequest)
        .fSetInt("CLIENTSTATE_READY", cReady)
        .fSetInt("CLIENTSTATE_UNREADYREQUEST", cUnreadyRequest)
        .fSetInt("CLIENTSTATE_ALLOWUNREADY", cAllowUnready)
        .fSetInt("CLIENTSTATE_MENUSTATEREQUEST", cMenuStateRequest)
        .fSetInt("CLIENTSTATE_QUIT", cQuit);
}

void tLevelSelectStatus::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tLevelSelectStatus> binder(vm.fVm());
    binder.fFunc("Set", &fLevelSelectSet)
        .fVar("SelectedLevel", &tLevelSelectStatus::mSelectedLevel)
        .fVar("SelectingMode", &tLevelSelectStatus::mSelectingMode)
        .fVar("SelectedMode", &tLevelSelectStatus::mSelectedMode)
        .fVar("CurrentDlc", &tLevelSelectStatus::mCurrentDlc);
    vm.fRootTable().fBind("LevelSelectStatus", binder);
}

Rtti::tClassId tContextAnimEvent::fKindClassId() noexcept
{
    // The id is made once, at the first call, so its value depends on the order in which classes
    // first ask for theirs.
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

void tContextAnimEvent::fExportScriptInterface(tScriptVm& vm)
{
    tScriptDerivedClass<tContextAnimEvent, tEventContext> binder(vm.fVm());
    binder
        .fProp("AnimBegin", &fAnimGet<&tContextAnimEvent::mAnimBegin>,
               &fAnimSet<&tContextAnimEvent::mAnimBegin>)
        .fProp("AnimLoop", &fAnimGet<&tContextAnimEvent::mAnimLoop>, &fAnimSet<&tContextAnimEvent::mAnimLoop>)
        .fProp("AnimEnd", &fAnimGet<&tContextAnimEvent::mAnimEnd>, &fAnimSet<&tContextAnimEvent::mAnimEnd>)
        .fProp("AnimMoveTo", &fAnimGet<&tContextAnimEvent::mAnimMoveTo>,
               &fAnimSet<&tContextAnimEvent::mAnimMoveTo>)
        .fProp("AnimAlignTo", &fAnimGet<&tContextAnimEvent::mAnimAlignTo>,
               &fAnimSet<&tContextAnimEvent::mAnimAlignTo>)
        .fVar("DisablePhysics", &tContextAnimEvent::mDisablePhysics)
        .fVar("Jumping", &tContextAnimEvent::mJumping)
        .fVar("Pathing", &tContextAnimEvent::mPathing)
        .fVar("Teleport", &tContextAnimEvent::mTeleport)
        .fVar("JumpVel", &tContextAnimEvent::mJumpVel)
        .fVar("Height", &tContextAnimEvent::mHeight)
        .fVar("ForceAlign", &tContextAnimEvent::mForceAlign)
        .fStaticFunc("Convert", &fContextAnimConvert);
    vm.fRootTable().fBind("ContextAnimEvent", binder);
}
} // namespace Gav
