#pragma once

// The application's handle on the online services, one per signed-in user. It hands out the
// service clients, creating each on first use, and registers with the instance's facades manager,
// which invalidates it at shutdown; an invalid facade only reports misuse until it is deleted.

#include "avuservices/entities/entityClient.hpp"
#include "avuservices/rewards/orviaWinClient.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/connectionClient.hpp"
#include "avuservices/services/eventClient.hpp"
#include "avuservices/services/friendClient.hpp"
#include "avuservices/services/messagingClient.hpp"
#include "avuservices/services/newsClient.hpp"
#include "avuservices/services/profileClient.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/services/socialFeedClient.hpp"
#include "avuservices/services/userClient.hpp"

#include <atomic>

namespace avuservices
{

class CriticalSection;
class JsonWriter;
class PlatformNotificationDispatcher;
class PlayerCredentials;

class Facade final : public ServiceHub
{
public:
    Facade();
    ~Facade();
    Facade(const Facade&) = delete;
    Facade& operator=(const Facade&) = delete;

    AuthenticationClient* getAuthenticationClient() override;
    ConfigurationClient* getConfigurationClient() override;
    FriendClient* getFriendClient();
    SocialFeedClient* getSocialFeedClient();
    OrviaWinClient* getOrviaWinClient();
    UserClient* getUserClient() override;
    ProfileClient* getProfileClient() override;
    EntityClient* getEntityClient();
    HttpClient* getHttpClient() override;
    ConnectionClient* getConnectionClient() override;
    MessagingClient* getMessagingClient() override;
    NewsClient* getNewsClient();
    EventClient* getEventClient() override;
    WebSocketClient* getWebSocketClient() override;
    SessionJobs& getSessionJobs() override;
    UserJobs& getUserJobs() override;
    ConnectionJobs& getConnectionJobs() override;
    MessagingJobs& getMessagingJobs() override;

    // Logs the player in through the authentication client: the session, then the configuration,
    // the session renewal and the event service's set-up (which receives `extra` unchanged). On a
    // facade that is not valid the misuse is reported and the result has already failed.
    AsyncResult<int32_t> login(const PlayerCredentials& credentials, const JsonWriter& extra);

    // Invalidates the caches of the clients made so far (populations, messaging connections,
    // friends, news), then logs out through the authentication client. On a facade that is not
    // valid the misuse is reported and the result has already failed.
    AsyncResult<int32_t> logout();

    // The application's facts as the instance holds them (reported and empty without an instance).
    ApplicationFacts getApplicationFacts() override;
    EventManager* getEventManager() override;

    // The instance's one dispatcher; null without an instance.
    PlatformNotificationDispatcher* getPlatformNotificationDispatcher();

    // Deletes every client but the websocket client and the facade lock; the facade stays invalid.
    // The facades manager calls it at shutdown; a facade invalidated otherwise stays in the
    // manager's list until it is deleted.
    void invalidate();

    bool isValid() const noexcept { return m_valid.load(std::memory_order_acquire); }

private:
    friend class FacadesManager;

    // The facades manager's shutdown: invalidated, and already out of the manager's list.
    void invalidateAtShutdown();
    // Reports use of a facade that is not valid.
    static void reportInvalid(const char* operation);

    template <class T, class Make>
    T* getClient(std::atomic<T*>& slot, CriticalSection* lock, Make make, const char* operation);
    void releaseClients();

    CriticalSection* m_lock = nullptr;
    CriticalSection* m_eventClientLock = nullptr;
    std::atomic<AuthenticationClient*> m_authenticationClient{nullptr};
    std::atomic<ConfigurationClient*> m_configurationClient{nullptr};
    std::atomic<FriendClient*> m_friendClient{nullptr};
    std::atomic<SocialFeedClient*> m_socialFeedClient{nullptr};
    std::atomic<OrviaWinClient*> m_orviaWinClient{nullptr};
    std::atomic<UserClient*> m_userClient{nullptr};
    std::atomic<ProfileClient*> m_profileClient{nullptr};
    std::atomic<EntityClient*> m_entityClient{nullptr};
    std::atomic<HttpClient*> m_httpClient{nullptr};
    std::atomic<ConnectionClient*> m_connectionClient{nullptr};
    std::atomic<MessagingClient*> m_messagingClient{nullptr};
    std::atomic<NewsClient*> m_newsClient{nullptr};
    std::atomic<EventClient*> m_eventClient{nullptr};
    std::atomic<WebSocketClient*> m_webSocketClient{nullptr};
    std::atomic<bool> m_valid{false};
    // Set while the clients are deleted: no client is made any more, and a job that still asks
    // for one finds none.
    std::atomic<bool> m_releasing{false};
    // In the manager's list: a facade invalidated by anyone but the manager still leaves the list
    // when it is deleted, so that the manager's shutdown never reaches a deleted facade.
    std::atomic<bool> m_registered{false};
};

} // namespace avuservices
