#pragma once

// Writes the call stack of a failed check to the log. No dump file is written and nothing provokes
// a fault: the stack and the names come from the system's loader (platform/callStack.hpp).

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class StackTracer
{
public:
    // Logs "Call Stack for assertion failure: " + label at Always, then one Error line per frame
    // (location ": " symbol), starting with the caller's frame (or this one with `includeFirst`).
    static void printCallStack(const char* label, bool includeFirst = false);

    // The crash-dump writer of failed checks: the call stack of the check.
    static void writeCrashDump(const char* label);

    // "module!0x<16 hex digits>" for an address in a loaded module, else "0x<16 hex digits>".
    static String getLocationText(const void* address);
    // The symbol name at the address (demangled when possible), "?" when unknown.
    static String getSymbolName(const void* address);
};

} // namespace avuservices
