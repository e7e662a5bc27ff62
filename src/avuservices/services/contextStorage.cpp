#include "avuservices/services/contextStorage.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

int32_t ContextStorage::storeContext(const String& type, const String& name)
{
    ScopedCS guard(m_lock);
    Map<String, ContextEntry>& ofType = m_contexts[type];
    if (!ofType.empty())
    {
        AVU_LOG(Warning, Event,
                "Cannot store context {" << type << "," << name << "} as a context with type : \"" << type
                                         << "\" is already stored");
        return 6;
    }
    ContextEntry entry;
    entry.type = type;
    entry.name = name;
    entry.id = m_nextContextId++;
    ofType.emplace(name, entry);
    return 0;
}

ContextEntry ContextStorage::getContext(const String& type, const String& name)
{
    ScopedCS guard(m_lock);
    const auto ofType = m_contexts.find(type);
    if (ofType != m_contexts.end())
        if (const auto found = ofType->second.find(name); found != ofType->second.end())
            return found->second;
    return ContextEntry();
}

int32_t ContextStorage::removeContext(const String& type, const String& name)
{
    ScopedCS guard(m_lock);
    const auto ofType = m_contexts.find(type);
    if (ofType == m_contexts.end() || ofType->second.erase(name) == 0)
        return 7;
    if (ofType->second.empty())
        m_contexts.erase(ofType);
    return 0;
}

Vector<int32_t> ContextStorage::getContextIds()
{
    ScopedCS guard(m_lock);
    Vector<int32_t> ids;
    for (const auto& [type, names] : m_contexts)
        for (const auto& [name, entry] : names)
            ids.push_back(entry.id);
    return ids;
}

} // namespace avuservices
