#include "avuservices/serviceData/eventInfo.hpp"

#include "avuservices/chrono/clockServer.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/configInfoEvents.hpp"
#include "avuservices/types/dateTime.hpp"

#include <cmath>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace avuservices
{
namespace
{

int64_t localCalendarNs()
{
    return static_cast<int64_t>(std::time(nullptr)) * 1000000000ll;
}

// The library's server clock once synchronised, or null.
ClockServer* synchronisedServerClock()
{
    ClockServer* clock = ClockServer::findLibraryClock();
    return clock && clock->isSynchronised() ? clock : nullptr;
}

// Indexed by the record's type number.
const char* const kClassNames[] = {
    "EventInfoAchievementUnlock", "EventInfoPlayerAchievement", "EventInfoGameStart",
    "EventInfoPlayerStart",       "EventInfoContextStart",      "EventInfoContextStop",
    "EventInfoPlayerStat",        "EventInfoGameLocalization",  "EventInfoGameProgression",
    "EventInfoPlayerProgression", "EventInfoPlayerDlc",         "EventInfoCustom"};
// The wording of these lines is what log searches already look for, misspelling included.
const char* const kBuildFailures[] = {"Couldn't build an EventInfoAchievementUnlock structure from: ",
                                      "Couldn't build an EventInfoPlayerAchievement structure from: ",
                                      "Couldn't build an EventInfoGameStart structure from: ",
                                      "Couldn't build an EventInfoPlayerStart structure from: ",
                                      "Couldn't build an EventInfoContextStart structure from : ",
                                      "Couldn't build an EventInfoContextStop structure from : ",
                                      "Couldn't build an EventInfoPlayerStat structure from : ",
                                      "Couldn't build an EventInfLocalization structure from : ",
                                      "Couldn't build an EventInfoGameProgression structure from: ",
                                      "Couldn't build an EventInfoPlayerProgression structure from: ",
                                      "Couldn't build an EventInfoPlayerDlc structure from: ",
                                      "Couldn't build an EventInfoCustom structure from : "};

const char* className(uint32_t type)
{
    return type < sizeof(kClassNames) / sizeof(kClassNames[0]) ? kClassNames[type] : "EventInfoBase";
}

// Bit i of `found` stands for the i-th name; every missing one is logged in one line.
bool checkMembers(const char* owner, uint32_t found, std::initializer_list<const char*> names,
                  const JsonReader& reader)
{
    StringStream missing;
    bool anyMissing = false;
    uint32_t bit = 1;
    for (const char* name : names)
    {
        if ((found & bit) == 0)
        {
            missing << name << ", ";
            anyMissing = true;
        }
        bit <<= 1;
    }
    if (!anyMissing)
        return true;
    AVU_LOG(Error, Event,
            owner << ": Could not find the following JSON member(s): " << missing.getString()
                  << " from: " << reader.renderContent(0));
    return false;
}

// The member of exactly that name (letter case included), or a reader without item.
JsonReader exactMember(const JsonReader& object, const char* name)
{
    for (const JsonReader& member : object.getItems())
        if (member.getName() == name)
            return member;
    return JsonReader(String());
}

bool readText(const JsonReader& member, String& out)
{
    if (!member.isTypeString())
        return false;
    out = member.getValueString();
    return true;
}

// A JSON number as unsigned 32 bits, as the writer puts them; other values wrap like the
// signed reading the server side does.
bool readUnsigned(const JsonReader& member, uint32_t& out)
{
    if (!member.isTypeNumber())
        return false;
    const double value = member.getValueDouble();
    if (value >= 0.0 && value < 4294967296.0)
        out = static_cast<uint32_t>(value);
    else
        out = static_cast<uint32_t>(member.getValueInt());
    return true;
}

// Whole seconds of an ISO 8601 date as nanoseconds since 1970; 0 before 1970 or unreadable.
uint64_t readCreatedDate(const String& value)
{
    const DateTime date = DateTimeHelper::parseISO8601(value);
    if (!date.isValid())
        return 0;
    const uint64_t julian = date.toJulianMilliseconds();
    if (julian < kUnixEpochJulianMilliseconds)
        return 0;
    return (julian - kUnixEpochJulianMilliseconds) / 1000ull * 1000000000ull;
}

} // namespace

String formatCreatedDate(uint64_t timestampNs)
{
    const std::time_t seconds = static_cast<std::time_t>(timestampNs / 1000000000ull);
    std::tm broken{};
    gmtime_r(&seconds, &broken);
    return DateTimeHelper::formatISO8601(DateTime(broken), 1, 1);
}

EventInfoBase::EventInfoBase(uint32_t type, const String& name) : m_type(type), m_name(name)
{
    if (ClockServer* clock = synchronisedServerClock())
    {
        m_localTimestamp = false;
        m_timestamp = clock->getTime();
    }
    else
    {
        m_localTimestamp = true;
        m_timestamp = static_cast<uint64_t>(localCalendarNs());
    }
}

void EventInfoBase::setTimestamp(uint64_t timestamp) noexcept
{
    if (m_localTimestamp)
        m_timestamp = timestamp;
}

void EventInfoBase::restoreTimestamp(uint64_t timestamp, bool local) noexcept
{
    m_timestamp = timestamp;
    m_localTimestamp = local;
}

EventInfoBase::EventInfoBase(const EventInfoBase& other)
    : RefCountedObject(), seqId(other.seqId), contexts(other.contexts), obj(other.obj), m_type(other.m_type),
      m_name(other.m_name), m_timestamp(other.m_timestamp), m_localTimestamp(other.m_localTimestamp)
{
}

String EventInfoBase::getEventName() const
{
    return m_type == 11 ? "custom." + getTypeName() : getTypeName();
}

JsonWriter EventInfoBase::toJson(const ConfigInfoEvents* configuration) const
{
    const String eventName = getEventName();
    String written = eventName;
    if (configuration)
    {
        const auto configured = configuration->tags.find(eventName);
        if (configured != configuration->tags.end())
            written = *configured;
    }
    if (written != eventName)
        AVU_LOG(Warning, Event,
                "Event Name does not match with server configuration: " << eventName << " (client) versus "
                                                                        << written << " (server)");
    JsonWriter record;
    record.addItemToObject("type", written);
    record.addItemToObject("createdDate", formatCreatedDate(m_timestamp));
    record.addItemToObject("seqId", seqId);
    JsonWriter contextIds(JsonWriter::Type_Array);
    for (int context : contexts)
        contextIds.addItemToArray(context);
    record.addItemToObject("contexts", contextIds);
    if (obj.isTypeObject() && obj.renderContent(0) != "{}")
        record.addItemToObject("obj", obj);
    if (hasTypeData())
        record.addItemToObject("typeData", getTypeData());
    return record;
}

void EventInfoBase::writeText(StringStream& stream) const
{
    stream << "\n>>>> Event [BEGIN] <<<<\n"
           << "Name: " << getTypeName() << "\n"
           << "Type: " << static_cast<int32_t>(m_type) << "\n"
           << "Timestamp: " << formatCreatedDate(m_timestamp) << "\n"
           << "Sequence:" << seqId << "\n"
           << "\n>>>> Event [END] <<<<\n";
}

bool EventInfoBase::parseJson(const JsonReader& object)
{
    enum : uint32_t
    {
        kType = 1,
        kCreatedDate = 2,
        kSeqId = 4,
        kContexts = 8
    };
    uint32_t found = 0;
    bool typeDataFound = false;
    for (const JsonReader& member : object.getItems())
    {
        const String name = member.getName();
        if (name == "type" && member.isTypeString())
        {
            m_name = member.getValueString();
            found |= kType;
        }
        else if (name == "createdDate" && member.isTypeString())
        {
            m_timestamp = readCreatedDate(member.getValueString());
            m_localTimestamp = false;
            found |= kCreatedDate;
        }
        else if (name == "seqId" && readUnsigned(member, seqId))
            found |= kSeqId;
        else if (name == "contexts" && member.isTypeArray())
        {
            // Only an array of numbers counts; its leading numbers are kept all the same.
            bool allNumbers = true;
            contexts.clear();
            for (const JsonReader& element : member.getItems())
            {
                if (!element.isTypeNumber())
                {
                    allNumbers = false;
                    break;
                }
                contexts.push_back(element.getValueInt());
            }
            if (allNumbers)
                found |= kContexts;
        }
        else if (name == "obj" && member.isTypeObject())
            obj = JsonReader(member.renderContent(0));
        else if (name == "typeData" && member.isTypeObject())
        {
            if (!hasTypeData())
            {
                AVU_LOG(Info, Event,
                        "EventInfoBase parseJson: Current type of event does not have typeData information. "
                        "Ignoring 'typeData' JSON member");
                continue;
            }
            typeDataFound = true;
            if (!parseTypeData(member))
            {
                AVU_LOG(Error, Event,
                        "EventInfoBase parseJson: Error while parsing typeData from: "
                            << member.renderContent(0));
                return false;
            }
        }
    }
    if (hasTypeData() && !typeDataFound)
    {
        AVU_LOG(Error, Event,
                "EventInfoBase parseJson: Couldn't find typeData field, despite requested by the type of the "
                "current event");
        return false;
    }
    return checkMembers("EventInfoBase", found, {"type", "createdDate", "seqId", "contexts"}, object);
}

SmartPointer<EventInfoBase> EventInfoBase::fromJson(const JsonReader& object)
{
    const JsonReader type = exactMember(object, "type");
    if (!type.isTypeString())
    {
        AVU_ASSERT(false, "Wrong JsonValue");
        AVU_LOG(Error, Event, "JSON value does not match an event structure. Parsing not done");
        return SmartPointer<EventInfoBase>();
    }
    const String typeName = type.getValueString();
    const char* const name = typeName.getUtf8();
    SmartPointer<EventInfoBase> record;
    if (std::strncmp(name, "custom", 6) == 0)
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoCustom(EventInfoCustom::FromJson()));
    else if (typeName == "context.start")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoContextStart(String(), String(), 0));
    else if (typeName == "context.stop")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoContextStop(String(), String(), 0, 0));
    else if (typeName == "achievement.unlock")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoAchievementUnlock(0));
    else if (typeName == "player.achievement")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoPlayerAchievement(0));
    else if (typeName == "game.start")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoGameStart(String(), String(), String()));
    else if (typeName == "player.start")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoPlayerStart());
    else if (typeName == "player.progression")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoPlayerProgression(String(), String()));
    else if (typeName == "player.dlc")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoPlayerDlc(List<DlcInfo>()));
    else if (typeName == "game.localization")
        record =
            SmartPointer<EventInfoBase>(AVU_NEW EventInfoGameLocalization(String(), 0, String(), String()));
    else if (typeName == "game.progression")
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoGameProgression(String(), String()));
    else if (std::strncmp(name, "player.stat.", 12) == 0)
        record = SmartPointer<EventInfoBase>(AVU_NEW EventInfoPlayerStat(String(), 0.0));
    else
    {
        AVU_LOG(Error, Event, "The event type specified does not match any valid types: " << typeName);
        return SmartPointer<EventInfoBase>();
    }
    // Starts from the kind's defaults: no custom data, no contexts, unnumbered.
    record->obj = JsonReader(String("{}"));
    record->m_name = String();
    if (!record->parseJson(object))
    {
        const uint32_t kind = record->getType();
        if (kind == 3)
        {
            AVU_LOG(Error, Event, kBuildFailures[kind] << object.renderContent(0));
            AVU_ASSERT(false, "Parsing the JSON value failed.");
        }
        else
        {
            AVU_ASSERT(false, kBuildFailures[kind] << object.renderContent(0));
            AVU_LOG(Error, Event, kBuildFailures[kind] << object.renderContent(0));
        }
        return SmartPointer<EventInfoBase>();
    }
    return record;
}

