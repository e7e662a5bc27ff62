/*
 * Prepares one libcurl easy handle for a request and handles its callbacks for response headers
 * and TLS setup. configure() must come first, since it resets the handle and prepares the
 * validator; headers, body source, sink and engine settings follow. During the transfer the header
 * callback collects the answer's headers and can end the transfer, and the TLS callback puts the
 * certificate validator into the handshake. The setters and getInfo share m_lastResult, so a
 * failure in one shows up at the next.
 */
#include "avuservices/httpEngine/httpCurlRequest.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/http/certificateNames.hpp"
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/httpEngine/httpClientRequestData.hpp"
#include "avuservices/httpEngine/httpEngineConfiguration.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/httpEngine/httpStream.hpp"
#include "avuservices/httpEngine/redirectOrigin.hpp"
#include "avuservices/log/logMacros.hpp"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace avuservices
{
namespace
{

// Takes the place of OpenSSL's chain verification: the standard verification first, then the
// request's certificate validator on the server's own certificate.
int certificateCheck(X509_STORE_CTX* store, void* argument)
{
    // The pointer is the one sslContextCallback registered. Returning 1 accepts the peer and 0
    // makes the handshake fail, so no request bytes are sent.
    auto* request = static_cast<HttpCurlRequest*>(argument);
    // X509_verify_cert may return a negative value on internal errors, so anything but a positive
    // result counts as failure.
    if (X509_verify_cert(store) <= 0)
        return 0;
    // A get0 call lends the certificate without a new reference, so it must not be freed here.
    X509* certificate = X509_STORE_CTX_get0_cert(store);
    List<HttpHeader> certificates;
    if (certificate)
        certificates.push_back(describeCertificate(certificate));
    HttpCertificateValidator& validator = request->getValidator();
    if (validator.validate(certificates))
        return 1;
    AVU_LOG(Error, HttpInternal, "SSlCallback validation failure.");
    // The error stored here becomes the verify result of the connection, which carries the
    // validator's reason out of the handshake.
    X509_STORE_CTX_set_error(store, getCertificateVerifyError(validator.getError().code));
    return 0;
}

} // namespace

// Scans by length instead of stopping at a zero byte. For the value "a\r\nX-Injected: 1" it
// returns true at index 1.
bool hasLineBreak(const HttpHeader& header)
{
    for (const auto& [name, value] : header.getEntries())
        for (const String* text : {&name, &value})
            for (size_t i = 0; i < text->getLength(); ++i)
                if (text->getUtf8()[i] == '\r' || text->getUtf8()[i] == '\n')
                    return true;
    return false;
}

HttpCurlRequest::HttpCurlRequest() : m_pRequest(curl_easy_init())
{
    AVU_ASSERT(m_pRequest != nullptr, "m_pRequest shall not be NULL.");
}

HttpCurlRequest::~HttpCurlRequest()
{
    AVU_ASSERT(m_pRequest != nullptr, "m_pRequest shall not be NULL.");
    if (m_pRequest)
    {
        // The share and the header list are detached before the list is freed: libcurl keeps only
        // a pointer to the list, so the handle must not refer to freed memory.
        AVU_VERIFY(setOption(CURLOPT_SHARE, static_cast<CURLSH*>(nullptr)));
        AVU_VERIFY(setOption(CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr)));
    }
    curl_slist_free_all(m_pHeaders);
    if (m_pRequest)
        curl_easy_cleanup(m_pRequest);
    AVU_LOG(Debug, HttpInternal, "HTTP Request deleted");
}

void HttpCurlRequest::checkState()
{
    AVU_ASSERT(m_lastResult == CURLE_OK, "Unexpected state.");
}

bool HttpCurlRequest::checkResult()
{
    if (m_lastResult == CURLE_OK)
        return true;
    AVU_LOG(Error, HttpInternal,
            "Curl Error (" << static_cast<int>(m_lastResult) << "):" << curl_easy_strerror(m_lastResult));
    return false;
}

