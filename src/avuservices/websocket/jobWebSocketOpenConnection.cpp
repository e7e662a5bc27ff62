#include "avuservices/websocket/jobWebSocketOpenConnection.hpp"

#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/proxyRequest.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/websocket/webSocketReadWorker.hpp"

namespace avuservices
{
namespace
{

// Now plus `timeoutMs`, at most the end of the clock.
uint64_t handshakeDeadline(uint64_t timeoutMs)
{
    const uint64_t now = ClockSteady::getTime();
    const uint64_t room = (UINT64_MAX - now) / kNanosecondsPerMillisecond;
    return timeoutMs > room ? UINT64_MAX : now + timeoutMs * kNanosecondsPerMillisecond;
}

} // namespace

JobWebSocketOpenConnection::JobWebSocketOpenConnection(
    const SmartPointer<WebSocketStream>& stream, const HttpHeader& extraHeaders,
    const WebSocketConfig& config, const ProxyInfo& proxy,
    const AsyncResult<SmartPointer<WebSocketConnection>>& result, WebSocketReadWorkerSource readWorker)
    : JobSequence<SmartPointer<WebSocketConnection>>(result), m_stream(stream), m_readWorker(readWorker),
      m_request(stream->getConnection()->getURL(), extraHeaders, config),
      m_deadline(handshakeDeadline(config.handshakeTimeoutMs)), m_timeoutMs(config.handshakeTimeoutMs),
      m_useProxy(!proxy.host.isEmpty()), m_proxy(proxy)
{
    m_asyncResult.getResult() = m_stream->getConnection();
    m_stream->setStreamValue(config.streamValue);
    m_stream->setMaxMessageSize(config.maxMessageSize);
    m_stream->setMaxPendingPongs(config.maxPendingPongs);
    m_stream->getConnection()->setMaxQueuedBytes(config.maxQueuedBytes);
    AVU_VERIFY(m_stream->getSocket().SetSendBufferSize(config.sendBufferSize));
    waitFor(&JobWebSocketOpenConnection::connect, "JobWebSocketOpenConnection::connect");
}

void JobWebSocketOpenConnection::waitFor(StepRoutine step, const char* description)
{
    // Every step that waits comes here: a server that answers too slowly, or byte by byte, runs
    // out of time here.
    if (ClockSteady::getTime() > m_deadline)
    {
        StringStream message;
        message << "avuservices::JobWebSocketOpenConnection: Timed out after " << m_timeoutMs
                << " ms opening the websocket to " << m_request.getURL().host << ".";
        fail(message.getString());
        return;
    }
    setStep(step, String(description));
    setWaitDelay(kRetryDelayMs);
    setState(JobState::Waiting);
}

void JobWebSocketOpenConnection::next(StepRoutine step, const char* description)
{
    setStep(step, String(description));
}

void JobWebSocketOpenConnection::fail(const String& message, int32_t code)
{
    AVU_LOG(Error, Websocket, message);
    m_stream->closeSocket();
    completeJob(ErrorDetails(code, message, String(__FILE__), __LINE__));
}

const char* JobWebSocketOpenConnection::targetHost() const
{
    return m_useProxy ? m_proxy.host.getUtf8() : m_request.getURL().host.getUtf8();
}

uint16_t JobWebSocketOpenConnection::targetPort() const
{
    return m_useProxy ? static_cast<uint16_t>(m_proxy.port) : m_request.getPort();
}

void JobWebSocketOpenConnection::connect()
{
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketOpenConnection::connect Connecting the TCP socket to "
                << targetHost() << ":" << static_cast<unsigned>(targetPort()));
    TcpSocket& socket = m_stream->getSocket();
    if (socket.Connect(targetHost(), targetPort()))
    {
        next(&JobWebSocketOpenConnection::reportConnection, "JobWebSocketOpenConnection::reportConnection");
        return;
    }
    const SocketError error = socket.getLastError();
    if (error == SocketWouldBlock || error == SocketInProgress)
    {
        waitFor(&JobWebSocketOpenConnection::waitConnection, "JobWebSocketOpenConnection::waitConnection");
        return;
    }
    StringStream message;
    message << "avuservices::JobWebSocketOpenConnection::connect: Couldn't open socket to " << targetHost()
            << ". " << socketErrorText(error);
    fail(message.getString());
}

