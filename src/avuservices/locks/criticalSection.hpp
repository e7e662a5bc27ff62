#pragma once

// Named, recursive lock guarding one shared structure. The owner and recursion are kept for
// diagnostics; the level bit travels with the lock and nothing checks it.

#include "avuservices/log/string.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

class CriticalSection : public RootObject
{
public:
    // The library-wide switch: while false no lock is entered or left (bookkeeping still runs).
    static std::atomic<bool> s_lockingEnabled;

    CriticalSection(const String& name, uint32_t level);
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Plain enter and leave of the underlying lock, honouring the switch.
    void enter();
    void leave();
    // Enter with bookkeeping; returns the calling thread's id.
    uint32_t lock();
    void unlock();

    uint32_t getOwner() const noexcept { return m_owner.load(std::memory_order_relaxed); }
    int32_t getRecursion() const noexcept { return m_recursion; }
    uint32_t getLevel() const noexcept { return m_level; }
    const String& getName() const noexcept { return m_name; }

    // The platform mutex, for condition waits of the same module.
    void* nativeHandle() noexcept { return m_platformSection; }

    static constexpr uint32_t kNoOwner = 0xFFFFFFFFu;

private:
    void* m_platformSection = nullptr;
    uint32_t m_level;
    std::atomic<uint32_t> m_owner{kNoOwner};
    String m_name;
    int32_t m_recursion = 0;
};

class ScopedCS
{
public:
    explicit ScopedCS(CriticalSection& section) : m_section(section) { m_section.lock(); }
    ~ScopedCS() { m_section.unlock(); }
    ScopedCS(const ScopedCS&) = delete;
    ScopedCS& operator=(const ScopedCS&) = delete;

private:
    CriticalSection& m_section;
};

} // namespace avuservices
