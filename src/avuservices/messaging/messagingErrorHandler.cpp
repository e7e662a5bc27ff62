#include "avuservices/messaging/messagingErrorHandler.hpp"

namespace avuservices
{

void MessagingErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    if ((fault.httpCode == 400 || fault.httpCode == 404) && fault.errorCode == 1001)
    {
        fault.code = kMessagingChannelGone;
        fault.message = String("Messaging Error Handler: Failed because the channel does not exist (probable "
                               "cause is zombie connection)");
    }
}

} // namespace avuservices