#define AVU_EVENT_CLONE(Kind)                                                                                \
    EventInfoBase* Kind::clone() const                                                                       \
    {                                                                                                        \
        return AVU_NEW Kind(*this);                                                                          \
    }
AVU_EVENT_CLONE(EventInfoAchievementUnlock)
AVU_EVENT_CLONE(EventInfoPlayerAchievement)
AVU_EVENT_CLONE(EventInfoGameStart)
AVU_EVENT_CLONE(EventInfoPlayerStart)
AVU_EVENT_CLONE(EventInfoContextStart)
AVU_EVENT_CLONE(EventInfoContextStop)
AVU_EVENT_CLONE(EventInfoPlayerStat)
AVU_EVENT_CLONE(EventInfoGameLocalization)
AVU_EVENT_CLONE(EventInfoGameProgression)
AVU_EVENT_CLONE(EventInfoPlayerProgression)
AVU_EVENT_CLONE(EventInfoPlayerDlc)
AVU_EVENT_CLONE(EventInfoCustom)
#undef AVU_EVENT_CLONE

int32_t EventInfoContextStart::applyContext(EventContexts& contexts)
{
    if (contextType.isEmpty() || contextName.isEmpty())
    {
        AVU_LOG(Error, Event,
                "The context name or context type in EventInfoContextStart should not be empty.");
        return 5;
    }
    uint32_t id = 0;
    const int32_t result = contexts.addContext(contextType, contextName, id);
    if (result == 0)
        contextId = id;
    return result;
}

