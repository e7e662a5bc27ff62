#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/http/serverFault.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

URLInfo makeUrl(const char* user, const char* password, int32_t port)
{
    URLInfo url;
    url.scheme = "https";
    url.userName = user;
    url.password = password;
    url.host = "api.example.test";
    url.port = port;
    url.path = "v1/users";
    return url;
}

TEST(HttpHeader, LinesAreSplitAtColonsAndTrimmed)
{
    LibraryScope library;
    struct Case
    {
        const char* line;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"Content-Type:text/plain", "Content-Type", "text/plain"},
        {"  Accept  :  */*  ", "Accept", "*/*"},
        {"Cookie: a=1; b=2", "Cookie", "a=1; b=2"},
        {"Location: https://host.test/a", "Location", "https://host.test/a"},
        {"Referer: http::host", "Referer", "http:host"},
        {"NoColonHere", "NoColonHere", ""},
    };
    for (const Case& c : cases)
    {
        HttpHeader header;
        EXPECT_EQ(text(header.addHeaderLine(String(c.line))), c.name) << c.line;
        ASSERT_EQ(header.getEntries().size(), 1u) << c.line;
        EXPECT_EQ(text(header[String(c.name)]), c.value) << c.line;
    }
    EXPECT_EQ(library.lines().countContaining("Trying to add a not well formatted line to the header."), 1u);

    HttpHeader header;
    for (const char* nameless : {"", ":::", ":"})
        EXPECT_TRUE(header.addHeaderLine(String(nameless)).isEmpty());
    EXPECT_TRUE(header.isEmpty()) << "a line without a name is ignored";

    // Names compare without case; the first spelling stays.
    header.addHeaderLine(String("Content-Type: a"));
    header.addHeaderLine(String("content-TYPE: b"));
    EXPECT_EQ(text(header.toString()), "Content-Type: b\r\n");
    EXPECT_EQ(header.getByteSize(), std::string("Content-Type: b").size());
}

