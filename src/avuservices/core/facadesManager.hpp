#pragma once

// Keeps every live facade of the instance in registration order, so that shutdown can invalidate
// the ones the application still holds. It never deletes a facade.

#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/rootObject.hpp"

#include <atomic>

namespace avuservices
{

class CriticalSection;
class Facade;

class FacadesManager : public RootObject
{
public:
    FacadesManager();
    // Invalidates the registered facades in registration order.
    ~FacadesManager();
    FacadesManager(const FacadesManager&) = delete;
    FacadesManager& operator=(const FacadesManager&) = delete;

    bool registerFacade(Facade* facade);
    bool unregisterFacade(Facade* facade);

private:
    List<Facade*> m_facades;
    std::atomic<bool> m_destroying{false};
    CriticalSection* m_lock = nullptr;
};

} // namespace avuservices
