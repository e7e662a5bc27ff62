#include "avuservices/serviceData/eventInfo.hpp"

#include "avuservices/chrono/clockServer.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/dateTime.hpp"

#include <ctime>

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

String formatCreatedDate(uint64_t timestampNs)
{
    const std::time_t seconds = static_cast<std::time_t>(timestampNs / 1000000000ull);
    std::tm broken{};
    gmtime_r(&seconds, &broken);
    return DateTimeHelper::formatISO8601(DateTime(broken), 1, 1);
}

} // namespace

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

JsonWriter EventInfoContainer::getJson() const
{
    JsonWriter record;
    EventInfoBase* info = event.get();
    if (!info)
    {
        AVU_ASSERT(false, "Unexpected pointer state");
        AVU_LOG(Error, Event, "Returning empty JSON: No valid data to parse.");
        return record;
    }
    record.addItemToObject("type", info->getName());
    record.addItemToObject("createdDate", formatCreatedDate(info->getTimestamp()));
    record.addItemToObject("seqId", info->seqId);
    JsonWriter contexts(JsonWriter::Type_Array);
    for (int context : info->contexts)
        contexts.addItemToArray(context);
    record.addItemToObject("contexts", contexts);
    if (info->obj.isValid() && info->obj.renderContent(0) != "{}")
        record.addItemToObject("obj", info->obj);
    if (info->hasTypeData())
        record.addItemToObject("typeData", info->getTypeData());
    return record;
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
