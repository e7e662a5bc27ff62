#pragma once

// The per-owner registries of the online layer: each kind of object has at most one per owner
// (a user, or a user's services object). A registry holds no reference: the caller's handle
// holds the first, and the object's destructor takes its own entry out. Main thread only.

#include "engine/base/core/tRefCounter.hpp"

#include <unordered_map>

namespace Gav::Online
{
template <class tObject, class tOwner>
std::unordered_map<const tOwner*, tObject*>& fOnlineRegistry()
{
    // Process-lifetime: no destructor runs after the objects it lists.
    static auto* registry = new std::unordered_map<const tOwner*, tObject*>;
    return *registry;
}

// The owner's object, made by `make` on first use.
template <class tObject, class tOwner, class tMake>
Ekr::tRefCounterPtr<tObject> fFindOrCreateOnline(const tOwner* owner, tMake make)
{
    auto& registry = fOnlineRegistry<tObject, tOwner>();
    const auto found = registry.find(owner);
    if (found != registry.end())
    {
        return Ekr::tRefCounterPtr<tObject>(found->second);
    }
    tObject* const made = make();
    registry.emplace(owner, made);
    return Ekr::tRefCounterPtr<tObject>(made);
}

// Called by the object's destructor.
template <class tObject, class tOwner>
void fForgetOnline(const tOwner* owner, const tObject* object)
{
    auto& registry = fOnlineRegistry<tObject, tOwner>();
    const auto found = registry.find(owner);
    if (found != registry.end() && found->second == object)
    {
        registry.erase(found);
    }
}
} // namespace Gav::Online
