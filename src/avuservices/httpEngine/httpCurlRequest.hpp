#pragma once
// One libcurl easy handle of the engine: the options every request gets, the response headers
// collected by the header callback (which also refuses a redirect to another origin), the
// inactivity deadline the engine checks, and the request's certificate validator. Every libcurl call goes
// through setters that keep the last result: after one failure every later call is reported (and still made).
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/http/httpMethod.hpp"
#include "avuservices/http/httpCertificateValidator.hpp"
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <curl/curl.h>

#include <cstdint>

namespace avuservices
{

class HttpRequest;
class HTTPEngineConfiguration;
class HTTPReader;
class HTTPWriter;
struct HTTPClientRequestData;
struct ProxyInfo;

class HttpCurlRequest : public RootObject
{
public:
    // Redirects a request follows at most.
    static constexpr long kMaxRedirects = 10;
    static constexpr long kConnectTimeoutMs = 6000;

    HttpCurlRequest();
    virtual ~HttpCurlRequest();
    HttpCurlRequest(const HttpCurlRequest&) = delete;
    HttpCurlRequest& operator=(const HttpCurlRequest&) = delete;

    template <class T>
    bool setOption(CURLoption option, T value)
    {
        checkState();
        m_lastResult = curl_easy_setopt(m_pRequest, option, value);
        return checkResult();
    }
    bool setOption(CURLoption option, const String& value) { return setOption(option, value.getUtf8()); }
    template <class T>
    bool getInfo(CURLINFO info, T* value)
    {
        checkState();
        m_lastResult = curl_easy_getinfo(m_pRequest, info, value);
        return checkResult();
    }

    bool configure(CURLSH* share, const HttpRequest& request, const String& userAgent);
    bool setMethod(HttpMethod method);
    bool setHeaders(const HttpHeader& header);
    bool setReadSource(curl_read_callback reader, curl_seek_callback seeker, HTTPReader* source,
                       uint64_t size);
    bool setProxy(const ProxyInfo& proxy);
    // Follows redirects and keeps a POST a POST across 301 and 302; true when both options took.
    bool enableRedirects();
    bool setTimeout(uint64_t milliseconds);
    void applyConfiguration(const HTTPEngineConfiguration& configuration);
    int32_t getResponseCode();

    CURL* getHandle() const noexcept { return m_pRequest; }
    void setSink(HTTPWriter* sink) noexcept { m_sink = sink; }
    HTTPWriter* getSink() const noexcept { return m_sink; }
    HTTPReader* getSource() const noexcept { return m_source; }
    void setRequestData(HTTPClientRequestData* data) noexcept { m_requestData = data; }
    HTTPClientRequestData* getRequestData() const noexcept { return m_requestData; }
    const HttpHeader& getResponseHeaders() const noexcept { return m_responseHeaders; }
    CURLcode getLastResult() const noexcept { return m_lastResult; }
    bool isCertificateValidationWanted() const noexcept { return m_certificateValidationWanted; }
    HttpCertificateValidator& getValidator() noexcept { return m_validator; }
    // Set when the header callback refused a redirect to another origin (the transfer then fails).
    bool isRedirectRefused() const noexcept { return m_redirectRefused; }
    const ErrorDetails& getRedirectRefusal() const noexcept { return m_redirectRefusal; }

    // The inactivity watch of the engine's time-out pass.
    uint64_t getTimeout() const noexcept { return m_timeoutMs; }
    uint64_t getDeadline() const noexcept { return m_deadlineMs; }
    // Stores the counters and re-arms the deadline when either moved.
    void noteProgress(double downloaded, double uploaded);

    static size_t headerCallback(char* buffer, size_t size, size_t count, void* request);
    static CURLcode sslContextCallback(CURL* handle, void* context, void* request);

private:
    void checkState();
    bool checkResult();

    CURL* m_pRequest = nullptr;
    curl_slist* m_pHeaders = nullptr;
    HTTPWriter* m_sink = nullptr;
    HTTPReader* m_source = nullptr;
    HTTPClientRequestData* m_requestData = nullptr;
    HttpHeader m_responseHeaders;
    CURLcode m_lastResult = CURLE_OK;
    uint64_t m_timeoutMs = 0;
    double m_lastDownload = 0;
    double m_lastUpload = 0;
    uint64_t m_deadlineMs = UINT64_MAX;
    bool m_certificateValidationWanted = true;
    bool m_secureUrl = false;
    HttpCertificateValidator m_validator;
    // The address the request was made for: redirects must keep its origin.
    String m_originUrl;
    bool m_redirectRefused = false;
    ErrorDetails m_redirectRefusal;
};

// True when the header name or value holds a CR or LF (such a line could smuggle headers).
bool hasLineBreak(const HttpHeader& header);

} // namespace avuservices
