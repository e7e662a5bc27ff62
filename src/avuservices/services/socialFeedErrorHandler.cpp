/*
 * Turns known pairs of HTTP status and server code into the feed's own code and message.
 */
#include "avuservices/services/socialFeedErrorHandler.hpp"

namespace avuservices
{

void SocialFeedErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    struct Row
    {
        int32_t httpCode;
        int32_t errorCode;
        int32_t code;
    };
    static constexpr Row kRows[] = {
        {401, 2003, 773}, {401, 2004, 773}, {403, 1012, 770}, {403, 1008, 773},
        {403, 32, 774},   {429, 3333, 771}, {500, 9000, 772},
    };
    // Both numbers must match: 403 with 1008 becomes 773, while 403 with 7 finds no row and leaves
    // the fault as it came.
    for (const Row& row : kRows)
        if (row.httpCode == fault.httpCode && row.errorCode == fault.errorCode)
        {
            fault.code = row.code;
            fault.message =
                "avuservices::SocialFeedErrorHandler::handleErrorImpl: Failed reason: " + fault.serverMessage;
            return;
        }
}

} // namespace avuservices
