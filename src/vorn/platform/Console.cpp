/*
 * Sends text to standard error through write itself, without stdio's buffer, advancing by the
 * count each call took.
 */
#include "vorn/platform/Console.hpp"

#include <cstring>
#include <unistd.h>

namespace Vorn::Platform
{
void WriteStandardError(const char* text) noexcept
{
    if (!text)
        return;
    size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}
} // namespace Vorn::Platform
