#pragma once

// Turns code addresses into function names, for the call stacks of fatal-error reports and of
// reports read back later. It keeps the modules whose symbols it loaded, and names the module of
// an address by the base address at which that module was loaded.

#include "engine/base/core/Types.hpp"
#include "engine/base/symbols/tModuleList.hpp"

namespace Ekr
{
struct tCallStackSymbol;

class tSymbolResolver
{
public:
    // A resolver on the current process, or, without the flag, one with a number of its own.
    tSymbolResolver(const char* searchPath, bool useCurrentProcess) noexcept;

    // Loads a module's symbols when its image can be opened: the path of its debug information,
    // or its name when it has none. A copy of the record is kept; its identity (GUID and age) is
    // carried, not matched. False, and nothing kept, otherwise.
    bool fLoadModule(const tModuleInfo& module);
    // Forgets every loaded module.
    void fUnloadModules() noexcept { mModules.fClear(); }
    const tModuleList& fModules() const noexcept { return mModules; }

    // Fills the function name of the address, and the module's name when a loaded module's base
    // is that of the image holding it; true when a symbol was found. Otherwise the name becomes
    // "0x" and the address in at least eight upper-case hexadecimal digits, and the rest of the
    // record is left as it was.
    bool fDescribeAddress(u64 address, tCallStackSymbol& symbol) const;

    u64 fProcess() const noexcept { return mProcess; }

private:
    u64 mProcess;
    tModuleList mModules;
};
} // namespace Ekr
