#include "avuservices/chrono/clockServer.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/eal.hpp"

namespace avuservices
{

static std::atomic<ClockServer*> s_libraryClock{nullptr};

void ClockServer::setLibraryClock(ClockServer* clock) noexcept
{
    s_libraryClock.store(clock, std::memory_order_release);
}

ClockServer* ClockServer::findLibraryClock() noexcept
{
    return s_libraryClock.load(std::memory_order_acquire);
}

ClockServer::ClockServer()
{
    if (Reference* reference = AVU_NEW Reference())
    {
        reference->steady = ClockSteady::getTime();
        reference->server = 0;
        m_reference.store(reference);
    }
}

ClockServer::~ClockServer()
{
    Reference* reference = m_reference.exchange(nullptr);
    AVU_DELETE(reference);
    AVU_DELETE(m_retired);
}

TimePoint ClockServer::getTime() const noexcept
{
    const Reference* reference = m_reference.load(std::memory_order_acquire);
    if (!reference)
        return 0;
    const double elapsed = static_cast<double>(ClockSteady::getTime() - reference->steady);
    return static_cast<TimePoint>(static_cast<double>(reference->server) + elapsed);
}

DateTime ClockServer::getServerDateTime() const
{
    const int64_t seconds = static_cast<int64_t>(getTime() / kNanosecondsPerSecond);
    std::tm broken{};
    if (ealGmtimeS(&broken, &seconds) != 0)
        return DateTime();
    return DateTime(broken);
}

TimePoint ClockServer::toUnixNanoseconds(const DateTime& value) noexcept
{
    return (value.toJulianMilliseconds() - kUnixEpochJulianMilliseconds) * kNanosecondsPerMillisecond;
}

bool ClockServer::syncTime(const DateTime& serverTime)
{
    if (isSynchronised())
        return false;
    if (!serverTime.isValid())
    {
        AVU_LOG(Error, Core,
                "avuservices::ClockServer::syncTime"
                    << " "
                    << "Received invalid server time: " << serverTime.date << " " << serverTime.time);
        return false;
    }
    const TimePoint before = getTime();
    Reference* reference = AVU_NEW Reference();
    if (!reference)
        return false;
    reference->steady = ClockSteady::getTime();
    reference->server = toUnixNanoseconds(serverTime);
    // A reading of exactly 0 still marks the clock as synchronised.
    m_timePointBeforeSync.store(before != 0 ? before : 1);
    // The record a reader on another thread may still hold is freed with the clock, not here.
    m_retired = m_reference.exchange(reference, std::memory_order_acq_rel);
    AVU_LOG(Info, Core,
            "avuservices::ClockServer::syncTime"
                << " "
                << "Server Clock is set to: " << serverTime.date << " " << serverTime.time);
    return true;
}

TimePoint ClockServer::getTimePointBeforeSync() const
{
    const TimePoint value = m_timePointBeforeSync.load();
    AVU_ASSERT(value != 0, "avuservices::ClockServer::getTimePointBeforeSync"
                               << " Should only be used when we know the server time has been fetched.");
    return value;
}

} // namespace avuservices
