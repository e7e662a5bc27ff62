/*
 * Makes the two event records usable from scripts. Each export builds a class binding for the VM,
 * gives it a "Set" function and named fields, then binds it in the root table under the name
 * scripts construct it by. "Set" is a free function taking the record by reference, so the structs
 * carry no script-only setter. The message type is not bound, so scripts reach only the payload
 * fields.
 */
#include "game/app/script/ScriptEventTables.hpp"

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
void fClientStateSet(tClientStateChange& record, s32 state)
{
    record.mState = state;
}

// Arguments are matched by position: Set(4, 1, 2, 0) stores level 4, selecting mode 1, selected
// mode 2 and DLC 0. Values are stored without a range check.
void fLevelSelectSet(tLevelSelectStatus& record, s32 level, s32 selecting, s32 selected, s32 dlc)
{
    record.mSelectedLevel = level;
    record.mSelectingMode = selecting;
    record.mSelectedMode = selected;
    record.mCurrentDlc = dlc;
}

} // namespace

void tClientStateChange::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tClientStateChange> binder(vm.fVm());
    binder.fFunc("Set", &fClientStateSet).fVar("State", &tClientStateChange::mState);
    vm.fRootTable().fBind("ClientStateChange", binder);
    // Squirrel resolves constants while compiling, so this has to run before a script that names
    // them is compiled.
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

} // namespace Gav
