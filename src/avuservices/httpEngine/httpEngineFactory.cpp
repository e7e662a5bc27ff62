/*
 * Stores engines in one map by id and lists those ids by kind in another; registerEngine fills
 * both together. Everything after construction runs under m_lock, and getDefaultEngineId calls
 * registerEngine and getConfiguration while already holding it, so the lock must be re-entrant.
 * Pointers handed out stay owned here and die with the factory.
 */
#include "avuservices/httpEngine/httpEngineFactory.hpp"

#include "avuservices/httpEngine/httpEngineThread.hpp"

namespace avuservices
{

HTTPEngineFactory::HTTPEngineFactory() : m_lock(String("HTTPEngineFactory"), 0x8000000)
{
    m_configurations[0] = AVU_NEW HTTPEngineThreadConfiguration();
}

HTTPEngineFactory::~HTTPEngineFactory()
{
    ScopedCS lock(m_lock);
    for (auto& [id, engine] : m_engines)
        AVU_DELETE(engine);
    m_engines.clear();
    m_engineIds.clear();
    for (auto& [kind, configuration] : m_configurations)
        AVU_DELETE(configuration);
    m_configurations.clear();
}

uint32_t HTTPEngineFactory::registerEngine(int32_t kind, HTTPEngine* engine)
{
    ScopedCS lock(m_lock);
    engine->initialize();
    const uint32_t id = m_nextId++;
    m_engineIds[kind].push_back(id);
    m_engines[id] = engine;
    return id;
}

int32_t HTTPEngineFactory::getDefaultEngineId(int32_t kind)
{
    ScopedCS lock(m_lock);
    if (kind != 0)
        return -1;
    auto ids = m_engineIds.find(0);
    if (ids == m_engineIds.end() || ids->second.empty())
    {
        registerEngine(0, AVU_NEW HTTPEngineThread(getConfiguration(0)));
        ids = m_engineIds.find(0);
    }
    // The first id registered for kind 0 stays the default: a later kind-0 engine is appended
    // behind it.
    return static_cast<int32_t>(ids->second.front());
}

HTTPEngine* HTTPEngineFactory::getEngine(uint32_t id)
{
    ScopedCS lock(m_lock);
    const auto found = m_engines.find(id);
    return found == m_engines.end() ? nullptr : found->second;
}

void HTTPEngineFactory::stopEngines()
{
    ScopedCS lock(m_lock);
    // m_lock is held until the last engine has stopped, so other factory calls wait that long. The
    // engines stay registered and can still be looked up.
    for (auto& [id, engine] : m_engines)
        engine->stop();
}

bool HTTPEngineFactory::hasEngineKind(int32_t kind)
{
    ScopedCS lock(m_lock);
    return m_engineIds.find(kind) != m_engineIds.end();
}

HTTPEngineThreadConfiguration* HTTPEngineFactory::getConfiguration(int32_t kind)
{
    ScopedCS lock(m_lock);
    const auto found = m_configurations.find(kind);
    return found == m_configurations.end() ? nullptr : found->second;
}

} // namespace avuservices
