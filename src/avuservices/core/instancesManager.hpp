#pragma once

// The one process-wide object of the library: it owns the event log and every shared service,
// created in a fixed order at initialisation and destroyed in a fixed order at shutdown. It is
// counted: each successful `initialize` takes one reference.

#include "avuservices/chrono/clockServer.hpp"
#include "avuservices/core/settings.hpp"
#include "avuservices/log/eventLog.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/threads/threadVariable.hpp"
#include "avuservices/types/localeCodes.hpp"

#include <cstddef>

namespace avuservices
{

class ObjectThreadRoot;
class Scheduler;
class FacadesManager;
class PlatformNotificationDispatcher;
class EventManager;
class HttpInternalClient;
class HTTPModule;
class WebSocketReadWorker;

class InstancesManager final : public RefCountedObject
{
public:
    // One row per component, in creation order. A row whose component is not part of the library
    // yet has no functions and is skipped.
    struct ComponentRow
    {
        const char* name;
        void (InstancesManager::*create)();
        void (InstancesManager::*destroy)();
    };

    InstancesManager(const ApplicationSettings& application, const SystemSettings& system);
    ~InstancesManager() override;

    // Reports "InstancesManager is NULL" when there is no instance.
    static InstancesManager* getInstance();
    static InstancesManager* getInstancePointer() noexcept;
    static void createInstance(const ApplicationSettings& application, const SystemSettings& system);
    static void releaseInstanceStart();
    static bool releaseInstanceComplete();

    static const ComponentRow* getCreationTable(size_t& count) noexcept;
    static const ComponentRow* getTeardownTable(size_t& count) noexcept;
    // Where the locale is read from (the process environment by default).
    static void setEnvironmentReader(EnvironmentReader reader) noexcept;
    // The default locale code from LC_ALL, else LANG ("en_US.UTF-8" gives "EN-US").
    static String readDefaultLocaleCode();

    EventLog& getEventLog() noexcept { return m_eventLog; }
    ThreadVariableRegistry* getThreadVariableRegistry();
    ClockServer* getServerClock();
    Scheduler* getScheduler();
    // Null before creation and after teardown, without a report.
    Scheduler* findScheduler() const noexcept { return m_scheduler; }
    FacadesManager* getFacadesManager();
    PlatformNotificationDispatcher* getPlatformNotificationDispatcher();
    EventManager* getEventManager();
    HttpInternalClient* getHttpInternalClient();
    // The websocket reader, made and started with one thread on the first request.
    WebSocketReadWorker* getWebSocketReadWorker();

    // What the facade hands to the HTTP and websocket clients it makes: looked up at each use, so a
    // client that outlives the library finds nothing. The reader's look-up reports a missing
    // instance, the internal client's does not.
    static HttpInternalClient* findLibraryHttpInternalClient();
    static WebSocketReadWorker* findLibraryWebSocketReadWorker();

    // The event manager's configuration word (-1 until configured) and its text map.
    int32_t& getEventManagerValue();
    String lookupEventManagerText(const String& text);

    const String& getApplicationId() const noexcept { return m_applicationId; }
    const String& getApplicationBuildId() const noexcept { return m_applicationBuildId; }
    const String& getLocaleCode() const noexcept { return m_localeCode; }
    void setLocaleCode(const String& code) { m_localeCode = code; }
    int32_t getEnvironment() const noexcept { return m_environment; }
    const ProxyInfo& getProxy() const noexcept { return m_proxy; }
    const ThreadSettings& getThreadSettings() const noexcept { return m_threadSettings; }
    uint64_t getSessionRenewalFloorMs() const noexcept { return m_sessionRenewalFloorMs; }

    // True when the scheduler has nothing queued, waiting or running (no scheduler: idle).
    bool isSchedulerIdle();
    // Cancels every job (no scheduler: nothing).
    void cancelAllJobs();

private:
    static const ComponentRow s_creationTable[];
    static const ComponentRow s_teardownTable[];

    void createComponents();
    void destroyComponents();
    void logBanner(const ApplicationSettings& application);

    void createThreadVariableRegistry();
    void destroyThreadVariableRegistry();
    void createThreadRoots();
    void destroyThreadRoots();
    void createScheduler();
    void destroyScheduler();
    void createFacadesManager();
    void destroyFacadesManager();
    void createPlatformNotificationDispatcher();
    void destroyPlatformNotificationDispatcher();
    void createEventManager();
    void destroyEventManager();
    void createLocaleCode();
    void createServerClock();
    void destroyServerClock();
    void createHttpModule();
    void createHttpSettings();
    void createHttpEngineOptions();
    void createHttpInternalClient();
    void destroyHttpInternalClient();
    void stopHttpEngines();
    void destroyHttpModule();
    void destroyHttpSharedLocks();
    void stopWebSocketReadWorker();
    void destroyWebSocketReadWorker();

    int32_t m_environment;
    ThreadSettings m_threadSettings;
    EventLog m_eventLog;
    PlatformNotificationDispatcher* m_platformNotificationDispatcher = nullptr;
    String m_applicationId;
    FacadesManager* m_facadesManager = nullptr;
    Scheduler* m_scheduler = nullptr;
    ThreadVariableRegistry* m_threadVariableRegistry = nullptr;
    ProxyInfo m_proxy;
    uint8_t m_httpEngineFlag;
    HttpInternalClient* m_httpInternalClient = nullptr;
    HTTPModule* m_httpModule = nullptr;
    String m_certificateAuthorityFile;
    uint64_t m_sessionRenewalFloorMs;
    WebSocketReadWorker* m_webSocketReadWorker = nullptr;
    ClockServer* m_serverClock = nullptr;
    String m_applicationBuildId;
    String m_localeCode;
    String m_eventManagerText;
    String m_eventManagerJson;
    EventManager* m_eventManager = nullptr;
    bool m_threadRootsCreated = false;
};

} // namespace avuservices
