#pragma once

// The REST error handler of a message post: fallback 2304, Error lines in Messaging. A post that
// the server refuses because the recipient's channel is gone (status 400 or 404 with the server
// code 1001) gives 2309.

#include "avuservices/http/restErrorHandler.hpp"

namespace avuservices
{

// The post went to a channel the server no longer has: a connection that is gone.
constexpr int32_t kMessagingChannelGone = 2309;

class MessagingErrorHandler final : public RestErrorHandler
{
public:
    MessagingErrorHandler() : RestErrorHandler(2304, LogLevel::Error, LogCategory::Messaging) {}

protected:
    void handleErrorImpl(RestServerFault& fault) override;
};

} // namespace avuservices
