#pragma once

// The library's own thread-local storage: a map from thread id to value per variable, registered
// in a list so that a finishing library thread removes its entries from every variable.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/platform/threadId.hpp"

namespace avuservices
{

class ThreadVariableRegistry;

class ThreadVariableBase : public RootObject
{
public:
    // Registers with `registry` when it is not null.
    explicit ThreadVariableBase(ThreadVariableRegistry* registry);
    virtual ~ThreadVariableBase();
    ThreadVariableBase(const ThreadVariableBase&) = delete;
    ThreadVariableBase& operator=(const ThreadVariableBase&) = delete;

    virtual void clearAll() = 0;
    virtual void removeCurrentThread() = 0;

protected:
    // Leaves the registry; the derived destructor calls it first, so that a thread ending meanwhile
    // never reaches a half-destroyed variable.
    void unregister();

private:
    ThreadVariableRegistry* m_registry;
};

class ThreadVariableRegistry : public RootObject
{
public:
    ThreadVariableRegistry();
    ~ThreadVariableRegistry();

    void add(ThreadVariableBase* variable);
    void remove(ThreadVariableBase* variable);
    // Every registered variable drops the calling thread's entry (registry lock, then each variable's).
    void onThreadExit();
    void clearAll();

private:
    CriticalSection m_lock;
    List<ThreadVariableBase*> m_variables;
};

template <class T>
class ThreadVariable final : public ThreadVariableBase
{
public:
    ThreadVariable(ThreadVariableRegistry* registry, const T& defaultValue)
        : ThreadVariableBase(registry), m_default(defaultValue), m_lock("ThreadVariableLocks", 0)
    {
        m_values[getCurrentThreadId()] = m_default;
    }

    ~ThreadVariable() override
    {
        unregister();
        clearAll();
    }

    // The calling thread's entry, inserted with the default value when absent. The reference stays
    // valid until the entry is removed.
    T& get()
    {
        ScopedCS guard(m_lock);
        auto [entry, inserted] = m_values.try_emplace(getCurrentThreadId(), m_default);
        return entry->second;
    }

    void set(const T& value)
    {
        ScopedCS guard(m_lock);
        m_values[getCurrentThreadId()] = value;
    }

    bool hasEntryFor(uint32_t threadId)
    {
        ScopedCS guard(m_lock);
        return m_values.count(threadId) != 0;
    }

    size_t getEntryCount()
    {
        ScopedCS guard(m_lock);
        return m_values.size();
    }

    CriticalSection& getLock() noexcept { return m_lock; }

    void clearAll() override
    {
        ScopedCS guard(m_lock);
        m_values.clear();
    }

    void removeCurrentThread() override
    {
        ScopedCS guard(m_lock);
        m_values.erase(getCurrentThreadId());
    }

private:
    T m_default;
    CriticalSection m_lock;
    Map<uint32_t, T> m_values;
};

} // namespace avuservices
