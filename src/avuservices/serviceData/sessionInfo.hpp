#pragma once

// The signed-in player's session as the services answer it: the ticket that authorises every
// later request, the player's ids, the environment the session lives in, when it runs out on the
// steady clock and the account's open issues. The authentication client keeps it as a counted,
// read-only snapshot: a login or an extension builds a fresh record and replaces the stored one
// whole, so a reader's copy never changes under it.

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/serviceData/accountIssue.hpp"
#include "avuservices/serviceData/playerCredentials.hpp"
#include "avuservices/types/dateTime.hpp"
#include "avuservices/types/guid.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

class SessionInfo final : public RefCountedObject
{
public:
    // Bits of the members a sessions answer held.
    enum MemberFlag : uint32_t
    {
        TicketFound = 0x1,
        ProfileIdFound = 0x2,
        AcceptedOptInsFound = 0x4,
        SpaceIdFound = 0x8,
        EnvironmentFound = 0x10,
        ExpirationFound = 0x20,
        ServerTimeFound = 0x40,
        ClientIpFound = 0x80,
        InitializeUserFound = 0x100,
        SessionIdFound = 0x200,
        PlatformTypeFound = 0x400,
        AccountIssuesFound = 0x800,
    };
    // How long a session lives when the answer's times cannot say: 3 hours.
    static constexpr uint64_t kDefaultValidityMs = 10800000;

    // No credentials (their accessors report it).
    SessionInfo() = default;
    // Keeps a counted copy of the credentials; texts empty, environment prod, no issues.
    explicit SessionInfo(const PlayerCredentials& credentials);
    // A session known by its id and ticket (empty credentials), valid until the given steady-clock
    // millisecond.
    SessionInfo(const String& sessionIdText, const String& ticketText, uint64_t localExpiry);
    // Copies every member; the credentials copy is shared.
    SessionInfo(const SessionInfo& other);
    SessionInfo& operator=(const SessionInfo& other);

    // Fills the record from a sessions answer (a JSON object) and sets the local expiry from the
    // answer's "serverTime" and "expiration" (3 hours when they cannot say). False when a
    // mandatory member is missing (a non-empty ticket, profileId, hasAcceptedLegalOptins, spaceId
    // or productId, environment, expiration), when "profileId", "userId" (when not empty) or
    // "spaceId" is not a GUID, or when a text member it reads is longer than its kind can need
    // (fieldLimits.hpp): such a record must not be used. `applicationEnvironment` is the environment the
    // application started the library with (automatic-cn maps names to their -cn twins).
    bool parseJson(const JsonReader& root, int32_t applicationEnvironment);
    // Logs the missing mandatory members with the (masked) answer; true when none is missing.
    static bool checkMandatoryMembers(uint32_t flags, const String& jsonText);
    // "DEV", "UAT", "CERT"/"PreProd", "CERT2"/"PreProd2", "LT", "LT2", "Demo", "Prod" in any letter
    // case; anything else is logged and gives dev.
    static int32_t parseEnvironment(const String& text, int32_t applicationEnvironment);

    // The credentials the session was made with; null (reported) for a record made without.
    SmartPointer<const PlayerCredentials> getPlayerCredentials() const;
    bool hasValidSessionId() const { return Guid::isValidText(sessionId, false); }
    bool hasValidUserId() const { return Guid::isValidText(userId, false); }
    // True when this record, answered to a request of the player of `stored`, is that player's:
    // the same profile and, when `stored` has an account, the same user (ids compared without
    // regard to letter case).
    bool isSamePlayerAs(const SessionInfo& stored) const
    {
        return profileId.compare(stored.profileId) == 0 &&
               (stored.userId.isEmpty() || userId.compare(stored.userId) == 0);
    }
    bool getInitializeUser() const noexcept { return initializeUser; }
    const String& getNameOnPlatform() const noexcept { return nameOnPlatform; }
    // The older name of nameOnPlatform (logged as deprecated).
    const String& getUsername() const;
    String getEnvironmentName() const;
    // A ticket, and the steady clock has not passed the local expiry.
    bool isValid() const { return !ticket.isEmpty() && ClockSteady::getTimeMs() <= localExpiryMs; }

    SmartPointer<const PlayerCredentials> credentials;
    String sessionId;
    String token;
    String ticket;
    String profileId;
    String userId;
    String username;
    String nameOnPlatform;
    String spaceId;
    int32_t environment = 9;
    String clientIp;
    bool initializeUser = false;
    // Steady-clock milliseconds; the session is still valid at this very time.
    uint64_t localExpiryMs = 0;
    String platformType;
    List<AccountIssue> accountIssues;
    DateTime expiration;
    bool acceptedOptIns = true;
};

// The session printer: every member but the token and the ticket, which show as "***" when set.
StringStream& operator<<(StringStream& stream, const SessionInfo& session);

} // namespace avuservices
