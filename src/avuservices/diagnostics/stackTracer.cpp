#include "avuservices/diagnostics/stackTracer.hpp"

#include "avuservices/log/logMacros.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace avuservices
{

String StackTracer::getLocationText(const void* address)
{
    char text[600];
    Dl_info info{};
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
    if (dladdr(address, &info) != 0 && info.dli_fname && *info.dli_fname)
    {
        const char* slash = std::strrchr(info.dli_fname, '/');
        const char* module = slash ? slash + 1 : info.dli_fname;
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
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_sname)
        return String("?");
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    String name(status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
    return name;
}

void StackTracer::printCallStack(const char* label, bool includeFirst)
{
    AVU_LOG(Always, Core, "Call Stack for assertion failure: " << (label ? label : ""));
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = includeFirst ? 0 : 1; i < count; ++i)
    {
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
