#include "avuservices/http/httpResponse.hpp"

#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/stringStream.hpp"

namespace avuservices
{

String HttpResponse::toString() const
{
    StringStream stream;
    stream << "\n---- HttpResponse [BEGIN] ----\n"
           << "Status code: " << m_statusCode << "\n";
    if (m_header.getByteSize() != 0)
        stream << "\n---- Header [BEGIN] ----\n" << m_header.toString() << "\n---- Header [END] ----\n";
    if (m_body.isEmpty())
        stream << "---- Request Body is Empty ----\n";
    else
        stream << "\n---- Body [BEGIN] ----\n" << maskJsonSecrets(m_body) << "\n\n---- Body [END] ----\n";
    stream << "\n---- HttpResponse [END] ----\n";
    return stream.getString();
}

StringStream& operator<<(StringStream& stream, const HttpResponse& response)
{
    return stream << response.toString();
}

ErrorDetails getHttpStatusError(int32_t statusCode)
{
    struct Row
    {
        int32_t status;
        int32_t code;
        const char* message;
    };
    static constexpr Row kRows[] = {
        {200, 0, "HTTP OK"},
        {202, 0, "HTTP Accepted"},
        {305, 91, "Use Proxy"},
        {400, 92, "Bad Request"},
        {401, 93, "Unauthorized"},
        {403, 94, "Forbidden"},
        {404, 95, "Not Found"},
        {405, 96, "Method Not Allowed"},
        {408, 97, "Request Timeout"},
        {409, 98, "Conflict"},
        {414, 99, "Url Too Long"},
        {429, 100, "Too Many Requests"},
        {500, 101, "Internal Server Error"},
        {501, 102, "Not Implemented"},
        {502, 103, "Bad Gateway"},
        {503, 104, "Service Unavailable"},
    };
    for (const Row& row : kRows)
        if (row.status == statusCode)
            return ErrorDetails(row.code, String(row.message));
    return ErrorDetails(105, String("HTTP failure"));
}

} // namespace avuservices
