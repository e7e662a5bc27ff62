/*
 * Keeps the modules whose images can be opened and describes addresses by combining a platform
 * lookup with that list. The lookup supplies the symbol and the base of the image holding the
 * address; the list then supplies the module's name.
 */
#include "engine/base/symbols/tSymbolResolver.hpp"

#include "engine/base/debug/tCallStack.hpp"
#include "platform/debug/StackTrace.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
// Numbers for other resolvers count up from 0, so they stay apart from this all-ones value.
constexpr u64 cCurrentProcess = ~u64(0);
std::atomic<u64> gResolverCounter{0};
} // namespace

tSymbolResolver::tSymbolResolver(const char* searchPath, bool useCurrentProcess) noexcept
    : mProcess(useCurrentProcess ? cCurrentProcess : gResolverCounter.fetch_add(1))
{
    (void)searchPath; // Symbols come from the modules' own dynamic symbol tables.
}

bool tSymbolResolver::fLoadModule(const tModuleInfo& module)
{
    const std::string_view image =
        module.mPdbPath.fEmpty() ? std::string_view(module.mModuleName) : module.mPdbPath.fView();
    if (!Platform::fCanOpenModuleImage(image))
    {
        return false;
    }
    mModules.fAppend(module);
    return true;
}

bool tSymbolResolver::fDescribeAddress(u64 address, tCallStackSymbol& symbol) const
{
    // Remains 0 when the lookup reports no image, and the module search is then skipped.
    u64 moduleBase = 0;
    const bool found = fDescribeCodeAddress(address, symbol, moduleBase);
    if (moduleBase != 0)
    {
        for (const tModuleInfo& module : mModules)
        {
            // Only an exact base matches; the module's size is not consulted. With duplicate
            // bases, the record loaded first gives the name.
            if (module.mBaseAddress == moduleBase)
            {
                symbol.mModule = module.mModuleName;
                break;
            }
        }
    }
    return found;
}
} // namespace Ekr
