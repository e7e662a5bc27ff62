#include "nimbral/transport/Connection.hpp"

namespace nimbral::sonvel
{
void Connection::AddRoutingGroup(U32 group) noexcept
{
    if (group != 0xFFFFFFFFu && !HasRoutingGroup(group))
        routingGroups.PushBack(group);
}

bool Connection::HasRoutingGroup(U32 group) const noexcept
{
    for (U32 held : routingGroups)
        if (held == group)
            return true;
    return false;
}

Vorn::String Connection::GetGroupText() const noexcept
{
    Vorn::String text;
    for (U32 i = 0; i < routingGroups.Count(); ++i)
    {
        if (i)
            text << ", ";
        text << S32(routingGroups[i]);
    }
    return text;
}
} // namespace nimbral::sonvel
