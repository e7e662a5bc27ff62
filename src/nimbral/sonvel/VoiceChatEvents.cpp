#include "nimbral/sonvel/VoiceChatEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::voicechat::inEvent
{
EResult PostEnableCounters(U32 period, S32 destination, S32 resultHandlerRefId, U64 userValue) noexcept
{
    if (period != 0 && destination == -1)
        return EResult::Failed;
    EnableCounters request;
    request.period = period;
    request.destination = destination;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::voicechat::inEvent
