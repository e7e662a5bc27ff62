#pragma once

// The open telemetry contexts of an event client (a level, a match): at most one per context type.
// Every pushed event carries the ids of the contexts open at its push.

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

struct ContextEntry
{
    String type;
    String name;
    // -1 for "not open".
    int32_t id = -1;
    // Steady-clock time of the opening.
    uint64_t openedNs = ClockSteady::getTime();
};

class ContextStorage final : public RootObject
{
public:
    ContextStorage() : m_lock(String("ContextStorage"), 0x40000000u) {}

    // 0 with a new entry numbered from the counter; 6 (logged) while a context of that type is open.
    int32_t storeContext(const String& type, const String& name);
    // A copy of the entry, or a default one (id -1, opened now) when none is open.
    ContextEntry getContext(const String& type, const String& name);
    // 0 when the entry was removed, 7 when there was none.
    int32_t removeContext(const String& type, const String& name);
    // The ids of the open contexts, by type and then name.
    Vector<int32_t> getContextIds();

private:
    CriticalSection m_lock;
    Map<String, Map<String, ContextEntry>> m_contexts;
    int32_t m_nextContextId = 0;
};

} // namespace avuservices
