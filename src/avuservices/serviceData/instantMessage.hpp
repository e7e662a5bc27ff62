#pragma once

// Instant messages between players: one received over the player's connection
// (`InstantMessage`), the content of one to send (`InstantMessageOutgoing`) and what a pop of the
// incoming queue hands the game (`InstantMessageIncoming`).

#include "avuservices/http/urlInfo.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/memory/refCountedObject.hpp"

namespace avuservices
{

class JsonReader;

// Counted so that the incoming queue can hold it, but handled by value: the queue copies it in
// and out.
class InstantMessage final : public RefCountedObject
{
public:
    InstantMessage() : responseUrl(String(kLocalMachineUrl)) {}
    InstantMessage(const InstantMessage& other);
    InstantMessage& operator=(const InstantMessage& other);

    // Reads one received object: "sourceProfileId", "sourceApplicationId", "datePosted" and
    // "messageType" must be strings and "message" a string or an object (kept as compact JSON
    // text); "responseUrl" and "responseProtocol" are taken only as strings. An id that is not a
    // GUID is kept empty. False, with the object and the expected format logged, and nothing
    // changed, when a required member is missing or of another type.
    bool parseJson(const JsonReader& object);
    // Both source ids are GUID texts and the type and the date are not empty.
    bool isValid() const;

    String sourceProfileId;
    String sourceApplicationId;
    String datePosted;
    String messageType;
    String message;
    URLInfo responseUrl;
    String responseProtocol;
};

struct InstantMessageOutgoing
{
    String messageType;
    String message;

    // {"messageType":...,"message":...}, compact.
    String renderJson() const;
};

class InstantMessageIncoming
{
public:
    InstantMessageIncoming() = default;
    explicit InstantMessageIncoming(const InstantMessage& message) : m_isDataAvailable(true), m_data(message)
    {
    }

    bool isDataAvailable() const noexcept { return m_isDataAvailable; }
    // The message; asked without one, the misuse is reported and the default message comes back.
    const InstantMessage& getData() const;

private:
    bool m_isDataAvailable = false;
    InstantMessage m_data;
};

} // namespace avuservices
