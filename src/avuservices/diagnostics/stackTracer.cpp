/*
 * Turns code addresses into readable text and logs the call stack of a failed check with them.
 * printCallStack captures the frames and passes each address to getLocationText and getSymbolName,
 * which also work alone on any address.
 */
#include "avuservices/diagnostics/stackTracer.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/callStack.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

namespace avuservices
{

String StackTracer::getLocationText(const void* address)
{
    char text[600];
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
    if (const char* path = moduleOfAddress(address))
    {
        const char* slash = std::strrchr(path, '/');
        const char* module = slash ? slash + 1 : path;
        std::snprintf(text, sizeof text, "%s!0x%016" PRIX64, module, value);
    }
    else
    {
        std::snprintf(text, sizeof text, "0x%016" PRIX64, value);
    }
    return String(text);
}

String StackTracer::getSymbolName(const void* address)
{
    const char* symbol = symbolOfAddress(address);
    if (!symbol)
        return String("?");
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    // Demangling fails for a plain C name, and the raw symbol is then used. The name is built
    // before the buffer is freed, and free accepts the null of a failed call.
    String name(status == 0 && demangled ? demangled : symbol);
    std::free(demangled);
    return name;
}

void StackTracer::printCallStack(const char* label, bool includeFirst)
{
    AVU_LOG(Always, Core, "Call Stack for assertion failure: " << (label ? label : ""));
    void* frames[kMaxCallStackFrames];
    const int count = captureCallStack(frames, kMaxCallStackFrames);
    // Index 0 is the innermost captured frame, left out unless asked for.
    for (int i = includeFirst ? 0 : 1; i < count; ++i)
    {
        // A null frame ends the list even when count is higher.
        if (!frames[i])
            break;
        AVU_LOG(Error, Core, getLocationText(frames[i]) << ": " << getSymbolName(frames[i]));
    }
}

void StackTracer::writeCrashDump(const char* label)
{
    printCallStack(label, false);
}

} // namespace avuservices
