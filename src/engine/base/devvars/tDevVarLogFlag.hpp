#pragma once

// The dev variable behind each "Debug_Log_Flags_" switch: it holds no value of its own but
// reads and writes its group's bit of the enabled log mask, and shows "LOG" or "hide".

#include "engine/base/core/Types.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"

namespace Ekr
{
class tDevVarLogFlag : public tDevVarBase
{
public:
    // Named "Debug_Log_Flags_" + the group's short name.
    tDevVarLogFlag(const char* groupName, u32 groupId);

    // Has the log make one of these for every group with an enumeration name, those registered
    // so far and those to come. The dev menu calls it once, at start-up.
    static void fFollowLogGroups();

    bool fEnabled() const noexcept;
    void fSetEnabled(bool enabled) noexcept;

    void fValueText(std::string& out, u32 item) const override;
    void fHandleInput(tDevMenu& menu, u32 item, const tDevMenuInput& input, f32 time, f32 frameTime) override;
    // Any number outside +-0.00001 enables the group.
    void fSetFromNumbers(const f32* values) override;
    // "true" or "log", in any case, enables the group; any other text disables it.
    void fSetItemFromText(u32 item, const std::string& text) override;

private:
    u32 mGroupId;
};
} // namespace Ekr
