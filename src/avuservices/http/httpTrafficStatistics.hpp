#pragma once

// Counters of HTTP traffic: bytes by direction, kind and part, and requests by group and kind.
// Counts are 64-bit, so long sessions do not wrap. Every access takes the object's lock; a
// snapshot is a copy with its own lock.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"

#include <cstdint>

namespace avuservices
{

class HttpTrafficStatistics : public RefCountedObject
{
public:
    enum Direction : uint32_t
    {
        Upload = 1,
        Download = 2
    };
    enum Kind : uint32_t
    {
        PlainHttp = 1,
        StreamedHttp = 2
    };
    enum Part : uint32_t
    {
        HeaderBytes = 1,
        BodyBytes = 2,
        UrlBytes = 3
    };

    HttpTrafficStatistics();
    // A copy of the other's counters, read under its lock.
    explicit HttpTrafficStatistics(HttpTrafficStatistics& other);

    // (direction << 16) | (kind << 8) | part; a component outside 1 to 255 is reported.
    static uint32_t makeByteKey(uint32_t direction, uint32_t kind, uint32_t part);
    // 0x01000000 | (group << 16) | (kind << 8); a component outside 1 to 255 is reported.
    static uint32_t makeRequestKey(uint32_t group, uint32_t kind);

    void addRequest(uint32_t group, uint32_t kind);
    void addBytes(uint32_t direction, uint32_t kind, uint32_t part, uint64_t amount);
    uint64_t getRequestCount(uint32_t group, uint32_t kind);
    uint64_t getByteCount(uint32_t direction, uint32_t kind, uint32_t part);

private:
    uint64_t getCount(uint32_t key);

    CriticalSection m_lock;
    Map<uint32_t, uint64_t> m_counts;
};

// A snapshot of the traffic for the application.
class HttpStatistics
{
public:
    explicit HttpStatistics(HttpTrafficStatistics& live);

    uint64_t getRequestCount(uint32_t kind) const { return m_snapshot->getRequestCount(1, kind); }
    uint64_t getByteCount(uint32_t direction, uint32_t kind, uint32_t part) const
    {
        return m_snapshot->getByteCount(direction, kind, part);
    }
    // URL, header and body bytes of the direction and kind.
    uint64_t getTotalByteCount(uint32_t direction, uint32_t kind) const;

private:
    SmartPointer<HttpTrafficStatistics> m_snapshot;
};

} // namespace avuservices
