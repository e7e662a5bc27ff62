#pragma once

// The boolean flags a goal-driven logic carries for its AI (has a target, in cover, ...). A
// flag whose announce bit is set tells the owner logic's entity about every change with a
// logic event, so that scripts and logics react without polling.

#include "engine/base/core/Types.hpp"

#include <vector>

namespace Ekr
{
class tLogic;
class tEventContext;
class tScriptVm;

namespace AI
{
class tAIData
{
public:
    // Bit 0 of a flag byte is the value, bit 1 asks for the change event.
    static constexpr u8 cValueBit = 0x1;
    static constexpr u8 cAnnounceBit = 0x2;
    // The change event of flag i is cChangeEventBase + 2 i + the new value.
    static constexpr u32 cChangeEventBase = 0xFFFF;

    tAIData() noexcept = default;
    explicit tAIData(tLogic* owner) noexcept : mOwner(owner) {}

    void fSetOwner(tLogic* owner) noexcept { mOwner = owner; }
    tLogic* fOwner() const noexcept { return mOwner; }
    // Grows or shrinks the flags; new flags start off and announced.
    void fSetFlagCount(u32 count) { mFlags.resize(count, cAnnounceBit); }
    u32 fFlagCount() const noexcept { return static_cast<u32>(mFlags.size()); }
    std::vector<u8>& fFlags() noexcept { return mFlags; }
    const std::vector<u8>& fFlags() const noexcept { return mFlags; }

    // 0 for an index past the flags.
    u32 fValue(u32 index) const noexcept;
    // Sets the flag (ignored past the flags); a change of an announced flag is sent with the
    // context to the owner's entity.
    void fSetValue(u32 index, u32 value, tEventContext* context);

private:
    tLogic* mOwner = nullptr;
    std::vector<u8> mFlags;
};

// The class "AIData" of the script namespace "AI": "Value" and "SetValue".
void fExportAIData(tScriptVm& vm);
} // namespace AI
} // namespace Ekr
