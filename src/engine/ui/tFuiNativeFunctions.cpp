/*
 * Keeps the table from names to native functions and runs the one a call asks for. Both plain
 * functions and functions that read arguments are stored as one callable type, so a call follows a
 * single path whichever way the function was registered. The free functions at the end work on the
 * table owned by the Flash-UI system, while a table made on its own stays separate from it.
 */
#include "engine/ui/tFuiNativeFunctions.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/FuiServices.hpp"
#include "engine/ui/tFuiSystem.hpp"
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

tFuiNativeFunctions& tFuiNativeFunctions::fInstance()
{
    return tFuiSystem::fInstance().fNativeFunctions();
}

bool tFuiNativeFunctions::fInsert(std::string_view name, tCallable function)
{
    // Runs before the name is looked up, so the dev variable exists after the first insert whether
    // or not the name was taken.
    fNoteDuplicate();
    if (!function || mFunctions.find(name) != mFunctions.end())
    {
        return false;
    }
    mFunctions.emplace(std::string(name), std::move(function));
    return true;
}

bool tFuiNativeFunctions::fInsert(std::string_view name, tFunction function)
{
    // The null check has to come first: the lambda around a null pointer would itself count as a
    // callable, pass the empty check in the other overload and crash when called. The wrapper
    // ignores the arguments it is given.
    return function != nullptr && fInsert(name, tCallable([function](Fui::tFuiFuncParams&) { function(); }));
}

bool tFuiNativeFunctions::fRemove(std::string_view name)
{
    const auto found = mFunctions.find(name);
    if (found == mFunctions.end())
    {
        return false;
    }
    mFunctions.erase(found);
    return true;
}

bool tFuiNativeFunctions::fContains(std::string_view name) const
{
    return mFunctions.find(name) != mFunctions.end();
}

bool tFuiNativeFunctions::fCall(std::string_view name, Fui::tFuiFuncParams& params) const
{
    fNoteMissing();
    const auto found = mFunctions.find(name);
    if (found == mFunctions.end())
    {
        return false;
    }
    // A copy: the function may register or remove functions while it runs.
    const tCallable function = found->second;
    function(params);
    return true;
}

void tFuiNativeFunctions::fNoteDuplicate() noexcept
{
    static tDevVarEnum report("Fui_Errors_RegisterFuncDuplicate", cFuiErrorWarning, fFuiErrorLevels());
    static_cast<void>(report);
}

void tFuiNativeFunctions::fNoteMissing() noexcept
{
    static tDevVarEnum report("Fui_Errors_TranslateAndExecuteMissing", cFuiErrorWarning, fFuiErrorLevels());
    static_cast<void>(report);
}

tFuiNativeFunctions& fFlashFunctionTable()
{
    return tFuiNativeFunctions::fInstance();
}

void fRegisterFlashFunction(std::string_view name, tFuiNativeFunctions::tFunction function)
{
    // The result is dropped, so a caller is not told when the name was already taken and the
    // earlier function stays.
    fFlashFunctionTable().fInsert(name, function);
}

void fRegisterFlashFunction(std::string_view name, tFuiNativeFunctions::tArgsFunction function)
{
    if (function != nullptr)
    {
        fFlashFunctionTable().fInsert(name, tFuiNativeFunctions::tCallable(function));
    }
}

// Running this again while the names are registered changes nothing, since the first registration
// stays.
void fRegisterEngineFlashFunctions()
{
    fRegisterFlashFunction("Log.fLogWarning", &fFlashNothing);
    fRegisterFlashFunction("Log.fBreakPoint", &fFlashBreakPoint);
    fRegisterFlashFunction("Log.fDumpCallStack", &fFlashNothing);
    fRegisterFlashFunction("tScopedPixProfile.fPush", &fFlashNothing);
    fRegisterFlashFunction("tScopedPixProfile.fPop", &fFlashNothing);
}
} // namespace Ekr
