#include "avuservices/http/restErrorHandler.hpp"

#include "avuservices/http/httpResponse.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

namespace
{
// Bits of the members an error body must hold.
enum : uint32_t
{
    kTransactionId = 1,
    kErrorCode = 2,
    kErrorContext = 4,
    kHttpCode = 8,
    kMessage = 16,
    kMoreInfo = 32,
    kTransactionTime = 64,
    kComplete = 127,
};

// A log line at a level and category chosen at run time.
#define AVU_LOG_IN(level, category, parts) AVU_LOG_AT(level, category, __FILE__, __LINE__, parts)
} // namespace

StringStream& operator<<(StringStream& stream, const RestServerFault& fault)
{
    return stream << "\n>>>> RestServerFault Content [BEGIN] <<<<\n"
                  << "RequestMethod: " << fault.requestMethod << "\n"
                  << "RequestUrl: " << fault.requestUrl << "\n"
                  << "QkErrorCode: " << fault.code << "\n"
                  << "QkErrorMessage: " << fault.message << "\n"
                  << "HttpCode: " << static_cast<uint32_t>(fault.httpCode) << "\n"
                  << "\n---- REST details [BEGIN] ----\n"
                  << "ErrorCode: " << static_cast<uint32_t>(fault.errorCode) << "\n"
                  << "ErrorContext: " << fault.errorContext << "\n"
                  << "Message: " << fault.serverMessage << "\n"
                  << "Link: " << fault.link << "\n"
                  << "TransactionId: " << fault.transactionId << "\n"
                  << "Transaction Time: " << fault.transactionTime << "\n"
                  << "\n---- REST details [END] ----\n"
                  << "\n>>>> RestServerFault Content [END] <<<<\n";
}

RestServerFault& RestErrorHandler::handleError(RestServerFault& fault, const HttpResponse& response,
                                               const String& requestText, const String& stepDescription)
{
    if (!m_isInitialized)
    {
        initializeErrorCodes();
        m_isInitialized = true;
    }
    fault.reset();
    const int32_t status = response.getStatusCode();
    fault.httpCode = status;
    const JsonReader reader(response.getBody());
    const String jobName = extractJobName(stepDescription);
    AVU_LOG_IN(LogLevel::Error, m_logCategory, "REST failure with request:" << requestText << "\n");
    AVU_LOG_IN(LogLevel::Error, m_logCategory, "REST failure response:" << response << "\n");
    if (reader.isValid())
    {
        if (parseJsonError(reader, fault, m_logCategory))
        {
            handleErrorImpl(fault);
            if (fault.code == -1)
                handleCommonError(status, m_logCategory, fault);
            if (fault.code != -1)
            {
                fault.message = jobName + "/" + fault.message;
                logError(response, fault);
            }
            else
            {
                fault.code = m_defaultErrorCode;
                fault.message =
                    jobName + "/" + "Default Error Handler: Failed reason: " + fault.serverMessage;
            }
        }
        else
        {
            fault.code = m_defaultErrorCode;
            StringStream text;
            text << "Received an error response from the server with incorrect format: Missing JSON fields. "
                    "HTTP status code: "
                 << status << ", body: '" << maskJsonSecrets(response.getBody()) << "'";
            fault.message = jobName + "/" + "Job failed reason: " + text.getString();
            AVU_LOG_IN(LogLevel::Warning, m_logCategory, text.getString());
        }
    }
    else if (status == 404)
    {
        fault.code = 95;
        fault.message = String("The request did not hit the service. Endpoint not found");
        AVU_LOG_IN(LogLevel::Warning, m_logCategory,
                   "The request did not hit the service. Endpoint not found. HTTP status code: " << status);
    }
    else
    {
        fault.code = m_defaultErrorCode;
        StringStream text;
        text << "Received an error response from the server with an unexpected format. HTTP status code: "
             << status << ", body: '" << maskJsonSecrets(response.getBody()) << "'";
        fault.message = jobName + "/" + "Format Error Handler: Failed reason: " + text.getString();
        AVU_LOG_IN(LogLevel::Warning, m_logCategory, text.getString());
    }
    AVU_LOG_IN(LogLevel::Debug, m_logCategory, jobName << " has failed with error: " << fault);
    return fault;
}

void RestErrorHandler::handleCommonError(int32_t status, LogCategory category, RestServerFault& fault)
{
    struct Row
    {
        int32_t status;
        int32_t code;
        const char* reason;
    };
    static constexpr Row kRows[] = {
        {401, 93, "Unauthorized"},
        {403, 94, "Forbidden"},
        {404, 95, "Not found"},
        {405, 96, "Not allowed"},
        {408, 97, "Request timeout"},
        {414, 99, "Request URL was too long"},
        {429, 100, "Too many requests"},
        {500, 101, "Internal server error"},
        {501, 102, "Not implemented"},
        {502, 103, "Bad gateway"},
        {503, 104, "Service unavailable"},
    };
    for (const Row& row : kRows)
        if (row.status == status)
        {
            fault.code = row.code;
            fault.message =
                String("Common Error Handler: Failed reason: ") + row.reason + " - " + fault.serverMessage;
            return;
        }
    AVU_LOG_IN(LogLevel::Warning, category,
               "Received the following error from the server. HTTP status code: "
                   << fault.httpCode << ", message: '" << fault.serverMessage
                   << "', server error code: " << fault.errorCode);
}

