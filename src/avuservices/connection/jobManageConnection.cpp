#include "avuservices/connection/jobManageConnection.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/serviceData/instantMessage.hpp"
#include "avuservices/services/messagingClient.hpp"
#include "avuservices/services/webSocketClient.hpp"

#include <cstring>

namespace avuservices
{
namespace
{

constexpr const char kEstablished[] = "QK_CONNECTION_ESTABLISHED";

// The "messageType" member (exact name) when it is a string, else "".
String messageTypeOf(const JsonReader& reader)
{
    for (const JsonReader& member : reader.getItems())
        if (member.getName() == "messageType" && member.isTypeString())
            return member.getValueString();
    return String();
}

} // namespace

JobManageConnection::JobManageConnection(const AsyncResult<void>& result, ServiceHub& facade,
                                         const SmartPointer<ConnectionState>& state)
    : ServiceJob<void>(result, facade), m_state(state)
{
    waitThen(&JobManageConnection::update, "JobManageConnection::update", kFirstDelayMs);
}

String JobManageConnection::bufferToString(const SmartPointer<WebSocketBuffer>& buffer)
{
    if (!buffer)
        return String();
    return String(reinterpret_cast<const char*>(buffer->getData()), buffer->getSize());
}

bool JobManageConnection::parseInstantMessage(const JsonReader& reader, InstantMessage& message)
{
    if (!reader.isTypeObject())
    {
        AVU_LOG(Debug, Messaging, "Invalid JSON format.");
        return false;
    }
    if (!message.parseJson(reader))
    {
        AVU_LOG(Debug, Messaging,
                "Could not parse an incoming message appropriately. It may miss mandatory fields.");
        return false;
    }
    return true;
}

void JobManageConnection::update()
{
    if (!allowsService(FeatureSwitchId::Connection, LogCategory::Connection))
        return;
    const SmartPointer<WebSocketConnection> connection = m_state->getConnection();
    if (connection && connection->isConnected() && connection->getPendingCount() > 0)
    {
        uint32_t count = 0;
        do
        {
            processIncomingMessage(connection);
            ++count;
        } while (count < kMaxMessagesPerPass && connection->isConnected() &&
                 connection->getPendingCount() > 0);
        AVU_LOG(Debug, Messaging,
                "avuservices::JobManageConnection::update Received "
                    << count << " messages from the websocket connection.");
    }
    waitThen(&JobManageConnection::update, "JobManageConnection::update", kPollDelayMs);
}

void JobManageConnection::processIncomingMessage(const SmartPointer<WebSocketConnection>& connection)
{
    WebSocketClient* webSocket = m_facade.getWebSocketClient();
    const String text =
        bufferToString(webSocket ? webSocket->readStream(connection) : SmartPointer<WebSocketBuffer>());
    // A text holding a zero byte is no JSON: the parser would read only what comes before it.
    const bool hasZero = std::memchr(text.getUtf8(), 0, text.getLength()) != nullptr;
    const JsonReader reader(hasZero ? String() : text);
    if (reader.isValid() && messageTypeOf(reader) == kEstablished)
    {
        OwnConnectionInfo own;
        if (own.parseJson(reader))
            m_state->setOwnConnectionInfo(own);
        else
            AVU_LOG(Error, Connection,
                    "OwnConnectionInfos are erronous. They won't be available for the current session.");
        return;
    }
    InstantMessage message;
    if (!parseInstantMessage(reader, message))
        return;
    if (MessagingClient* messaging = m_facade.getMessagingClient())
        messaging->pushIncomingMessage(message);
}

} // namespace avuservices