void JobWebSocketOpenConnection::waitConnection()
{
    TcpSocket& socket = m_stream->getSocket();
    bool writable = false;
    bool failed = false;
    const char* errorText = nullptr;
    int32_t errorNumber = 0;
    if (!socket.Select(nullptr, &writable, &failed))
    {
        errorText = "Error while polling the connection status: ";
        errorNumber = socket.getLastError();
    }
    else if (writable || failed)
    {
        int pending = 0;
        if (!socket.GetSocketError(&pending))
        {
            errorText = "Couldn't check the connection status: ";
            errorNumber = socket.getLastError();
        }
        else if (pending == 0)
        {
            AVU_LOG(Debug, Websocket,
                    "avuservices::JobWebSocketOpenConnection::waitConnection Connection established.");
            next(&JobWebSocketOpenConnection::reportConnection,
                 "JobWebSocketOpenConnection::reportConnection");
            return;
        }
        else
        {
            errorText = "Connection error: ";
            errorNumber = pending;
        }
    }
    if (!errorText)
    {
        AVU_LOG(Debug, Websocket,
                "avuservices::JobWebSocketOpenConnection::waitConnection Connection is in progress.");
        waitFor(&JobWebSocketOpenConnection::waitConnection, "JobWebSocketOpenConnection::waitConnection");
        return;
    }
    StringStream message;
    message << "avuservices::JobWebSocketOpenConnection::waitConnection: Couldn't open socket to "
            << m_request.getURL().host << ". " << errorText << socketErrorText(errorNumber);
    fail(message.getString());
}

void JobWebSocketOpenConnection::reportConnection()
{
    if (m_useProxy)
        waitFor(&JobWebSocketOpenConnection::startProxyRequest,
                "JobWebSocketOpenConnection::startProxyRequest");
    else if (m_stream->isSecure())
        next(&JobWebSocketOpenConnection::secureConnect, "JobWebSocketOpenConnection::secureConnect");
    else
        waitFor(&JobWebSocketOpenConnection::startHandshakeRequest,
                "JobWebSocketOpenConnection::startHandshakeRequest");
}

void JobWebSocketOpenConnection::startProxyRequest()
{
    const String request =
        buildProxyConnectRequest(m_proxy, m_request.getURL().toString(), m_request.getPort());
    m_ioBuffer = SmartPointer<WebSocketBuffer>(AVU_NEW TextBuffer(request));
    URLInfo proxyUrl(String("http:///"));
    proxyUrl.host = m_proxy.host;
    proxyUrl.port = m_proxy.port;
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketOpenConnection::startProxyRequest Connection request to proxy : HTTP "
            "Proxy: "
                << proxyUrl.toDisplayString() << "\n"
                << maskProxyConnectRequest(request));
    next(&JobWebSocketOpenConnection::writeProxyRequest, "JobWebSocketOpenConnection::writeProxyRequest");
}

void JobWebSocketOpenConnection::writeProxyRequest()
{
    const int32_t status = m_stream->writeStream(*m_ioBuffer);
    if (status == kWebSocketStreamPending)
    {
        waitFor(&JobWebSocketOpenConnection::writeProxyRequest,
                "JobWebSocketOpenConnection::writeProxyRequest");
        return;
    }
    if (status != kWebSocketStreamDone)
    {
        fail(String("Failure in writing a websocket request to the proxy."));
        return;
    }
    m_ioBuffer = SmartPointer<WebSocketBuffer>(AVU_NEW WebSocketBuffer());
    waitFor(&JobWebSocketOpenConnection::waitProxyConnection,
            "JobWebSocketOpenConnection::waitProxyConnection");
}

void JobWebSocketOpenConnection::waitProxyConnection()
{
    const int32_t status = m_stream->readStream(*m_ioBuffer);
    if (status != kWebSocketStreamDone && status != kWebSocketStreamPending)
    {
        fail(String(status == kWebSocketStreamEnded
                        ? "Failure in connecting the websocket to the proxy: the proxy closed the connection."
                        : "Failure in connecting the websocket to the proxy."));
        return;
    }
    if (findHandshakeEnd(*m_ioBuffer) == 0)
    {
        if (m_ioBuffer->getSize() > kMaxReplyBytes)
            fail(String("Failure in connecting the websocket to the proxy."));
        else
            waitFor(&JobWebSocketOpenConnection::waitProxyConnection,
                    "JobWebSocketOpenConnection::waitProxyConnection");
        return;
    }
    const WebSocketHandshakeResponse response(*m_ioBuffer);
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketOpenConnection::waitProxyConnection Response: " << response.toString());
    const ErrorDetails outcome = getHttpStatusError(response.getStatusCode());
    if (outcome.code != 0)
    {
        StringStream message;
        message << "avuservices::JobWebSocketOpenConnection::waitProxyConnection: Description:  "
                << outcome.message;
        fail(message.getString(), outcome.code);
        return;
    }
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketOpenConnection::waitProxyConnection Connection to proxy successful.");
    if (m_stream->isSecure())
        waitFor(&JobWebSocketOpenConnection::secureConnect, "JobWebSocketOpenConnection::secureConnect");
    else
        waitFor(&JobWebSocketOpenConnection::startHandshakeRequest,
                "JobWebSocketOpenConnection::startHandshakeRequest");
}

void JobWebSocketOpenConnection::secureConnect()
{
    if (m_stream->secureHandshake() != kWebSocketStreamDone)
    {
        fail(String("Cannot create a secure connection over websocket. See error logs for details."));
        return;
    }
    next(&JobWebSocketOpenConnection::waitSecureConnection,
         "JobWebSocketOpenConnection::waitSecureConnection");
}

