#pragma once
// The process-wide holder of the HTTP settings (proxy, trusted authority file) and of the engine
// factory. Counted: each user takes one reference with `getInstance` and gives it back with
// `release`; the last release destroys the factory and with it every engine.
#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/memory/refCountedObject.hpp"

#include <cstdint>

namespace avuservices
{

class HTTPEngineFactory;

class HTTPModule final : public RefCountedObject
{
public:
    struct SecuritySettings
    {
        ProxyInfo proxy;
        // PEM file of further trusted authorities (the system store is always trusted).
        String certificateAuthorityFile;
    };

    // The module, created on first use, with one more reference.
    static HTTPModule* getInstance();
    // The module without a new reference, or null.
    static HTTPModule* getCurrent();
    // A copy of the settings, read under the module lock (defaults without a module).
    static SecuritySettings readSettings();

    void release();
    void setProxy(const ProxyInfo& proxy);
    void setCertificateAuthorityFile(const String& path);
    // Sets an option of one engine of the factory.
    bool setEngineOption(uint32_t engineId, int32_t option, const void* value);
    // Stops the engines' threads for good: the library's shutdown does it before the scheduler,
    // whose execution lock those threads take, is destroyed.
    void stopEngines();
    HTTPEngineFactory* getFactory() const noexcept { return m_factory; }

    ~HTTPModule() override;

private:
    HTTPModule();

    SecuritySettings m_settings;
    HTTPEngineFactory* m_factory = nullptr;
};

} // namespace avuservices
