/*
 * Logs every key as the same fixed text; the key parameter is unnamed and never read.
 */
#include "nimbral/protocol/SecureKey.hpp"

#include "nimbral/base/TextUtil.hpp"

namespace nimbral
{
Vorn::String& operator<<(Vorn::String& line, const sonvel::SecureKey&) noexcept
{
    return line << "(SecureKey ***)";
}
} // namespace nimbral
