/*
 * Reads and writes the flag bytes and turns a changed value into a logic event, with the script
 * functions going through the same two methods as native code.
 */
#include "engine/scene/goals/tAIData.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::AI
{
namespace
{
// Kept for the dev menu; nothing reads it.
tDevVarU32 gAIDataLog("AI_Data_Log", 0);
// Warnings of the AI goals about motion states; none are written yet.
tDevVarU32 gGoalMotionStateWarnings("Debug_Output_tEkrAIGoal_ShowMotionStateWarnings", 0);

s32 fScriptValue(tAIData& data, s32 index)
{
    // A negative script index wraps to a large u32: -1 falls past the flags and reads 0.
    return static_cast<s32>(data.fValue(static_cast<u32>(index)));
}

void fScriptSetValue(tAIData& data, s32 index, s32 value)
{
    data.fSetValue(static_cast<u32>(index), static_cast<u32>(value), nullptr);
}
} // namespace

u32 tAIData::fValue(u32 index) const noexcept
{
    return index < mFlags.size() ? (mFlags[index] & cValueBit) : 0u;
}

void tAIData::fSetValue(u32 index, u32 value, tEventContext* context)
{
    if (index >= mFlags.size())
    {
        return;
    }
    u8& flag = mFlags[index];
    const u8 newValue = value != 0 ? 1 : 0;
    const bool changed = (flag & cValueBit) != newValue;
    // Stored before the event goes out, so a handler that reads the flag sees its new value. The
    // announce bit is kept.
    flag = static_cast<u8>((flag & ~cValueBit) | newValue);
    if (!changed || (flag & cAnnounceBit) == 0 || mOwner == nullptr || mOwner->fOwnerEntity() == nullptr)
    {
        return;
    }
    // Setting flag 3 sends 65535 + 6 + 1 = 65542; clearing it sends 65541.
    const tLogicEvent event(cChangeEventBase + 2 * index + newValue, context);
    mOwner->fOwnerEntity()->fHandleLogicEvent(event);
}

void fExportAIData(tScriptVm& vm)
{
    vm.fNamespace("AI").fBind(
        "AIData",
        tScriptClass<tAIData>(vm.fVm()).fFunc("Value", &fScriptValue).fFunc("SetValue", &fScriptSetValue));
}
} // namespace Ekr::AI
