#include "avuservices/httpEngine/redirectOrigin.hpp"

#include <curl/curl.h>

#include <strings.h>

#include <string>

namespace avuservices
{
namespace
{

// libcurl's parsed URL, freed with the object.
class ParsedUrl
{
public:
    ParsedUrl() : m_handle(curl_url()) {}
    ~ParsedUrl() { curl_url_cleanup(m_handle); }
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;

    // The second call resolves a relative address against the first.
    bool set(const String& url)
    {
        return m_handle && curl_url_set(m_handle, CURLUPART_URL, url.getUtf8(), 0) == CURLUE_OK;
    }
    std::string part(CURLUPart which) const
    {
        char* value = nullptr;
        if (!m_handle || curl_url_get(m_handle, which, &value, CURLU_DEFAULT_PORT) != CURLUE_OK || !value)
            return std::string();
        std::string text(value);
        curl_free(value);
        return text;
    }
    // "scheme://host:port", scheme and host in lower case.
    std::string origin() const
    {
        std::string text = part(CURLUPART_SCHEME) + "://" + part(CURLUPART_HOST) + ":" + part(CURLUPART_PORT);
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }

private:
    CURLU* m_handle;
};

bool isBlankOrLineEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool redirectKeepsOrigin(const String& origin, const String& current, const String& location, String& target)
{
    ParsedUrl first;
    ParsedUrl next;
    if (!first.set(origin) || !next.set(current) || !next.set(location))
    {
        target = String("an address that cannot be read");
        return false;
    }
    const std::string from = first.origin();
    const std::string to = next.origin();
    // The target comes from the answer: only its start goes into messages.
    target = String(to.c_str(), to.size() < 256 ? to.size() : 256);
    return from == to;
}

bool isRefusedRedirect(int32_t status, const char* line, size_t length, const String& origin,
                       const std::function<String()>& current, ErrorDetails& refusal)
{
    if (status < 300 || status > 399 || status == 304)
        return false;
    static constexpr char kName[] = "location:";
    constexpr size_t kNameLength = sizeof kName - 1;
    if (length < kNameLength || strncasecmp(line, kName, kNameLength) != 0)
        return false;
    const char* begin = line + kNameLength;
    const char* end = line + length;
    while (begin < end && isBlankOrLineEnd(*begin))
        ++begin;
    while (end > begin && isBlankOrLineEnd(end[-1]))
        --end;
    // An empty location is no redirect libcurl would follow.
    if (begin == end)
        return false;
    String target;
    if (redirectKeepsOrigin(origin, current(), String(begin, static_cast<size_t>(end - begin)), target))
        return false;
    ParsedUrl first;
    const std::string from = first.set(origin) ? first.origin() : std::string("?");
    refusal = ErrorDetails(83, String("The answer redirects the request from ") + String(from.c_str()) +
                                   " to " + target + ", another origin: the redirect is refused.");
    return true;
}

} // namespace avuservices
