#include "engine/ui/tFlashFunctionTable.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "platform/debug/Debugger.hpp"

#include <csignal>

namespace Ekr
{
namespace
{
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

void tFlashFunctionTable::fRegister(std::string_view name, tFunction function)
{
    for (tEntry& entry : mEntries)
    {
        if (entry.mName == name)
        {
            entry.mFunction = function;
            return;
        }
    }
    mEntries.push_back({std::string(name), function});
}

tFlashFunctionTable::tFunction tFlashFunctionTable::fFind(std::string_view name) const
{
    for (const tEntry& entry : mEntries)
    {
        if (entry.mName == name)
        {
            return entry.mFunction;
        }
    }
    return nullptr;
}

bool tFlashFunctionTable::fCall(std::string_view name) const
{
    const tFunction function = fFind(name);
    if (function == nullptr)
    {
        return false;
    }
    function();
    return true;
}

tFlashFunctionTable& fFlashFunctionTable()
{
    static tNeverDestroyed<tFlashFunctionTable> table;
    return table.fGet();
}

void fRegisterFlashFunction(std::string_view name, tFlashFunctionTable::tFunction function)
{
    fFlashFunctionTable().fRegister(name, function);
}

void fRegisterEngineFlashFunctions()
{
    fRegisterFlashFunction("Log.fLogWarning", &fFlashNothing);
    fRegisterFlashFunction("Log.fBreakPoint", &fFlashBreakPoint);
    fRegisterFlashFunction("Log.fDumpCallStack", &fFlashNothing);
    fRegisterFlashFunction("tScopedPixProfile.fPush", &fFlashNothing);
    fRegisterFlashFunction("tScopedPixProfile.fPop", &fFlashNothing);
}
} // namespace Ekr
