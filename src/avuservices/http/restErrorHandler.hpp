#pragma once
// Turns a REST answer with an error status into the library error that fails the caller's call,
// reading the server's JSON error body. Each service derives its own handler to map the server's
// error codes onto its range of library codes.
#include "avuservices/log/logTypes.hpp"
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class HttpResponse;
class JsonReader;
class StringStream;

struct RestServerFault
{
    // code -1 (no decision yet), failsRequest true, numbers 0, texts empty.
    void reset() { *this = RestServerFault(); }

    int32_t code = -1;
    String message;
    bool failsRequest = true;
    int32_t errorCode = 0;
    String serverMessage;
    String errorContext;
    int32_t httpCode = 0;
    String requestMethod;
    String requestUrl;
    String transactionId;
    String link;
    String transactionTime;
};

using RestErrorDetails = RestServerFault;

StringStream& operator<<(StringStream& stream, const RestServerFault& fault);

class RestErrorHandler : public RootObject
{
public:
    RestErrorHandler(int32_t defaultErrorCode, LogLevel logLevel, LogCategory logCategory)
        : m_defaultErrorCode(defaultErrorCode), m_logLevel(logLevel), m_logCategory(logCategory)
    {
    }
    virtual ~RestErrorHandler() = default;

    // Fills the fault from the answer; `stepDescription` ("Job::step") names the job in messages.
    RestServerFault& handleError(RestServerFault& fault, const HttpResponse& response,
                                 const String& requestText, const String& stepDescription);

    // The common HTTP statuses (401, 403, 404, ...); any other leaves the fault undecided.
    static void handleCommonError(int32_t status, LogCategory category, RestServerFault& fault);
    // True when the body holds all seven members of an error answer; what was found stays in the
    // fault either way.
    static bool parseJsonError(const JsonReader& reader, RestServerFault& fault, LogCategory category);

    int32_t getDefaultErrorCode() const noexcept { return m_defaultErrorCode; }

protected:
    virtual void initializeErrorCodes() {}
    // The service's own decision: sets code and message, or leaves code at -1.
    virtual void handleErrorImpl(RestServerFault&) {}
    void logError(const HttpResponse& response, const RestServerFault& fault) const;

private:
    int32_t m_defaultErrorCode;
    LogLevel m_logLevel;
    LogCategory m_logCategory;
    bool m_isInitialized = false;
};

// The text before the first ":", or the whole text.
String extractJobName(const String& text);

// Names of the account service's validation error codes; "Unsupported" for any other value.
String getServerErrorCodeName(int32_t code);

} // namespace avuservices
