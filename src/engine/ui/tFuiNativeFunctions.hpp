#pragma once

// The native functions that Flash movies call by name: the exact text the movie calls with, dots
// included ("tFuiDataStore.fInstRequestInt", "Log.fLogWarning"). A function reads the call's
// arguments in order (or takes none). A name keeps its first registration: a second one of the
// same name is dropped. The registry belongs to the Flash-UI system and does not depend on the
// player running. Main thread only; a call may call into a movie, which may call another
// function before the first returns.

#include "engine/ui/tFuiFuncParams.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Ekr
{
class tFuiNativeFunctions
{
public:
    using tCallable = std::function<void(Fui::tFuiFuncParams& params)>;
    using tFunction = void (*)();
    using tArgsFunction = void (*)(Fui::tFuiFuncParams& params);

    // The registry of the Flash-UI system.
    static tFuiNativeFunctions& fInstance();

    // Adds the function under the name; false, the function dropped, when the name is taken.
    bool fInsert(std::string_view name, tCallable function);
    bool fInsert(std::string_view name, tFunction function);
    // True when a function was removed.
    bool fRemove(std::string_view name);
    bool fContains(std::string_view name) const;
    // Calls the function of the name with the arguments; false when there is none.
    bool fCall(std::string_view name, Fui::tFuiFuncParams& params) const;
    bool fCall(std::string_view name, Fui::tFuiFuncParams&& params = {}) const { return fCall(name, params); }
    std::size_t fCount() const noexcept { return mFunctions.size(); }

    // Reports a second registration of a name at the level of "Fui_Errors_RegisterFuncDuplicate",
    // and a call of a name nobody registered at that of "Fui_Errors_TranslateAndExecuteMissing"
    // (both registered on first use, "Warning" by default; neither prints anything).
    static void fNoteDuplicate() noexcept;
    static void fNoteMissing() noexcept;

private:
    std::map<std::string, tCallable, std::less<>> mFunctions;
};

// The older names of the registry and its registration, kept for their callers.
using tFlashFunctionTable = tFuiNativeFunctions;
tFuiNativeFunctions& fFlashFunctionTable();
void fRegisterFlashFunction(std::string_view name, tFuiNativeFunctions::tFunction function);
void fRegisterFlashFunction(std::string_view name, tFuiNativeFunctions::tArgsFunction function);

// The engine's own functions: "Log.fLogWarning", "Log.fBreakPoint", "Log.fDumpCallStack",
// "tScopedPixProfile.fPush" and "tScopedPixProfile.fPop". Only the break point does anything: it
// stops in an attached debugger.
void fRegisterEngineFlashFunctions();
} // namespace Ekr
