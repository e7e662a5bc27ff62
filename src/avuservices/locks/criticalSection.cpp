#include "avuservices/locks/criticalSection.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/recursiveMutex.hpp"
#include "avuservices/platform/threadId.hpp"

namespace avuservices
{

std::atomic<bool> CriticalSection::s_lockingEnabled{true};

namespace
{

struct PlatformSection : RootObject
{
    RecursiveMutex mutex;
};

RecursiveMutex& mutexOf(void* section)
{
    return static_cast<PlatformSection*>(section)->mutex;
}

} // namespace

CriticalSection::CriticalSection(const String& name, uint32_t level) : m_level(level), m_name(name)
{
    if (PlatformSection* section = AVU_NEW PlatformSection())
        m_platformSection = section;
    AVU_ASSERT(!m_name.isEmpty(), "Critical section shall have a name.");
}

CriticalSection::~CriticalSection()
{
    if (auto* section = static_cast<PlatformSection*>(m_platformSection))
    {
        AVU_DELETE(section);
        m_platformSection = nullptr;
    }
}

void CriticalSection::enter()
{
    AVU_ASSERT(m_platformSection != nullptr, "Mutex is null");
    if (m_platformSection && s_lockingEnabled.load(std::memory_order_relaxed))
        mutexOf(m_platformSection).lock();
}

void CriticalSection::leave()
{
    AVU_ASSERT(m_platformSection != nullptr, "Mutex is null");
    if (m_platformSection && s_lockingEnabled.load(std::memory_order_relaxed))
        mutexOf(m_platformSection).unlock();
}

uint32_t CriticalSection::lock()
{
    enter();
    const uint32_t self = getCurrentThreadId();
    ++m_recursion;
    m_owner.store(self, std::memory_order_relaxed);
    return self;
}

void CriticalSection::unlock()
{
    if (--m_recursion == 0)
        m_owner.store(kNoOwner, std::memory_order_relaxed);
    leave();
}

} // namespace avuservices