bool RestErrorHandler::parseJsonError(const JsonReader& reader, RestServerFault& fault, LogCategory category)
{
    uint32_t found = 0;
    if (reader.isTypeObject())
    {
        for (const JsonReader& member : reader.getItems())
        {
            const String key = member.getName();
            if (key == "transactionId")
            {
                found |= kTransactionId;
                if (member.isTypeString())
                    fault.transactionId = member.getValueString();
                else
                    AVU_LOG_IN(LogLevel::Debug, category, "TransactionId was not found/invalid");
            }
            else if (key == "errorCode" && member.isTypeNumber())
            {
                fault.errorCode = member.getValueInt();
                found |= kErrorCode;
            }
            else if (key == "errorContext" && member.isTypeString())
            {
                fault.errorContext = member.getValueString();
                found |= kErrorContext;
            }
            else if (key == "httpCode" && member.isTypeNumber())
            {
                fault.httpCode = member.getValueInt();
                found |= kHttpCode;
            }
            else if (key == "message" && member.isTypeString())
            {
                fault.serverMessage = member.getValueString();
                found |= kMessage;
            }
            else if (key == "moreInfo")
            {
                found |= kMoreInfo;
                if (member.isTypeString())
                    fault.link = member.getValueString();
            }
            else if (key == "transactionTime" && member.isTypeString())
            {
                fault.transactionTime = member.getValueString();
                found |= kTransactionTime;
            }
        }
        if (found == kComplete)
            return true;
        static constexpr struct
        {
            uint32_t bit;
            const char* line;
        } kMissing[] = {
            {kTransactionId, "TransactionId was not found or invalid"},
            {kErrorCode, "ErrorCode was not found"},
            {kErrorContext, "ErrorContext was not found"},
            {kHttpCode, "HttpCode was not found"},
            {kMessage, "Message was not found"},
            {kMoreInfo, "Link was not found"},
            {kTransactionTime, "Time was not found"},
        };
        for (const auto& missing : kMissing)
            if ((found & missing.bit) == 0)
                AVU_LOG_IN(LogLevel::Debug, category, missing.line);
    }
    AVU_LOG_IN(LogLevel::Info, category, "RestErrorHandler: Provided JSON does not respect the format");
    return false;
}

void RestErrorHandler::logError(const HttpResponse& response, const RestServerFault& fault) const
{
    AVU_LOG_IN(m_logLevel, m_logCategory,
               fault.message << ". HTTP status code: " << response.getStatusCode()
                             << ", error code: " << fault.errorCode);
}

String extractJobName(const String& text)
{
    const int32_t colon = text.findIgnoreCase(String(":"));
    return colon < 0 ? text : text.left(static_cast<size_t>(colon));
}

String getServerErrorCodeName(int32_t code)
{
    struct Row
    {
        int32_t code;
        const char* name;
    };
    static constexpr Row kRows[] = {
        {1, "MissingParameter"},
        {2, "InvalidParameter"},
        {3, "Unauthorized"},
        {4, "Forbidden"},
        {5, "ApiDeprecated"},
        {6, "CannotFulFillRequest"},
        {100, "InternalServerError"},
        {1001, "EmailRequired"},
        {1002, "EmailWrongFormat"},
        {1003, "EmailNotAvailable"},
        {1004, "PasswordRequired"},
        {1005, "PasswordWrongFormat"},
        {1006, "CountryRequired"},
        {1007, "CountryWrongFormat"},
        {1008, "AgeInformationRequired"},
        {1009, "DateOfBirthInvalid"},
        {1010, "UsernameWrongFormat"},
        {1011, "UsernameNotAvailable"},
        {1012, "UsernameWithinPassword"},
        {1013, "UseOfRestrictedWord"},
        {1014, "FirstNameWrongFormat"},
        {1015, "LastNameWrongFormat"},
        {1016, "UserUnderAge"},
        {1017, "LanguageWrongFormat"},
        {1018, "PasswordTooWeak"},
        {1100, "UserThrottled"},
        {1101, "IPThrottled"},
        {1201, "UserIsUnconfirmed"},
        {1202, "UserIsDeactivated"},
        {1203, "UserIsBanned"},
        {1204, "UserNeedsToAcceptLatestLegalOptins"},
        {1205, "AccountIsAlreadyActivated"},
        {1206, "LegalOptinsKeyRequired"},
        {1207, "LegalOptinsKeyInvalid"},
        {1208, "ProfileNotLinked"},
        {1300, "SecurityCodeNeeded"},
        {1301, "SecurityChallengeNeeded"},
        {1999, "PasswordFilledButGenerationRequested"},
    };
    for (const Row& row : kRows)
        if (row.code == code)
            return String(row.name);
    return String("Unsupported");
}

} // namespace avuservices
