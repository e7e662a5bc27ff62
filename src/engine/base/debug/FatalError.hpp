#pragma once

// The one handler of states the engine cannot go on from, its settings, and the warning box.

#include "engine/base/core/Types.hpp"

#include <atomic>

namespace Ekr
{
// Tells the developer in a Yes/No box "Fatalish Error" (with the call stack when asked),
// then, as the settings say, breaks into the debugger, raises an access fault, returns to the
// caller or aborts. Answering No returns at once. A handler entered while five others run
// aborts without a box. The message may be null.
void fFatalError(const char* message);

// Handlers in progress, nested or on several threads.
extern std::atomic<u32> gFatalErrorDepth;

// The values behind the dev variables "Debug_Assert_ShowDialog", "Debug_Assert_SetBreakpoint",
// "Debug_Assert_CrashHard", "Debug_Assert_AllowContinue" and "Debug_Assert_LogCallstack" (read
// by nothing), and behind the switch "Debug_Assert_Dialog_ShowCppCallStack"; any non-zero value
// counts as on. The handler reads them through the accessors below on each call. The dev
// variables themselves are made by the dev menu (devvars/tDevMenu.cpp), which sits above this
// handler: every layer below it reports through the handler.
struct tAssertSettings
{
    u32 mShowDialog = 1;
    u32 mSetBreakpoint = 1;
    u32 mCrashHard = 0;
    u32 mAllowContinue = 1;
    u32 mLogCallstack = 1;
    s32 mShowCppCallStack = 1;
};

tAssertSettings& fAssertSettings() noexcept;
bool fAssertShowDialog() noexcept;
bool fAssertShowCppCallStack() noexcept;
void fSetAssertShowCppCallStack(bool show) noexcept;
bool fAssertSetBreakpoint() noexcept;
bool fAssertCrashHard() noexcept;
bool fAssertAllowContinue() noexcept;

// True when this computer's name begins with "build" (in any case) or cannot be read;
// worked out once.
bool fIsBuildMachine() noexcept;

// A warning box with Retry and Cancel (when cancelling is allowed) or OK; true unless the
// answer was Cancel. On a build machine nothing is shown and the answer is false.
bool fWarningBox(const char* caption, const char* text, bool allowCancel) noexcept;
} // namespace Ekr
