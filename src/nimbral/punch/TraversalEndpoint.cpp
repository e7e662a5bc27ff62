#include "nimbral/punch/TraversalEndpoint.hpp"

#include "nimbral/punch/PunchGuid.hpp"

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
    return PunchGuid::IsText(text.CStr());
}
} // namespace nimbral::punch
