#include "avuservices/serviceData/configInfo.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/serviceData/fieldLimits.hpp"

#include <strings.h>

namespace avuservices
{
namespace
{

void addDefaultResource(Map<String, ConfigInfoResource>& map, const char* key, const char* name,
                        const char* path, int32_t version)
{
    ConfigInfoResource resource;
    resource.name = name;
    resource.url = getServicesBaseUrlTemplate() + path;
    resource.version = version;
    map[String(key)] = resource;
}

// The text of a string member, an empty text for any other kind of value or for a text longer
// than its kind can need (logged).
String configText(const JsonReader& member, FieldKind kind)
{
    if (!member.isTypeString())
        return String();
    const String value = member.getValueString();
    return fitsField(value, kind, member.getName(), LogCategory::Configuration) ? value : String();
}

// A member name the configuration stores as a key: no longer than a name can need.
bool isConfigKey(const String& name)
{
    return fitsField(name, FieldKind::Name, name, LogCategory::Configuration);
}

// The "name" and "url" texts of an element; any other member is logged (Info) after `unused`.
void readNameAndUrl(const JsonReader& element, const char* unused, String& name, String& url)
{
    for (const JsonReader& member : element.getItems())
    {
        const String key = member.getName();
        if (key == "name")
            name = configText(member, FieldKind::Name);
        else if (key == "url")
            url = configText(member, FieldKind::Address);
        else
            AVU_LOG(Info, Configuration, unused << key.left(64));
    }
}

bool startsWithIgnoreCase(const String& text, const char* prefix)
{
    const size_t length = std::char_traits<char>::length(prefix);
    return text.getLength() >= length && strncasecmp(text.getUtf8(), prefix, length) == 0;
}

} // namespace

bool isSecureConfiguredAddress(const String& name, const String& url)
{
    const bool websocket = name.compare(String("websocket/server")) == 0;
    if (startsWithIgnoreCase(url, websocket ? "wss://" : "https://"))
        return true;
    AVU_LOG(Error, Configuration,
            "ConfigInfo: the address of '" << name << "' is not " << (websocket ? "wss" : "https")
                                           << ": it is ignored, so that the session ticket never travels "
                                              "in clear.");
    return false;
}

bool ConfigInfoResource::parseJson(const JsonReader& element)
{
    bool hasName = false;
    bool hasUrl = false;
    bool hasVersion = false;
    for (const JsonReader& member : element.getItems())
    {
        const String key = member.getName();
        if (key == "name" && member.isTypeString())
        {
            name = member.getValueString();
            hasName = true;
            // Refused at once: the element is not printed whole into the log below.
            if (!fitsField(name, FieldKind::Name, key, LogCategory::Configuration))
                return false;
        }
        else if (key == "url" && member.isTypeString())
        {
            url = member.getValueString();
            hasUrl = true;
            if (!fitsField(url, FieldKind::Address, key, LogCategory::Configuration))
                return false;
        }
        else if (key == "version" && member.isTypeNumber())
        {
            version = member.getValueInt();
            hasVersion = true;
        }
    }
    if (hasName && hasUrl && hasVersion)
        return true;
    StringStream missing;
    if (!hasName)
        missing << "name, ";
    if (!hasUrl)
        missing << "url, ";
    if (!hasVersion)
        missing << "version, ";
    AVU_LOG(Error, Configuration,
            "ConfigInfoResource: Could not find the following JSON member(s): "
                << missing.getString() << " from: " << element.renderContent(0));
    return false;
}

ConfigInfo::ConfigInfo()
{
    addDefaultResource(resources, "config", "config", "/applications/{applicationId}/configuration", 1);
    addDefaultResource(resources, "profiles/sessions", "profiles/sessions", "/profiles/sessions", 2);
    addDefaultResource(resources, "users", "users", "/users", 2);
    addDefaultResource(resources, "policies", "policies", "/policies", 2);
    addDefaultResource(gatewayResources, "applications", "config",
                       "/applications/{applicationId}/configuration", 1);
    addDefaultResource(gatewayResources, "sessions", "profiles/sessions", "/profiles/sessions", 2);
    addDefaultResource(gatewayResources, "users", "users", "/users", 2);
    addDefaultResource(gatewayResources, "policies", "policies", "/policies", 2);
}

bool ConfigInfo::parseJson(const JsonReader& root)
{
    if (!root.isTypeObject() || root.getItemsCount() != 1)
        return false;
    for (const JsonReader& member : root.getItems())
        if (member.getName() == "configuration" && member.isTypeObject())
            for (const JsonReader& section : member.getItems())
                readSection(section);
    return true;
}

void ConfigInfo::readSection(const JsonReader& member)
{
    const String key = member.getName();
    const bool isObject = member.isTypeObject();
    const bool isArray = member.isTypeArray();
    if (key == "platformConfig" && isObject)
        for (const JsonReader& value : member.getItems())
        {
            if (isConfigKey(value.getName()))
                platformConfig[value.getName()] = configText(value, FieldKind::Address);
        }
    else if (key == "resources" && isArray)
        readResources(member, resources);
    else if (key == "legacyUrls" && isArray)
        readLegacyUrls(member);
    else if (key == "sandboxes" && isArray)
        readSandboxes(member);
    else if (key == "orviaServices" && isArray)
        readOrviaServices(member);
    else if (key == "punch" && isObject)
        readPunch(member);
    else if (key == "sdkConfig" && isObject)
        readSdkConfig(member);
    else if (key == "featuresSwitches" && isArray)
        readFeatureSwitches(member);
    else if (key == "gatewayResources" && isArray)
        downloadedGatewayResources += readResources(member, gatewayResources);
}

size_t ConfigInfo::readResources(const JsonReader& list, Map<String, ConfigInfoResource>& target)
{
    size_t stored = 0;
    for (const JsonReader& element : list.getItems())
    {
        ConfigInfoResource resource;
        if (resource.parseJson(element) && isSecureConfiguredAddress(resource.name, resource.url))
        {
            target[resource.name] = resource;
            ++stored;
        }
    }
    return stored;
}

void ConfigInfo::readLegacyUrls(const JsonReader& list)
{
    for (const JsonReader& element : list.getItems())
    {
        String name;
        String url;
        readNameAndUrl(element, "ParseLegacyUrls: ignoring the following JSON member: ", name, url);
        if (name.isEmpty() || url.isEmpty())
            AVU_LOG(Warning, Configuration,
                    "Mandatory parameters in the Online Configuration 'legacyUrls' couldn't be found.");
        else if (isSecureConfiguredAddress(name, url))
            legacyUrls[name] = url;
    }
}

void ConfigInfo::readSandboxes(const JsonReader& list)
{
    for (const JsonReader& element : list.getItems())
    {
        String name;
        Map<String, String> attributes;
        for (const JsonReader& member : element.getItems())
        {
            const String key = member.getName();
            if (key == "name")
                name = configText(member, FieldKind::Name);
            else if (key == "friendlyName" || key == "url")
                attributes[key] = configText(member, key == "url" ? FieldKind::Address : FieldKind::Name);
            else
                AVU_LOG(Info, Configuration, "Unused json field for sandboxes category: " << key.left(64));
        }
        if (name.isEmpty())
            AVU_LOG(Error, Configuration, "Sandbox name unset");
        else
            sandboxes[name] = attributes;
    }
}

void ConfigInfo::readOrviaServices(const JsonReader& list)
{
    for (const JsonReader& element : list.getItems())
    {
        String name;
        String url;
        readNameAndUrl(element, "Unused json field for OrviaServices catgory: ", name, url);
        if (name.isEmpty())
            AVU_LOG(Error, Configuration, "Orvia service url is missing a name.");
        else
            orviaServices[name] = url;
    }
}

void ConfigInfo::readPunch(const JsonReader& object)
{
    for (const JsonReader& member : object.getItems())
    {
        if (!isConfigKey(member.getName()))
            continue;
        if (member.isTypeString())
        {
            if (fitsField(member.getValueString(), FieldKind::Address, member.getName(),
                          LogCategory::Configuration))
                punch[member.getName()] = member.getValueString();
        }
        else if (member.isTypeNull())
            punch[member.getName()] = String();
        else
            AVU_LOG(Info, Configuration, "ConfigInfo: Field '" << member.getName() << "' is ignored.");
    }
}

void ConfigInfo::readSdkConfig(const JsonReader& object)
{
    for (const JsonReader& member : object.getItems())
    {
        const String key = member.getName();
        const int32_t value = member.isTypeNumber() ? member.getValueInt() : 0;
        if (key == "timeoutSec")
            timeoutSec = value;
        else if (key == "keepAliveTimeoutMin")
            keepAliveTimeoutMin = value;
        else if (key == "ticketTTL")
            ticketTTL = value;
        else if (key != "lspPort" && key != "httpSafetySleepTime")
            AVU_LOG(Info, Configuration, "Unused json field for SDKConfig category: " << key.left(64));
    }
}

void ConfigInfo::readFeatureSwitches(const JsonReader& list)
{
    for (const JsonReader& element : list.getItems())
    {
        String name;
        bool value = false;
        for (const JsonReader& member : element.getItems())
        {
            const String key = member.getName();
            if (key == "name")
                name = configText(member, FieldKind::Name);
            else if (key == "value")
                value = member.isTypeBool() && member.getValueBool();
            else
                AVU_LOG(Info, Configuration,
                        "Unused json field for FeatureSwitch category: " << key.left(64));
        }
        if (name.isEmpty())
            AVU_LOG(Error, Configuration, "The feature switch has no name");
        else
            featureSwitchStates[name] = value;
    }
}

} // namespace avuservices
