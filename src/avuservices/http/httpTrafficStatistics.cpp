#include "avuservices/http/httpTrafficStatistics.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

bool isKeyComponent(uint32_t value)
{
    return value >= 1 && value <= 255;
}

} // namespace

HttpTrafficStatistics::HttpTrafficStatistics() : m_lock(String("HttpTrafficStatisticFlow"), 0x40000000u) {}

HttpTrafficStatistics::HttpTrafficStatistics(HttpTrafficStatistics& other)
    : m_lock(String("HttpTrafficStatisticFlow"), 0x40000000u)
{
    ScopedCS guard(other.m_lock);
    m_counts = other.m_counts;
}

uint32_t HttpTrafficStatistics::makeByteKey(uint32_t direction, uint32_t kind, uint32_t part)
{
    AVU_VERIFY(isKeyComponent(direction));
    AVU_VERIFY(isKeyComponent(kind));
    AVU_VERIFY(isKeyComponent(part));
    return (direction << 16) | (kind << 8) | part;
}

uint32_t HttpTrafficStatistics::makeRequestKey(uint32_t group, uint32_t kind)
{
    AVU_VERIFY(isKeyComponent(group));
    AVU_VERIFY(isKeyComponent(kind));
    return 0x01000000u | (group << 16) | (kind << 8);
}

void HttpTrafficStatistics::addRequest(uint32_t group, uint32_t kind)
{
    const uint32_t key = makeRequestKey(group, kind);
    ScopedCS guard(m_lock);
    m_counts[key] += 1;
}

void HttpTrafficStatistics::addBytes(uint32_t direction, uint32_t kind, uint32_t part, uint64_t amount)
{
    const uint32_t key = makeByteKey(direction, kind, part);
    ScopedCS guard(m_lock);
    m_counts[key] += amount;
}

uint64_t HttpTrafficStatistics::getCount(uint32_t key)
{
    ScopedCS guard(m_lock);
    const auto found = m_counts.find(key);
    return found == m_counts.end() ? 0 : found->second;
}

uint64_t HttpTrafficStatistics::getRequestCount(uint32_t group, uint32_t kind)
{
    return getCount(makeRequestKey(group, kind));
}

uint64_t HttpTrafficStatistics::getByteCount(uint32_t direction, uint32_t kind, uint32_t part)
{
    return getCount(makeByteKey(direction, kind, part));
}

HttpStatistics::HttpStatistics(HttpTrafficStatistics& live) : m_snapshot(AVU_NEW HttpTrafficStatistics(live))
{
}

uint64_t HttpStatistics::getTotalByteCount(uint32_t direction, uint32_t kind) const
{
    return getByteCount(direction, kind, HttpTrafficStatistics::UrlBytes) +
           getByteCount(direction, kind, HttpTrafficStatistics::HeaderBytes) +
           getByteCount(direction, kind, HttpTrafficStatistics::BodyBytes);
}

} // namespace avuservices
