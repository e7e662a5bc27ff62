#pragma once

// The REST error handler of a legal opt-in acceptance: a refusal (status 400, service code 2) of
// an unknown key gives 2566, of a country code 2567; anything else is decided as any REST error.

#include "avuservices/http/restErrorHandler.hpp"

namespace avuservices
{

class UsersErrorHandler final : public RestErrorHandler
{
public:
    using RestErrorHandler::RestErrorHandler;

protected:
    void handleErrorImpl(RestServerFault& fault) override;
};

} // namespace avuservices
