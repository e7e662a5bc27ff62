#include "avuservices/componentEngine/httpConnectionManager.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

namespace
{
constexpr const char* kUnsupportedPlatform = "Current platform is not supported";
}

HttpConnectionManager::HttpConnectionManager()
    : m_connectionsLock(String("HttpConnectionManager::m_connectionsLock"), 0x10000000u)
{
}

HttpConnectionManager::~HttpConnectionManager()
{
    closeAllConnections();
}

uint32_t HttpConnectionManager::acquireConnection(int32_t platformArgument, const URLInfo& url)
{
    ScopedCS guard(m_connectionsLock);
    const TimePoint now = ClockSteady::getTime();
    auto it = m_connections.begin();
    for (; it != m_connections.end(); ++it)
    {
        ConnectionInfo& info = it->second;
        if (!(info.host == url.host) || info.port != url.port || !(info.scheme == url.scheme))
            continue;
        if (!info.inUse)
        {
            AVU_LOG(Debug, HttpInternal,
                    "Reusing connection (0x" << std::noshowbase << std::hex << it->first
                                             << ") for: " << url.host);
            info.inUse = true;
            return it->first;
        }
        AVU_LOG(Debug, HttpInternal,
                "Connection for: " << url.host << " already in use (0x" << std::noshowbase << std::hex
                                   << it->first << ")");
    }
    AVU_ASSERT(it == m_connections.end(),
               "Unexpected state: connection was not found but we did not reach the end of the map");

    AVU_LOG(Debug, HttpInternal, "Creating connection for: " << url.host);
    const uint32_t handle = createConnectionHandle(platformArgument, url);
    if (isConnectionHandleValid(handle))
    {
        ConnectionInfo info(url.host, url.port, url.scheme);
        info.inUse = true;
        info.lastUsed = now;
        m_connections.erase(handle);
        m_connections.emplace(handle, info);
        return handle;
    }
    destroyConnectionHandle(handle);
    return handle;
}

void HttpConnectionManager::releaseConnection(uint32_t handle)
{
    ScopedCS guard(m_connectionsLock);
    auto it = m_connections.find(handle);
    if (it == m_connections.end())
    {
        AVU_ASSERT(false, "Connection handle is invalid");
        return;
    }
    AVU_LOG(Debug, HttpInternal, "Releasing connection for: " << it->second.host);
    it->second.inUse = false;
    it->second.lastUsed = ClockSteady::getTime();
}

void HttpConnectionManager::closeConnection(uint32_t handle)
{
    ScopedCS guard(m_connectionsLock);
    auto it = m_connections.find(handle);
    const String host = it == m_connections.end() ? String() : it->second.host;
    AVU_LOG(Debug, HttpInternal, "Closing connection for: " << host);
    closeConnectionHandle(handle);
    m_connections.erase(handle);
}

void HttpConnectionManager::closeIdleConnections()
{
    ScopedCS guard(m_connectionsLock);
    const TimePoint now = ClockSteady::getTime();
    for (auto it = m_connections.begin(); it != m_connections.end();)
    {
        const ConnectionInfo& info = it->second;
        const uint64_t elapsedMs = (now - info.lastUsed) / 1000 / 1000;
        if (info.inUse || elapsedMs <= kIdleTimeoutMs)
        {
            ++it;
            continue;
        }
        AVU_LOG(Debug, HttpInternal, "Connection timed out for: " << info.host);
        closeConnectionHandle(it->first);
        it = m_connections.erase(it);
    }
}

void HttpConnectionManager::closeAllConnections()
{
    ScopedCS guard(m_connectionsLock);
    for (const auto& [handle, info] : m_connections)
        if (!closeConnectionHandle(handle))
            AVU_LOG(Error, HttpInternal,
                    "Failed to close connection handle: 0x" << std::noshowbase << std::hex << handle);
    m_connections.clear();
}

const HttpConnectionManager::ConnectionInfo* HttpConnectionManager::findConnection(uint32_t handle) const
{
    ScopedCS guard(m_connectionsLock);
    auto it = m_connections.find(handle);
    return it == m_connections.end() ? nullptr : &it->second;
}

uint32_t HttpConnectionManager::createConnectionHandle(int32_t, const URLInfo&)
{
    AVU_ASSERT(false, kUnsupportedPlatform);
    return 0;
}

bool HttpConnectionManager::isConnectionHandleValid(uint32_t)
{
    AVU_ASSERT(false, kUnsupportedPlatform);
    return false;
}

void HttpConnectionManager::destroyConnectionHandle(uint32_t)
{
    AVU_ASSERT(false, kUnsupportedPlatform);
}

bool HttpConnectionManager::closeConnectionHandle(uint32_t)
{
    AVU_ASSERT(false, kUnsupportedPlatform);
    return false;
}

} // namespace avuservices