void JobWebSocketOpenConnection::waitSecureConnection()
{
    const int32_t status = m_stream->connectSecure();
    if (status == kWebSocketStreamPending)
    {
        AVU_LOG(Debug, Websocket, "avuservices::JobWebSocketOpenConnection::waitSecureConnection Waiting...");
        waitFor(&JobWebSocketOpenConnection::waitSecureConnection,
                "JobWebSocketOpenConnection::waitSecureConnection");
        return;
    }
    if (status != kWebSocketStreamDone)
    {
        fail(String("Cannot create a secure connection over websocket. See error logs for details."));
        return;
    }
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketOpenConnection::waitSecureConnection Secure connection established.");
    waitFor(&JobWebSocketOpenConnection::startHandshakeRequest,
            "JobWebSocketOpenConnection::startHandshakeRequest");
}

void JobWebSocketOpenConnection::startHandshakeRequest()
{
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketOpenConnection::startHandshakeRequest Sending request: \n"
                << m_request.toString(true));
    m_ioBuffer = SmartPointer<WebSocketBuffer>(AVU_NEW TextBuffer(m_request.toString()));
    waitFor(&JobWebSocketOpenConnection::writeHandshakeRequest,
            "JobWebSocketOpenConnection::writeHandshakeRequest");
}

void JobWebSocketOpenConnection::writeHandshakeRequest()
{
    const int32_t status = m_stream->writeStream(*m_ioBuffer);
    if (status == kWebSocketStreamPending)
    {
        waitFor(&JobWebSocketOpenConnection::writeHandshakeRequest,
                "JobWebSocketOpenConnection::writeHandshakeRequest");
        return;
    }
    if (status != kWebSocketStreamDone)
    {
        fail(String("Failure in writing the websocket handshake request."));
        return;
    }
    // The reply goes into the stream's own buffer: frames the server sends right behind it stay
    // there for the reader.
    m_ioBuffer = m_stream->getReadBuffer();
    waitFor(&JobWebSocketOpenConnection::receiveHandshakeResponse,
            "JobWebSocketOpenConnection::receiveHandshakeResponse");
}

void JobWebSocketOpenConnection::receiveHandshakeResponse()
{
    const int32_t status = m_stream->readStream(*m_ioBuffer);
    if (status != kWebSocketStreamDone && status != kWebSocketStreamPending)
    {
        fail(String(status == kWebSocketStreamEnded
                        ? "Failure in receiving the websocket handshake request: "
                          "the server closed the connection."
                        : "Failure in receiving the websocket handshake request."));
        return;
    }
    if (findHandshakeEnd(*m_ioBuffer) != 0)
        waitFor(&JobWebSocketOpenConnection::reportOutcome, "JobWebSocketOpenConnection::reportOutcome");
    else if (m_ioBuffer->getSize() > kMaxReplyBytes)
        fail(String("Failure in receiving the websocket handshake request."));
    else
        waitFor(&JobWebSocketOpenConnection::receiveHandshakeResponse,
                "JobWebSocketOpenConnection::receiveHandshakeResponse");
}

void JobWebSocketOpenConnection::reportOutcome()
{
    const WebSocketHandshakeResponse response(*m_ioBuffer);
    const ErrorDetails outcome = response.validate(m_request.getExpectedAccept());
    const SmartPointer<WebSocketConnection>& connection = m_stream->getConnection();
    if (outcome.code == 0)
    {
        AVU_LOG(Debug, Websocket,
                "avuservices::JobWebSocketOpenConnection::reportOutcome Received handshake response: "
                    << response.toString());
        connection->setConnected(true);
        WebSocketReadWorker* worker = m_readWorker ? m_readWorker() : nullptr;
        if (!worker)
        {
            connection->setConnected(false);
            fail(String("avuservices::JobWebSocketOpenConnection::reportOutcome No websocket reader."));
            return;
        }
        worker->registerStream(m_stream);
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), connection);
        return;
    }
    if (response.mustRedirect())
    {
        URLInfo next;
        const ErrorDetails redirect = followWebSocketRedirect(
            m_request.getURL(), response.getHeader().getEntries().at(String("location")), m_redirects, next,
            m_request.carriesCredentials());
        if (redirect.code != 0)
        {
            fail(redirect.message, redirect.code);
            return;
        }
        ++m_redirects;
        m_stream->resetReadBuffer();
        m_request.setURL(next);
        connection->setURL(next);
        m_stream->resetSocket();
        AVU_LOG(Debug, Websocket,
                "avuservices::JobWebSocketOpenConnection::reportOutcome Redirecting handshake to "
                    << next.toDisplayString());
        waitFor(&JobWebSocketOpenConnection::connect, "JobWebSocketOpenConnection::connect");
        return;
    }
    StringStream message;
    message << "avuservices::JobWebSocketOpenConnection::reportOutcome: Error: " << outcome.toString()
            << response.toString();
    AVU_LOG(Error, Websocket, message.getString());
    m_stream->closeSocket();
    completeJob(ErrorDetails(outcome.code, outcome.message, String(__FILE__), __LINE__));
}

} // namespace avuservices
