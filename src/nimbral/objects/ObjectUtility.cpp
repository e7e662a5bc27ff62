#include "nimbral/objects/ObjectUtility.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/NetObject.hpp"

namespace nimbral::sonvel
{
ObjectUtility::ObjectUtility(NetObject& owner, U32 slotCount) noexcept : mOwner(owner)
{
    mRoutes.Resize(slotCount, nullptr);
}

ObjectUtility::~ObjectUtility()
{
    for (Route*& route : mRoutes)
    {
        DeleteObject(route);
        route = nullptr;
    }
}

bool ObjectUtility::GetPeerLinkState(LogContext* engine, U32 peer) const noexcept
{
    if (peer >= mRoutes.Count())
        return false;
    if (const Route* route = mRoutes[peer])
        return route->linkState != 0;
    WriteLogLine(engine, LogChannel(LOG_NETOBJECTUTILITY), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "ObjectUtility::GetPeerLinkState - Route " << peer << "not available "
                          << mOwner.GetDescriptor().Describe();
                 });
    return false;
}

void ObjectUtility::RecordRouteTransmission(LogContext* engine, U32 peer) noexcept
{
    Route* route = Find(peer);
    if (!route)
        return;
    const U32 now = engine ? engine->GetClockMilliseconds() : 0;
    route->pending = 0;
    WriteLogLine(engine, LogChannel(LOG_NETOBJECTUTILITY), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "ObjectUtility::RecordRouteTransmission - Last record:"
                          << route->lastTransmissionMs << " New record:" << now;
                 });
    route->lastTransmissionMs = now;
}

void ObjectUtility::AddRoute(U32 peer, U32 clockMs) noexcept
{
    if (peer >= mRoutes.Count() || mRoutes[peer])
        return;
    Route* route = NewObject<Route>();
    if (!route)
        return;
    ++mRouteCounter;
    route->lastTransmissionMs = clockMs;
    route->sequence = mRouteCounter;
    mRoutes[peer] = route;
}

void ObjectUtility::RemoveRoute(U32 peer) noexcept
{
    if (peer >= mRoutes.Count())
        return;
    DeleteObject(mRoutes[peer]);
    mRoutes[peer] = nullptr;
}

void ObjectUtility::SetPeerLinkState(U8 value, U32 peer) noexcept
{
    if (Route* route = Find(peer))
        route->linkState = value;
}

void ObjectUtility::SetRouteWeight(U32 peer, float weight) noexcept
{
    if (Route* route = Find(peer))
        route->weight = weight;
}

void ObjectUtility::FlagRoute(U32 peer) noexcept
{
    Route* route = Find(peer);
    if (route && mChanged)
        route->pending = 1;
}

U16 ObjectUtility::GetRouteSequence(U32 peer) const noexcept
{
    const Route* route = Find(peer);
    return route ? route->sequence : U16(0);
}

U32 ObjectUtility::GetRouteWord(U32 peer) const noexcept
{
    const Route* route = Find(peer);
    return route ? route->word : 0;
}

void ObjectUtility::SetRouteWord(U32 peer, U32 word) noexcept
{
    if (Route* route = Find(peer))
        route->word = word;
}
} // namespace nimbral::sonvel