TEST(HttpResponse, StatusMappingAndSuccessRange)
{
    struct Case
    {
        int32_t status;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {{200, 0, "HTTP OK"},
                          {202, 0, "HTTP Accepted"},
                          {204, 105, "HTTP failure"},
                          {305, 91, "Use Proxy"},
                          {404, 95, "Not Found"},
                          {409, 98, "Conflict"},
                          {503, 104, "Service Unavailable"},
                          {0, 105, "HTTP failure"}};
    for (const Case& c : cases)
    {
        const ErrorDetails error = getHttpStatusError(c.status);
        EXPECT_EQ(error.code, c.code) << c.status;
        EXPECT_EQ(text(error.message), c.message) << c.status;
        EXPECT_EQ(error.line, -1);
    }
    for (int32_t status : {200, 250, 299})
        EXPECT_TRUE(HttpResponse(status, HttpHeader(), String()).isSuccessful()) << status;
    for (int32_t status : {199, 300, 0, -200, INT32_MIN})
        EXPECT_FALSE(HttpResponse(status, HttpHeader(), String()).isSuccessful()) << status;

    HttpHeader header;
    header.setValue(String("Server"), String("x"));
    EXPECT_EQ(text(HttpResponse(404, header, String("gone")).toString()),
              "\n---- HttpResponse [BEGIN] ----\nStatus code: 404\n"
              "\n---- Header [BEGIN] ----\nServer: x\r\n\n---- Header [END] ----\n"
              // An answer body that is not JSON shows only its length.
              "\n---- Body [BEGIN] ----\n<4 bytes, not JSON>\n\n---- Body [END] ----\n"
              "\n---- HttpResponse [END] ----\n");
    EXPECT_EQ(text(HttpResponse().toString()), "\n---- HttpResponse [BEGIN] ----\nStatus code: 0\n"
                                               "---- Request Body is Empty ----\n"
                                               "\n---- HttpResponse [END] ----\n");
}

TEST(HttpRequest, ClassesKeepWhatTheirMethodCarries)
{
    HttpHeader header;
    header.setValue(String("Accept"), String("*/*"));
    const HttpPost post(makeUrl("", "", 0), header, String("{\"a\":1}"));
    const HttpGet get(post);
    EXPECT_EQ(get.getMethod(), HttpMethod::Get);
    EXPECT_TRUE(get.getBody().isEmpty()) << "a GET copy drops the body";
    EXPECT_TRUE(get.hasHeader(String("accept")));

    HttpRequest* copy = post.clone();
    EXPECT_EQ(copy->getMethod(), HttpMethod::Post);
    EXPECT_EQ(text(copy->getBody()), "{\"a\":1}");
    delete copy;

    const HttpDelete removal(makeUrl("", "", 0));
    EXPECT_EQ(static_cast<int>(removal.getMethod()), 4);
    EXPECT_TRUE(removal.getHeader().isEmpty());
    EXPECT_TRUE(removal.getBody().isEmpty());
    EXPECT_EQ(text(getMethodText(HttpMethod::Head)), "HEAD");

    AssertRecorder asserts;
    LibraryScope library;
    EXPECT_TRUE(getMethodText(static_cast<HttpMethod>(9)).isEmpty());
    EXPECT_EQ(AssertRecorder::count(), 1u);
}

TEST(HttpRequest, UrlText)
{
    EXPECT_EQ(text(makeUrl("", "", 0).toString()), "https://api.example.test/v1/users");
    EXPECT_EQ(text(makeUrl("", "secret", 8443).toString()), "https://api.example.test:8443/v1/users");
    EXPECT_EQ(text(makeUrl("bob", "secret", 0).toString()), "https://bob:secret@api.example.test/v1/users");
    EXPECT_EQ(text(makeUrl("bob", "secret", 0).toDisplayString()), "https://bob@api.example.test/v1/users");
    URLInfo full = makeUrl("", "", 0);
    full.parameters = "p";
    full.query = "q=1";
    full.fragment = "f";
    EXPECT_EQ(text(full.toString()), "https://api.example.test/v1/users;p?q=1#f");
}

TEST(HttpRequest, LogTextHidesCredentials)
{
    HttpHeader header;
    header.setValue(String("authorization"), String("Bearer abc"));
    header.setValue(String("Proxy-Authorization"), String("Basic xyz"));
    header.setValue(String("Token"), String("t0k"));
    header.setValue(String("Accept"), String("*/*"));
    const HttpPost post(makeUrl("bob", "hunter2", 0), header,
                        String("{\"user\":\"bob\",\"Password\" : \"p\\\"w,}\",\"n\":{\"password\":12}}"));
    EXPECT_EQ(text(post.toString()),
              "\n>>>> HttpRequest [BEGIN] <<<<\n"
              "URL: POST 'https://bob@api.example.test/v1/users'\n"
              "\n---- Header [BEGIN] ----\n"
              "Accept: */*\r\nauthorization: ***\r\nProxy-Authorization: ***\r\nToken: ***\r\n"
              "\n---- Header [END] ----\n"
              "\n---- Body [BEGIN] ----\n"
              "{\"user\":\"bob\",\"Password\":\"***\",\"n\":{\"password\":\"***\"}}\n"
              "\n---- Body [END] ----\n"
              "\n>>>> HttpRequest [END] <<<<\n");
    EXPECT_EQ(text(HttpGet(makeUrl("", "", 0)).toString()),
              "\n>>>> HttpRequest [BEGIN] <<<<\nURL: GET 'https://api.example.test/v1/users'\n"
              "\n---- Header [BEGIN] ----\n\n---- Header [END] ----\n"
              "---- Request Body is Empty ----\n\n>>>> HttpRequest [END] <<<<\n");
}

// A service handler deciding on server code 7.
class EntityLikeHandler final : public RestErrorHandler
{
public:
    EntityLikeHandler() : RestErrorHandler(1536, LogLevel::Error, LogCategory::Entity) {}
    int initializations = 0;

protected:
    void initializeErrorCodes() override { ++initializations; }
    void handleErrorImpl(RestServerFault& fault) override
    {
        if (fault.errorCode == 7)
        {
            fault.code = 1537;
            fault.message =
                String("EntityLikeHandler::handleErrorImpl: Failed reason: ") + fault.serverMessage;
        }
    }
};

String errorBody(const char* errorCode)
{
    return String::formatText("{\"transactionId\":\"t1\",\"errorCode\":%s,\"errorContext\":\"ctx\","
                              "\"httpCode\":409,\"message\":\"boom\",\"moreInfo\":\"link\","
                              "\"transactionTime\":\"2026-12-17\"}",
                              errorCode);
}

TEST(RestErrorHandler, OutcomeByStatusAndBody)
{
    LibraryScope library;
    const char* job = "JobDeleteEntity";
    struct Case
    {
        int32_t status;
        String body;
        int32_t code;
        std::string message;
        const char* line; // one line the path writes
    };
    const Case cases[] = {
        {404, String("<html>"), 95, "The request did not hit the service. Endpoint not found",
         "The request did not hit the service. Endpoint not found. HTTP status code: 404"},
        {404, errorBody("3"), 95, std::string(job) + "/Common Error Handler: Failed reason: Not found - boom",
         "Common Error Handler: Failed reason: Not found - boom. HTTP status code: 404, error code: 3"},
        {409, errorBody("3"), 1536, std::string(job) + "/Default Error Handler: Failed reason: boom",
         "Received the following error from the server. HTTP status code: 409, message: 'boom', server "
         "error code: 3"},
        {400, errorBody("7"), 1537,
         std::string(job) + "/EntityLikeHandler::handleErrorImpl: Failed reason: boom", "error code: 7"},
        {409, errorBody("\"3\""), 1536,
         std::string(job) +
             "/Job failed reason: Received an error response from the server with incorrect "
             "format: Missing JSON fields. HTTP status code: 409, body: '" +
             text(errorBody("\"3\"")) + "'",
         "ErrorCode was not found"},
        // The message shows a body that is not JSON by its length only.
        {500, String("oops"), 1536,
         std::string(job) +
             "/Format Error Handler: Failed reason: Received an error response from the server "
             "with an unexpected format. HTTP status code: 500, body: '<4 bytes, not JSON>'",
         "Received an error response from the server with an unexpected format."},
    };
    EntityLikeHandler handler;
    for (const Case& c : cases)
    {
        library.lines().clear();
        RestServerFault fault;
        handler.handleError(fault, HttpResponse(c.status, HttpHeader(), c.body), String("<request>"),
                            String("JobDeleteEntity::onResponse"));
        EXPECT_EQ(fault.code, c.code) << c.status << " " << text(c.body);
        EXPECT_EQ(text(fault.message), c.message);
        EXPECT_TRUE(fault.failsRequest);
        EXPECT_TRUE(library.lines().contains(c.line)) << c.line;
        EXPECT_TRUE(library.lines().contains("REST failure with request:<request>\n"));
        EXPECT_TRUE(library.lines().contains("REST failure response:\n---- HttpResponse [BEGIN] ----"));
        EXPECT_TRUE(library.lines().contains("JobDeleteEntity has failed with error: "));
    }
    EXPECT_EQ(handler.initializations, 1) << "codes are filled once per handler";

    // The body's httpCode replaces the response status in the fault; a numeric transactionId counts.
    RestServerFault fault;
    handler.handleError(fault,
                        HttpResponse(409, HttpHeader(),
                                     String("{\"transactionId\":5,\"errorCode\":3,\"errorContext\":\"\","
                                            "\"httpCode\":418,\"message\":\"m\",\"moreInfo\":null,"
                                            "\"transactionTime\":\"\"}")),
                        String(), String("NoColon"));
    EXPECT_EQ(fault.httpCode, 418);
    EXPECT_EQ(text(fault.message), "NoColon/Default Error Handler: Failed reason: m");
    EXPECT_TRUE(library.lines().contains("TransactionId was not found/invalid"));

    library.lines().clear();
    RestServerFault empty;
    EXPECT_FALSE(RestErrorHandler::parseJsonError(JsonReader(String("{}")), empty, LogCategory::Core));
    for (const char* line :
         {"TransactionId was not found or invalid", "ErrorCode was not found", "ErrorContext was not found",
          "HttpCode was not found", "Message was not found", "Link was not found", "Time was not found",
          "RestErrorHandler: Provided JSON does not respect the format"})
        EXPECT_TRUE(library.lines().contains(line)) << line;

    EXPECT_EQ(text(getServerErrorCodeName(0)), "Unsupported");
    EXPECT_EQ(text(getServerErrorCodeName(1019)), "Unsupported");
    EXPECT_EQ(text(getServerErrorCodeName(1204)), "UserNeedsToAcceptLatestLegalOptins");
}

TEST(RestServerFault, TextFormOfADefaultAndOfAReadFault)
{
    const auto form = [](const RestServerFault& fault)
    {
        StringStream stream;
        stream << fault;
        return text(stream.getString());
    };
    const auto expected = [](const std::string& code, const std::string& http, const std::string& serverCode,
                             const std::string& message)
    {
        return "\n>>>> RestServerFault Content [BEGIN] <<<<\nRequestMethod: \nRequestUrl: \nQkErrorCode: " +
               code + "\nQkErrorMessage: \nHttpCode: " + http +
               "\n\n---- REST details [BEGIN] ----\nErrorCode: " + serverCode +
               "\nErrorContext: \nMessage: " + message +
               "\nLink: \nTransactionId: \nTransaction Time: \n\n---- REST details [END] ----\n"
               "\n>>>> RestServerFault Content [END] <<<<\n";
    };
    EXPECT_EQ(form(RestServerFault()), expected("-1", "0", "0", ""));

    RestServerFault read;
    ASSERT_TRUE(RestErrorHandler::parseJsonError(
        JsonReader(String(R"({"transactionId":"","errorCode":1001,"errorContext":"","httpCode":404,)"
                          R"("message":"m","moreInfo":"","transactionTime":""})")),
        read, LogCategory::Messaging));
    EXPECT_EQ(form(read), expected("-1", "404", "1001", "m"));
}

class OrviaWinFault final : public ServerFault
{
public:
    explicit OrviaWinFault(const AsyncResult<HttpResponse>& call) : ServerFault(1280, call)
    {
        m_faultCodes[0] = 1281;
        m_faultCodes[19] = 1282;
    }
};

AsyncResult<HttpResponse> answered(int32_t status, const char* body)
{
    AsyncResult<HttpResponse> call(String("call"));
    call.getResult() = HttpResponse(status, HttpHeader(), String(body));
    call.registerCallContext();
    call.setToComplete(ErrorDetails(0, String("OK")));
    return call;
}

TEST(ServerFault, FaultNumbersMapOntoLibraryCodes)
{
    LibraryScope library;
    struct Case
    {
        int32_t status;
        const char* body;
        int32_t code;
        const char* line;
    };
    const Case cases[] = {
        {400, "{\"FaultNum\":19,\"FaultDesc\":\"x\"}", 1282, "Received an error from the server."},
        {401, "{\"ErrorNumber\":7,\"Description\":\"x\"}", 1280,
         "Received an unexpected error from the server."},
        {403, "{\"FaultNum\":19,\"FaultDesc\":\"x\"}", 1280, "JSON BODY [BEGIN]"},
        {400, "not json", 1280, "Error number: 1280"},
    };
    for (const Case& c : cases)
    {
        library.lines().clear();
        EXPECT_EQ(OrviaWinFault(answered(c.status, c.body)).getErrorCode(), c.code) << c.body;
        EXPECT_TRUE(library.lines().contains(c.line)) << c.line;
    }
    EXPECT_TRUE(
        library.lines().contains("Received the following error from the server: '', error code: 1280"));
    library.lines().clear();
    EXPECT_EQ(OrviaWinFault(answered(400, "{\"FaultNum\":19,\"FaultDesc\":\"x\"}")).getErrorCode(), 1282);
    EXPECT_TRUE(
        library.lines().contains("Received the following error from the server: 'x', error code: 19"));

    AsyncResult<HttpResponse> cancelled(String("cancelled"));
    cancelled.registerCallContext();
    cancelled.cancel();
    library.lines().clear();
    EXPECT_EQ(OrviaWinFault(cancelled).getErrorCode(), ERROR_CODE_CANCELLED);
    EXPECT_FALSE(library.lines().contains("Received the following error"));

    AssertRecorder asserts;
    OrviaWinFault(answered(200, "{}"));
    EXPECT_EQ(AssertRecorder::count(), 1u) << "a successful answer is reported";
}

} // namespace
} // namespace avuservices
