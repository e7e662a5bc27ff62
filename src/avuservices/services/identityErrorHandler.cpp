#include "avuservices/services/identityErrorHandler.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

String identityFailureMessage(const char* handler, const char* reason, const String& serverMessage)
{
    return String(handler) + ": Failed reason: " + reason + " - " + serverMessage;
}

} // namespace

const char* IdentityErrorHandler::getIdentityReason(int32_t serverCode) noexcept
{
    switch (serverCode)
    {
        case 1:
            return "Missing parameter";
        case 2:
            return "Invalid parameter";
        case 3:
            return "Unauthorized";
        case 4:
            return "Forbidden";
        case 5:
            return "API deprecated";
        case 100:
            return "Internal server error";
        case 1100:
            return "Forbidden";
        case 1101:
            return "IP throttled";
        case 1201:
            return "User is unconfirmed";
        case 1202:
            return "User is deactivated";
        case 1203:
            return "User is banned";
        case 1204:
            return "User needs to accept latest legal opt-ins";
        default:
            return "";
    }
}

void IdentityErrorHandler::initializeErrorCodes()
{
    fillErrorCodes();
    AVU_ASSERT(m_errorCodes.size() > 11, "Error codes map is missing some values.");
}

void IdentityErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    const auto found = m_errorCodes.find(fault.errorCode);
    if (found != m_errorCodes.end())
        fault.code = found->second;
    if (fault.code != -1)
        fault.message = identityFailureMessage("avuservices::IdentityErrorHandler::handleErrorImpl",
                                               getIdentityReason(fault.errorCode), fault.serverMessage);
}

void SessionErrorHandler::fillErrorCodes()
{
    // There is no entry giving 264.
    static constexpr int32_t kCodes[][2] = {{1, 260},    {2, 261},    {3, 262},    {4, 263},
                                            {5, 265},    {100, 266},  {1100, 267}, {1101, 268},
                                            {1201, 269}, {1202, 270}, {1203, 271}, {1204, 272}};
    for (const auto& row : kCodes)
        mapErrorCode(row[0], row[1]);
}

void SessionErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    const char* reason = nullptr;
    switch (fault.errorCode)
    {
        case 1001:
            fault.code = 273;
            reason = "Email required";
            break;
        case 1004:
            fault.code = 274;
            reason = "Password required";
            break;
        case 1300:
            fault.code = 275;
            reason = "Security code needed";
            break;
        case 1301:
            fault.code = 276;
            reason = "Security challenge needed";
            break;
        default:
            break;
    }
    if (fault.code == -1)
    {
        IdentityErrorHandler::handleErrorImpl(fault);
        return;
    }
    fault.message = identityFailureMessage("avuservices::SessionErrorHandler::handleErrorImpl",
                                           reason ? reason : "", fault.serverMessage);
}

} // namespace avuservices
