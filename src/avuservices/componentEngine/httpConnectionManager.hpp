#pragma once
// A pool of open connections keyed by their handle, so that a request to the same scheme, host
// and port can reuse an idle connection. Opening, checking and closing a connection are platform
// operations; this platform has none, so the stubs report a failed check and the pool stays empty.
// Every public operation holds the pool's lock for its whole duration.
#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/http/urlInfo.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containerAllocator.hpp"

#include <cstdint>
#include <functional>
#include <map>

namespace avuservices
{

class HttpConnectionManager : public RootObject
{
public:
    // A connection idle for longer than this (strictly) is closed by `closeIdleConnections`.
    static constexpr uint64_t kIdleTimeoutMs = 5000;

    struct ConnectionInfo
    {
        // Empty texts, port 0, not in use, stamped now.
        ConnectionInfo() : lastUsed(ClockSteady::getTime()) {}
        ConnectionInfo(const String& hostName, int32_t portNumber, const String& schemeName)
            : host(hostName), port(portNumber), scheme(schemeName), lastUsed(ClockSteady::getTime())
        {
        }

        String host;
        int32_t port = 0;
        String scheme;
        bool inUse = false;
        TimePoint lastUsed;
    };

    HttpConnectionManager();
    virtual ~HttpConnectionManager();
    HttpConnectionManager(const HttpConnectionManager&) = delete;
    HttpConnectionManager& operator=(const HttpConnectionManager&) = delete;

    // An idle connection to the URL's scheme, host and port, marked in use; else a new one. The
    // argument goes to the platform's create operation unchanged.
    uint32_t acquireConnection(int32_t platformArgument, const URLInfo& url);
    // Marks the connection idle and stamps its last use.
    void releaseConnection(uint32_t handle);
    void closeConnection(uint32_t handle);
    void closeIdleConnections();
    void closeAllConnections();

    // The record of a handle, or null.
    const ConnectionInfo* findConnection(uint32_t handle) const;

protected:
    // Platform operations; the ones here are the stubs of a platform without connection handles.
    virtual uint32_t createConnectionHandle(int32_t platformArgument, const URLInfo& url);
    virtual bool isConnectionHandleValid(uint32_t handle);
    virtual void destroyConnectionHandle(uint32_t handle);
    virtual bool closeConnectionHandle(uint32_t handle);

private:
    using Connections = std::multimap<uint32_t, ConnectionInfo, std::less<uint32_t>,
                                      ContainerAllocator<std::pair<const uint32_t, ConnectionInfo>>>;

    Connections m_connections;
    mutable CriticalSection m_connectionsLock;
};

} // namespace avuservices
