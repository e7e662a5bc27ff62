/*
 * Drives one libcurl easy handle for a request. After initialize has set the options, libcurl's
 * callbacks move headers and body bytes, while the steps follow the status code and any pause. A
 * callback with nothing to send or no room to store sets the context to Paused and switches to the
 * resume step, which continues the transfer once the state is Resuming. The other setters need the
 * handle and so come after initialize. libcurl holds plain pointers to this object and its reader,
 * so both must outlive the transfer.
 */
#include "avuservices/componentEngine/httpRequestCurl.hpp"

#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/http/certificateNames.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/httpEngine/redirectOrigin.hpp"
#include "avuservices/log/logMacros.hpp"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <string>

namespace avuservices
{
namespace
{

// Redirects stay few, and a secure request is never redirected to plain HTTP.
constexpr long kComponentMaxRedirects = 10;

String pointerText(const void* pointer)
{
    return String::formatText("0x%llx",
                              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
}

// OpenSSL's chain verification first, then the request's pinned-certificate check on the server's
// own certificate; a pin refusal fails the request with the validator's error.
int componentCertificateCheck(X509_STORE_CTX* store, void* argument)
{
    auto* request = static_cast<HttpRequestCurl*>(argument);
    // X509_verify_cert gives 1 for a valid chain and 0 or less otherwise. A bad chain ends here,
    // so the pin check can add a refusal but never override one.
    if (X509_verify_cert(store) <= 0)
        return 0;
    if (!request->isCertificateValidationEnabled())
        return 1;
    List<HttpHeader> certificates;
    // The get0 call lends the certificate without adding a reference, so it must not be freed
    // here. Without a certificate the validator gets an empty list.
    if (X509* certificate = X509_STORE_CTX_get0_cert(store))
        certificates.push_back(describeCertificate(certificate));
    HttpCertificateValidator& validator = request->getValidator();
    if (validator.validate(certificates))
        return 1;
    AVU_LOG(Error, HttpInternal, "SSlCallback validation failure.");
    // Puts the validator's own error on the context and moves it to Error, so the owner learns
    // more than a general TLS failure.
    request->getContext()->setToError(validator.getError());
    // The code stored here is what OpenSSL reports as the reason for the failed handshake.
    X509_STORE_CTX_set_error(store, getCertificateVerifyError(validator.getError().code));
    return 0;
}

} // namespace

// Starts at the status step, but the easy handle arrives with initialize. The curl interface is
// borrowed: the destructor does not delete it.
HttpRequestCurl::HttpRequestCurl(const HttpRequestContextPtr& context, CurlInterface* curl)
    : HttpRequestInternal(context), m_curlImpl(curl)
{
    setStep(static_cast<Step>(&HttpRequestCurl::stepSetStatusCode),
            String("HttpRequestCurl::stepSetStatusCode"));
}

// The header list is freed this late because libcurl uses it in place and makes no copy.
HttpRequestCurl::~HttpRequestCurl()
{
    curl_slist_free_all(m_pHeaders);
    AVU_DELETE(m_reader);
    AVU_DELETE(m_writer);
}

bool HttpRequestCurl::initialize(CURL* easy)
{
    AVU_ASSERT(m_easyHandle == nullptr, "Curl request already initialized!");
    m_easyHandle = easy;
    HttpRequestContextPtr context = getContext();
    HttpRequestDescription& request = context->getRequest();

    // libcurl's error output goes to standard error.
    setOption(CURLOPT_STDERR, static_cast<void*>(stderr));
    // Keeps libcurl from using signals, which do not mix with a program that has several threads.
    setOption(CURLOPT_NOSIGNAL, 1L);
    // By default libcurl turns a POST into a GET when it follows a 301 or 302; the second option
    // keeps it a POST.
    if (setOption(CURLOPT_FOLLOWLOCATION, 1L))
        setOption(CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    // Only web addresses, whatever a server or a redirect names.
    const bool secure = request.url.scheme.toLower() == "https";
    setOption(CURLOPT_PROTOCOLS_STR, String("http,https"));
    setOption(CURLOPT_REDIR_PROTOCOLS_STR, String(secure ? "https" : "http,https"));
    setOption(CURLOPT_MAXREDIRS, kComponentMaxRedirects);
    setHeaders(request.headers);
    setOption(CURLOPT_HEADERFUNCTION, &HttpRequestCurl::headerCallback);
    setOption(CURLOPT_HEADERDATA, static_cast<void*>(this));
    // An answer to HEAD has no body, so no writer is made; writeCallback refuses data when there
    // is none.
    if (request.method != HttpMethod::Head)
    {
        AVU_DELETE(m_writer);
        m_writer =
            AVU_NEW HttpWriterWrapperCurl(context, context->getResponse().body, &context->getProgress());
        setOption(CURLOPT_WRITEFUNCTION, &HttpRequestCurl::writeCallback);
        setOption(CURLOPT_WRITEDATA, static_cast<void*>(this));
    }
    // These are the methods that send a body. DELETE is among them because setMethod sends it as
    // an upload.
    if (request.method == HttpMethod::Post || request.method == HttpMethod::Put ||
        request.method == HttpMethod::Delete)
    {
        // A missing body becomes an empty one, so the reader has an entity to ask and the declared
        // length is 0.
        if (!request.body)
            request.body = SmartPointer<HttpEntity>(AVU_NEW HttpBinaryEntity());
        AVU_DELETE(m_reader);
        m_reader = AVU_NEW HttpEntityReader(request.body, &context->getProgress());
        setOption(CURLOPT_READFUNCTION, &HttpRequestCurl::readCallback);
        setOption(CURLOPT_READDATA, static_cast<void*>(this));
        setOption(CURLOPT_SEEKFUNCTION, &HttpRequestCurl::seekCallback);
        // Seeking gets the reader itself, while the other callbacks get the request. Each callback
        // casts its pointer back to exactly that type, so the two must not be swapped.
        setOption(CURLOPT_SEEKDATA, static_cast<void*>(m_reader));
        // The reader is at position 0, so this is the whole size. POST takes its length from the
        // first option and uploads from the second; a 10-byte body sets both to 10.
        const curl_off_t remaining = m_reader->getRemaining();
        setLargeOption(CURLOPT_POSTFIELDSIZE_LARGE, remaining);
        setLargeOption(CURLOPT_INFILESIZE_LARGE, remaining);
    }
    // The URL is set only after the method was accepted. Failures of the options above are logged
    // and do not change this result.
    return setMethod() && setUrl();
}

// Without the code the value is a mask, as the text overload passes it; the option is shown by its
// number.
void HttpRequestCurl::logOptionFailure(CURLoption option, const String& value, CURLcode code, bool withCode)
{
    if (withCode)
        AVU_LOG(Warning, Http,
                getContext()->getLogPrefix() << "Failed to set Curl option " << static_cast<int32_t>(option)
                                             << " to " << value << " (" << static_cast<int32_t>(code) << ")");
    else
        AVU_LOG(Warning, Http,
                getContext()->getLogPrefix()
                    << "Failed to set Curl option " << static_cast<int32_t>(option) << " to " << value);
}

// libcurl reads numeric options as long, so callers pass 1L or cast to long.
bool HttpRequestCurl::setOption(CURLoption option, long value)
{
    const CURLcode code = m_curlImpl->easySetOpt(m_easyHandle, option, value);
    if (code != CURLE_OK)
        logOptionFailure(option, String::formatText("%ld", value), code);
    return code == CURLE_OK;
}

// The options ending in LARGE take curl_off_t, which has 64 bits even where long has 32.
bool HttpRequestCurl::setLargeOption(CURLoption option, curl_off_t value)
{
    const CURLcode code = m_curlImpl->easySetOptOffset(m_easyHandle, option, value);
    if (code != CURLE_OK)
        logOptionFailure(option, String::formatText("%lld", static_cast<long long>(value)), code);
    return code == CURLE_OK;
}

bool HttpRequestCurl::setOption(CURLoption option, const String& value)
{
    // Makes a terminated copy for libcurl. It may end with this call because libcurl copies string
    // options; CURLOPT_POSTFIELDS is the exception and must not be set this way.
    const std::string text(value.getUtf8(), value.getLength());
    const CURLcode code = m_curlImpl->easySetOpt(m_easyHandle, option, text.c_str());
    // The text may be an address with credentials or a proxy password: it stays out of the log.
    if (code != CURLE_OK)
        logOptionFailure(option, String("***"), code, false);
    return code == CURLE_OK;
}

// Serves callback data and the header list. libcurl stores the bare pointer, so the caller keeps
// what it points to alive.
bool HttpRequestCurl::setOption(CURLoption option, void* value)
{
    const CURLcode code = m_curlImpl->easySetOpt(m_easyHandle, option, value);
    if (code != CURLE_OK)
        logOptionFailure(option, pointerText(value), code);
    return code == CURLE_OK;
}

// Function pointers do not convert to void* by themselves, so each callback type has its own
// overload; the cast is just for the log.
bool HttpRequestCurl::setOption(CURLoption option, curl_ssl_ctx_callback value)
{
    const CURLcode code = m_curlImpl->easySetOpt(m_easyHandle, option, value);
    if (code != CURLE_OK)
        logOptionFailure(option, pointerText(reinterpret_cast<const void*>(value)), code);
    return code == CURLE_OK;
}

bool HttpRequestCurl::setOption(CURLoption option, curl_seek_callback value)
{
    const CURLcode code = m_curlImpl->easySetOpt(m_easyHandle, option, value);
    if (code != CURLE_OK)
        logOptionFailure(option, pointerText(reinterpret_cast<const void*>(value)), code);
    return code == CURLE_OK;
}

// Takes the header, write and read callbacks alike, since all three have the same signature.
bool HttpRequestCurl::setOption(CURLoption option, curl_write_callback value)
{
    const CURLcode code = m_curlImpl->easySetOpt(m_easyHandle, option, value);
    if (code != CURLE_OK)
        logOptionFailure(option, pointerText(reinterpret_cast<const void*>(value)), code);
    return code == CURLE_OK;
}

bool HttpRequestCurl::setUserAgent(const String& userAgent)
{
    AVU_LOG(Debug, Http, getContext()->getLogPrefix() << "Setting user agent to :" << userAgent);
    return setOption(CURLOPT_USERAGENT, userAgent);
}

bool HttpRequestCurl::setBufferSize(int32_t size)
{
    AVU_LOG(Debug, Http,
            getContext()->getLogPrefix() << "Setting preferred transfer buffer size to :" << size);
    return setOption(CURLOPT_BUFFERSIZE, static_cast<long>(size));
}

// The limit is an average in bytes per second, and libcurl takes 0 as no limit.
bool HttpRequestCurl::setMaxReceiveSpeed(int64_t bytesPerSecond)
{
    AVU_LOG(Debug, Http, getContext()->getLogPrefix() << "Setting max receive speed to :" << bytesPerSecond);
    return setLargeOption(CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(bytesPerSecond));
}

bool HttpRequestCurl::setMaxSendSpeed(int64_t bytesPerSecond)
{
    AVU_LOG(Debug, Http, getContext()->getLogPrefix() << "Setting max send speed to :" << bytesPerSecond);
    return setLargeOption(CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(bytesPerSecond));
}

bool HttpRequestCurl::setProxy(const ProxyInfo& proxy)
{
    // The password never reaches the log.
    AVU_LOG(Debug, Http,
            getContext()->getLogPrefix() << "Setting proxy to :HTTP Proxy: http://"
                                         << (proxy.user.isEmpty() ? String() : proxy.user + String("@"))
                                         << proxy.host << ":" << proxy.port);
    return setOption(CURLOPT_PROXY, proxy.getCurlProxyText());
}

void HttpRequestCurl::setCertificateValidation(bool enabled)
{
    AVU_LOG(Debug, Http, getContext()->getLogPrefix() << "Setting Certificate validation");
    // Peer and host verification stay on in every case; the switch only decides whether the
    // pinned-certificate check runs as well.
    m_validationEnabled = enabled;
    setOption(CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl require that the certificate matches the host name.
    setOption(CURLOPT_SSL_VERIFYHOST, 2L);
    const HTTPModule::SecuritySettings settings = HTTPModule::readSettings();
    // With no file configured the option is left alone, and libcurl keeps its default authorities.
    if (!settings.certificateAuthorityFile.isEmpty())
        setOption(CURLOPT_CAINFO, settings.certificateAuthorityFile);
    if (!enabled)
        return;
    // The validator learns the request's URL here, before any handshake can ask it to judge a
    // certificate.
    m_certificateValidator.prepare(getContext()->getRequest().url);
    // The check is installed later, when libcurl creates the TLS context and calls
    // sslContextCallback with this request.
    if (setOption(CURLOPT_SSL_CTX_FUNCTION, &HttpRequestCurl::sslContextCallback))
        setOption(CURLOPT_SSL_CTX_DATA, static_cast<void*>(this));
}

// Builds the list once per request: a second call would append to the list libcurl already holds,
// which the assertion reports.
bool HttpRequestCurl::setHeaders(const HttpHeader& headers)
{
    AVU_ASSERT(m_pHeaders == nullptr, "m_pHeaders must be NULL.");
    for (const auto& [name, value] : headers.getEntries())
    {
        const std::string line = std::string(name.getUtf8(), name.getLength()) + ": " +
                                 std::string(value.getUtf8(), value.getLength());
        // A line break would let a header value add headers of its own.
        if (line.find_first_of("\r\n") != std::string::npos)
        {
            AVU_LOG(Error, Http,
                    getContext()->getLogPrefix() << "Header with a line break refused: " << name);
            // Drops this header alone; the remaining ones are still sent.
            continue;
        }
        // The append copies the text, so the line may go out of scope, and it returns the head of
        // the list, which must be kept.
        m_pHeaders = curl_slist_append(m_pHeaders, line.c_str());
    }
    return setOption(CURLOPT_HTTPHEADER, static_cast<void*>(m_pHeaders));
}

bool HttpRequestCurl::setMethod()
{
    bool set = false;
    switch (getContext()->getRequest().method)
    {
        case HttpMethod::Get:
            set = setOption(CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
            // Since no post fields are set, libcurl fetches the body through readCallback.
            set = setOption(CURLOPT_POST, 1L);
            break;
        case HttpMethod::Put:
            // Upload is libcurl's way to send PUT, with the body coming from readCallback.
            set = setOption(CURLOPT_UPLOAD, 1L);
            break;
        case HttpMethod::Head:
            set = setOption(CURLOPT_NOBODY, 1L);
            break;
        case HttpMethod::Delete:
            // Upload alone would send PUT; the custom request replaces just the method word and
            // keeps the body handling.
            set = setOption(CURLOPT_UPLOAD, 1L) && setOption(CURLOPT_CUSTOMREQUEST, String("DELETE"));
            break;
        default:
            AVU_ASSERT(false, "Unexpected HTTP method type.");
            break;
    }
    if (!set)
        AVU_LOG(Error, Http, getContext()->getLogPrefix() << "Failed to set request method.");
    return set;
}

bool HttpRequestCurl::setUrl()
{
    const URLInfo& url = getContext()->getRequest().url;
    if (setOption(CURLOPT_URL, url.toString()))
        return true;
    AVU_LOG(Error, Http,
            getContext()->getLogPrefix() << "Failed to set request url to : " << url.toDisplayString());
    return false;
}

// libcurl calls this once for each complete header line, line ending included. Any result other
// than the offered size ends the transfer, so lines that are not wanted must still return n.
size_t HttpRequestCurl::headerCallback(char* buffer, size_t size, size_t count, void* data)
{
    auto* request = static_cast<HttpRequestCurl*>(data);
    const size_t n = size * count;
    AVU_ASSERT(request != nullptr, "userData parameter must not be NULL.");
    // Two bytes or fewer is the empty line that closes a header block.
    if (!request || n <= 2)
        return n;
    AVU_ASSERT(buffer != nullptr, "pBuffer parameter must not be NULL (if size > 0)");
    if (!buffer)
        return n;
    // Cuts the closing CR and LF: the 6 bytes of "A: b" with its line ending become the 4 bytes
    // "A: b".
    const String line(buffer, n - 2);
    HttpResponseDescription& response = request->getContext()->getResponse();
    // A redirect may only lead within the origin the request was made for; libcurl would follow
    // it anywhere.
    long status = 0;
    // Asked anew for every line, since one transfer can bring several answers, each with its own
    // status.
    request->m_curlImpl->easyGetInfo(request->m_easyHandle, CURLINFO_RESPONSE_CODE, &status);
    // Passed as a function, so the current address is looked up only if the redirect check asks
    // for it.
    const auto current = [request]
    {
        char* url = nullptr;
        request->m_curlImpl->easyGetInfo(request->m_easyHandle, CURLINFO_EFFECTIVE_URL, &url);
        return String(url ? url : "");
    };
    if (isRefusedRedirect(static_cast<int32_t>(status), buffer, n - 2,
                          request->getContext()->getRequest().url.toString(), current,
                          request->m_redirectRefusal))
    {
        request->m_redirectRefused = true;
        AVU_LOG(Error, Http, request->getContext()->getLogPrefix() << request->m_redirectRefusal.message);
        // Taking 0 bytes of a longer line makes libcurl stop, so the refused redirect is not
        // followed.
        return 0;
    }
    // A status line opens a new answer (after "100 Continue" or a redirect): only the headers of
    // the last answer are kept.
    if (n >= 5 && std::string(buffer, 5) == "HTTP/")
        response.headers = HttpHeader();
    else if (line.find(String(":")) != -1)
        response.headers.addHeaderLine(line);
    return n;
}

// Called from a callback that is about to return a pause code. It replaces the current step, so
// stepWaitForResume must work out later which one to return to. The state may be Resuming at this
// point, and going back to Paused from there is an allowed move.
void HttpRequestCurl::pauseTransfer()
{
    setStep(static_cast<Step>(&HttpRequestCurl::stepWaitForResume),
            String("HttpRequestCurl::stepWaitForResume"));
    getContext()->setToPause();
}

size_t HttpRequestCurl::readCallback(char* buffer, size_t size, size_t count, void* data)
{
    auto* request = static_cast<HttpRequestCurl*>(data);
    AVU_ASSERT(request != nullptr, "NULL pointer not allowed");
    AVU_ASSERT(size == 1, "This libcurl version always call read with size = 1");
    if (!request || !request->m_reader)
        return CURL_READFUNC_ABORT;
    const size_t wanted = size * count;
    // A capacity cut to 32 bits does no harm: libcurl accepts a short read and asks again.
    const uint32_t capacity = wanted > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wanted);
    const uint32_t read = request->m_reader->read(buffer, capacity);
    // Zero bytes can mean two things. With bytes still remaining, the entity has none ready yet
    // and the transfer must pause; with none remaining, the 0 returned below tells libcurl that
    // the body is complete. Mixing them up would cut an upload short.
    if (read == 0 && request->m_reader->getRemaining() > 0)
    {
        AVU_LOG(Debug, Http,
                request->getContext()->getLogPrefix() << "HttpRequestCurl read callback returning pause");
        request->pauseTransfer();
        return CURL_READFUNC_PAUSE;
    }
    // The bytes themselves stay out of the log: a body may carry credentials.
    AVU_LOG(Debug, Http, request->getContext()->getLogPrefix() << "Successfully read " << read << " bytes");
    return read;
}

size_t HttpRequestCurl::writeCallback(char* buffer, size_t size, size_t count, void* data)
{
    auto* request = static_cast<HttpRequestCurl*>(data);
    AVU_ASSERT(request != nullptr, "NULL pointer not allowed");
    const size_t n = size * count;
    // The writer counts in 32 bits, so a larger chunk cannot be passed on and fails the transfer.
    if (!request || !request->m_writer || n > UINT32_MAX)
        return 0;
    HttpRequestContextPtr context = request->getContext();
    const SmartPointer<HttpEntity>& body = context->getResponse().body;
    // The limit applies to bodies collected in a binary entity, not to streamed ones. With a limit
    // of 1000 and 900 received, 100 more bytes pass and 101 are refused. The sum uses 64 bits so
    // that it cannot wrap.
    if (body->getKind() == HttpEntity::Binary &&
        uint64_t(context->getProgress().bytesReceived) + n > request->m_maxResponseBytes)
    {
        // Returning less than offered ends the transfer with a write error.
        AVU_LOG(Error, Http,
                context->getLogPrefix()
                    << "Http response larger than " << request->m_maxResponseBytes << " bytes.");
        return 0;
    }
    // True means the whole chunk is stored, counting parts kept from earlier offers, so the full
    // size is reported.
    if (request->m_writer->write(buffer, static_cast<uint32_t>(n)))
        return n;
    AVU_LOG(Debug, Http,
            request->getContext()->getLogPrefix() << "HttpRequestCurl write callback returning pause");
    request->pauseTransfer();
    // libcurl keeps the chunk and delivers it again after the pause; the writer's skip count then
    // passes over what was stored.
    return CURL_WRITEFUNC_PAUSE;
}

// libcurl calls this to send a body again, for instance after a redirect. Just the reader's
// position moves back: the count of sent bytes keeps growing.
int HttpRequestCurl::seekCallback(void* data, curl_off_t offset, int origin)
{
    auto* reader = static_cast<HttpEntityReader*>(data);
    if (!reader)
        return CURL_SEEKFUNC_FAIL;
    return reader->seek(static_cast<int64_t>(offset), origin) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

CURLcode HttpRequestCurl::sslContextCallback(CURL*, void* sslContext, void* data)
{
    auto* request = static_cast<HttpRequestCurl*>(data);
    if (request && request->m_validationEnabled)
    {
        auto* context = static_cast<SSL_CTX*>(sslContext);
        SSL_CTX_set_mode(context, SSL_MODE_AUTO_RETRY);
        // This replaces OpenSSL's own verification step entirely, which is why
        // componentCertificateCheck has to call X509_verify_cert itself.
        SSL_CTX_set_cert_verify_callback(context, &componentCertificateCheck, request);
    }
    return CURLE_OK;
}

// Refreshes the stored status without changing the step. The code is 0 before an answer arrives
// and below 200 for an interim one; neither overwrites the stored value.
void HttpRequestCurl::updateStatusCode()
{
    long code = 0;
    m_curlImpl->easyGetInfo(m_easyHandle, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200)
        getContext()->getResponse().statusCode = static_cast<int32_t>(code);
}

// Repeated on each pass until a final status is there: an early return leaves the step in place.
void HttpRequestCurl::stepSetStatusCode()
{
    long code = 0;
    m_curlImpl->easyGetInfo(m_easyHandle, CURLINFO_RESPONSE_CODE, &code);
    // An interim answer ("100 Continue") is not the request's status.
    if (code < 200)
        return;
    AVU_LOG(Debug, Http, getContext()->getLogPrefix() << "HttpRequestCurl setting status code to :" << code);
    getContext()->getResponse().statusCode = static_cast<int32_t>(code);
    setStep(static_cast<Step>(&HttpRequestCurl::stepWaitForComplete),
            String("HttpRequestCurl::stepWaitForComplete"));
}

// Leaves step and state as they are, so passes repeat this line until something else ends the
// request or pauses it.
void HttpRequestCurl::stepWaitForComplete()
{
    AVU_LOG(Debug, Http, getContext()->getLogPrefix() << "HttpRequestCurl waiting for completion");
}

void HttpRequestCurl::stepWaitForResume()
{
    HttpRequestContextPtr context = getContext();
    const String prefix = context->getLogPrefix();
    AVU_LOG(Debug, Http, prefix << "HttpRequestCurl waiting resume");
    // The owner asks for the transfer to go on by calling setToResume; until then each pass ends
    // here.
    if (context->getState() != HttpRequestState::Resuming)
        return;
    AVU_LOG(Debug, Http, prefix << "HttpRequestCurl unpausing request");
    // Unpausing can run the read or write callback before it returns, and that callback may pause
    // again through pauseTransfer.
    m_curlImpl->easyPause(m_easyHandle, CURLPAUSE_CONT);
    // So the state has to be read again: Paused here means that a new pause has begun and its step
    // is already set, which the code below would overwrite.
    if (context->getState() == HttpRequestState::Paused)
    {
        AVU_LOG(Debug, Http,
                prefix << "HttpRequestCurl resuming has trigger another pause, waiting for resume");
        return;
    }
    // A stored status shows that the status step was finished before the pause, so just completion
    // is left. With 0 the pause came earlier, for example while the body was being sent, and the
    // status must still be fetched.
    if (context->getResponse().statusCode != 0)
    {
        AVU_LOG(Debug, Http, prefix << "HttpRequestCurl resuming to step wait for complete");
        setStep(static_cast<Step>(&HttpRequestCurl::stepWaitForComplete),
                String("HttpRequestCurl::stepWaitForComplete"));
    }
    else
    {
        AVU_LOG(Debug, Http, prefix << "HttpRequestCurl resuming to step set status code");
        setStep(static_cast<Step>(&HttpRequestCurl::stepSetStatusCode),
                String("HttpRequestCurl::stepSetStatusCode"));
    }
}

} // namespace avuservices
