#include "engine/base/symbols/tSymbolResolver.hpp"

#include "engine/base/debug/tCallStack.hpp"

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
    u64 moduleBase = 0;
    return fDescribeCodeAddress(address, symbol, moduleBase);
}
} // namespace Ekr
