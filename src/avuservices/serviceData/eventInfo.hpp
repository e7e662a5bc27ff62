#pragma once

// Telemetry events: every kind carries a type number, an event name, its time stamp and, except
// the custom kind, a "typeData" object of its own. A batch taken off the event queue is written
// as one record with the session ids. Records are read back from the same JSON form, so that a
// game can keep popped events as text and send them later.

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

class StringStream;
struct ConfigInfoEvents;

// Opens and closes the contexts of an event client for the context events.
class EventContexts
{
public:
    // 0 and the new context's id, or the refusal code (logged).
    virtual int32_t addContext(const String& type, const String& name, uint32_t& id) = 0;
    // 0 with the context's id and how long it was open in milliseconds, or the refusal code.
    virtual int32_t removeContext(const String& type, const String& name, uint32_t& id,
                                  uint32_t& durationMs) = 0;

protected:
    ~EventContexts() = default;
};

class EventInfoBase : public RefCountedObject
{
public:
    // Stamped with the server clock once it has been synchronised, else with the local calendar
    // time (and then marked local).
    EventInfoBase(uint32_t type, const String& name);

    virtual bool hasTypeData() const { return true; }
    // A new object holding the kind's members.
    virtual JsonWriter getTypeData() const = 0;
    // A new record of the same kind with every member copied; the custom data is shared.
    virtual EventInfoBase* clone() const = 0;
    // Run on the client's copy before it is queued: a context event opens or closes its context.
    // Anything but 0 refuses the push with that code.
    virtual int32_t applyContext(EventContexts&) { return 0; }

    uint32_t getType() const noexcept { return m_type; }
    // The stored type name ("custom." + name for a custom event).
    const String& getName() const noexcept { return m_name; }
    // The name the game gave: the stored one, without "custom." for a custom event.
    virtual String getTypeName() const { return m_name; }
    // The name the tag filter and the configured tags know.
    String getEventName() const;

    // The wire form: "type" (in the configured spelling when the events configuration knows the
    // name in another letter case), "createdDate", "seqId", "contexts", "obj" unless the custom
    // data is absent or "{}", and "typeData" when the kind has one.
    JsonWriter toJson(const ConfigInfoEvents* configuration = nullptr) const;
    // The block the queue log lines show for each event.
    void writeText(StringStream& stream) const;

    // Reads the wire form into this record: true when the base members and the kind's own ones
    // were all found; the missing ones are logged.
    bool parseJson(const JsonReader& object);
    // Builds the kind that "type" names from the wire form. A record whose members do not read
    // whole is dropped with its error line: a send would only carry it half filled.
    static SmartPointer<EventInfoBase> fromJson(const JsonReader& object);

    // Nanoseconds since 1970-01-01 UTC.
    uint64_t getTimestamp() const noexcept { return m_timestamp; }
    bool isLocalTimestamp() const noexcept { return m_localTimestamp; }
    // Only a local stamp is replaced; a server stamp stays.
    void setTimestamp(uint64_t timestamp) noexcept;
    // Sets the stamp and its kind as given (records read back, tests).
    void restoreTimestamp(uint64_t timestamp, bool local) noexcept;

    // 0xFFFFFFFF until the queue numbers the record.
    uint32_t seqId = 0xFFFFFFFFu;
    Vector<int> contexts;
    // The caller's own document, written as "obj" unless it is "{}".
    JsonReader obj{String()};

protected:
    // Shares the custom data; a fresh reference count.
    EventInfoBase(const EventInfoBase& other);
    EventInfoBase& operator=(const EventInfoBase&) = delete;

    // Reads the "typeData" object: true when every member the kind needs was found.
    virtual bool parseTypeData(const JsonReader& typeData) = 0;

    void setName(const String& name) { m_name = name; }

private:
    uint32_t m_type;
    String m_name;
    uint64_t m_timestamp = 0;
    bool m_localTimestamp = true;
};

// The kind's own members: a copy for clone(), the reader of "typeData".
#define AVU_EVENT_KIND_MEMBERS(Kind)                                                                         \
public:                                                                                                      \
    EventInfoBase* clone() const override;                                                                   \
                                                                                                             \
protected:                                                                                                   \
    Kind(const Kind&) = default;                                                                             \
    bool parseTypeData(const JsonReader& typeData) override;                                                 \
                                                                                                             \
public:

class EventInfoAchievementUnlock : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoAchievementUnlock)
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
    EventInfoBase* clone() const override;

private:
    EventInfoPlayerAchievement(const EventInfoPlayerAchievement&) = default;
};

