#pragma once

// The application's online configuration as the library keeps it: platform values, REST resource
// addresses with their versions (the service requests use the gateway ones), legacy addresses,
// sandboxes, platform service addresses, NAT-punch addresses, a few library values and the
// feature-switch states. A value type: the configuration client keeps one as a counted snapshot,
// and each download builds a fresh one from the defaults and replaces it whole. Every map orders
// its keys without regard to ASCII letter case (the String order), keeping the spelling stored
// first.

#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

struct ConfigInfoResource
{
    // Reads one element of "resources" or "gatewayResources": true when it gave a "name" and a
    // "url" text and a "version" number (the missing ones are logged).
    bool parseJson(const JsonReader& element);

    String name;
    // May hold the placeholders "{env}", "{version}" and service ones such as "{applicationId}".
    String url;
    int32_t version = 0;
};

class ConfigInfo
{
public:
    // The address template of the services: "https://{env}" + host + "/{version}".
    ConfigInfo();

    // Adds what a configuration answer holds: entries it names replace those of the same key
    // (defaults included). False only when the root is not an object with exactly one member;
    // problems inside the sections are logged and skipped. An address whose scheme is not https
    // (wss for "websocket/server") is refused with an Error and not stored, and so is a name or a
    // value longer than its kind can need (fieldLimits.hpp).
    bool parseJson(const JsonReader& root);

    Map<String, String> platformConfig;
    Map<String, ConfigInfoResource> resources;
    Map<String, String> legacyUrls;
    Map<String, Map<String, String>> sandboxes;
    Map<String, String> orviaServices;
    Map<String, String> punch;
    Map<String, ConfigInfoResource> gatewayResources;
    int32_t timeoutSec = 0;
    int32_t keepAliveTimeoutMin = 0;
    int32_t ticketTTL = 10800000;
    Map<String, bool> featureSwitchStates;
    // The gateway entries the answer stored (0: the defaults alone, with which no service of
    // the application can be reached).
    size_t downloadedGatewayResources = 0;

private:
    void readSection(const JsonReader& member);
    // The number of entries stored.
    size_t readResources(const JsonReader& list, Map<String, ConfigInfoResource>& target);
    void readLegacyUrls(const JsonReader& list);
    void readSandboxes(const JsonReader& list);
    void readOrviaServices(const JsonReader& list);
    void readPunch(const JsonReader& object);
    void readSdkConfig(const JsonReader& object);
    void readFeatureSwitches(const JsonReader& list);
};

// True when the address may carry the session's ticket: "https://", or "wss://" for the
// websocket server (ASCII letter case ignored); otherwise logs an Error naming the entry.
bool isSecureConfiguredAddress(const String& name, const String& url);

// A page of a list request.
struct ResultRange
{
    ResultRange(int32_t first, int32_t count) : offset(first), limit(count) {}

    int32_t offset;
    int32_t limit;
};

} // namespace avuservices
