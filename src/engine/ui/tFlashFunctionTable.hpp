#pragma once

// The native functions that Flash movies may call, by name: a class name, a dot and the
// function's name ("Log.fLogWarning"). A function takes no arguments, or reads the call's
// arguments in order. The table is made on first use; a later registration of a name replaces
// the earlier one. Main thread only.

#include "engine/ui/tFuiDataStore.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tFlashFunctionTable
{
public:
    using tFunction = void (*)();
    using tArgsFunction = void (*)(tFuiFunctionArgs& args);

    // Adds or replaces the function of the name.
    void fRegister(std::string_view name, tFunction function);
    void fRegister(std::string_view name, tArgsFunction function);
    // The function of the name that takes no arguments, or null.
    tFunction fFind(std::string_view name) const;
    bool fContains(std::string_view name) const;
    // Calls the function of the name with the arguments (a function without arguments ignores
    // them); false when there is none.
    bool fCall(std::string_view name, tFuiFunctionArgs args = {}) const;
    std::size_t fCount() const noexcept { return mEntries.size(); }

private:
    struct tEntry
    {
        std::string mName;
        tFunction mFunction = nullptr;
        tArgsFunction mWithArgs = nullptr;
    };
    tEntry& fEntry(std::string_view name);
    const tEntry* fFindEntry(std::string_view name) const;
    std::vector<tEntry> mEntries;
};

// The one table of the process.
tFlashFunctionTable& fFlashFunctionTable();
void fRegisterFlashFunction(std::string_view name, tFlashFunctionTable::tFunction function);
void fRegisterFlashFunction(std::string_view name, tFlashFunctionTable::tArgsFunction function);

// The engine's own functions: "Log.fLogWarning", "Log.fBreakPoint", "Log.fDumpCallStack",
// "tScopedPixProfile.fPush" and "tScopedPixProfile.fPop". Only the break point does anything: it
// stops in an attached debugger.
void fRegisterEngineFlashFunctions();
} // namespace Ekr
