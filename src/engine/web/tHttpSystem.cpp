/*
 * Turns an absolute http or https URL into a server, starts requests on it and lets go of them
 * once they have ended. The system opens one session and each server takes it over when it is
 * made, so the session has to be open first. A server lists the requests it started; the owner's
 * tick walks that list, drops the finished ones and files a dev variable for error statuses. At
 * shutdown the servers give up their requests and sessions before the system closes its own.
 */
#include "engine/web/tHttpSystem.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/web/UrlUtil.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tEnumNames.hpp"

#include <mutex>

namespace Ekr
{
namespace
{
struct tStatusVariable
{
    u32 mStatus;
    const char* mName;
};

// Every other status of 400 and more shares the last entry.
const tStatusVariable cStatusVariables[] = {
    {400, "GameClient_Http_ClientErrors_BadRequest"},
    {401, "GameClient_Http_ClientErrors_Denied"},
    {402, "GameClient_Http_ClientErrors_PaymentRequired"},
    {403, "GameClient_Http_ClientErrors_Forbidden"},
    {404, "GameClient_Http_ClientErrors_NotFound"},
    {405, "GameClient_Http_ClientErrors_BadMethod"},
    {406, "GameClient_Http_ClientErrors_NoneAcceptable"},
    {407, "GameClient_Http_ClientErrors_ProxyAuthRequired"},
    {408, "GameClient_Http_ClientErrors_RequestTimeout"},
    {409, "GameClient_Http_ClientErrors_Conflict"},
    {410, "GameClient_Http_ClientErrors_Gone"},
    {411, "GameClient_Http_ClientErrors_LengthRequired"},
    {412, "GameClient_Http_ClientErrors_PreconditionFailed"},
    {413, "GameClient_Http_ClientErrors_RequestTooLarge"},
    {414, "GameClient_Http_ClientErrors_URITooLong"},
    {415, "GameClient_Http_ClientErrors_UnsupportedMedia"},
    {449, "GameClient_Http_ClientErrors_RetryWith"},
    {500, "GameClient_Http_ServerErrors_Misc"},
    {501, "GameClient_Http_ServerErrors_NotSupported"},
    {502, "GameClient_Http_ServerErrors_BadGateway"},
    {503, "GameClient_Http_ServerErrors_ServiceUnavail"},
    {504, "GameClient_Http_ServerErrors_GatewayTimeout"},
    {505, "GameClient_Http_ServerErrors_VersionNotSupported"},
    {0, "GameClient_Http_Errors_Unknown"},
};
constexpr u32 cStatusVariableCount = sizeof(cStatusVariables) / sizeof(cStatusVariables[0]);
// Made on first use: declared, so that option files that set them name no unknown setting.
const struct tDeclareStatusVariables
{
    tDeclareStatusVariables()
    {
        for (const tStatusVariable& variable : cStatusVariables)
        {
            tDevMenu::fInstance().fDeclareLaterVariable(variable.mName);
        }
    }
} cDeclareStatusVariables;
// Index of "Warning" in the names of fErrorLevels(); reordering those names changes the default.
constexpr u32 cErrorLevelWarning = 2;

const tEnumNames& fErrorLevels()
{
    static const char* const names[] = {"None", "Log", "Warning", "Assert"};
    // The 4 has to follow the number of names in the array above.
    static const tEnumNames levels("ErrorReport", names, 4);
    return levels;
}
} // namespace

tDevVarEnum& fHttpStatusErrorVariable(u32 status)
{
    // Made once each and kept, filed in the dev menu, until the process ends.
    static std::mutex lock;
    static tDevVarEnum* variables[cStatusVariableCount] = {};
    // The search stops on the last entry without comparing it, so the index stays in range: 404
    // ends at index 4, while 418 matches nothing and ends on the catch-all at index 23.
    u32 index = 0;
    while (index + 1 < cStatusVariableCount && cStatusVariables[index].mStatus != status)
    {
        ++index;
    }
    // The table is constant and needs no lock; the guard keeps two callers from both finding a
    // null slot and making the same variable twice.
    const std::lock_guard<std::mutex> guard(lock);
    if (variables[index] == nullptr)
    {
        variables[index] = new tDevVarEnum(cStatusVariables[index].mName, cErrorLevelWarning, fErrorLevels());
    }
    return *variables[index];
}

bool tHttpServer::fInit(const tStringPtr& url, const tHttpSystem& system)
{
    if (url.fEmpty())
    {
        return false;
    }
    // fCrackUrl() reads mUrl, so it is set before the URL is known to be usable; after a failure
    // it keeps the rejected text.
    mUrl = url;
    if (!fCrackUrl())
    {
        return false;
    }
    mSession = system.mSession;
    return true;
}

bool tHttpServer::fCrackUrl()
{
    // Only absolute http and https URLs with a host of at most 127 characters.
    tUrlHost cracked;
    if (StringUtil::fFindNoCase(mUrl.fCStr(), "://") == nullptr || !fParseUrl(mUrl, cracked) ||
        cracked.mHost.fEmpty() || cracked.mHost.fLength() > 127)
    {
        return false;
    }
    mHost = cracked.mHost;
    mPort = cracked.mPort;
    mSecure = cracked.mSecure;
    return true;
}

tRefCounterPtr<tHttpRequest> tHttpServer::fCreateRequest(const tStringPtr& verb, const tStringPtr& path,
                                                         const char* headers, const void* body,
                                                         u32 bodyLength, u32 bufferSize)
{
    tRefCounterPtr<tHttpRequest> request(new tHttpRequest(bufferSize));
    if (!request->fInit(this, path, verb))
    {
        return {};
    }
    if (headers != nullptr && *headers != '\0')
    {
        request->fAddRawHeaders(headers);
    }
    if (body != nullptr && bodyLength != 0)
    {
        request->fAddHeader("Content-Type", "application/json");
        request->fSetBody(body, bodyLength);
    }
    if (!request->fStart())
    {
        return {};
    }
    // Only started requests are listed. One left in the ready state would never finish, and
    // fTick() drops nothing else.
    mRequests.fPushBack(request);
    return request;
}

void tHttpServer::fTick()
{
    // Runs from the end so that erasing entry i leaves the lower indices, still to be visited,
    // unchanged. With an empty list the test fails before i is used.
    for (u32 i = mRequests.fCount(); i-- > 0;)
    {
        tHttpRequest& request = *mRequests[i];
        if (!request.fIsFinished())
        {
            continue;
        }
        // Failures without an error status, such as a lost connection (0) or a 200 without a
        // Content-Length, are dropped without filing anything.
        if (request.fFailed() && request.mStatus >= 400)
        {
            fHttpStatusErrorVariable(request.mStatus);
        }
        mRequests.fErase(i);
    }
}

void tHttpServer::fShutdown()
{
    mRequests.fDeleteArray();
    mSession = Platform::tInetSession();
}

tHttpSystem& tHttpSystem::fInstance()
{
    static tHttpSystem system;
    return system;
}

void tHttpSystem::fInit(const char* agent)
{
    mAgent = tStringPtr(agent != nullptr && *agent != '\0' ? agent : "QuorvelHttpSystem");
    mInitialised = fOpenSession() ? 1 : 0;
}

bool tHttpSystem::fOpenSession()
{
    return mSession.fOpen(mAgent.fView());
}

tRefCounterPtr<tHttpServer> tHttpSystem::fFindOrAddServer(const tStringPtr& url)
{
    if (url.fEmpty())
    {
        return {};
    }
    for (const tRefCounterPtr<tHttpServer>& server : mServers)
    {
        if (server->mUrl == url)
        {
            return server;
        }
    }
    // A server joins the list only after its URL was accepted, so a bad URL leaves no entry and is
    // parsed again at the next call.
    tRefCounterPtr<tHttpServer> server(new tHttpServer);
    if (!server->fInit(url, *this))
    {
        return {};
    }
    mServers.fPushBack(server);
    return server;
}

void tHttpSystem::fTick()
{
    for (const tRefCounterPtr<tHttpServer>& server : mServers)
    {
        server->fTick();
    }
}

// The destructor calls this too, so it also runs on a system that was already shut down or never
// opened.
void tHttpSystem::fShutdown()
{
    for (const tRefCounterPtr<tHttpServer>& server : mServers)
    {
        server->fShutdown();
    }
    mSession.fClose();
    mInitialised = 0;
}
} // namespace Ekr
