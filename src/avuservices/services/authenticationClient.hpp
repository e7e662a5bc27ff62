#pragma once

// The facade's authentication client: it logs the player in and out, holds the player's session
// (a counted, read-only snapshot that a login or an extension replaces whole), tells which
// environment the services placed it in, keeps it renewed and tells its listeners each time the
// session is stored, cleared or renewed.

#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/notifications/notificationQueue.hpp"
#include "avuservices/serviceData/sessionInfo.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace avuservices
{

class JobManager;
class JsonWriter;

// What the authentication client tells its listeners, with the steady-clock millisecond it
// happened at.
class AuthenticationNotification final : public RefCountedObject
{
public:
    enum Kind : int32_t
    {
        SessionStored = 1,   // a login stored a new session
        SessionCleared = 2,  // logout, failed or cancelled login, second login
        SessionExtended = 3, // an extension replaced the session
        ExtensionFailed = 4, // an extension cycle brought no usable session; the old one stays
    };

    AuthenticationNotification(int32_t notificationKind, uint64_t publishedMs)
        : kind(notificationKind), timeMs(publishedMs)
    {
    }
    AuthenticationNotification(const AuthenticationNotification& other)
        : RefCountedObject(), kind(other.kind), timeMs(other.timeMs)
    {
    }

    int32_t kind;
    uint64_t timeMs;
};

using AuthenticationListener = NotificationListener<AuthenticationNotification>;

class AuthenticationClient final : public ServiceClient
{
public:
    // Queued notifications older than this leave a listener's line.
    static constexpr uint64_t kNotificationLifetimeMs = 60000;

    explicit AuthenticationClient(ServiceHub& facade);
    ~AuthenticationClient() override;

    // Starts a login (at most two at once; a third fails at once with 7). A session still stored
    // is cleared first, with a Warning: listeners see kind 2 before the new login's kind 1.
    AsyncResult<int32_t> login(const PlayerCredentials& credentials, const JsonWriter& extra);
    // Ends the session: without a valid one it is forgotten and the result succeeds at once;
    // otherwise the session is forgotten at once and the server is told (a DELETE), and the result
    // ends with the server's answer. A logout that waits for the events set-up keeps the session
    // until then (JobLogout); a logout asked meanwhile answers that logout's result.
    AsyncResult<int32_t> logout();

    // A counted hold on the current session, valid or not (null while nobody is signed in).
    SmartPointer<const SessionInfo> getSessionInfo() const;
    // A session with a ticket whose local expiry the steady clock has not passed.
    bool hasValidSessionInfo() const;
    // Forgets the session, stops the extension and publishes kind 2 (when a session was stored).
    void clearSessionInfo();
    // A login's new session (a fresh record, owned from here): stored whole, the extension's due
    // time taken from its local expiry, kind 1 published.
    void setSessionInfo(SessionInfo* session);
    // An extension's new session (kind 3; the due time stays), or none (kind 4; the stored
    // session stays).
    void updateSessionInfo(SessionInfo* session);
    // A new session that the services answered to a logged-in player's request (a legal opt-in
    // acceptance, a profile link), owned from here: stored whole in place of the current one, the
    // extension's due time taken from it, kind 1 published. False, and nothing stored, when no
    // session is stored any more: a logout meanwhile is not undone.
    bool replaceSessionInfo(SessionInfo* session);
    // The valid session's environment, else the one the application started with (prod, logged,
    // without an initialised library).
    int32_t getEnvironment() const;
    // Renews the session for as long as it is stored, when the switches Everything and
    // ExtendSession are on and the session is valid; replaces a running renewal.
    void startSessionExtension();
    uint64_t getExtensionDueTimeMs() const noexcept { return m_extensionDueMs.load(); }
    // The running renewal's result (described "ExtendSession result"); an empty one before any.
    AsyncResult<int32_t> getExtensionResult();

    SmartPointer<AuthenticationListener> createNotificationListener();

private:
    // True when a session was stored before.
    bool storeSession(SessionInfo* session);
    void publish(int32_t kind);
    // Takes the running renewal out and cancels it (outside every lock of this client).
    void cancelExtension();

    JobManager* m_loginJobManager;
    JobManager* m_logoutJobManager;
    JobManager* m_extensionJobManager;
    SmartPointer<NotificationQueue<AuthenticationNotification>> m_notifications;
    std::atomic<uint64_t> m_extensionDueMs{0};
    std::mutex m_extensionLock;
    AsyncResult<int32_t> m_extensionResult;
    std::mutex m_logoutLock;
    AsyncResult<int32_t> m_logoutResult;
    // The id of the session that logout ends.
    String m_logoutSessionId;
    mutable std::mutex m_sessionLock;
    SmartPointer<const SessionInfo> m_session;
};

class HttpHeader;

// The check of a client operation that needs a session, made on the caller's thread: true when
// the facade holds a valid session; otherwise the result is completed with 258, naming the
// operation's source file and line, and the Debug line is logged.
bool checkLoggedIn(ServiceHub& facade, AsyncResultBase& result, const char* file, int line);

// True when the facade's session is valid and lists an account issue of type 3.
bool hasAccountIssueToFix(ServiceHub& facade);

// The common request headers, then "Avu-RequestedPlatformType": the session's platform type when
// the session is valid, else "orvia".
void addRequestedPlatformHeader(HttpHeader& headers, ServiceHub& facade);

} // namespace avuservices
