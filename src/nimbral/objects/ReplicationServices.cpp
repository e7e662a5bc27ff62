#include "nimbral/objects/ReplicationServices.hpp"

#include "nimbral/log/Logger.hpp"

namespace nimbral::sonvel
{
U32 ReplicationServices::GetSessionTime(LogContext* engine, U32 sessionRefId) const noexcept
{
    if (sessionTime)
        return sessionTime(sessionTimeUser, sessionRefId);
    return engine ? engine->GetClockMilliseconds() : 0;
}
} // namespace nimbral::sonvel
