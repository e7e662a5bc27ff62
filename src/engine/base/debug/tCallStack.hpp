#pragma once

// A captured call stack of the calling thread, and one resolved frame of it.

#include "engine/base/core/Types.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Ekr
{
class tCallStack
{
public:
    static constexpr u32 cMaxFrames = 32;

    // Clears the stack and captures at most min(depth, 32) return addresses, innermost first
    // (the first ones are inside the capture itself).
    void fCapture(u32 depth) noexcept;
    // The target receives the first, or the last, min(n, count) addresses.
    void fCopyFirst(tCallStack& target, u32 n) const noexcept;
    void fCopyLast(tCallStack& target, u32 n) const noexcept;
    // The first min(n, count) addresses; empty (with a null start) for an empty stack.
    std::span<const std::uintptr_t> fRange(u32 n) const noexcept;

    std::uintptr_t mFrames[cMaxFrames] = {};
    u32 mCount = 0;

private:
    void fCopyFrom(const tCallStack& source, u32 first, u32 count) noexcept;
};

// What the symbol resolver knows of one code address.
struct tCallStackSymbol
{
    // The part of the file name after its last separator ("/" or "\"); "unknown" when the
    // file is not known.
    std::string_view fFileLeaf() const noexcept;
    // The function's name without a leading engine namespace; "<unknown>" when there is none.
    std::string_view fDisplayName() const noexcept;

    std::string mModule;
    std::string mSymbol;
    std::string mFileName;
    u32 mLine = 0;
    u32 mDisplacement = 0;
};

// Names a code address from what the process itself knows: the function's name when a symbol
// covers it (true); otherwise "0x" and the address in at least eight upper-case hexadecimal
// digits (false). The rest of the record is left as it was. `moduleBase` receives the base of
// the loaded image that holds the address, 0 when none does.
bool fDescribeCodeAddress(u64 address, tCallStackSymbol& symbol, u64& moduleBase);
} // namespace Ekr
