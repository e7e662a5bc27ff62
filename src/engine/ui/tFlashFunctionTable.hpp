#pragma once

// The native functions that Flash movies may call, by name: a class name, a dot and the
// function's name ("Log.fLogWarning"). A function takes no arguments. The table is made on first
// use; a later registration of a name replaces the earlier one. Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tFlashFunctionTable
{
public:
    using tFunction = void (*)();

    // Adds or replaces the function of the name.
    void fRegister(std::string_view name, tFunction function);
    // The function of the name, or null.
    tFunction fFind(std::string_view name) const;
    // Calls the function of the name; false when there is none.
    bool fCall(std::string_view name) const;
    std::size_t fCount() const noexcept { return mEntries.size(); }

private:
    struct tEntry
    {
        std::string mName;
        tFunction mFunction;
    };
    std::vector<tEntry> mEntries;
};

// The one table of the process.
tFlashFunctionTable& fFlashFunctionTable();
void fRegisterFlashFunction(std::string_view name, tFlashFunctionTable::tFunction function);

// The engine's own functions: "Log.fLogWarning", "Log.fBreakPoint", "Log.fDumpCallStack",
// "tScopedPixProfile.fPush" and "tScopedPixProfile.fPop". Only the break point does anything: it
// stops in an attached debugger.
void fRegisterEngineFlashFunctions();
} // namespace Ekr
