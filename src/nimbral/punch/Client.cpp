#include "nimbral/punch/Client.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/Engine.hpp"

#include <atomic>

namespace nimbral::punch
{
namespace
{
std::atomic<Client*> gCurrentClient{nullptr};
std::atomic<S32> gClientRequestHandler{-1};

void DeleteClient(Client* client) noexcept
{
    Client* expected = client;
    gCurrentClient.compare_exchange_strong(expected, nullptr);
    DeleteObject(client);
}
} // namespace

void SetClientRequestHandler(S32 refId) noexcept
{
    gClientRequestHandler.store(refId, std::memory_order_release);
}

Client* GetCurrentClient() noexcept
{
    return gCurrentClient.load(std::memory_order_acquire);
}

void Client::Release() noexcept
{
    if (--mRefCount == 0)
        DeleteClient(this);
}

EResult Client::Post(Event& event, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostRequest(mCore, mRequestHandler, event, replyTo, tag, userData);
}

EResult Client::Start(const ClientParams& parameters, S32 replyTo, U32 tag, U32 userData) noexcept
{
    inEvent::Start request;
    request.parameters = parameters;
    return Post(request, replyTo, tag, userData);
}

EResult Client::Stop(S32 replyTo, U32 tag, U32 userData) noexcept
{
    inEvent::Stop request;
    return Post(request, replyTo, tag, userData);
}
EResult Client::DetermineNATType(S32 replyTo, U32 tag, U32 userData) noexcept
{
    inEvent::DetermineNATType request;
    return Post(request, replyTo, tag, userData);
}

EResult Client::ResolvePublicAddress(S32 replyTo, U32 tag, U32 userData) noexcept
{
    inEvent::ResolvePublicAddress request;
    return Post(request, replyTo, tag, userData);
}
} // namespace nimbral::punch

namespace nimbral
{
punch::Client* PunchCreateClient(Core* core, const InterfaceVersion& version) noexcept
{
    CheckInterfaceVersion(version);
    if (!core)
        return nullptr;
    punch::Client* client =
        NewObject<punch::Client>(*core, punch::gClientRequestHandler.load(std::memory_order_acquire));
    if (client)
        punch::gCurrentClient.store(client, std::memory_order_release);
    return client;
}
} // namespace nimbral
