#pragma once
// One transfer of the component engine over a libcurl easy handle: the options come from the
// request and the engine configuration, the body moves through the entity reader and writer, and
// the steps follow the transfer until libcurl reports it done. A read or write that finds no room
// or no data pauses the transfer until the streaming side resumes the request. A redirect to
// another origin than the request's is refused.
#include "avuservices/componentEngine/curlInterface.hpp"
#include "avuservices/componentEngine/httpEntityReader.hpp"
#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/http/httpCertificateValidator.hpp"

namespace avuservices
{

class HttpRequestCurl final : public HttpRequestInternal
{
public:
    HttpRequestCurl(const HttpRequestContextPtr& context, CurlInterface* curl);
    ~HttpRequestCurl() override;

    // Sets every option of the transfer on `easy`; false when the method or the address is refused.
    bool initialize(CURL* easy);
    CURL* getEasyHandle() const noexcept { return m_easyHandle; }
    // The status of the last answer, once the transfer is done (a redirect or an interim answer
    // may have been seen first).
    void updateStatusCode();

    bool setUserAgent(const String& userAgent);
    bool setBufferSize(int32_t size);
    bool setMaxReceiveSpeed(int64_t bytesPerSecond);
    bool setMaxSendSpeed(int64_t bytesPerSecond);
    bool setProxy(const ProxyInfo& proxy);
    // Off only drops the pinned-certificate check: chain and host name are always verified.
    void setCertificateValidation(bool enabled);
    void setMaxResponseBytes(uint32_t limit) noexcept { m_maxResponseBytes = limit; }
    bool setHeaders(const HttpHeader& headers);
    bool setMethod();
    bool setUrl();

    bool setOption(CURLoption option, long value);
    bool setLargeOption(CURLoption option, curl_off_t value);
    bool setOption(CURLoption option, const String& value);
    bool setOption(CURLoption option, void* value);
    bool setOption(CURLoption option, curl_ssl_ctx_callback value);
    bool setOption(CURLoption option, curl_seek_callback value);
    bool setOption(CURLoption option, curl_write_callback value);

    HttpCertificateValidator& getValidator() noexcept { return m_certificateValidator; }
    bool isCertificateValidationEnabled() const noexcept { return m_validationEnabled; }
    // Set when the header callback refused a redirect to another origin (the transfer then fails).
    bool isRedirectRefused() const noexcept { return m_redirectRefused; }
    const ErrorDetails& getRedirectRefusal() const noexcept { return m_redirectRefusal; }

    // The libcurl callbacks; `data` is the request (the reader for the seek).
    static size_t headerCallback(char* buffer, size_t size, size_t count, void* data);
    static size_t readCallback(char* buffer, size_t size, size_t count, void* data);
    static size_t writeCallback(char* buffer, size_t size, size_t count, void* data);
    static int seekCallback(void* data, curl_off_t offset, int origin);
    static CURLcode sslContextCallback(CURL* easy, void* sslContext, void* data);

private:
    void stepSetStatusCode();
    void stepWaitForComplete();
    void stepWaitForResume();
    void pauseTransfer();
    void logOptionFailure(CURLoption option, const String& value, CURLcode code, bool withCode = true);

    CURL* m_easyHandle = nullptr;
    CurlInterface* m_curlImpl;
    HttpWriterWrapperCurl* m_writer = nullptr;
    HttpEntityReader* m_reader = nullptr;
    curl_slist* m_pHeaders = nullptr;
    HttpCertificateValidator m_certificateValidator;
    bool m_validationEnabled = true;
    uint32_t m_maxResponseBytes = UINT32_MAX;
    bool m_redirectRefused = false;
    ErrorDetails m_redirectRefusal;
};

} // namespace avuservices