int32_t HttpCurlRequest::getResponseCode()
{
    // Stays 0 while no response has arrived.
    long code = 0;
    AVU_VERIFY(getInfo(CURLINFO_RESPONSE_CODE, &code));
    return static_cast<int32_t>(code);
}

bool HttpCurlRequest::configure(CURLSH* share, const HttpRequest& request, const String& userAgent)
{
    // Drops every option set before, so anything applied ahead of configure() is lost.
    curl_easy_reset(m_pRequest);
    // libcurl's error and verbose output goes to standard error.
    AVU_VERIFY(setOption(CURLOPT_STDERR, stderr));
    AVU_VERIFY(setOption(CURLOPT_SSL_VERIFYPEER, 1L));
    // With 2 the certificate must also name the host of the address, a check separate from the
    // trust in its chain.
    AVU_VERIFY(setOption(CURLOPT_SSL_VERIFYHOST, 2L));
    AVU_VERIFY(setOption(CURLOPT_USERAGENT, userAgent));
    AVU_VERIFY(setOption(CURLOPT_SHARE, share));
    // Keeps libcurl from using signals for its time-outs, which would be unsafe with several
    // threads.
    AVU_VERIFY(setOption(CURLOPT_NOSIGNAL, 1L));
    AVU_VERIFY(setOption(CURLOPT_HEADERFUNCTION, &HttpCurlRequest::headerCallback) &&
               setOption(CURLOPT_HEADERDATA, static_cast<void*>(this)));
    if (!setMethod(request.getMethod()))
        return false;
    const URLInfo& url = request.getUrl();
    // Must precede applyConfiguration, which asks the validator whether it is enforced for this
    // address.
    m_validator.prepare(url);
    // Only HTTP and HTTPS: addresses reach here from the services' answers, and libcurl would
    // otherwise read and write "file:" addresses or speak other protocols. Redirects are bounded,
    // and a secure request is never redirected to plain HTTP.
    AVU_VERIFY(setOption(CURLOPT_PROTOCOLS_STR, "http,https"));
    m_secureUrl = url.scheme.toLower() == "https";
    m_originUrl = url.toString();
    m_redirectRefused = false;
    AVU_VERIFY(setOption(CURLOPT_MAXREDIRS, kMaxRedirects));
    AVU_VERIFY(setOption(CURLOPT_REDIR_PROTOCOLS_STR, m_secureUrl ? "https" : "http,https"));
    // libcurl copies string options, so the temporary text may go away after the call.
    return setOption(CURLOPT_URL, url.toString());
}

bool HttpCurlRequest::setMethod(HttpMethod method)
{
    switch (method)
    {
        case HttpMethod::Get:
            return setOption(CURLOPT_HTTPGET, 1L);
        case HttpMethod::Post:
            return setOption(CURLOPT_POST, 1L);
        case HttpMethod::Put:
            return setOption(CURLOPT_UPLOAD, 1L);
        case HttpMethod::Head:
            return setOption(CURLOPT_NOBODY, 1L);
        case HttpMethod::Delete:
            // CURLOPT_UPLOAD makes libcurl send a body from the read source as for a PUT; the
            // custom request only changes the method word to DELETE.
            return setOption(CURLOPT_UPLOAD, 1L) && setOption(CURLOPT_CUSTOMREQUEST, "DELETE");
        default:
            AVU_ASSERT(false, "Unexpected HTTP method type.");
            return false;
    }
}