int32_t EventInfoContextStop::applyContext(EventContexts& contexts)
{
    uint32_t id = 0;
    uint32_t duration = 0;
    const int32_t result = contexts.removeContext(contextType, contextName, id, duration);
    if (result == 0)
    {
        contextId = id;
        contextDuration = duration;
    }
    return result;
}

bool EventInfoAchievementUnlock::parseTypeData(const JsonReader& typeData)
{
    const uint32_t found = readUnsigned(exactMember(typeData, "achievementId"), achievementId) ? 1u : 0u;
    return checkMembers(className(getType()), found, {"achievementId"}, typeData);
}

bool EventInfoGameStart::parseTypeData(const JsonReader& typeData)
{
    uint32_t found = 0;
    found |= readText(exactMember(typeData, "machineId"), machineId) ? 1u : 0u;
    found |= readText(exactMember(typeData, "buildVersion"), buildVersion) ? 2u : 0u;
    found |= readText(exactMember(typeData, "gameVersion"), gameVersion) ? 4u : 0u;
    return checkMembers(className(getType()), found, {"machineId", "buildVersion", "gameVersion"}, typeData);
}

bool EventInfoPlayerStart::parseTypeData(const JsonReader& typeData)
{
    populations.clear();
    if (!typeData.isTypeObject())
    {
        AVU_LOG(Error, Event, "A/B testing JSON parsing failed: " << typeData.renderContent(0));
        return true;
    }
    const List<JsonReader> members = typeData.getItems();
    if (members.empty())
    {
        AVU_LOG(Warning, Event, "Population configuration is missing? " << typeData.renderContent(0));
        return true;
    }
    if (members.front().getName() != "abtesting")
    {
        AVU_LOG(Warning, Event, "Population configuration wrong: " << typeData.renderContent(0));
        return true;
    }
    for (const JsonReader& mapping : members.front().getItems())
    {
        const String whole = mapping.getName();
        // Exactly one "." splits the member's name into the subject and the population.
        const char* const dot = std::strchr(whole.getUtf8(), '.');
        String rest = whole;
        const String subject = String::split(rest, ".");
        if (!dot || std::strchr(dot + 1, '.') != nullptr)
        {
            AVU_LOG(Warning, Event, "Unexpected JSON format. Ignoring mapping: " << mapping.renderContent(0));
            continue;
        }
        PopulationInfo population;
        population.subject = subject;
        population.name = rest;
        populations.push_back(population);
    }
    return true;
}

