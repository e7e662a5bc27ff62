#pragma once

// The facade's configuration client: it downloads the application's online configuration once a
// player is logged in and answers the other services' questions about it (resource addresses,
// legacy addresses, platform values, platform services, sandboxes, NAT-punch addresses and the
// 24 feature switches). Before any download it answers from the configuration's defaults. The
// configuration is a counted, read-only snapshot that each download replaces whole; the switch
// word is replaced in one atomic store.

#include "avuservices/http/urlInfo.hpp"
#include "avuservices/log/logTypes.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/serviceData/configInfo.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace avuservices
{

class JobManager;

// A configuration as the client holds it: never changed once stored.
class ConfigSnapshot final : public RefCountedObject
{
public:
    explicit ConfigSnapshot(const ConfigInfo& configuration) : info(configuration) {}
    const ConfigInfo info;
};

class ConfigurationClient final : public ServiceClient
{
public:
    ConfigurationClient(ServiceHub& facade, const String& applicationId);
    ~ConfigurationClient() override;

    const String& getApplicationId() const noexcept { return m_applicationId; }

    // Downloads the configuration (one request at a time); without a valid session the result
    // has already failed with 258.
    AsyncResult<int32_t> requestConfig();

    // A resource's address for the interface version this library speaks: "{env}" becomes the
    // environment's prefix, "{version}" "v" and `version` (a different configured version is
    // logged). Looked up among the gateway resources; a missing one is logged and gives "".
    String getResourceUrl(const String& name, uint32_t version) const;
    // The legacy address with "{env}" filled; a missing one is logged and gives "".
    String getLegacyUrl(const String& name) const;
    // The stored texts; a missing one is logged and gives "".
    String getPlatformConfig(const String& key) const;
    String getPunchUrl(const String& key) const;
    String getOrviaServiceUrl(const String& name) const;
    // The "url" of the sandbox of that name, else of the first (in name order) whose friendly
    // name is exactly `name`; the walk stops at a sandbox without a friendly name.
    String getSandboxUrl(const String& name) const;
    // The "orviaGameCode" value, or "" without a log line.
    String getOrviaGameCode() const;
    // Whether `url` addresses the services themselves, so that it may receive the session's
    // ticket: the https scheme, and the host (ASCII letter case ignored) and port (443 when none)
    // of one of the configured resource addresses.
    bool isServiceAddress(const URLInfo& url) const;

    // The current configuration (the defaults before any download).
    SmartPointer<const ConfigSnapshot> getConfigInfo() const;
    bool isConfigReceived() const noexcept { return m_isConfigReceived.load(); }
    // Stores a configuration whole and marks it received (the switches are left as they are).
    void setConfigInfo(const ConfigInfo& configuration);
    // Recomputes the switch word from the stored configuration: each of the 24 switches from its
    // entry (a missing one is logged and off), ContentFiltering always off, bits 24 to 31 kept.
    void updateFeatureSwitches();

    uint32_t getFeatureSwitches() const noexcept { return m_featureSwitches.load(); }
    bool isFeatureSwitchOn(FeatureSwitchId id) const noexcept
    {
        return (getFeatureSwitches() >> static_cast<uint32_t>(id) & 1u) != 0;
    }
    // Whether a service request may go out: Everything and the service's own switch both on;
    // otherwise a Warning in the service's category and code 2 in `refusal`.
    bool allowsService(FeatureSwitchId id, LogCategory category, ErrorDetails& refusal) const;

private:
    String fillEnvironment(const String& url) const;

    JobManager* m_jobManager;
    std::atomic<bool> m_isConfigReceived{false};
    mutable std::mutex m_configLock;
    SmartPointer<const ConfigSnapshot> m_configInfo;
    String m_applicationId;
    std::atomic<uint32_t> m_featureSwitches{0xFFFFFFFFu};
};

// The configuration request's address: the resource "applications" at version 1 with
// "{applicationId}" filled (left as it is without an initialised library).
String getApplicationUrl(ServiceHub& facade);
// The resource "profiles/entities" at version 1 with "{profileId}" filled.
String getProfileEntitiesUrl(ServiceHub& facade, const String& profileId);
// The resources "sessions" and "users" at version 2.
String getSessionsUrl(ServiceHub& facade);
String getUsersUrl(ServiceHub& facade);

// The space id a request body carries: the given one when it is a valid GUID text (36 characters,
// dashes at 8, 13, 18 and 23, not all zeros), else the configured "spaceId" of the facade.
String resolveSpaceId(ServiceHub& facade, const String& spaceId);

} // namespace avuservices
