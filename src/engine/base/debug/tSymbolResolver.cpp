#include "engine/base/debug/tSymbolResolver.hpp"

#include "engine/base/debug/tCallStack.hpp"
#include "platform/debug/StackTrace.hpp"

#include <atomic>
#include <cinttypes>
#include <cstdio>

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
    // Formatted with the C library: the resolver serves the fatal-error handler, which sits below
    // the text builders.
    char text[42];
    std::snprintf(text, sizeof(text), "0x%08" PRIX64, address);
    symbol.mSymbol = text;
    return false;
}
} // namespace Ekr
