#pragma once

// The signed-in player's session as the authentication client holds it. It is shared counted and
// replaced whole, never changed in place, so a reader keeps a consistent copy.

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/types/guid.hpp"
#include "avuservices/types/string.hpp"

#include <cstdint>

namespace avuservices
{

class SessionInfo final : public RefCountedObject
{
public:
    SessionInfo(const String& sessionIdText, const String& ticketText, uint64_t expirationTimeMs)
        : sessionId(sessionIdText), ticket(ticketText), expirationMs(expirationTimeMs)
    {
    }

    bool hasValidSessionId() const { return Guid::isValidText(sessionId, false); }
    // A ticket, and the steady clock has not passed the expiry.
    bool isValid() const { return !ticket.isEmpty() && ClockSteady::getTimeMs() <= expirationMs; }

    const String sessionId;
    const String ticket;
    // Steady-clock milliseconds; the session is still valid at this very time.
    const uint64_t expirationMs;
};

} // namespace avuservices
