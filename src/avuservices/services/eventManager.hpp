#pragma once

// The telemetry event manager owned by the instances manager and shared by every facade's event
// client: the texts it is given at start-up, its creation time, its text map, the sequence
// counter of the events, the game session id, the one game start record of the library instance
// and the events configuration once downloaded.

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/serviceData/configInfoEvents.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

class EventInfoBase;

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

    // The game session of every event client: the first valid session id of this library
    // instance is kept; until there is one, each given id replaces the stored one.
    void setGameSessionId(const String& sessionId);
    String getGameSessionId();

    // The first successful download of the telemetry configuration is kept for the library's
    // life: false, and nothing changes, when one was already kept. Readers on other threads see
    // the tags and the period whole.
    bool applyEventsConfig(const ConfigInfoEvents& configuration);
    // The kept configuration, or null before the first download.
    const ConfigInfoEvents* getEventsConfig() const noexcept
    {
        return m_eventsConfigState.load(std::memory_order_acquire) == kConfigPublished ? &m_eventsConfig
                                                                                       : nullptr;
    }
    // The game start and player start always pass; everything passes until the configuration is
    // known; then only the configured tags (any letter case) pass.
    bool isTagAllowed(const EventInfoBase& event) const;

    // The next sequence number of the events, taken under the sequence lock.
    uint32_t takeSequenceId();
    // Gives an unnumbered event (0xFFFFFFFF) the next sequence number.
    void numberEvent(EventInfoBase& event);

    // Held by an event client while it decides on and builds the game start record, so that two
    // facades made at once make one.
    CriticalSection& getSetupLock() noexcept { return m_setupLock; }
    bool isGameStartCreated() const noexcept { return m_gameStartCreated.load(std::memory_order_acquire); }
    // The game start record of this library instance, with `machineId`; null, after its error
    // line, when the game start data is no JSON object. The caller holds the setup lock.
    SmartPointer<EventInfoBase> createGameStartEvent(const String& machineId);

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
    String m_gameSessionId;
    CriticalSection m_setupLock;
    CriticalSection m_sequenceLock;
    uint32_t m_nextSequenceId = 0;
    std::atomic<bool> m_gameStartCreated{false};
    // Written once, by the thread that moved the state from none to writing.
    enum : uint32_t
    {
        kConfigNone,
        kConfigWriting,
        kConfigPublished
    };
    std::atomic<uint32_t> m_eventsConfigState{kConfigNone};
    ConfigInfoEvents m_eventsConfig;
};

} // namespace avuservices