bool HttpCurlRequest::setHeaders(const HttpHeader& header)
{
    AVU_ASSERT(m_pHeaders == nullptr, "m_pHeaders must be NULL.");
    // Checked before the first line is appended, so a refused header leaves the list empty.
    if (hasLineBreak(header))
        return false;
    for (const auto& [name, value] : header.getEntries())
    {
        const std::string line = std::string(name.getUtf8(), name.getLength()) + ": " +
                                 std::string(value.getUtf8(), value.getLength());
        // The line is copied into the list, but the list itself is not copied by the option below;
        // it has to live until the destructor frees it. libcurl takes a line with nothing after
        // the colon as a wish to leave that header out.
        m_pHeaders = curl_slist_append(m_pHeaders, line.c_str());
    }
    return setOption(CURLOPT_HTTPHEADER, m_pHeaders);
}

bool HttpCurlRequest::setReadSource(curl_read_callback reader, curl_seek_callback seeker, HTTPReader* source,
                                    uint64_t size)
{
    m_source = source;
    AVU_LOG(Debug, HttpInternal, "New reader of " << size << " bytes.");
    // The seek function lets libcurl rewind the body when it has to send it again, for example
    // when a 302 repeats a POST. The size is given twice because a POST reads one option and an
    // upload (PUT, DELETE) the other, so this method need not know which is in use.
    return setOption(CURLOPT_READFUNCTION, reader) &&
           setOption(CURLOPT_READDATA, static_cast<void*>(source)) &&
           setOption(CURLOPT_SEEKFUNCTION, seeker) &&
           setOption(CURLOPT_SEEKDATA, static_cast<void*>(source)) &&
           setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size)) &&
           setOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
}