bool EventInfoContextStart::parseTypeData(const JsonReader& typeData)
{
    uint32_t found = 0;
    found |= readText(exactMember(typeData, "contextType"), contextType) ? 1u : 0u;
    found |= readText(exactMember(typeData, "contextName"), contextName) ? 2u : 0u;
    found |= readUnsigned(exactMember(typeData, "contextId"), contextId) ? 4u : 0u;
    return checkMembers(className(getType()), found, {"contextType", "contextName", "contextId"}, typeData);
}

bool EventInfoContextStop::parseTypeData(const JsonReader& typeData)
{
    uint32_t found = 0;
    found |= readText(exactMember(typeData, "contextType"), contextType) ? 1u : 0u;
    found |= readText(exactMember(typeData, "contextName"), contextName) ? 2u : 0u;
    found |= readUnsigned(exactMember(typeData, "contextDuration"), contextDuration) ? 4u : 0u;
    found |= readUnsigned(exactMember(typeData, "contextId"), contextId) ? 8u : 0u;
    return checkMembers(className(getType()), found,
                        {"contextType", "contextName", "contextDuration", "contextId"}, typeData);
}

bool EventInfoPlayerStat::parseTypeData(const JsonReader& typeData)
{
    const JsonReader member = exactMember(typeData, "value");
    const bool found = member.isTypeNumber();
    if (found)
        value = member.getValueDouble();
    return checkMembers(className(getType()), found ? 1u : 0u, {"value"}, typeData);
}