class EventInfoGameStart final : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoGameStart)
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
    AVU_EVENT_KIND_MEMBERS(EventInfoPlayerStart)
    explicit EventInfoPlayerStart(const List<PopulationInfo>& list = List<PopulationInfo>())
        : EventInfoBase(3, "player.start"), populations(list)
    {
    }
    // "abtesting": one empty object per population, named subject "." name.
    JsonWriter getTypeData() const override;

    List<PopulationInfo> populations;
};

class EventInfoContextStart final : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoContextStart)
    EventInfoContextStart(const String& type, const String& name, uint32_t id)
        : EventInfoBase(4, "context.start"), contextType(type), contextName(name), contextId(id)
    {
    }
    JsonWriter getTypeData() const override;
    // 5 without type or name; otherwise opens the context and takes its id.
    int32_t applyContext(EventContexts& contexts) override;

    String contextType;
    String contextName;
    uint32_t contextId;
};

class EventInfoContextStop final : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoContextStop)
    EventInfoContextStop(const String& type, const String& name, uint32_t duration, uint32_t id)
        : EventInfoBase(5, "context.stop"), contextType(type), contextName(name), contextDuration(duration),
          contextId(id)
    {
    }
    JsonWriter getTypeData() const override;
    // Closes the context and takes its id and how long it was open.
    int32_t applyContext(EventContexts& contexts) override;

    String contextType;
    String contextName;
    uint32_t contextDuration;
    uint32_t contextId;
};

class EventInfoPlayerStat final : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoPlayerStat)
    EventInfoPlayerStat(const String& statName, double statValue)
        : EventInfoBase(6, "player.stat." + statName), value(statValue)
    {
    }
    JsonWriter getTypeData() const override;

    double value;
};

class EventInfoGameLocalization final : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoGameLocalization)
    // `subtitles` 0 means enabled, any other value disabled; read back, enabled is 0 and
    // disabled 1.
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

// Written as "player.progression": read back, it becomes an EventInfoPlayerProgression.
class EventInfoGameProgression : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoGameProgression)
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
    EventInfoBase* clone() const override;

private:
    EventInfoPlayerProgression(const EventInfoPlayerProgression&) = default;
};

struct DlcInfo
{
    String id;
};

class EventInfoPlayerDlc final : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoPlayerDlc)
    explicit EventInfoPlayerDlc(const List<DlcInfo>& list) : EventInfoBase(10, "player.dlc"), dlcs(list) {}
    JsonWriter getTypeData() const override;

    List<DlcInfo> dlcs;
};

class EventInfoCustom final : public EventInfoBase
{
    AVU_EVENT_KIND_MEMBERS(EventInfoCustom)
    // Stored as "custom." + name.
    explicit EventInfoCustom(const String& name) : EventInfoBase(11, "custom." + name) {}
    bool hasTypeData() const override { return false; }
    // An empty object.
    JsonWriter getTypeData() const override;
    // The stored name without "custom." ("" when nothing follows it).
    String getTypeName() const override;

private:
    friend class EventInfoBase;
    struct FromJson
    {
    };
    explicit EventInfoCustom(FromJson) : EventInfoBase(11, String()) {}
};

#undef AVU_EVENT_KIND_MEMBERS

// One counted event of a batch; copies share it.
struct EventInfoContainer
{
    SmartPointer<EventInfoBase> event;

    // The event's wire form. Without event: reported, logged and an empty object.
    JsonWriter getJson(const ConfigInfoEvents* configuration = nullptr) const;
};

// Up to 10 event texts, then how many more the list holds.
void writeEventListText(StringStream& stream, const List<EventInfoContainer>& events);

struct PoppedEvents
{
    String gameSessionId;
    String playerSessionId;
    bool areEventsOnline = false;
    List<EventInfoContainer> events;

    // The batch record as compact text.
    String getJson() const;
    // Reads the batch record (also the older form with one "sessionIdTimestamp"): true when every
    // member was found; events that do not read whole are left out of the list. A failure is
    // reported and logged; what was read stays.
    bool parseJson(const JsonReader& object);
};

// Moves every locally stamped event by (server - local) nanoseconds, wrapping in 64 bits.
void rebaseEventTimestamps(List<EventInfoContainer>& events, int64_t localNs, uint64_t serverNs);
// The same with the local calendar time and the library's server clock read now.
void rebaseEventTimestamps(List<EventInfoContainer>& events);

// The date text of the wire form: UTC, whole seconds, then ".000Z".
String formatCreatedDate(uint64_t timestampNs);

// Names of the type-data fields by the bit their readers mark; "" for other bits.
String getProgressionFieldName(uint32_t bit);
String getLocalizationFieldName(uint32_t bit);

} // namespace avuservices
