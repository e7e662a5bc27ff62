#include "avuservices/core/eventManager.hpp"

#include "avuservices/platform/eal.hpp"
#include "avuservices/types/dateTime.hpp"

namespace avuservices
{

EventManager::EventManager(const String* modeText, const String* json, const String* buildId)
    : m_modeText(modeText), m_json(json), m_buildId(buildId), m_startTime(ClockSystem::getTime()),
      m_textsLock("avuservices::EventManager::EventManager", 0x20000000u),
      m_eventsLock("avuservices::EventManager::EventManager", 0x20000000u)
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

} // namespace avuservices