bool EventInfoGameLocalization::parseTypeData(const JsonReader& typeData)
{
    uint32_t found = 0;
    found |= readText(exactMember(typeData, "platformLocale"), platformLocale) ? 1u : 0u;
    found |= readText(exactMember(typeData, "gameLanguage"), gameLanguage) ? 2u : 0u;
    const JsonReader subtitles = exactMember(typeData, "areSubtitlesEnabled");
    if (subtitles.isTypeBool())
    {
        subtitlesValue = subtitles.getValueBool() ? 0 : 1;
        found |= 4u;
    }
    found |= readText(exactMember(typeData, "subtitlesLanguage"), subtitlesLanguage) ? 8u : 0u;
    return checkMembers(className(getType()), found,
                        {"platformLocale", "gameLanguage", "areSubtitlesEnabled", "subtitlesLanguage"},
                        typeData);
}

bool EventInfoGameProgression::parseTypeData(const JsonReader& typeData)
{
    uint32_t found = 0;
    found |= readText(exactMember(typeData, "progressionType"), progressionType) ? 1u : 0u;
    found |= readText(exactMember(typeData, "progressionValue"), progressionValue) ? 2u : 0u;
    return checkMembers(className(getType()), found, {"progressionType", "progressionValue"}, typeData);
}

bool EventInfoPlayerDlc::parseTypeData(const JsonReader& typeData)
{
    const JsonReader list = exactMember(typeData, "dlcs");
    if (!list.isTypeArray())
        return checkMembers(className(getType()), 0, {"dlcs"}, typeData);
    dlcs.clear();
    for (const JsonReader& element : list.getItems())
    {
        DlcInfo dlc;
        if (readText(exactMember(element, "id"), dlc.id))
            dlcs.push_back(dlc);
        else
            checkMembers("DlcInfo", 0, {"id"}, element);
    }
    return true;
}

bool EventInfoCustom::parseTypeData(const JsonReader&)
{
    return true;
}

String EventInfoCustom::getTypeName() const
{
    const String& stored = getName();
    return stored.getLength() > 7 ? stored.substringFrom(7) : String();
}

JsonWriter EventInfoAchievementUnlock::getTypeData() const
{
    JsonWriter data;
    data.addItemToObject("achievementId", achievementId);
    return data;
}

