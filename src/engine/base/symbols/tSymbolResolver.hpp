#pragma once

// Turns code addresses into function names, for the call stacks of fatal-error reports.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
struct tCallStackSymbol;

class tSymbolResolver
{
public:
    // A resolver on the current process, or, without the flag, one with a number of its own.
    tSymbolResolver(const char* searchPath, bool useCurrentProcess) noexcept;

    // Fills the function name (and what else is known) of the address; true when a symbol was
    // found. Otherwise the name becomes "0x" and the address in at least eight upper-case
    // hexadecimal digits, and the rest of the record is left as it was.
    bool fDescribeAddress(u64 address, tCallStackSymbol& symbol) const;

    u64 fProcess() const noexcept { return mProcess; }

private:
    u64 mProcess;
};
} // namespace Ekr
