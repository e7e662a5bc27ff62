#pragma once

// The script call stack for code below the script layer: places that report a failure caused by
// a script (a missing localised string, a missing function) write the script call stack that led
// to it. The script bridge installs the writer when it makes its VM; without one, and whenever no
// script is running, nothing is written.

namespace Ekr
{
using tScriptCallStackWriter = void (*)();

// Null removes the writer.
void fSetScriptCallStackWriter(tScriptCallStackWriter writer) noexcept;
// Writes the current script call stack to the log through the installed writer.
void fDumpScriptCallStack();
} // namespace Ekr