JsonWriter EventInfoGameStart::getTypeData() const
{
    JsonWriter data;
    data.addItemToObject("machineId", machineId);
    data.addItemToObject("buildVersion", buildVersion);
    data.addItemToObject("gameVersion", gameVersion);
    return data;
}

JsonWriter EventInfoPlayerStart::getTypeData() const
{
    JsonWriter abtesting;
    for (const PopulationInfo& population : populations)
    {
        StringStream memberName;
        memberName << population.subject << "." << population.name;
        abtesting.addItemToObject(memberName.getString(), JsonWriter());
    }
    JsonWriter data;
    data.addItemToObject("abtesting", abtesting);
    return data;
}

JsonWriter EventInfoContextStart::getTypeData() const
{
    JsonWriter data;
    data.addItemToObject("contextType", contextType);
    data.addItemToObject("contextName", contextName);
    data.addItemToObject("contextId", contextId);
    return data;
}

JsonWriter EventInfoContextStop::getTypeData() const
{
    JsonWriter data;
    data.addItemToObject("contextType", contextType);
    data.addItemToObject("contextName", contextName);
    data.addItemToObject("contextDuration", contextDuration);
    data.addItemToObject("contextId", contextId);
    return data;
}

JsonWriter EventInfoPlayerStat::getTypeData() const
{
    JsonWriter data;
    data.addItemToObject("value", value);
    return data;
}

JsonWriter EventInfoGameLocalization::getTypeData() const
{
    JsonWriter data;
    data.addItemToObject("gameLanguage", gameLanguage);
    data.addItemToObject("areSubtitlesEnabled", subtitlesValue == 0);
    data.addItemToObject("subtitlesLanguage", subtitlesLanguage);
    data.addItemToObject("platformLocale", platformLocale);
    return data;
}

JsonWriter EventInfoGameProgression::getTypeData() const
{
    JsonWriter data;
    data.addItemToObject("progressionType", progressionType);
    data.addItemToObject("progressionValue", progressionValue);
    return data;
}

JsonWriter EventInfoPlayerDlc::getTypeData() const
{
    JsonWriter list(JsonWriter::Type_Array);
    for (const DlcInfo& dlc : dlcs)
    {
        JsonWriter entry;
        entry.addItemToObject("id", dlc.id);
        list.addItemToArray(entry);
    }
    JsonWriter data;
    data.addItemToObject("dlcs", list);
    return data;
}

JsonWriter EventInfoCustom::getTypeData() const
{
    return JsonWriter();
}

JsonWriter EventInfoContainer::getJson(const ConfigInfoEvents* configuration) const
{
    EventInfoBase* info = event.get();
    if (!info)
    {
        AVU_ASSERT(false, "Unexpected pointer state");
        AVU_LOG(Error, Event, "Returning empty JSON: No valid data to parse.");
        return JsonWriter();
    }
    return info->toJson(configuration);
}

void writeEventListText(StringStream& stream, const List<EventInfoContainer>& events)
{
    stream << "\n>>>> List<EventInfoContainer> [BEGIN] <<<<\n"
           << "Size: " << static_cast<uint64_t>(events.size()) << "\n---- Events [BEGIN] ----\n";
    size_t index = 0;
    for (const EventInfoContainer& container : events)
    {
        if (index == 10)
        {
            stream << static_cast<uint64_t>(events.size() - 10) << " more events in the list...";
            break;
        }
        if (const EventInfoBase* info = container.event.get())
            info->writeText(stream);
        ++index;
    }
    stream << "\n---- Events [END] ----\n"
           << "\n>>>> List<EventInfoContainer> [END] <<<<\n";
}

String PoppedEvents::getJson() const
{
    JsonWriter batch;
    batch.addItemToObject("gameSessionId", gameSessionId);
    batch.addItemToObject("playerSessionId", playerSessionId);
    batch.addItemToObject("areEventsOnline", areEventsOnline);
    JsonWriter list(JsonWriter::Type_Array);
    for (const EventInfoContainer& container : events)
        list.addItemToArray(container.getJson());
    batch.addItemToObject("eventsList", list);
    return batch.renderContent(0);
}

