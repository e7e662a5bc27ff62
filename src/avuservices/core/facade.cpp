#include "avuservices/core/facade.hpp"

#include "avuservices/connection/connectionJobFactory.hpp"
#include "avuservices/core/facadesManager.hpp"
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/messaging/messagingJobFactory.hpp"
#include "avuservices/services/webSocketClient.hpp"
#include "avuservices/session/sessionJobFactory.hpp"
#include "avuservices/tasks/scheduler.hpp"
#include "avuservices/users/userJobFactory.hpp"

namespace avuservices
{
namespace
{

template <class T>
void deleteClient(std::atomic<T*>& slot)
{
    T* client = slot.exchange(nullptr, std::memory_order_acq_rel);
    AVU_DELETE(client);
}

} // namespace

Facade::Facade()
{
    InstancesManager* instance = InstancesManager::getInstance();
    if (!instance)
        return;
    if (!instance->getFacadesManager()->registerFacade(this))
    {
        AVU_LOG(Error, Core,
                "Failed to create facade. Unable to register this facade to the FacadesManager: "
                    << static_cast<const void*>(this));
        return;
    }
    AVU_LOG(Debug, Core, "Facade is created.");
    m_registered = true;
    m_valid = true;
    m_lock = AVU_NEW CriticalSection(String("Facade::Facade()"), 0x40000000u);
    m_eventClientLock = AVU_NEW CriticalSection(String("Facade::Facade() EventClient"), 0x10000000u);
}

Facade::~Facade()
{
    AVU_LOG(Debug, Core, "Deleting facade.");
    InstancesManager* instance = InstancesManager::getInstancePointer();
    AVU_ASSERT(instance != nullptr,
               "Facade deletion should happen before AvuServices::uninitialized is called");
    if (m_registered.load() && instance && !instance->getFacadesManager()->unregisterFacade(this))
        AVU_LOG(
            Error, Core,
            "Failed to unregister this facade from the facadesManager: " << static_cast<const void*>(this));
    releaseClients();
    deleteClient(m_webSocketClient);
    AVU_DELETE(m_eventClientLock);
}

void Facade::reportInvalid(const char* operation)
{
    AVU_ASSERT(false,
               operation << ": The invalidate() method has been called. The facade cannot be used anymore. "
                            "Delete it!");
}

template <class T, class Make>
T* Facade::getClient(std::atomic<T*>& slot, CriticalSection* lock, Make make, const char* operation)
{
    if (!isValid())
    {
        reportInvalid(operation);
        return slot.load(std::memory_order_acquire);
    }
    if (m_releasing.load(std::memory_order_acquire))
        return slot.load(std::memory_order_acquire);
    T* client = slot.load(std::memory_order_acquire);
    if (client)
        return client;
    ScopedCS guard(*lock);
    client = slot.load(std::memory_order_acquire);
    if (!client)
    {
        client = make();
        slot.store(client, std::memory_order_release);
    }
    return client;
}

#define AVU_FACADE_GETTER(Type, slot)                                                                        \
    Type* Facade::get##Type()                                                                                \
    {                                                                                                        \
        return getClient(                                                                                    \
            slot, m_lock, [this] { return AVU_NEW Type(*this); }, "avuservices::Facade::getClient");         \
    }

AVU_FACADE_GETTER(AuthenticationClient, m_authenticationClient)
AVU_FACADE_GETTER(FriendClient, m_friendClient)
AVU_FACADE_GETTER(SocialFeedClient, m_socialFeedClient)
AVU_FACADE_GETTER(OrviaWinClient, m_orviaWinClient)
AVU_FACADE_GETTER(UserClient, m_userClient)
AVU_FACADE_GETTER(ProfileClient, m_profileClient)
AVU_FACADE_GETTER(EntityClient, m_entityClient)
AVU_FACADE_GETTER(ConnectionClient, m_connectionClient)
AVU_FACADE_GETTER(MessagingClient, m_messagingClient)
AVU_FACADE_GETTER(NewsClient, m_newsClient)

#undef AVU_FACADE_GETTER

WebSocketClient* Facade::getWebSocketClient()
{
    return getClient(
        m_webSocketClient, m_lock,
        [this] { return AVU_NEW WebSocketClient(*this, &InstancesManager::findLibraryWebSocketReadWorker); },
        "avuservices::Facade::getClient");
}

ConfigurationClient* Facade::getConfigurationClient()
{
    return getClient(
        m_configurationClient, m_lock,
        [this]
        {
            InstancesManager* instance = InstancesManager::getInstance();
            return AVU_NEW ConfigurationClient(*this, instance ? instance->getApplicationId() : String());
        },
        "avuservices::Facade::getClient");
}

HttpClient* Facade::getHttpClient()
{
    return getClient(
        m_httpClient, m_lock,
        [] { return AVU_NEW HttpClient(&InstancesManager::findLibraryHttpInternalClient); },
        "avuservices::Facade::getClient");
}

EventClient* Facade::getEventClient()
{
    return getClient(
        m_eventClient, m_eventClientLock, [this] { return AVU_NEW EventClient(*this); },
        "avuservices::Facade::getClient");
}

ApplicationFacts Facade::getApplicationFacts()
{
    ApplicationFacts facts;
    if (InstancesManager* instance = InstancesManager::getInstance())
    {
        facts.initialised = true;
        facts.applicationId = instance->getApplicationId();
        facts.applicationBuildId = instance->getApplicationBuildId();
        facts.environment = instance->getEnvironment();
        facts.localeCode = instance->getLocaleCode();
        facts.sessionRenewalFloorMs = instance->getSessionRenewalFloorMs();
    }
    return facts;
}

EventManager* Facade::getEventManager()
{
    InstancesManager* instance = InstancesManager::getInstance();
    return instance ? instance->getEventManager() : nullptr;
}

PlatformNotificationDispatcher* Facade::getPlatformNotificationDispatcher()
{
    if (!isValid())
        reportInvalid("avuservices::Facade::getPlatformNotificationDispatcher");
    InstancesManager* instance = InstancesManager::getInstance();
    if (!instance)
    {
        AVU_ASSERT(false, "Unexpected program state, instancesManager is NULL.");
        return nullptr;
    }
    return instance->getPlatformNotificationDispatcher();
}

SessionJobs& Facade::getSessionJobs()
{
    return SessionJobFactory::get();
}

UserJobs& Facade::getUserJobs()
{
    return UserJobFactory::get();
}

ConnectionJobs& Facade::getConnectionJobs()
{
    return ConnectionJobFactory::get();
}

MessagingJobs& Facade::getMessagingJobs()
{
    return MessagingJobFactory::get();
}

AsyncResult<int32_t> Facade::login(const PlayerCredentials& credentials, const JsonWriter& extra)
{
    AuthenticationClient* authentication = isValid() ? getAuthenticationClient() : nullptr;
    if (!authentication)
    {
        reportInvalid("avuservices::Facade::login");
        AsyncResult<int32_t> refused("avuservices::Facade::login");
        refused.registerCallContext();
        refused.setToComplete(ErrorDetails(1, "The facade cannot be used anymore.", __FILE__, __LINE__));
        return refused;
    }
    return authentication->login(credentials, extra);
}

AsyncResult<int32_t> Facade::logout()
{
    if (!isValid())
    {
        reportInvalid("avuservices::Facade::logout");
        AsyncResult<int32_t> refused("avuservices::Facade::logout");
        refused.registerCallContext();
        refused.setToComplete(ErrorDetails(1, "The facade cannot be used anymore.", __FILE__, __LINE__));
        return refused;
    }
    // Only clients that exist are touched; none is made here.
    if (ProfileClient* profiles = m_profileClient.load(std::memory_order_acquire))
        profiles->getPopulationsCache().invalidate();
    if (MessagingClient* messaging = m_messagingClient.load(std::memory_order_acquire))
        messaging->invalidateAllConnections();
    if (SocialFeedClient* feed = m_socialFeedClient.load(std::memory_order_acquire))
        feed->invalidateFriendCache();
    if (NewsClient* news = m_newsClient.load(std::memory_order_acquire))
        news->getNewsCache().invalidate();
    return getAuthenticationClient()->logout();
}

void Facade::releaseClients()
{
    // No job step runs while the clients go: a step either ran before, or finds no client after.
    Scheduler* scheduler = Scheduler::findLibraryScheduler();
    if (scheduler)
        scheduler->getExecutionLock().lock();
    m_releasing.store(true, std::memory_order_release);
    deleteClient(m_entityClient);
    deleteClient(m_friendClient);
    deleteClient(m_socialFeedClient);
    deleteClient(m_orviaWinClient);
    deleteClient(m_userClient);
    deleteClient(m_connectionClient);
    deleteClient(m_messagingClient);
    deleteClient(m_newsClient);
    deleteClient(m_eventClient);
    deleteClient(m_profileClient);
    deleteClient(m_authenticationClient);
    deleteClient(m_configurationClient);
    deleteClient(m_httpClient);
    AVU_DELETE(m_lock);
    if (scheduler)
        scheduler->getExecutionLock().unlock();
}

void Facade::invalidateAtShutdown()
{
    m_registered = false;
    invalidate();
}

void Facade::invalidate()
{
    AVU_LOG(Debug, Core, "Invalidating facade.");
    releaseClients();
    m_valid = false;
}

} // namespace avuservices
