/*
 * Tells two refusals apart by the server's text, as both arrive with the same status and service
 * code.
 */
#include "avuservices/users/usersErrorHandler.hpp"

namespace avuservices
{

void UsersErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    if (fault.httpCode != 400 || fault.errorCode != 2)
        return;
    // A message naming both is about the key.
    if (fault.serverMessage.find(String("InvalidKey")) >= 0)
        fault.code = 2566;
    else if (fault.serverMessage.find(String("Country Code")) >= 0)
        fault.code = 2567;
    else
        return;
    // Reached after a match, so an unrecognised fault keeps its message.
    fault.message =
        String("avuservices::UsersErrorHandler::handleErrorImpl") + ": Failed reason: " + fault.serverMessage;
}

} // namespace avuservices
