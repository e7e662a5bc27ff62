#pragma once
// Owns every engine of the process, by id (from 1, never reused), grouped by kind. Kind 0 is the
// threaded engine the library uses, created on the first request for its id.
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"

#include <cstdint>

namespace avuservices
{

class HTTPEngine;
class HTTPEngineThreadConfiguration;

class HTTPEngineFactory final : public RootObject
{
public:
    HTTPEngineFactory();
    ~HTTPEngineFactory();
    HTTPEngineFactory(const HTTPEngineFactory&) = delete;
    HTTPEngineFactory& operator=(const HTTPEngineFactory&) = delete;

    // Initialises the engine and takes it over; returns its id.
    uint32_t registerEngine(int32_t kind, HTTPEngine* engine);
    // The id of the kind-0 engine (created on first use); -1 for any other kind.
    int32_t getDefaultEngineId(int32_t kind);
    HTTPEngine* getEngine(uint32_t id);
    // Stops every engine's thread and waits for it (see `HTTPEngine::stop`).
    void stopEngines();
    bool hasEngineKind(int32_t kind);
    // The template configuration of a kind (null when none).
    HTTPEngineThreadConfiguration* getConfiguration(int32_t kind);

private:
    Map<uint32_t, HTTPEngine*> m_engines;
    Map<int32_t, Vector<uint32_t>> m_engineIds;
    Map<int32_t, HTTPEngineThreadConfiguration*> m_configurations;
    CriticalSection m_lock;
    uint32_t m_nextId = 1;
};

} // namespace avuservices
