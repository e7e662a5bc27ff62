#include "avuservices/services/eventManager.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/eal.hpp"
#include "avuservices/serviceData/eventInfo.hpp"
#include "avuservices/types/dateTime.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

EventManager::EventManager(const String* modeText, const String* json, const String* buildId)
    : m_modeText(modeText), m_json(json), m_buildId(buildId), m_startTime(ClockSystem::getTime()),
      m_textsLock("avuservices::EventManager::EventManager", 0x20000000u),
      m_eventsLock("avuservices::EventManager::EventManager", 0x20000000u),
      m_setupLock("avuservices::EventManager::EventManager", 0x20000000u),
      m_sequenceLock("avuservices::EventManager::EventManager", 0x20000000u)
{
}

String EventManager::getStartTimeText() const
{
    const int64_t seconds = static_cast<int64_t>(m_startTime / kNanosecondsPerSecond);
    std::tm broken{};
    ealGmtimeS(&broken, &seconds);
    return DateTimeHelper::formatISO8601(DateTime(broken), 1, 1);
}

String EventManager::lookupText(const String& text)
{
    ScopedCS guard(m_textsLock);
    const auto found = m_texts.find(text);
    return found != m_texts.end() ? found->second : text;
}

void EventManager::setText(const String& key, const String& value)
{
    ScopedCS guard(m_textsLock);
    m_texts[key] = value;
}

void EventManager::setEventsConfiguration(const EventsConfiguration& configuration)
{
    m_eventsConfiguration.first = configuration.first;
    if (&configuration.values != &m_eventsConfiguration.values)
        m_eventsConfiguration.values = configuration.values;
    m_eventsConfiguration.last = configuration.last;
}

void EventManager::setGameSessionId(const String& sessionId)
{
    ScopedCS guard(m_eventsLock);
    if (!Guid::isValidText(m_gameSessionId, false))
        m_gameSessionId = sessionId;
}

String EventManager::getGameSessionId()
{
    ScopedCS guard(m_eventsLock);
    return m_gameSessionId;
}

bool EventManager::applyEventsConfig(const ConfigInfoEvents& configuration)
{
    uint32_t expected = kConfigNone;
    if (!m_eventsConfigState.compare_exchange_strong(expected, kConfigWriting, std::memory_order_acq_rel))
        return false;
    m_eventsConfig = configuration;
    m_eventsConfigState.store(kConfigPublished, std::memory_order_release);
    return true;
}

bool EventManager::isTagAllowed(const EventInfoBase& event) const
{
    if (event.getType() == 2 || event.getType() == 3)
        return true;
    const ConfigInfoEvents* configuration = getEventsConfig();
    if (!configuration)
    {
        AVU_LOG(Debug, Event,
                "EventClient: Online configuration has not been retrieved, all events tags are allowed.");
        return true;
    }
    const String tag = event.getEventName();
    if (configuration->tags.count(tag) != 0)
        return true;
    AVU_LOG(Info, Event,
            "EventClient: Tag is not present in configuration. Therefore this tag is not allowed: " << tag);
    return false;
}

uint32_t EventManager::takeSequenceId()
{
    ScopedCS guard(m_sequenceLock);
    return m_nextSequenceId++;
}

void EventManager::numberEvent(EventInfoBase& event)
{
    if (event.seqId == 0xFFFFFFFFu)
        event.seqId = takeSequenceId();
}

SmartPointer<EventInfoBase> EventManager::createGameStartEvent(const String& machineId)
{
    const JsonReader data(*m_json);
    if (!data.isValid() || !data.isTypeObject())
    {
        AVU_LOG(Error, Event, "Game Start data is wrong and cannot be sent.");
        return SmartPointer<EventInfoBase>();
    }
    AVU_LOG(Debug, Event, "Creating game start event.");
    EventInfoGameStart* start = AVU_NEW EventInfoGameStart(machineId, *m_buildId, *m_modeText);
    start->obj = data;
    if (start->isLocalTimestamp())
        start->restoreTimestamp(m_startTime, true);
    m_gameStartCreated.store(true, std::memory_order_release);
    return SmartPointer<EventInfoBase>(start);
}

} // namespace avuservices