bool HttpCurlRequest::enableRedirects()
{
    return setOption(CURLOPT_FOLLOWLOCATION, 1L) &&
           setOption(CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
}

bool HttpCurlRequest::setProxy(const ProxyInfo& proxy)
{
    return setOption(CURLOPT_PROXY, proxy.getCurlProxyText());
}

bool HttpCurlRequest::setTimeout(uint64_t milliseconds)
{
    m_timeoutMs = milliseconds;
    m_deadlineMs = ClockSteady::getTimeMs() + milliseconds;
    // Zero switches off libcurl's limit on the whole transfer; only connecting is bounded there.
    // Inactivity is measured by m_deadlineMs on the steady clock.
    return setOption(CURLOPT_TIMEOUT, 0L) && setOption(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
}

void HttpCurlRequest::noteProgress(double downloaded, double uploaded)
{
    // The values are compared with stored copies of earlier counters, so exact equality is right
    // for these doubles. Without movement the old deadline stands and eventually passes.
    if (downloaded == m_lastDownload && uploaded == m_lastUpload)
        return;
    m_lastDownload = downloaded;
    m_lastUpload = uploaded;
    m_deadlineMs = ClockSteady::getTimeMs() + m_timeoutMs;
}

void HttpCurlRequest::applyConfiguration(const HTTPEngineConfiguration& configuration)
{
    setOption(CURLOPT_BUFFERSIZE, static_cast<long>(configuration.bufferSize));
    setOption(CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(configuration.maxSendSpeed));
    setOption(CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(configuration.maxRecvSpeed));
    setTimeout(configuration.timeoutMs);
    // The sink must be set before this call to receive the limit.
    if (m_sink)
        m_sink->setMemoryLimit(configuration.maxResponseBytes);
    const HTTPModule::SecuritySettings settings = HTTPModule::readSettings();
    // The option stays untouched only when no host is configured and the environment is allowed;
    // libcurl then looks at variables such as https_proxy itself.
    if (!settings.proxy.host.isEmpty() || !configuration.useEnvironmentProxy)
        setProxy(settings.proxy);
    // Trusted roots: the system store, plus the configured authority file.
    if (!settings.certificateAuthorityFile.isEmpty())
        setOption(CURLOPT_CAINFO, settings.certificateAuthorityFile);
    m_certificateValidationWanted = configuration.certificateValidation && m_validator.isEnforced();
    // The data pointer is set only if the callback option took, as not every TLS backend of
    // libcurl supports it.
    if (m_certificateValidationWanted &&
        setOption(CURLOPT_SSL_CTX_FUNCTION, &HttpCurlRequest::sslContextCallback))
        setOption(CURLOPT_SSL_CTX_DATA, static_cast<void*>(this));
}

size_t HttpCurlRequest::headerCallback(char* buffer, size_t size, size_t count, void* data)
{
    auto* request = static_cast<HttpCurlRequest*>(data);
    const size_t n = size * count;
    AVU_ASSERT(request != nullptr, "stream parameter must not be NULL.");
    // Returning n tells libcurl to go on; a different count ends the transfer. Two bytes or fewer
    // can only be the line end that closes the headers.
    if (n <= 2 || !request)
        return n;
    AVU_ASSERT(buffer != nullptr, "pBuffer parameter must not be NULL (if size > 0)");
    if (!buffer)
        return n;
    // The buffer has no terminating zero, so the length is given, less the CR and LF: the 22 bytes
    // of "Content-Length: 1000\r\n" give 20 characters.
    const String line(buffer, n - 2);
    // Status lines such as "HTTP/1.1 200 OK" have no colon and are skipped.
    if (line.find(String(":")) == -1)
        return n;
    // A redirect may only lead within the origin the request was made for; libcurl would follow
    // it anywhere.
    const auto current = [request]
    {
        // After a followed redirect this address differs from m_originUrl. The text belongs to
        // libcurl and is copied into the String.
        char* url = nullptr;
        curl_easy_getinfo(request->m_pRequest, CURLINFO_EFFECTIVE_URL, &url);
        return String(url ? url : "");
    };
    if (isRefusedRedirect(request->getResponseCode(), buffer, n - 2, request->m_originUrl, current,
                          request->m_redirectRefusal))
    {
        // libcurl itself reports only a failed write for the 0 below; this flag and the stored
        // refusal keep the real reason.
        request->m_redirectRefused = true;
        AVU_LOG(Error, HttpInternal, request->m_redirectRefusal.message);
        return 0;
    }
    // Only the name is compared, without regard to ASCII letter case; the value's bytes, whatever
    // they are, pass through as received.
    const String name = request->m_responseHeaders.addHeaderLine(line);
    if (name.compare(String("Content-Length")) == 0)
    {
        // An answer announced past the memory limit is refused before any of its body is read.
        const String& announced = request->m_responseHeaders.getEntries().at(name);
        // Text that is no number gives 0 and passes the check below; a number too large for 64
        // bits gives the largest value. With a limit of 1000, "1000" goes on and "1001" ends the
        // transfer.
        const uint64_t length = std::strtoull(announced.getUtf8(), nullptr, 10);
        if (request->m_sink && length > request->m_sink->getMemoryLimit())
        {
            AVU_LOG(Error, HttpInternal,
                    "Http response larger than " << request->m_sink->getMemoryLimit() << " bytes.");
            return 0;
        }
        const int32_t status = request->getResponseCode();
        // Limited to 200 to 298, so the length of a 302 page on the way is not published as that
        // of the final answer.
        if (status >= 200 && status <= 298 && request->m_requestData)
            request->m_requestData->contentLength.store(request->m_responseHeaders.getContentLength());
    }
    return n;
}

CURLcode HttpCurlRequest::sslContextCallback(CURL*, void* context, void* data)
{
    auto* request = static_cast<HttpCurlRequest*>(data);
    // When no pin is enforced the context is left alone and OpenSSL's standard verification
    // applies.
    if (request && request->m_validator.isEnforced())
    {
        auto* ssl = static_cast<SSL_CTX*>(context);
        SSL_CTX_set_mode(ssl, SSL_MODE_AUTO_RETRY);
        // Replaces the whole chain verification, not just a part of it, which is why
        // certificateCheck has to call X509_verify_cert itself. The request is handed over as a
        // bare pointer and must outlive the handshake.
        SSL_CTX_set_cert_verify_callback(ssl, &certificateCheck, request);
    }
    return CURLE_OK;
}

} // namespace avuservices
