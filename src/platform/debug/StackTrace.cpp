#include "platform/debug/StackTrace.hpp"

#include <cstdlib>
#include <cstring>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace Platform
{
std::size_t fCaptureStackBackTrace(std::uintptr_t* frames, std::size_t capacity) noexcept
{
    constexpr std::size_t cMaxFrames = 64;
    void* addresses[cMaxFrames];
    const int wanted = static_cast<int>(capacity < cMaxFrames ? capacity : cMaxFrames);
    if (wanted == 0)
    {
        return 0;
    }
    const int captured = backtrace(addresses, wanted);
    for (int i = 0; i < captured; ++i)
    {
        frames[i] = reinterpret_cast<std::uintptr_t>(addresses[i]);
    }
    return captured > 0 ? static_cast<std::size_t>(captured) : 0;
}

bool fSymbolFromAddress(std::uintptr_t address, tAddressSymbol& symbol) noexcept
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr)
    {
        return false;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    const char* name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
    std::strncpy(symbol.mName, name, sizeof(symbol.mName) - 1);
    symbol.mName[sizeof(symbol.mName) - 1] = 0;
    std::free(demangled);
    return true;
}
} // namespace Platform
