/*
 * Builds, shares and tears down the library's single instance, which owns the components the rest
 * of the library looks up. The first createInstance publishes the instance, runs the creation
 * table from top to bottom and takes a reference; later calls only add a reference. Release has
 * two steps: releaseInstanceStart cancels the jobs of the last holder, then
 * releaseInstanceComplete is called until it returns true. The last release runs the teardown
 * table through the destructor. The websocket read worker is missing from the creation table
 * because it is made on first request.
 */
#include "avuservices/core/instancesManager.hpp"

#include "avuservices/tasks/scheduler.hpp"
#include "avuservices/websocket/webSocketReadWorker.hpp"

#include "avuservices/serviceData/environment.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/core/facadesManager.hpp"
#include "avuservices/httpEngine/httpEngineCurlBase.hpp"
#include "avuservices/httpEngine/httpEngineFactory.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/notifications/platformNotificationDispatcher.hpp"
#include "avuservices/threads/objectThreadRoot.hpp"

#include <atomic>
#include <iterator>
#include <mutex>

namespace avuservices
{
namespace
{

// Null until the first createInstance and again after the last release, so readers must expect
// null.
std::atomic<InstancesManager*> s_instance{nullptr};

} // namespace

// Creation order. Rows without functions belong to components that other parts of the library
// add (the HTTP module and engines).
// OpenSSL 3 needs no locking callbacks, so its two rows stay empty.
const InstancesManager::ComponentRow InstancesManager::s_creationTable[] = {
    {"ThreadVariableRegistry", &InstancesManager::createThreadVariableRegistry, nullptr},
    {"OpenSSLLocksHelper", nullptr, nullptr},
    {"TLS library callbacks", nullptr, nullptr},
    {"HTTP engine shared locks and HTTP module", &InstancesManager::createHttpModule, nullptr},
    {"HTTP module proxy settings", &InstancesManager::createHttpSettings, nullptr},
    {"HTTP engine options", &InstancesManager::createHttpEngineOptions, nullptr},
    {"Thread roots", &InstancesManager::createThreadRoots, nullptr},
    {"Scheduler", &InstancesManager::createScheduler, nullptr},
    {"HttpInternalClient", &InstancesManager::createHttpInternalClient, nullptr},
    {"EventManager", &InstancesManager::createEventManager, nullptr},
    {"Locale code", &InstancesManager::createLocaleCode, nullptr},
    {"FacadesManager", &InstancesManager::createFacadesManager, nullptr},
    {"PlatformNotificationDispatcher", &InstancesManager::createPlatformNotificationDispatcher, nullptr},
    {"ClockServer", &InstancesManager::createServerClock, nullptr},
};

// Destruction order (the websocket read worker first, the server clock last).
const InstancesManager::ComponentRow InstancesManager::s_teardownTable[] = {
    {"WebSocketReadWorker", nullptr, &InstancesManager::destroyWebSocketReadWorker},
    {"FacadesManager", nullptr, &InstancesManager::destroyFacadesManager},
    {"PlatformNotificationDispatcher", nullptr, &InstancesManager::destroyPlatformNotificationDispatcher},
    {"EventManager", nullptr, &InstancesManager::destroyEventManager},
    {"HTTP module engine set-up", nullptr, &InstancesManager::stopHttpEngines},
    {"HttpInternalClient", nullptr, &InstancesManager::destroyHttpInternalClient},
    {"Scheduler", nullptr, &InstancesManager::destroyScheduler},
    {"HTTP module reference", nullptr, &InstancesManager::destroyHttpModule},
    {"HTTP engine shared locks", nullptr, &InstancesManager::destroyHttpSharedLocks},
    {"Thread roots", nullptr, &InstancesManager::destroyThreadRoots},
    {"TLS library callbacks", nullptr, nullptr},
    {"OpenSSLLocksHelper", nullptr, nullptr},
    {"ThreadVariableRegistry", nullptr, &InstancesManager::destroyThreadVariableRegistry},
    {"ClockServer", nullptr, &InstancesManager::destroyServerClock},
};

// The count includes the rows without a function, so a caller has to test a row's pointer before
// calling through it.
const InstancesManager::ComponentRow* InstancesManager::getCreationTable(size_t& count) noexcept
{
    count = std::size(s_creationTable);
    return s_creationTable;
}

const InstancesManager::ComponentRow* InstancesManager::getTeardownTable(size_t& count) noexcept
{
    count = std::size(s_teardownTable);
    return s_teardownTable;
}

// Only stores the settings. The components are made in a separate step, after the instance has
// been published, because their creation may need to find it.
InstancesManager::InstancesManager(const ApplicationSettings& application, const SystemSettings& system)
    : m_environment(application.environment), m_threadSettings(system.threadSettings),
      m_applicationId(application.applicationId), m_proxy(system.proxy),
      m_httpEngineFlag(system.httpEngineFlag), m_certificateAuthorityFile(system.certificateAuthorityFile),
      m_sessionRenewalFloorMs(system.sessionRenewalFloorMs),
      m_applicationBuildId(application.applicationBuildId), m_eventManagerText(application.eventManagerText),
      m_eventManagerJson(application.eventManagerJson)
{
}

// Runs the teardown in the destructor's body, while the members are still alive: the event log can
// take the components' last lines, and the texts handed to the event manager still exist.
InstancesManager::~InstancesManager()
{
    destroyComponents();
}

// The row order carries dependencies that nothing checks: the proxy, engine option and
// HttpInternalClient rows dereference the HTTP module made by an earlier row, and the thread roots
// are given the registry from the first row.
void InstancesManager::createComponents()
{
    for (const ComponentRow& row : s_creationTable)
        if (row.create)
            (this->*row.create)();
}

// Also order-bound: the HTTP engines are stopped, then the module is released, then the shared
// locks are freed, and the thread roots go before the registry they were initialized with.
void InstancesManager::destroyComponents()
{
    for (const ComponentRow& row : s_teardownTable)
        if (row.destroy)
            (this->*row.destroy)();
}

void InstancesManager::createThreadVariableRegistry()
{
    m_threadVariableRegistry = AVU_NEW ThreadVariableRegistry();
}

void InstancesManager::destroyThreadVariableRegistry()
{
    AVU_DELETE(m_threadVariableRegistry);
}

void InstancesManager::createThreadRoots()
{
    // Remembers whether the platform set-up succeeded, so that teardown undoes it only in that
    // case.
    m_threadRootsCreated = ObjectThreadRoot::initializePlatform(m_threadVariableRegistry) != nullptr;
}

void InstancesManager::destroyThreadRoots()
{
    if (m_threadRootsCreated)
        ObjectThreadRoot::uninitializePlatform();
    m_threadRootsCreated = false;
}

void InstancesManager::createFacadesManager()
{
    m_facadesManager = AVU_NEW FacadesManager();
}

void InstancesManager::destroyFacadesManager()
{
    // Deleting the manager invalidates the facades still registered. It comes early in the
    // teardown, so their clients are deleted while the event manager, the HTTP module and the
    // scheduler still exist.
    AVU_DELETE(m_facadesManager);
}

void InstancesManager::createPlatformNotificationDispatcher()
{
    m_platformNotificationDispatcher = AVU_NEW PlatformNotificationDispatcher();
}

void InstancesManager::destroyPlatformNotificationDispatcher()
{
    AVU_DELETE(m_platformNotificationDispatcher);
}

void InstancesManager::createEventManager()
{
    // Passes addresses of the instance's own members, which stay valid for the event manager's
    // whole life because teardown deletes it before the members are destroyed.
    m_eventManager = AVU_NEW EventManager(&m_eventManagerText, &m_eventManagerJson, &m_applicationBuildId);
}

void InstancesManager::destroyEventManager()
{
    AVU_DELETE(m_eventManager);
}

int32_t& InstancesManager::getEventManagerValue()
{
    // Static, so that the returned reference stays valid after the call when there is no event
    // manager.
    static int32_t none = 0;
    EventManager* eventManager = getEventManager();
    return eventManager ? eventManager->getConfigurationValue() : none;
}

// Without an event manager the text comes back unchanged, so a caller always has something to
// show.
String InstancesManager::lookupEventManagerText(const String& text)
{
    EventManager* eventManager = getEventManager();
    return eventManager ? eventManager->lookupText(text) : text;
}

void InstancesManager::createLocaleCode()
{
    m_localeCode = readDefaultLocaleCode();
}

void InstancesManager::createServerClock()
{
    m_serverClock = AVU_NEW ClockServer();
    // Installs the clock for the whole library, so code without access to the instance can use it.
    ClockServer::setLibraryClock(m_serverClock);
}

void InstancesManager::destroyServerClock()
{
    AVU_DELETE(m_serverClock);
    ClockServer::setLibraryClock(nullptr);
}

void InstancesManager::setEnvironmentReader(EnvironmentReader reader) noexcept
{
    // The namespace qualifier is required: without it the name would resolve to this method, which
    // would then call itself without end.
    avuservices::setEnvironmentReader(reader);
}

String InstancesManager::readDefaultLocaleCode()
{
    const SystemLocale locale = readSystemLocale();
    // Joins the two parts with a hyphen: language "en" and territory "US" give "en-US". The hyphen
    // is added even when a part is empty.
    return locale.language + "-" + locale.territory;
}

// For callers that require an instance: a missing one is asserted, yet null is still returned, so
// the result needs a test.
InstancesManager* InstancesManager::getInstance()
{
    InstancesManager* instance = s_instance.load();
    AVU_ASSERT(instance != nullptr, "InstancesManager is NULL");
    return instance;
}

// The silent counterpart of getInstance, for callers to whom a missing instance is an ordinary
// case.
InstancesManager* InstancesManager::getInstancePointer() noexcept
{
    return s_instance.load(std::memory_order_acquire);
}

// The environment comes from the instance, but the application id and build id come from the
// caller's settings. On a later createInstance the line therefore shows the new caller's ids
// beside the environment fixed by the first call.
void InstancesManager::logBanner(const ApplicationSettings& application)
{
    AVU_LOG(Always, Core,
            "AvuServices SDK version: " << LibraryVersion::major << "." << LibraryVersion::minor << "."
                                        << LibraryVersion::revision << "." << LibraryVersion::build << ", "
                                        << "Application Id: " << application.applicationId << ", "
                                        << "Target Environment: " << getEnvironmentName(m_environment) << ", "
                                        << "ApplicationBuildId: "
                                        << (application.applicationBuildId.isEmpty()
                                                ? String("Empty")
                                                : application.applicationBuildId));
}

// Settings take effect only in the call that makes the instance. A later call has its settings
// logged and its environment compared, then adds its reference, which needs a release of its own.
void InstancesManager::createInstance(const ApplicationSettings& application, const SystemSettings& system)
{
    InstancesManager* instance = s_instance.load();
    if (!instance)
    {
        instance = AVU_NEW InstancesManager(application, system);
        if (!instance)
            return;
        // The library logs through the instance's event log from here until the instance is gone.
        EventLog::setLibraryLog(&instance->m_eventLog);
        // Published before the components are made, so code running during their creation already
        // finds the instance. A component from a later row does not exist yet at that point.
        s_instance.store(instance, std::memory_order_release);
        instance->createComponents();
    }
    instance->logBanner(application);
    AVU_ASSERT(application.environment == instance->m_environment, "Target environment shall be the same");
    instance->addReference();
}

// Acts only for the last holder: at a count of 2 the jobs may still serve the other one and keep
// running. No reference is dropped here; that is left to releaseInstanceComplete.
void InstancesManager::releaseInstanceStart()
{
    InstancesManager* instance = s_instance.load();
    if (!instance || instance->getReferenceCount() != 1)
        return;
    AVU_LOG(Debug, Core, "releaseInstanceStart canceling jobs");
    instance->cancelAllJobs();
}

// Returns false only when the last holder must wait for jobs; the reference is then kept and the
// call has to be repeated. With two holders, the first call takes the count from 2 to 1 and
// returns true at once; the second destroys the instance if the scheduler is idle. Without an
// instance it returns true.
bool InstancesManager::releaseInstanceComplete()
{
    InstancesManager* instance = s_instance.load();
    if (instance && instance->getReferenceCount() > 1)
    {
        if (instance->referenceCountWord().fetch_sub(1) == 1)
            instance->destroy();
    }
    else if (instance && instance->getReferenceCount() == 1)
    {
        // The reader starts jobs of its own (pongs, closes): it stops before the last jobs drain.
        instance->stopWebSocketReadWorker();
        if (!instance->isSchedulerIdle())
        {
            AVU_LOG(Debug, Core, "releaseInstanceComplete false");
            return false;
        }
        if (!instance->isSchedulerIdle())
        {
            AVU_LOG(Debug, Core, "releaseInstanceComplete false TWICE!!!!!!!!!!!!!!!!!!!!!");
            return false;
        }
        AVU_LOG(Debug, Core, "releaseInstanceComplete deleting scheduler");
        // fetch_sub returns the count before the subtraction, so 1 means that this call dropped
        // the last reference.
        if (instance->referenceCountWord().fetch_sub(1) == 1)
        {
            // The instance stays reachable while its parts are torn down, so that they can still log.
            instance->destroy();
        }
        s_instance.store(nullptr, std::memory_order_release);
        EventLog::setLibraryLog(nullptr);
    }
    AVU_LOG(Debug, Core, "releaseInstanceComplete true");
    return true;
}

bool InstancesManager::isSchedulerIdle()
{
    // A missing scheduler counts as idle, so it cannot hold up the release.
    return !m_scheduler || m_scheduler->isIdle();
}

void InstancesManager::cancelAllJobs()
{
    if (m_scheduler)
        m_scheduler->cancelAllJobs();
}

void InstancesManager::createScheduler()
{
    // Level 8 for the execution lock.
    m_scheduler = AVU_NEW Scheduler(8);
    Scheduler::setLibraryScheduler(m_scheduler);
}

void InstancesManager::destroyScheduler()
{
    delete m_scheduler;
    m_scheduler = nullptr;
    Scheduler::setLibraryScheduler(nullptr);
}

ThreadVariableRegistry* InstancesManager::getThreadVariableRegistry()
{
    AVU_VERIFY(m_threadVariableRegistry != nullptr);
    return m_threadVariableRegistry;
}

ClockServer* InstancesManager::getServerClock()
{
    AVU_VERIFY(m_serverClock != nullptr);
    return m_serverClock;
}

namespace
{

// Shared by the methods that create, stop and delete the read worker, so none of them overlaps
// another. A function-local static is initialized once even if several threads arrive together.
std::mutex& readWorkerCreationLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

// Creates and starts the worker on the first request, so a library that opens no websocket never
// runs one. If the start fails, the error is logged and the same worker is still returned; later
// calls do not try to start it again.
WebSocketReadWorker* InstancesManager::getWebSocketReadWorker()
{
    std::lock_guard guard(readWorkerCreationLock());
    if (!m_webSocketReadWorker)
    {
        m_webSocketReadWorker = AVU_NEW WebSocketReadWorker();
        if (m_webSocketReadWorker && !m_webSocketReadWorker->start(1))
            AVU_LOG(Error, Websocket,
                    "avuservices::InstancesManager Cannot start the websocket read worker.");
    }
    return m_webSocketReadWorker;
}

// Returns null quietly without an instance, whereas findLibraryWebSocketReadWorker goes through
// getInstance and asserts.
HttpInternalClient* InstancesManager::findLibraryHttpInternalClient()
{
    InstancesManager* instance = getInstancePointer();
    return instance ? instance->getHttpInternalClient() : nullptr;
}

WebSocketReadWorker* InstancesManager::findLibraryWebSocketReadWorker()
{
    InstancesManager* instance = getInstance();
    return instance ? instance->getWebSocketReadWorker() : nullptr;
}

void InstancesManager::stopWebSocketReadWorker()
{
    std::lock_guard guard(readWorkerCreationLock());
    // The running test makes repeated calls harmless, which matters because
    // releaseInstanceComplete comes here again each time it is retried. The stopped worker is kept
    // until teardown deletes it.
    if (m_webSocketReadWorker && m_webSocketReadWorker->isRunning())
        m_webSocketReadWorker->teardown();
}

void InstancesManager::destroyWebSocketReadWorker()
{
    std::lock_guard guard(readWorkerCreationLock());
    AVU_DELETE(m_webSocketReadWorker);
}

Scheduler* InstancesManager::getScheduler()
{
    AVU_VERIFY(m_scheduler != nullptr);
    return m_scheduler;
}

FacadesManager* InstancesManager::getFacadesManager()
{
    AVU_VERIFY(m_facadesManager != nullptr);
    return m_facadesManager;
}

PlatformNotificationDispatcher* InstancesManager::getPlatformNotificationDispatcher()
{
    AVU_VERIFY(m_platformNotificationDispatcher != nullptr);
    return m_platformNotificationDispatcher;
}

EventManager* InstancesManager::getEventManager()
{
    AVU_VERIFY(m_eventManager != nullptr);
    return m_eventManager;
}

HttpInternalClient* InstancesManager::getHttpInternalClient()
{
    AVU_VERIFY(m_httpInternalClient != nullptr);
    return m_httpInternalClient;
}

void InstancesManager::createHttpModule()
{
    // The shared locks come before the module, and teardown frees them only after the module has
    // been released.
    HTTPEngineCurlBase::createSharedLocks();
    m_httpModule = HTTPModule::getInstance();
}

void InstancesManager::createHttpSettings()
{
    m_httpModule->setProxy(m_proxy);
    m_httpModule->setCertificateAuthorityFile(m_certificateAuthorityFile);
}

void InstancesManager::createHttpEngineOptions()
{
    const int32_t engineId = m_httpModule->getFactory()->getDefaultEngineId(0);
    // Any non-zero flag turns the environment proxy on: 0 gives false, 1 and 2 both give true.
    const bool useEnvironmentProxy = m_httpEngineFlag != 0;
    // Fixed to true rather than read from the settings, so the system settings can choose the
    // authority file but cannot switch validation off here.
    const bool validateCertificates = true;
    m_httpModule->setEngineOption(static_cast<uint32_t>(engineId),
                                  HTTPEngineConfiguration::UseEnvironmentProxy, &useEnvironmentProxy);
    m_httpModule->setEngineOption(static_cast<uint32_t>(engineId),
                                  HTTPEngineConfiguration::CertificateValidation, &validateCertificates);
}

// Uses the same default engine id as createHttpEngineOptions, so the options set there apply to
// the engine this client is given.
void InstancesManager::createHttpInternalClient()
{
    m_httpInternalClient =
        AVU_NEW HttpInternalClient(static_cast<uint32_t>(m_httpModule->getFactory()->getDefaultEngineId(0)));
}

void InstancesManager::destroyHttpInternalClient()
{
    AVU_DELETE(m_httpInternalClient);
}

// Only stops the engines; the module itself stays until the internal client and the scheduler are
// gone.
void InstancesManager::stopHttpEngines()
{
    if (m_httpModule)
        m_httpModule->stopEngines();
}

void InstancesManager::destroyHttpModule()
{
    if (m_httpModule)
        m_httpModule->release();
    // Cleared after the release, so a repeated call, or a late stopHttpEngines, finds null and
    // does nothing.
    m_httpModule = nullptr;
}

void InstancesManager::destroyHttpSharedLocks()
{
    HTTPEngineCurlBase::freeSharedLocks();
}

} // namespace avuservices
