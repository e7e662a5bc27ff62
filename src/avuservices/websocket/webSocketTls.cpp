// TLS of the websocket stream: one client context for the process, one session per stream, and
// the certificate check that binds to the session's own stream.

#include "avuservices/http/certificateNames.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/websocket/webSocketHandshake.hpp"
#include "avuservices/websocket/webSocketStream.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <mutex>
#include <set>
#include <string>

namespace avuservices
{
namespace
{

std::mutex& wsTlsContextLock()
{
    static std::mutex lock;
    return lock;
}

// The session's application data slot that names its stream.
int wsTlsStreamIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The socket BIO of OpenSSL writes with write(2), which raises SIGPIPE on a reset peer; this one
// sends with MSG_NOSIGNAL so that a dead peer only fails the write.
int wsTlsBioWrite(BIO* bio, const char* data, int length)
{
    BIO_clear_retry_flags(bio);
    bool retry = false;
    const int sent = socketSendOnce(data, length, BIO_get_fd(bio, nullptr), retry);
    if (retry)
        BIO_set_retry_write(bio);
    return sent;
}

int wsTlsBioRead(BIO* bio, char* data, int length)
{
    BIO_clear_retry_flags(bio);
    bool retry = false;
    const int received = socketReceiveOnce(data, length, BIO_get_fd(bio, nullptr), retry);
    if (retry)
        BIO_set_retry_read(bio);
    return received;
}

int wsTlsBioPuts(BIO* bio, const char* text)
{
    return wsTlsBioWrite(bio, text, static_cast<int>(std::char_traits<char>::length(text)));
}

const BIO_METHOD* wsTlsBioMethod()
{
    static BIO_METHOD* method = []
    {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                        "avuservices websocket socket");
        const BIO_METHOD* socketMethod = BIO_s_socket();
        BIO_meth_set_write(made, &wsTlsBioWrite);
        BIO_meth_set_read(made, &wsTlsBioRead);
        BIO_meth_set_puts(made, &wsTlsBioPuts);
        // Descriptor bookkeeping (BIO_set_fd, BIO_get_fd, close flags) is the socket BIO's own.
        BIO_meth_set_ctrl(made, BIO_meth_get_ctrl(socketMethod));
        BIO_meth_set_create(made, BIO_meth_get_create(socketMethod));
        BIO_meth_set_destroy(made, BIO_meth_get_destroy(socketMethod));
        return made;
    }();
    return method;
}

std::string wsTlsErrorText()
{
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return text;
}

// Runs instead of OpenSSL's own chain verification: the standard verification (chain and the
// host name set on the session) first, then the stream's certificate validator.
int wsTlsCertificateCheck(X509_STORE_CTX* store, void*)
{
    if (X509_verify_cert(store) <= 0)
        return 0;
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    WebSocketStream* stream =
        ssl ? static_cast<WebSocketStream*>(SSL_get_ex_data(ssl, wsTlsStreamIndex())) : nullptr;
    if (!stream)
        return 0;
    List<HttpHeader> certificates;
    if (X509* certificate = X509_STORE_CTX_get0_cert(store))
        certificates.push_back(describeCertificate(certificate));
    if (stream->getCertificateValidator().validate(certificates))
        return 1;
    AVU_LOG(Error, Websocket, "SSlCallback validation failure.");
    X509_STORE_CTX_set_error(store,
                             getCertificateVerifyError(stream->getCertificateValidator().getError().code));
    return 0;
}

// The process's client context, made on first use; the trusted authority file of the HTTP
// settings is added to the system's roots the first time it is seen.
SSL_CTX* getWebSocketSslContext()
{
    static SSL_CTX* context = nullptr;
    static std::set<std::string> loadedFiles;
    std::lock_guard guard(wsTlsContextLock());
    if (!context)
    {
        context = SSL_CTX_new(TLS_client_method());
        if (!context)
        {
            AVU_LOG(Error, Websocket, "SSL_CTX_new failed.");
            return nullptr;
        }
        SSL_CTX_set_default_verify_paths(context);
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_cert_verify_callback(context, &wsTlsCertificateCheck, nullptr);
        SSL_CTX_set_mode(context, SSL_MODE_AUTO_RETRY);
    }
    const String file = HTTPModule::readSettings().certificateAuthorityFile;
    if (!file.isEmpty() && loadedFiles.insert(file.getUtf8()).second &&
        SSL_CTX_load_verify_locations(context, file.getUtf8(), nullptr) != 1)
        AVU_LOG(Error, Websocket,
                "avuservices::getSslContext Cannot load the trusted authorities of " << file);
    return context;
}

} // namespace

int32_t reportWebSocketSslError(SSL* ssl, int value, int32_t code)
{
    switch (SSL_get_error(ssl, value))
    {
        case SSL_ERROR_NONE:
            return kWebSocketStreamDone;
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            return kWebSocketStreamPending;
        case SSL_ERROR_SYSCALL:
            AVU_LOG(Error, Websocket,
                    "avuservices::WebsocketStreamImpl_BF::reportSSLError SSL I/O error. Premature Connection "
                    "closed.");
            return code;
        case SSL_ERROR_ZERO_RETURN:
            AVU_LOG(
                Error, Websocket,
                "avuservices::WebsocketStreamImpl_BF::reportSSLError The SSL connection has been closed.");
            return code;
        default:
            AVU_LOG(
                Error, Websocket,
                "avuservices::WebsocketStreamImpl_BF::reportSSLError An error in the SSL library occurred "
                "(OpenSSlError : "
                    << wsTlsErrorText().c_str() << ").");
            return code;
    }
}

int32_t WebSocketStream::secureHandshake()
{
    freeTls();
    SSL_CTX* context = getWebSocketSslContext();
    SSL* ssl = context ? SSL_new(context) : nullptr;
    BIO* bio = ssl ? BIO_new(wsTlsBioMethod()) : nullptr;
    if (!bio)
    {
        AVU_LOG(Error, Websocket,
                "avuservices::WebSocketStreamImpl::secureHandshake Couldn't create TLS/SSL context."
                    << wsTlsErrorText().c_str());
        SSL_free(ssl);
        return kWebSocketOpenError;
    }
    BIO_set_fd(bio, m_socket.GetHandle(), BIO_NOCLOSE);
    SSL_set_bio(ssl, bio, bio);
    SSL_set_ex_data(ssl, wsTlsStreamIndex(), this);
    const char* host = m_connection->getURL().host.getUtf8();
    // The name is checked against the certificate; SNI only carries names, never addresses.
    SSL_set1_host(ssl, host);
    if (!isNumericHost(host))
        SSL_set_tlsext_host_name(ssl, host);
    m_certificateValidator.prepare(m_connection->getURL());
    m_ssl = ssl;
    AVU_LOG(Debug, Websocket,
            "avuservices::WebSocketStreamImpl::secureHandshake SSL context successfully created.");
    return kWebSocketStreamDone;
}

int32_t WebSocketStream::connectSecure()
{
    if (!m_ssl)
        return kWebSocketOpenError;
    ERR_clear_error();
    return reportWebSocketSslError(m_ssl, SSL_connect(m_ssl), kWebSocketOpenError);
}

void WebSocketStream::freeTls()
{
    if (!m_ssl)
        return;
    if (m_socket.IsValid())
        SSL_shutdown(m_ssl);
    SSL_free(m_ssl);
    m_ssl = nullptr;
}

} // namespace avuservices
