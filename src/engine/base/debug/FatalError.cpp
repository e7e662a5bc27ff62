#include "engine/base/debug/FatalError.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/debug/tCallStack.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/base/debug/tSymbolResolver.hpp"
#include "platform/debug/Debugger.hpp"
#include "platform/kernel/ComputerName.hpp"
#include "platform/user/MessageBox.hpp"

#include <cstdlib>
#include <strings.h>

namespace Ekr
{
std::atomic<u32> gFatalErrorDepth{0};

namespace
{
constexpr u32 cMaxNestedHandlers = 5;

tAssertSettings gAssertSettings;

tDevVarU32Ref gShowDialog("Debug_Assert_ShowDialog", &gAssertSettings.mShowDialog, 0, 0xFFFFFFFF, 0);
tDevVarU32Ref gAllowContinue("Debug_Assert_AllowContinue", &gAssertSettings.mAllowContinue, 0, 0xFFFFFFFF, 0);
tDevVarU32Ref gSetBreakpoint("Debug_Assert_SetBreakpoint", &gAssertSettings.mSetBreakpoint, 0, 0xFFFFFFFF, 0);
tDevVarU32Ref gCrashHard("Debug_Assert_CrashHard", &gAssertSettings.mCrashHard, 0, 0xFFFFFFFF, 0);
tDevVarU32Ref gLogCallstack("Debug_Assert_LogCallstack", &gAssertSettings.mLogCallstack, 0, 0xFFFFFFFF, 0);
tDevVarBool gShowCppCallStack("Debug_Assert_Dialog_ShowCppCallStack", true);

// The box text: the message, the question, and the call stack when asked for.
void fBuildBoxText(tFixedString& text, const char* message)
{
    text.fAppend(message);
    text.fAppend("\nCrash?");
    if (!fAssertShowCppCallStack())
    {
        return;
    }
    text.fAppend("\n\nC++ Callstack:\n");
    tCallStack stack;
    stack.fCapture(9001);
    const tSymbolResolver resolver("", true);
    for (const std::uintptr_t address : stack.fRange(tCallStack::cMaxFrames))
    {
        tCallStackSymbol symbol;
        resolver.fDescribeAddress(address, symbol);
        text.fAppend("    ");
        text.fAppend(symbol.fFileLeaf());
        if (symbol.mLine != 0)
        {
            text.fAppend("(");
            text.fAppendInt(symbol.mLine);
            text.fAppend(")");
        }
        text.fAppend(":\t");
        text.fAppend(symbol.fDisplayName());
        text.fAppend("\n");
    }
}
} // namespace

tAssertSettings& fAssertSettings() noexcept
{
    return gAssertSettings;
}

bool fAssertShowDialog() noexcept
{
    return gAssertSettings.mShowDialog != 0;
}

bool fAssertShowCppCallStack() noexcept
{
    return gShowCppCallStack;
}

void fSetAssertShowCppCallStack(bool show) noexcept
{
    gShowCppCallStack.mValue = show ? 1 : 0;
}

bool fAssertSetBreakpoint() noexcept
{
    return gAssertSettings.mSetBreakpoint != 0;
}

bool fAssertCrashHard() noexcept
{
    return gAssertSettings.mCrashHard != 0;
}

bool fAssertAllowContinue() noexcept
{
    return gAssertSettings.mAllowContinue != 0;
}

void fFatalError(const char* message)
{
    fLogRaw(LOG_GROUP_NONE, "@ERROR@ %s@END@\n", message != nullptr ? message : "");
    const u32 depth = gFatalErrorDepth.fetch_add(1) + 1;
    const bool showDialog = fAssertShowDialog();
    const bool setBreakpoint = fAssertSetBreakpoint();
    const bool crashHard = fAssertCrashHard();
    const bool allowContinue = fAssertAllowContinue();

    if (depth > cMaxNestedHandlers)
    {
        if (setBreakpoint)
        {
            Platform::fDebugBreak();
        }
        if (crashHard)
        {
            Platform::fRaiseAccessFault();
        }
        std::abort();
    }

    if (showDialog && message != nullptr)
    {
        tFixedStringN<9001> text;
        fBuildBoxText(text, message);
        const Platform::eMessageBoxAnswer answer =
            Platform::fMessageBox({text.fCStr(), "Fatalish Error", Platform::eMessageBoxButtons::cYesNo,
                                   Platform::eMessageBoxIcon::cWarning});
        if (answer == Platform::eMessageBoxAnswer::cNo)
        {
            gFatalErrorDepth.fetch_sub(1);
            return;
        }
    }

    if (setBreakpoint)
    {
        Platform::fDebugBreak();
    }
    if (crashHard)
    {
        Platform::fRaiseAccessFault();
    }
    if (allowContinue)
    {
        gFatalErrorDepth.fetch_sub(1);
        return;
    }
    std::abort();
}

bool fIsBuildMachine() noexcept
{
    static const bool isBuildMachine = []
    {
        char name[256];
        return !Platform::fComputerName(name, sizeof(name)) || strncasecmp(name, "build", 5) == 0;
    }();
    return isBuildMachine;
}

bool fWarningBox(const char* caption, const char* text, bool allowCancel) noexcept
{
    if (fIsBuildMachine())
    {
        return false;
    }
    const Platform::eMessageBoxAnswer answer = Platform::fMessageBox(
        {text, caption,
         allowCancel ? Platform::eMessageBoxButtons::cRetryCancel : Platform::eMessageBoxButtons::cOk,
         Platform::eMessageBoxIcon::cWarning});
    return answer != Platform::eMessageBoxAnswer::cCancel;
}
} // namespace Ekr
