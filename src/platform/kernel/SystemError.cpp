#include "platform/kernel/SystemError.hpp"

#include <cstdio>
#include <cstring>

namespace Platform
{
void fSystemErrorText(int code, char* buffer, std::size_t size) noexcept
{
    if (buffer == nullptr || size == 0)
    {
        return;
    }
    // The GNU form: the text may be a static one rather than the buffer.
    char own[256];
    const char* text = ::strerror_r(code, own, sizeof own);
    std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
}
} // namespace Platform
