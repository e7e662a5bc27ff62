#pragma once

// The debugger: whether one is attached, its breakpoint trap, and the deliberate faults that
// development builds raise to stop at once.

namespace Platform
{
// True while a debugger traces this process.
bool fIsDebuggerPresent() noexcept;

// Breaks into the debugger. Without one attached, the trap ends the process, as an
// unhandled breakpoint does. A hook, when installed, is called instead.
void fDebugBreak() noexcept;

using tDebugBreakHook = void (*)();

// Installs a hook for the breakpoint trap (null restores the trap) and returns the one it
// replaces.
tDebugBreakHook fSetDebugBreakHook(tDebugBreakHook hook) noexcept;

// Raises an access fault, as a write to address 0 does.
void fRaiseAccessFault() noexcept;
} // namespace Platform
