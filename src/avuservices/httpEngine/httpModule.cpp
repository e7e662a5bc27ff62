/*
 * Keeps one shared module behind a static pointer and counts its users under a single lock. Taking
 * a reference, giving one back and reading or changing the settings all hold that lock, so a copy
 * of the settings is consistent and the module cannot vanish between the null check and the new
 * reference. Work on engines goes through the factory, which lives exactly as long as the module.
 */
#include "avuservices/httpEngine/httpModule.hpp"

#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpEngineFactory.hpp"
#include "avuservices/log/logMacros.hpp"

#include <mutex>

namespace avuservices
{
namespace
{

std::mutex s_moduleLock;
HTTPModule* s_module = nullptr;

} // namespace

HTTPModule::HTTPModule() : m_factory(AVU_NEW HTTPEngineFactory()) {}

HTTPModule::~HTTPModule()
{
    AVU_DELETE(m_factory);
}

HTTPModule* HTTPModule::getInstance()
{
    std::lock_guard<std::mutex> lock(s_moduleLock);
    if (!s_module)
        s_module = AVU_NEW HTTPModule();
    s_module->addReference();
    return s_module;
}

HTTPModule* HTTPModule::getCurrent()
{
    std::lock_guard<std::mutex> lock(s_moduleLock);
    return s_module;
}

HTTPModule::SecuritySettings HTTPModule::readSettings()
{
    std::lock_guard<std::mutex> lock(s_moduleLock);
    return s_module ? s_module->m_settings : SecuritySettings();
}

void HTTPModule::release()
{
    HTTPModule* last = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_moduleLock);
        // fetch_sub returns the count before the drop: 2 means one user remains, 1 means this was
        // the last. Clearing the pointer under the same lock makes the next getInstance build a
        // new module.
        const int32_t before = referenceCountWord().fetch_sub(1);
        AVU_ASSERT(before > 0, "Unexpected");
        if (before == 1 && s_module == this)
        {
            last = this;
            s_module = nullptr;
        }
    }
    // The engines' threads may read the settings while they stop: destroyed outside the lock.
    if (last)
        AVU_DELETE(last);
}

void HTTPModule::setProxy(const ProxyInfo& proxy)
{
    std::lock_guard<std::mutex> lock(s_moduleLock);
    m_settings.proxy = proxy;
}

void HTTPModule::setCertificateAuthorityFile(const String& path)
{
    std::lock_guard<std::mutex> lock(s_moduleLock);
    m_settings.certificateAuthorityFile = path;
}

void HTTPModule::stopEngines()
{
    // Done without the module lock, as the engines' threads may need it to read the settings while
    // they stop.
    if (m_factory)
        m_factory->stopEngines();
}

bool HTTPModule::setEngineOption(uint32_t engineId, int32_t option, const void* value)
{
    HTTPEngine* engine = m_factory ? m_factory->getEngine(engineId) : nullptr;
    if (!engine)
    {
        AVU_LOG(Error, HttpInternal,
                "HTTPModule::setEngineOption: failed to get engine from factory (handle=" << engineId << ")");
        return false;
    }
    return engine->setOption(option, value);
}

} // namespace avuservices
