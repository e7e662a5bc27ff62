#pragma once

// The services' wall-clock time: set once from the server time of a new session, then running on
// with the steady clock. Before it is set it counts from its creation.

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/types/dateTime.hpp"

#include <atomic>

namespace avuservices
{

class ClockServer : public RootObject
{
public:
    ClockServer();
    ~ClockServer();

    // The library's server clock, registered by its owner while it exists (null otherwise); the
    // telemetry events stamp themselves with it.
    static void setLibraryClock(ClockServer* clock) noexcept;
    static ClockServer* findLibraryClock() noexcept;

    // Nanoseconds since 1970-01-01 UTC once synchronised.
    TimePoint getTime() const noexcept;
    // The reading cut to whole seconds, broken down as UTC.
    DateTime getServerDateTime() const;
    // Refuses a second sync (silently) and an invalid date or time (logged); true when set.
    bool syncTime(const DateTime& serverTime);
    TimePoint getTimePointBeforeSync() const;
    bool isSynchronised() const noexcept { return m_timePointBeforeSync.load() != 0; }

    // Nanoseconds since 1970 of a calendar value.
    static TimePoint toUnixNanoseconds(const DateTime& value) noexcept;

private:
    struct Reference : RootObject
    {
        TimePoint steady;
        TimePoint server;
    };

    // Replaced as a whole by the sync; readers on other threads see the old or the new record.
    std::atomic<Reference*> m_reference{nullptr};
    Reference* m_retired = nullptr;
    std::atomic<TimePoint> m_timePointBeforeSync{0};
};

} // namespace avuservices
