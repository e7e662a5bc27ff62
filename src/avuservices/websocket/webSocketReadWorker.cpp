#include "avuservices/websocket/webSocketReadWorker.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/websocket/jobWebSocketCloseConnection.hpp"
#include "avuservices/websocket/jobWebSocketWriteStream.hpp"
#include "avuservices/websocket/webSocketReadProcessor.hpp"

namespace avuservices
{

// One stream, its parser, and what the parser's events do to the connection.
class WebSocketReadWorker::StreamReader final : public RootObject, public WebSocketReadHandler
{
public:
    explicit StreamReader(const SmartPointer<WebSocketStream>& stream)
        : m_stream(stream), m_processor(*this, stream->getReadBuffer(), stream->getMaxMessageSize())
    {
    }

    const SmartPointer<WebSocketStream>& getStream() const { return m_stream; }

    // One frame at most per pass. A frame already held is handled before anything more is read,
    // so the receive buffer never holds more than one unfinished frame and one read: a peer that
    // sends faster than frames are handled fills its own socket buffers, not this process.
    void readAndProcess()
    {
        if (m_processor.isClosed() || m_processor.process() || m_processor.isClosed())
            return;
        if (!m_peerEnded)
        {
            const int32_t status = m_stream->readStream(*m_stream->getReadBuffer());
            if (status == kWebSocketStreamEnded)
                m_peerEnded = true;
            else if (status != kWebSocketStreamDone && status != kWebSocketStreamPending)
                return;
        }
        if (m_processor.process() || !m_peerEnded || m_processor.isClosed())
            return;
        // The peer went away without a closing handshake (1006, abnormal closure) and every
        // whole frame it sent has been handled: no byte will come any more.
        AVU_LOG(Debug, Websocket,
                "avuservices::WebSocketReadWorker::readAndProcess Connection closed by the peer without a "
                "closing handshake (1006 ABNORMAL_CLOSE)."
                    << m_stream->getConnection()->dump());
        m_stream->getConnection()->setConnected(false);
    }

    bool onMessage(const SmartPointer<WebSocketBuffer>& message) override
    {
        return m_stream->getConnection()->pushData(message);
    }

    bool onPing(const SmartPointer<WebSocketBuffer>& body) override
    {
        if (!m_stream->takePongSlot())
        {
            AVU_LOG(Warning, Websocket,
                    "avuservices::WebSocketReadWorker::onPing " << m_stream->getPendingPongs()
                                                                << " pongs are still owed to the server.");
            return false;
        }
        AsyncResult<void> result(String("Pong"));
        auto* pong = AVU_NEW JobWebSocketWriteStream(HybiPong, m_stream, body, result);
        pong->holdPongSlot();
        result.startTask(pong);
        return true;
    }

    void onClose(int32_t code, const String& reason) override
    {
        AVU_LOG(Debug, Websocket, "avuservices::WebSocketReadProcessor::close " << code << " " << reason);
        // The peer's answer to this side's close leaves the flag to the close job.
        if (!m_stream->isClosingStarted())
            m_stream->getConnection()->setConnected(false);
        AsyncResult<void> result(String("avuservices::WebSocketReadProcessor::WebSocketReadProcessor"));
        result.startTask(AVU_NEW JobWebSocketCloseConnection(m_stream, result, code));
    }

private:
    SmartPointer<WebSocketStream> m_stream;
    WebSocketReadProcessor m_processor;
    // The peer ended its byte stream: what is buffered is handled, nothing more is read.
    bool m_peerEnded = false;
};

WebSocketReadWorker::WebSocketReadWorker() : m_streamRegistryLock(String("StreamRegistry"), 0x40000000u) {}

WebSocketReadWorker::~WebSocketReadWorker()
{
    AVU_LOG(
        Debug, Websocket,
        "avuservices::WebSocketReadWorker::~WebSocketReadWorker Releasing the Websocket Read Worker memory.");
    teardown();
}

void WebSocketReadWorker::registerStream(const SmartPointer<WebSocketStream>& stream)
{
    ScopedCS guard(m_streamRegistryLock);
    m_pendingStreams.push_back(stream);
    AVU_LOG(Debug, Websocket, "avuservices::WebSocketReadWorker::registerStream New stream registered.");
}

size_t WebSocketReadWorker::getPendingCount()
{
    ScopedCS guard(m_streamRegistryLock);
    return m_pendingStreams.size();
}

void WebSocketReadWorker::teardown()
{
    AVU_LOG(Debug, Websocket,
            "avuservices::WebSocketReadWorker::teardown Stopping the Websocket Read Worker.");
    if (isRunning())
        stop();
    for (StreamReader* reader : m_readers)
        AVU_DELETE(reader);
    m_readers.clear();
    ScopedCS guard(m_streamRegistryLock);
    m_pendingStreams.clear();
}

void WebSocketReadWorker::run()
{
    createPendingProcessors();
    runProcessors();
}

void WebSocketReadWorker::createPendingProcessors()
{
    ScopedCS guard(m_streamRegistryLock);
    while (!m_pendingStreams.empty())
    {
        m_readers.push_back(AVU_NEW StreamReader(m_pendingStreams.front()));
        m_pendingStreams.pop_front();
    }
}

void WebSocketReadWorker::runProcessors()
{
    for (size_t i = 0; i < m_readers.size();)
    {
        StreamReader* reader = m_readers[i];
        if (!reader->getStream()->getConnection()->isConnected())
        {
            m_readers.erase(m_readers.begin() + static_cast<std::ptrdiff_t>(i));
            AVU_DELETE(reader);
            continue;
        }
        reader->readAndProcess();
        ++i;
    }
}

} // namespace avuservices
