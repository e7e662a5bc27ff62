/*
 * Maps exact names to native functions that take either no arguments or the caller's arguments,
 * and calls them by name. Registration goes through fEntry, which finds or makes the entry, while
 * lookups go through fFindEntry, which never adds one.
 */
#include "engine/ui/tFlashFunctionTable.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "platform/debug/Debugger.hpp"

#include <csignal>

namespace Ekr
{
namespace
{
// Stands in for names that need no work here, so that fCall still finds them and answers true.
void fFlashNothing() {}

// Traps into a debugger that is attached; without one a trap would end the process.
void fFlashBreakPoint()
{
    if (Platform::fIsDebuggerPresent())
    {
        std::raise(SIGTRAP);
    }
}
} // namespace

tFlashFunctionTable::tEntry& tFlashFunctionTable::fEntry(std::string_view name)
{
    for (tEntry& entry : mEntries)
    {
        if (entry.mName == name)
        {
            return entry;
        }
    }
    mEntries.push_back({std::string(name)});
    return mEntries.back();
}

const tFlashFunctionTable::tEntry* tFlashFunctionTable::fFindEntry(std::string_view name) const
{
    for (const tEntry& entry : mEntries)
    {
        if (entry.mName == name)
        {
            return &entry;
        }
    }
    return nullptr;
}

void tFlashFunctionTable::fRegister(std::string_view name, tFunction function)
{
    tEntry& entry = fEntry(name);
    entry.mFunction = function;
    // Clearing the other form keeps one function per name; fCall tries mWithArgs first, so a
    // leftover there would win over the new function.
    entry.mWithArgs = nullptr;
}

void tFlashFunctionTable::fRegister(std::string_view name, tArgsFunction function)
{
    tEntry& entry = fEntry(name);
    entry.mFunction = nullptr;
    entry.mWithArgs = function;
}

tFlashFunctionTable::tFunction tFlashFunctionTable::fFind(std::string_view name) const
{
    const tEntry* const entry = fFindEntry(name);
    // Null also for a name registered with the form that takes arguments; fContains covers both
    // forms.
    return entry != nullptr ? entry->mFunction : nullptr;
}

bool tFlashFunctionTable::fContains(std::string_view name) const
{
    const tEntry* const entry = fFindEntry(name);
    return entry != nullptr && (entry->mFunction != nullptr || entry->mWithArgs != nullptr);
}

// True means that a function ran, not that it succeeded. The arguments are dropped when the entry
// has the form without any.
bool tFlashFunctionTable::fCall(std::string_view name, tFuiFunctionArgs args) const
{
    const tEntry* const entry = fFindEntry(name);
    if (entry == nullptr)
    {
        return false;
    }
    if (entry->mWithArgs != nullptr)
    {
        entry->mWithArgs(args);
        return true;
    }
    if (entry->mFunction != nullptr)
    {
        entry->mFunction();
        return true;
    }
    return false;
}

tFlashFunctionTable& fFlashFunctionTable()
{
    // Built at the first call, so code that registers early finds the table ready.
    static tNeverDestroyed<tFlashFunctionTable> table;
    return table.fGet();
}

void fRegisterFlashFunction(std::string_view name, tFlashFunctionTable::tFunction function)
{
    fFlashFunctionTable().fRegister(name, function);
}

void fRegisterFlashFunction(std::string_view name, tFlashFunctionTable::tArgsFunction function)
{
    fFlashFunctionTable().fRegister(name, function);
}

// A second run replaces the same five entries and adds none.
void fRegisterEngineFlashFunctions()
{
    fRegisterFlashFunction("Log.fLogWarning", &fFlashNothing);
    fRegisterFlashFunction("Log.fBreakPoint", &fFlashBreakPoint);
    fRegisterFlashFunction("Log.fDumpCallStack", &fFlashNothing);
    fRegisterFlashFunction("tScopedPixProfile.fPush", &fFlashNothing);
    fRegisterFlashFunction("tScopedPixProfile.fPop", &fFlashNothing);
}
} // namespace Ekr
