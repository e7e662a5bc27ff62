/*
 * Reports a fatal state, then decides whether the caller goes on. fFatalError logs the message
 * first, counts itself in gFatalErrorDepth and may show a box whose text is built in a fixed
 * buffer on the stack; the answer and the settings then choose between returning, a breakpoint, an
 * access fault and abort. Each path that returns takes its count back, so the depth is 0 again
 * once no handler runs.
 */
#include "engine/base/debug/FatalError.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/debug/tCallStack.hpp"
#include "platform/debug/Debugger.hpp"
#include "platform/kernel/ComputerName.hpp"
#include "platform/user/MessageBox.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace Ekr
{
std::atomic<u32> gFatalErrorDepth{0};

namespace
{
constexpr u32 cMaxNestedHandlers = 5;

// The box text is built in the handler's frame: 9,000 characters and a terminator.
constexpr std::size_t cBoxTextSize = 9001;

tAssertSettings gAssertSettings;

// Appends printf-formatted text at `used`, cut where the buffer is full. The handler sits below
// the text builders (they report through it), so it formats with the C library.
void fAppendBoxText(char (&text)[cBoxTextSize], std::size_t& used, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

void fAppendBoxText(char (&text)[cBoxTextSize], std::size_t& used, const char* format, ...) noexcept
{
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(text + used, cBoxTextSize - used, format, arguments);
    va_end(arguments);
    if (written > 0)
    {
        // vsnprintf returns the length the whole text would have had, so the sum is capped. With
        // 8,990 characters used and 50 more to add, ten fit and `used` becomes 9,000, the
        // terminator's index; further calls then add nothing.
        used = std::min(used + static_cast<std::size_t>(written), cBoxTextSize - 1);
    }
}

// The box text: the message, the question, and the call stack when asked for.
void fBuildBoxText(char (&text)[cBoxTextSize], const char* message)
{
    std::size_t used = 0;
    text[0] = 0;
    // The message goes in as an argument, not as the format, so percent signs in it are printed as
    // they stand.
    fAppendBoxText(text, used, "%s\nCrash?", message);
    if (!fAssertShowCppCallStack())
    {
        return;
    }
    fAppendBoxText(text, used, "\n\nC++ Callstack:\n");
    tCallStack stack;
    stack.fCapture(9001);
    // The report loads no modules' symbols: what the process knows of each address is all a
    // resolver could say.
    for (const std::uintptr_t address : stack.fRange(tCallStack::cMaxFrames))
    {
        tCallStackSymbol symbol;
        u64 moduleBase = 0;
        fDescribeCodeAddress(address, symbol, moduleBase);
        const std::string_view file = symbol.fFileLeaf();
        // A string_view need not end in a zero, so the precision carries its length.
        fAppendBoxText(text, used, "    %.*s", static_cast<int>(file.size()), file.data());
        if (symbol.mLine != 0)
        {
            fAppendBoxText(text, used, "(%u)", symbol.mLine);
        }
        const std::string_view name = symbol.fDisplayName();
        fAppendBoxText(text, used, ":\t%.*s\n", static_cast<int>(name.size()), name.data());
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
    return gAssertSettings.mShowCppCallStack != 0;
}

void fSetAssertShowCppCallStack(bool show) noexcept
{
    gAssertSettings.mShowCppCallStack = show ? 1 : 0;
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
    // fetch_add returns the old value, so the depth includes this handler: 1 for the first, 6 for
    // one entered while five others run, which is the first beyond the limit.
    const u32 depth = gFatalErrorDepth.fetch_add(1) + 1;
    const bool showDialog = fAssertShowDialog();
    const bool setBreakpoint = fAssertSetBreakpoint();
    const bool crashHard = fAssertCrashHard();
    const bool allowContinue = fAssertAllowContinue();

    // This branch ends in abort whatever mAllowContinue says, so it has no count to take back.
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
        char text[cBoxTextSize];
        fBuildBoxText(text, message);
        const Platform::eMessageBoxAnswer answer =
            Platform::fMessageBox({text, "Fatalish Error", Platform::eMessageBoxButtons::cYesNo,
                                   Platform::eMessageBoxIcon::cWarning});
        // No leaves ahead of the breakpoint and the crash, and returns even when mAllowContinue is
        // 0.
        if (answer == Platform::eMessageBoxAnswer::cNo)
        {
            gFatalErrorDepth.fetch_sub(1);
            return;
        }
    }

    // Reached after Yes, with the dialog off, or for a null message. The breakpoint comes before
    // the fault, so a debugger stops here first. With the default settings the handler breaks and
    // then returns.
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
        // An unreadable name counts as a build machine. Five characters are compared without
        // regard to case, so "BUILD-07" matches and "rebuild" does not.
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
