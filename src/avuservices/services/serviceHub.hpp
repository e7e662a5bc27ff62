#pragma once

// The facade as its service clients and their jobs see it: the user's other clients, each made on
// first use, and the application's facts that every service request carries. The facade is the
// one implementation; the clients never reach the library's instance themselves.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class AuthenticationClient;
class ConfigurationClient;
class ConnectionClient;
class ConnectionJobs;
class EventClient;
class EventManager;
class HttpClient;
class MessagingClient;
class MessagingJobs;
class ProfileClient;
class SessionJobs;
class UserClient;
class UserJobs;
class WebSocketClient;

// The shortest wait between two renewals of a session unless the start-up sets another.
inline constexpr uint64_t kDefaultSessionRenewalFloorMs = 60000;

// What the application gave the library at initialisation.
struct ApplicationFacts
{
    // False without an initialised library: the texts are then empty and the environment 0.
    bool initialised = false;
    String applicationId;
    String applicationBuildId;
    int32_t environment = 0;
    // The library's locale code ("en-US"), sent with the requests whose answers are localised.
    String localeCode;
    // The shortest wait between two session renewals (the start-up's system setting).
    uint64_t sessionRenewalFloorMs = kDefaultSessionRenewalFloorMs;
};

class ServiceHub
{
public:
    virtual AuthenticationClient* getAuthenticationClient() = 0;
    virtual ConfigurationClient* getConfigurationClient() = 0;
    virtual ConnectionClient* getConnectionClient() = 0;
    virtual EventClient* getEventClient() = 0;
    virtual HttpClient* getHttpClient() = 0;
    virtual MessagingClient* getMessagingClient() = 0;
    virtual ProfileClient* getProfileClient() = 0;
    virtual UserClient* getUserClient() = 0;
    virtual WebSocketClient* getWebSocketClient() = 0;
    // The makers of the login, logout, session extension and configuration jobs, which live above
    // the clients that start them.
    virtual SessionJobs& getSessionJobs() = 0;
    // The makers of the user client's jobs, which live above the clients too.
    virtual UserJobs& getUserJobs() = 0;
    // The makers of the connection client's jobs and of the messaging client's.
    virtual ConnectionJobs& getConnectionJobs() = 0;
    virtual MessagingJobs& getMessagingJobs() = 0;
    // The library instance's event manager, shared by every facade; null without an instance.
    virtual EventManager* getEventManager() = 0;
    // Read at each call; a library that is not initialised is reported.
    virtual ApplicationFacts getApplicationFacts() = 0;

protected:
    ~ServiceHub() = default;
};

} // namespace avuservices
