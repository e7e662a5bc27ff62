/*
 * Links thread variables to a registry, whose lock guards the list, so that one call can drop the
 * calling thread's entries, or all entries, from each of them.
 */
#include "avuservices/threads/threadVariable.hpp"

#include <algorithm>

namespace avuservices
{

ThreadVariableBase::ThreadVariableBase(ThreadVariableRegistry* registry) : m_registry(registry)
{
    if (m_registry)
        m_registry->add(this);
}

ThreadVariableBase::~ThreadVariableBase()
{
    unregister();
}

// Runs twice for a ThreadVariable, from its own destructor and from the base's; the null pointer
// makes the second run do nothing.
void ThreadVariableBase::unregister()
{
    if (m_registry)
        m_registry->remove(this);
    m_registry = nullptr;
}

ThreadVariableRegistry::ThreadVariableRegistry() : m_lock("ThreadVariableList Lock", 0) {}

ThreadVariableRegistry::~ThreadVariableRegistry()
{
    ScopedCS guard(m_lock);
    m_variables.clear();
}

void ThreadVariableRegistry::add(ThreadVariableBase* variable)
{
    ScopedCS guard(m_lock);
    m_variables.push_back(variable);
}

void ThreadVariableRegistry::remove(ThreadVariableBase* variable)
{
    ScopedCS guard(m_lock);
    m_variables.remove(variable);
}

void ThreadVariableRegistry::onThreadExit()
{
    // Holding the lock for the whole walk makes a concurrent unregister wait, so a ThreadVariable
    // is not destroyed while the walk uses it.
    ScopedCS guard(m_lock);
    for (ThreadVariableBase* variable : m_variables)
        variable->removeCurrentThread();
}

void ThreadVariableRegistry::clearAll()
{
    ScopedCS guard(m_lock);
    for (ThreadVariableBase* variable : m_variables)
        variable->clearAll();
}

} // namespace avuservices
