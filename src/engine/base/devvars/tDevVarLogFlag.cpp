/*
 * Lets a log group be switched like any other dev variable. The hook set by fFollowLogGroups
 * creates one variable per reported group, and menu input, numbers and item text all end in
 * fSetEnabled, which changes the log's own state, so the shown text follows changes made elsewhere
 * too.
 */
#include "engine/base/devvars/tDevVarLogFlag.hpp"

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/base/devvars/tDevVar.hpp"

#include <cmath>
#include <string>

namespace Ekr
{
namespace
{
std::string fVariableName(const char* groupName)
{
    return std::string("Debug_Log_Flags_") + (groupName != nullptr ? groupName : "");
}

// The variables of the groups live as long as the process, as the groups do.
tGrowableArray<tDevVarLogFlag*>& fGroupVariables() noexcept
{
    static tNeverDestroyed<tGrowableArray<tDevVarLogFlag*>> variables;
    return variables.fGet();
}

void fMakeGroupVariable(const tLogGroupDesc& group, u32 id)
{
    // The base constructor files the new object in the menu; the array keeps the pointer and
    // nothing here deletes it.
    fGroupVariables().fPushBack(new tDevVarLogFlag(group.mName, id));
}
} // namespace

tDevVarLogFlag::tDevVarLogFlag(const char* groupName, u32 groupId)
    : tDevVarBase(fVariableName(groupName).c_str(), 1), mGroupId(groupId)
{
    // Called in the body, once mGroupId is set, since a saved value is written through that id.
    fApplySavedValue();
}

void tDevVarLogFlag::fFollowLogGroups()
{
    fSetLogGroupVariableHook(&fMakeGroupVariable);
}

bool tDevVarLogFlag::fEnabled() const noexcept
{
    return fLogGroupEnabled(mGroupId);
}

void tDevVarLogFlag::fSetEnabled(bool enabled) noexcept
{
    fEnableLogGroup(mGroupId, enabled);
}

void tDevVarLogFlag::fValueText(std::string& out, u32) const
{
    out = fEnabled() ? "LOG" : "hide";
}

void tDevVarLogFlag::fHandleInput(tDevMenu&, u32, const tDevMenuInput& input, f32, f32)
{
    if (tDevVarBool::fToggleRequested(input))
    {
        fSetEnabled(!fEnabled());
    }
}

void tDevVarLogFlag::fSetFromNumbers(const f32* values)
{
    // A missing first number leaves the group as it is, whereas a given 0 disables it.
    if (values[0] != cMissingValue)
    {
        fSetEnabled(std::fabs(values[0]) > 0.00001f);
    }
}

void tDevVarLogFlag::fSetItemFromText(u32, const std::string& text)
{
    fSetEnabled(StringUtil::fCompareNoCase(text.c_str(), "true") == 0 ||
                StringUtil::fCompareNoCase(text.c_str(), "log") == 0);
}
} // namespace Ekr
