#include "platform/debug/StackTrace.hpp"

#include "platform/file/FileSystem.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    symbol.mName[0] = 0;
    symbol.mModuleBase = 0;
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0)
    {
        return false;
    }
    symbol.mModuleBase = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    if (info.dli_sname == nullptr)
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

bool fCanOpenModuleImage(std::string_view enginePath) noexcept
try
{
    std::string path;
    if (enginePath.empty() || !fTranslatePath(enginePath, path))
    {
        return false;
    }
    // Not blocking: a path from a report may name a pipe, which must not hold the caller.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
    {
        return false;
    }
    struct stat status
    {
    };
    char magic[4] = {};
    const bool image = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                       ::read(file, magic, 4) == 4 &&
                       std::memcmp(magic,
                                   "\x7F"
                                   "ELF",
                                   4) == 0;
    ::close(file);
    return image;
}
catch (...)
{
    return false;
}
} // namespace Platform
