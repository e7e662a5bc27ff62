#include "avuservices/http/httpResponse.hpp"

#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/stringStream.hpp"

#include <string>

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

namespace
{

// How much of a refused header value its message shows.
constexpr size_t kShownHeaderBytes = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The text between `begin` and `end` without surrounding blanks, lower case.
std::string trimmedLower(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    std::string text(begin, end);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::char_traits<char>::length(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// A JSON media type whose charset, when it names one, is UTF-8.
bool isJsonContentType(const String& value)
{
    const char* text = value.getUtf8();
    const char* end = text + value.getLength();
    const char* parameters = text;
    while (parameters < end && *parameters != ';')
        ++parameters;
    const std::string type = trimmedLower(text, parameters);
    if (type != "application/json" && !(type.rfind("application/", 0) == 0 && endsWith(type, "+json")))
        return false;
    while (parameters < end)
    {
        const char* next = parameters + 1;
        while (next < end && *next != ';')
            ++next;
        const std::string parameter = trimmedLower(parameters + 1, next);
        if (parameter.rfind("charset=", 0) == 0)
        {
            std::string charset = parameter.substr(8);
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
                charset = charset.substr(1, charset.size() - 2);
            if (charset != "utf-8" && charset != "utf8")
                return false;
        }
        parameters = next;
    }
    return true;
}

} // namespace

String describeNonJsonAnswer(const HttpResponse& response)
{
    if (response.getBody().isEmpty())
        return String();
    const HttpHeader::Entries& headers = response.getHeader().getEntries();
    const auto type = headers.find(String("Content-Type"));
    if (type != headers.end() && !isJsonContentType(type->second))
        return String("The answer's Content-Type '") + type->second.left(kShownHeaderBytes) +
               "' is not JSON.";
    const auto encoding = headers.find(String("Content-Encoding"));
    if (encoding != headers.end())
    {
        const String& value = encoding->second;
        const std::string coding = trimmedLower(value.getUtf8(), value.getUtf8() + value.getLength());
        if (!coding.empty() && coding != "identity")
            return String("The answer's Content-Encoding '") + value.left(kShownHeaderBytes) +
                   "' was not asked for.";
    }
    return String();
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
