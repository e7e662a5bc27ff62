#pragma once

// The telemetry event manager owned by the instances manager. This is its core: the texts it is
// given at start-up, its creation time and its text map; the event services build on it.

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

// The events configuration received after login.
struct EventsConfiguration
{
    int32_t first = 0;
    Map<String, int32_t> values;
    int32_t last = 0;
};

class EventManager : public RootObject
{
public:
    // The three texts belong to the instances manager, which outlives this object.
    EventManager(const String* modeText, const String* json, const String* buildId);

    // Creation time as ISO 8601 with milliseconds and zone.
    String getStartTimeText() const;
    TimePoint getStartTime() const noexcept { return m_startTime; }
    int32_t& getConfigurationValue() noexcept { return m_configurationValue; }
    // The mapped text, or the given text itself when it has no entry.
    String lookupText(const String& text);
    void setText(const String& key, const String& value);

    // Copies the record (its map only when it is not the stored one).
    void setEventsConfiguration(const EventsConfiguration& configuration);
    EventsConfiguration& getEventsConfiguration() noexcept { return m_eventsConfiguration; }

    const String& getModeText() const noexcept { return *m_modeText; }
    const String& getJson() const noexcept { return *m_json; }
    const String& getBuildId() const noexcept { return *m_buildId; }

private:
    const String* m_modeText;
    const String* m_json;
    const String* m_buildId;
    TimePoint m_startTime;
    int32_t m_configurationValue = -1;
    Map<String, String> m_texts;
    CriticalSection m_textsLock;
    CriticalSection m_eventsLock;
    EventsConfiguration m_eventsConfiguration;
};

} // namespace avuservices
