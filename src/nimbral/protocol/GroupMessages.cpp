#include "nimbral/protocol/GroupMessages.hpp"

namespace nimbral::sonvel
{
const GroupJoinAttachment& GroupJoinAttachment::GetDefault() noexcept
{
    static const GroupJoinAttachment instance;
    return instance;
}
} // namespace nimbral::sonvel
