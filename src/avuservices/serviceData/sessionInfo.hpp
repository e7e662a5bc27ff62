#pragma once

// The signed-in player's session as the authentication client holds it. It is shared counted and
// replaced whole, never changed in place, so a reader keeps a consistent copy.

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/types/guid.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

// An account issue the server reported for the player; `type` is 1 to 3 (3: to be fixed by the
// library).
struct AccountIssue
{
    int32_t type = 0;
    int32_t value = 0;
    String texts[5];
};

class SessionInfo final : public RefCountedObject
{
public:
    SessionInfo(const String& sessionIdText, const String& ticketText, uint64_t expirationTimeMs)
        : sessionId(sessionIdText), ticket(ticketText), expirationMs(expirationTimeMs)
    {
    }

    bool hasValidSessionId() const { return Guid::isValidText(sessionId, false); }
    bool hasValidUserId() const { return Guid::isValidText(userId, false); }
    bool getInitializeUser() const noexcept { return initializeUser; }
    // A ticket, and the steady clock has not passed the expiry.
    bool isValid() const { return !ticket.isEmpty() && ClockSteady::getTimeMs() <= expirationMs; }

    const String sessionId;
    const String ticket;
    // Steady-clock milliseconds; the session is still valid at this very time.
    const uint64_t expirationMs;

    // Filled by whoever builds the session, before it is handed to the authentication client.
    String userId;
    String profileId;
    String platformType;
    bool initializeUser = false;
    List<AccountIssue> accountIssues;
};

} // namespace avuservices
