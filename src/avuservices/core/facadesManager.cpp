/*
 * Guards a list of facade pointers with one lock and, on destruction, invalidates those still in
 * it. Registration refuses null, duplicates and a manager that is being destroyed. The destroying
 * flag is tested before the lock is taken, so calls that see it set return without touching the
 * list the destructor walks.
 */
#include "avuservices/core/facadesManager.hpp"

#include "avuservices/core/facade.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/log/logMacros.hpp"

#include <algorithm>

namespace avuservices
{

FacadesManager::FacadesManager() : m_lock(AVU_NEW CriticalSection(String("FacadesManager"), 2)) {}

FacadesManager::~FacadesManager()
{
    // Set before the walk: a facade that asks to unregister while it is being invalidated is
    // turned away early, so it erases nothing from the list under the loop.
    m_destroying = true;
    AVU_LOG(Debug, Core, "Entering FacadesManager destructor");
    {
        ScopedCS guard(*m_lock);
        for (Facade* facade : m_facades)
        {
            AVU_ASSERT(facade != nullptr, "Facade pointer cannot be NULL.");
            if (facade)
                facade->invalidateAtShutdown();
        }
        m_facades.clear();
    }
    AVU_DELETE(m_lock);
}

bool FacadesManager::registerFacade(Facade* facade)
{
    if (!facade)
    {
        AVU_ASSERT(false, "Invalid facade pointer. Register fails.");
        return false;
    }
    if (m_destroying)
    {
        AVU_ASSERT(false, "registerInstance should not be called during or after the destruction");
        AVU_LOG(
            Debug, Core,
            "Facade registering not done since the FacadesManager destruction process is already started.");
        return false;
    }
    ScopedCS guard(*m_lock);
    if (std::find(m_facades.begin(), m_facades.end(), facade) != m_facades.end())
    {
        AVU_ASSERT(false, "This facade has already been registered.");
        return false;
    }
    m_facades.push_back(facade);
    return true;
}

bool FacadesManager::unregisterFacade(Facade* facade)
{
    if (!facade)
        AVU_ASSERT(false, "Invalid facade pointer. Unregister fails.");
    if (m_destroying)
    {
        AVU_ASSERT(false, "registerInstance should not be called during or after the destruction");
        AVU_LOG(
            Debug, Core,
            "Facade unregistering not done since the FacadesManager destruction process is already started.");
        // Counts as success: the destructor clears the whole list, so no entry has to be removed
        // here.
        return true;
    }
    ScopedCS guard(*m_lock);
    // Compares addresses only, so even the address of a deleted facade can be looked up.
    auto found = std::find(m_facades.begin(), m_facades.end(), facade);
    if (found == m_facades.end())
    {
        AVU_ASSERT(false, "This facade has not been registred.");
        return false;
    }
    m_facades.erase(found);
    return true;
}

} // namespace avuservices
