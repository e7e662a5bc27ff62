#pragma once

// Telemetry events: every kind carries a type number, an event name, its time stamp and, except
// the custom kind, a "typeData" object of its own. A batch taken off the event queue is written
// as one record with the session ids.

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/serviceData/populationInfo.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class EventInfoBase : public RefCountedObject
{
public:
    // Stamped with the server clock once it has been synchronised, else with the local calendar
    // time (and then marked local).
    EventInfoBase(uint32_t type, const String& name);

    virtual bool hasTypeData() const { return true; }
    // A new object holding the kind's members.
    virtual JsonWriter getTypeData() const = 0;

    uint32_t getType() const noexcept { return m_type; }
    const String& getName() const noexcept { return m_name; }

    // Nanoseconds since 1970-01-01 UTC.
    uint64_t getTimestamp() const noexcept { return m_timestamp; }
    bool isLocalTimestamp() const noexcept { return m_localTimestamp; }
    // Only a local stamp is replaced; a server stamp stays.
    void setTimestamp(uint64_t timestamp) noexcept;
    // Sets the stamp and its kind as given (records read back, tests).
    void restoreTimestamp(uint64_t timestamp, bool local) noexcept;

    uint32_t seqId = 0;
    Vector<int> contexts;
    // The caller's own document, written as "obj" unless it is "{}".
    JsonReader obj{String()};

private:
    uint32_t m_type;
    String m_name;
    uint64_t m_timestamp = 0;
    bool m_localTimestamp = true;
};

class EventInfoAchievementUnlock : public EventInfoBase
{
public:
    explicit EventInfoAchievementUnlock(uint32_t achievementId) : EventInfoAchievementUnlock(0, achievementId)
    {
    }
    JsonWriter getTypeData() const override;

    uint32_t achievementId;

protected:
    EventInfoAchievementUnlock(uint32_t type, uint32_t id)
        : EventInfoBase(type, "player.achievement"), achievementId(id)
    {
    }
};

class EventInfoPlayerAchievement final : public EventInfoAchievementUnlock
{
public:
    explicit EventInfoPlayerAchievement(uint32_t id) : EventInfoAchievementUnlock(1, id) {}
};

class EventInfoGameStart final : public EventInfoBase
{
public:
    EventInfoGameStart(const String& machine, const String& build, const String& game)
        : EventInfoBase(2, "game.start"), machineId(machine), buildVersion(build), gameVersion(game)
    {
    }
    JsonWriter getTypeData() const override;

    String machineId;
    String buildVersion;
    String gameVersion;
};

class EventInfoPlayerStart final : public EventInfoBase
{
public:
    explicit EventInfoPlayerStart(const List<PopulationInfo>& list)
        : EventInfoBase(3, "player.start"), populations(list)
    {
    }
    // "abtesting": one empty object per population, named subject "." name.
    JsonWriter getTypeData() const override;

    List<PopulationInfo> populations;
};

class EventInfoContextStart final : public EventInfoBase
{
public:
    EventInfoContextStart(const String& type, const String& name, uint32_t id)
        : EventInfoBase(4, "context.start"), contextType(type), contextName(name), contextId(id)
    {
    }
    JsonWriter getTypeData() const override;

    String contextType;
    String contextName;
    uint32_t contextId;
};

class EventInfoContextStop final : public EventInfoBase
{
public:
    EventInfoContextStop(const String& type, const String& name, uint32_t duration, uint32_t id)
        : EventInfoBase(5, "context.stop"), contextType(type), contextName(name), contextDuration(duration),
          contextId(id)
    {
    }
    JsonWriter getTypeData() const override;

    String contextType;
    String contextName;
    uint32_t contextDuration;
    uint32_t contextId;
};

class EventInfoPlayerStat final : public EventInfoBase
{
public:
    EventInfoPlayerStat(const String& statName, double statValue)
        : EventInfoBase(6, "player.stat." + statName), value(statValue)
    {
    }
    JsonWriter getTypeData() const override;

    double value;
};

class EventInfoGameLocalization final : public EventInfoBase
{
public:
    // `subtitles` 0 means enabled, any other value disabled (as the record reader stores it).
    EventInfoGameLocalization(const String& language, int32_t subtitles, const String& subtitlesLang,
                              const String& locale)
        : EventInfoBase(7, "game.localization"), gameLanguage(language), subtitlesValue(subtitles),
          subtitlesLanguage(subtitlesLang), platformLocale(locale)
    {
    }
    JsonWriter getTypeData() const override;

    String gameLanguage;
    int32_t subtitlesValue;
    String subtitlesLanguage;
    String platformLocale;
};

class EventInfoGameProgression : public EventInfoBase
{
public:
    EventInfoGameProgression(const String& type, const String& value)
        : EventInfoGameProgression(8, type, value)
    {
    }
    JsonWriter getTypeData() const override;

    String progressionType;
    String progressionValue;

protected:
    EventInfoGameProgression(uint32_t kind, const String& type, const String& value)
        : EventInfoBase(kind, "player.progression"), progressionType(type), progressionValue(value)
    {
    }
};

class EventInfoPlayerProgression final : public EventInfoGameProgression
{
public:
    EventInfoPlayerProgression(const String& type, const String& value)
        : EventInfoGameProgression(9, type, value)
    {
    }
};

struct DlcInfo
{
    String id;
};

class EventInfoPlayerDlc final : public EventInfoBase
{
public:
    explicit EventInfoPlayerDlc(const List<DlcInfo>& list) : EventInfoBase(10, "player.dlc"), dlcs(list) {}
    JsonWriter getTypeData() const override;

    List<DlcInfo> dlcs;
};

class EventInfoCustom final : public EventInfoBase
{
public:
    explicit EventInfoCustom(const String& name) : EventInfoBase(11, name) {}
    bool hasTypeData() const override { return false; }
    // An empty object.
    JsonWriter getTypeData() const override;
};

// One counted event of a batch; copies share it.
struct EventInfoContainer
{
    SmartPointer<EventInfoBase> event;

    // "type", "createdDate", "seqId", "contexts", "obj" (unless "{}") and "typeData" when the kind
    // has one. Without event: reported, logged and an empty object.
    JsonWriter getJson() const;
};

struct PoppedEvents
{
    String gameSessionId;
    String playerSessionId;
    bool areEventsOnline = false;
    List<EventInfoContainer> events;

    // The batch record as compact text.
    String getJson() const;
};

// Moves every locally stamped event by (server - local) nanoseconds, wrapping in 64 bits.
void rebaseEventTimestamps(List<EventInfoContainer>& events, int64_t localNs, uint64_t serverNs);
// The same with the local calendar time and the library's server clock read now.
void rebaseEventTimestamps(List<EventInfoContainer>& events);

// Names of the type-data fields by the bit their readers mark; "" for other bits.
String getProgressionFieldName(uint32_t bit);
String getLocalizationFieldName(uint32_t bit);

} // namespace avuservices
