#include "platform/kernel/ProgramFolder.hpp"

#include <climits>
#include <unistd.h>

namespace Platform
{
std::string fProgramPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer))
    {
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

bool fSetWorkingDirectory(std::string_view folder)
{
    const std::string text(folder);
    return !text.empty() && ::chdir(text.c_str()) == 0;
}

std::string fWorkingDirectory()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string();
}
} // namespace Platform
