#pragma once

// The engine's HTTP client: one session for the process, one server per base URL, and
// requests made on a server, performed one after the other by one background thread and
// polled by their owners. Servers and the system belong to the owner's thread, which ticks
// the system every frame: the tick drops finished requests and files the dev variable of each
// failing status class in the dev menu. Each request makes exactly one attempt; retries,
// signing and session headers are the callers' business.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/web/tHttpRequest.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "platform/inet/Inet.hpp"

namespace Ekr
{
class tDevVarEnum;
class tHttpSystem;

class tHttpServer : public tRefCounter
{
public:
    // False for an empty URL or one that names no http or https host.
    bool fInit(const tStringPtr& url, const tHttpSystem& system);
    bool fCrackUrl();
    // A started request, or null. Extra headers that are not complete lines are left out; a
    // body of at least one byte is sent as "application/json".
    tRefCounterPtr<tHttpRequest> fCreateRequest(const tStringPtr& verb, const tStringPtr& path,
                                                const char* headers, const void* body, u32 bodyLength,
                                                u32 bufferSize);
    // Drops the finished requests; those that failed with a status of 400 or more file the
    // status class's dev variable.
    void fTick();
    // Lets go of every request and of the session.
    void fShutdown();

    tStringPtr mUrl;
    tStringPtr mHost;
    u32 mPort = 0;
    u32 mSecure = 0;
    tGrowableArray<tRefCounterPtr<tHttpRequest>> mRequests;
    Platform::tInetSession mSession;
};

class tHttpSystem
{
public:
    tHttpSystem() = default;
    ~tHttpSystem() { fShutdown(); }
    tHttpSystem(const tHttpSystem&) = delete;
    tHttpSystem& operator=(const tHttpSystem&) = delete;

    // The process's system, made on first use.
    static tHttpSystem& fInstance();

    // Opens the session with the agent text ("QuorvelHttpSystem" when empty).
    void fInit(const char* agent);
    bool fOpenSession();
    // The server of a base URL (one per URL); null for an empty or unusable URL.
    tRefCounterPtr<tHttpServer> fFindOrAddServer(const tStringPtr& url);
    void fTick();
    // Shuts every server down and closes the session; the servers stay listed.
    void fShutdown();

    tGrowableArray<tRefCounterPtr<tHttpServer>> mServers;
    u32 mInitialised = 0;
    tStringPtr mAgent;
    Platform::tInetSession mSession;
};

// The error-report dev variable ("None", "Log", "Warning", "Assert"; "Warning" by default) of
// a failing status class, filed in the dev menu the first time it is asked for. Called on the
// owner's thread.
tDevVarEnum& fHttpStatusErrorVariable(u32 status);
} // namespace Ekr