bool PoppedEvents::parseJson(const JsonReader& object)
{
    enum : uint32_t
    {
        kGameSession = 1,
        kPlayerSession = 2,
        kOnline = 4,
        kEvents = 8
    };
    uint32_t found = 0;
    for (const JsonReader& member : object.getItems())
    {
        const String name = member.getName();
        if (name == "gameSessionId" && member.isTypeString())
        {
            gameSessionId = member.getValueString();
            found |= kGameSession;
        }
        else if (name == "playerSessionId" && member.isTypeString())
        {
            playerSessionId = member.getValueString();
            found |= kPlayerSession;
        }
        else if (name == "sessionIdTimestamp" && member.isTypeString())
        {
            AVU_LOG(Warning, Event,
                    "[avuservices::PoppedEvents::parseJson] Using a deprecated poppedEvents format.");
            gameSessionId = member.getValueString();
            found |= kGameSession | kPlayerSession;
        }
        else if (name == "areEventsOnline" && member.isTypeBool())
        {
            areEventsOnline = member.getValueBool();
            found |= kOnline;
        }
        else if (name == "eventsList" && member.isTypeArray())
        {
            for (const JsonReader& element : member.getItems())
            {
                EventInfoContainer container{EventInfoBase::fromJson(element)};
                if (container.event)
                    events.push_back(container);
                else
                    AVU_LOG(Error, Event,
                            "Couldn't build an EventInfo structure from : " << element.renderContent(0));
            }
            found |= kEvents;
        }
    }
    if (found == (kGameSession | kPlayerSession | kOnline | kEvents))
        return true;
    if (object.isTypeObject())
    {
        // Listed in the order the batch's readers have always used.
        StringStream missing;
        if ((found & kOnline) == 0)
            missing << "areEventsOnline, ";
        if ((found & kEvents) == 0)
            missing << "eventsList, ";
        if ((found & kGameSession) == 0)
            missing << "gameSessionId, ";
        if ((found & kPlayerSession) == 0)
            missing << "playerSessionId";
        AVU_LOG(Error, Event,
                "PoppedEvents: Could not find the following JSON member(s): "
                    << missing.getString() << " from: " << object.renderContent(0));
    }
    AVU_ASSERT(false, "Couldn't build a PoppedEvents structure from: " << object.renderContent(0));
    AVU_LOG(Error, Event, "Couldn't build a PoppedEvents structure from: " << object.renderContent(0));
    return false;
}

void rebaseEventTimestamps(List<EventInfoContainer>& events, int64_t localNs, uint64_t serverNs)
{
    const uint64_t shift = serverNs - static_cast<uint64_t>(localNs);
    for (EventInfoContainer& container : events)
        if (EventInfoBase* info = container.event.get(); info && info->isLocalTimestamp())
            info->setTimestamp(info->getTimestamp() + shift);
}

void rebaseEventTimestamps(List<EventInfoContainer>& events)
{
    const int64_t local = localCalendarNs();
    ClockServer* clock = ClockServer::findLibraryClock();
    // Only an initialised library has the clock: its absence is reported as a missing library.
    AVU_ASSERT(clock != nullptr, "InstancesManager is NULL");
    if (!clock)
        return;
    rebaseEventTimestamps(events, local, clock->getTime());
}

String getProgressionFieldName(uint32_t bit)
{
    switch (bit)
    {
        case 1:
            return "progressionType";
        case 2:
            return "progressionValue";
        default:
            return String();
    }
}

String getLocalizationFieldName(uint32_t bit)
{
    switch (bit)
    {
        case 1:
            return "platformLocale";
        case 2:
            return "gameLanguage";
        case 4:
            return "areSubtitlesEnabled";
        case 8:
            return "subtitlesLanguage";
        default:
            return String();
    }
}

} // namespace avuservices
