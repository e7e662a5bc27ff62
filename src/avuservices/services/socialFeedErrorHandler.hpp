#pragma once

// The social feed's REST errors: default code 768, logged at Error in SocialFeed, and the
// service's own codes for a few pairs of HTTP status and server code.

#include "avuservices/http/restErrorHandler.hpp"

namespace avuservices
{

class SocialFeedErrorHandler final : public RestErrorHandler
{
public:
    SocialFeedErrorHandler() : RestErrorHandler(768, LogLevel::Error, LogCategory::SocialFeed) {}

protected:
    void handleErrorImpl(RestServerFault& fault) override;
};

} // namespace avuservices
