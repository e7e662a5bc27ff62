#include "engine/base/debug/tSymbolResolver.hpp"

#include "engine/base/debug/tCallStack.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "platform/debug/StackTrace.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
constexpr u64 cCurrentProcess = ~u64(0);
std::atomic<u64> gResolverCounter{0};
} // namespace

tSymbolResolver::tSymbolResolver(const char* searchPath, bool useCurrentProcess) noexcept
    : mProcess(useCurrentProcess ? cCurrentProcess : gResolverCounter.fetch_add(1))
{
    (void)searchPath; // Symbols come from the modules' own dynamic symbol tables.
}

bool tSymbolResolver::fDescribeAddress(u64 address, tCallStackSymbol& symbol) const
{
    Platform::tAddressSymbol found;
    if (Platform::fSymbolFromAddress(static_cast<std::uintptr_t>(address), found))
    {
        symbol.mSymbol = found.mName;
        return true;
    }
    tFixedStringN<42> text;
    text.fAppend("0x");
    text.fAppendPadded(tFormatPadded(tFormatInt(address, 16), '0', 8, cAlignRight));
    symbol.mSymbol = text.fCStr();
    return false;
}
} // namespace Ekr
