#include "nimbral/sonvel/VoiceChatEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::voicechat::inEvent
{
EResult EnableCounters::Post(U32 period, S32 destination, S32 replyTo, U32 tag, U32 userData) noexcept
{
    if (period != 0 && destination == -1)
        return EResult::Failed;
    EnableCounters request;
    request.period = period;
    request.destination = destination;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::voicechat::inEvent
