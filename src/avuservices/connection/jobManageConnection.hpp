#pragma once

// Drains the player's link for the rest of the connection client's life: every 10 ms (the first
// time after 100 ms) it reads what arrived and dispatches each message. The server's
// establishment message becomes the own connection info; any other message is read as an instant
// message and queued with the messaging client. It ends only when cancelled, or with 2 when the
// switches turn the connection service off.

#include "avuservices/services/connectionClient.hpp"
#include "avuservices/services/serviceJob.hpp"
#include "avuservices/websocket/webSocketBuffer.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;
class InstantMessage;

class JobManageConnection final : public ServiceJob<void>
{
public:
    static constexpr uint64_t kFirstDelayMs = 100;
    static constexpr uint64_t kPollDelayMs = 10;
    // Messages dispatched in one pass at most, so that a flood cannot hold a worker thread; the
    // rest wait for the next pass.
    static constexpr uint32_t kMaxMessagesPerPass = 256;

    JobManageConnection(const AsyncResult<void>& result, ServiceHub& facade,
                        const SmartPointer<ConnectionState>& state);

    // The message's bytes as a text, every byte kept (empty for null).
    static String bufferToString(const SmartPointer<WebSocketBuffer>& buffer);
    // True when the reader holds an object that `InstantMessage::parseJson` accepts; each refusal
    // is logged at Debug.
    static bool parseInstantMessage(const JsonReader& reader, InstantMessage& message);

private:
    void update();
    void processIncomingMessage(const SmartPointer<WebSocketConnection>& connection);

    SmartPointer<ConnectionState> m_state;
};

} // namespace avuservices
