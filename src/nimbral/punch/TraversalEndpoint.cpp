#include "nimbral/punch/TraversalEndpoint.hpp"

namespace nimbral::punch
{
Vorn::String TraversalEndpoint::ToString() const noexcept
{
    Vorn::String text;
    text << "PunchGUID(" << punchGuid << ") Public(" << publicAddress.ToString() << ") Local("
         << localAddress.ToString() << ") NAT(" << natDescription << ")";
    return text;
}

bool TraversalEndpoint::IsPunchGuid(const Vorn::String& text) noexcept
{
    if (text.Length() != 33)
        return false;
    const char* chars = text.CStr();
    return chars[4] == '.' && chars[9] == '.' && chars[14] == '.' && chars[19] == '-' && chars[28] == ':';
}
} // namespace nimbral::punch
