/*
 * Passes the game's player events on to the network half. NetInvoke walks a fixed table of event
 * types, logs the name of the first one the event's type contains, and returns what the core
 * answers for a copy sent to the handler id given in Attach. An event that fits no entry is logged
 * too and answered NotImplemented.
 */
#include "nimbral/session/PlayerManager_Main.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"

namespace nimbral::sonvel::player
{
namespace
{
// Pairs an event type with the name printed for it. The type is held by reference, so an entry has
// to be bound to the type object itself and not to a temporary.
struct Route
{
    const DynamicType& type;
    const char* name;
};
} // namespace

EResult PlayerManager_Main::NetInvoke(Event& event) noexcept
{
    // Tested before the table and the log, so an event dropped here leaves no trace line.
    if (mOwner && !mOwner->IsStarted())
        return EResult::Ok;
    static const Route routes[] = {
        {inEvent::RequestAddPlayer::GetStaticType(), "player::inEvent::RequestAddPlayer"},
        {inEvent::RemovePlayer::GetStaticType(), "player::inEvent::RemovePlayer"},
        {inEvent::UpdatePlayer::GetStaticType(), "player::inEvent::UpdatePlayer"},
        {inEvent::RequestJoin::GetStaticType(), "player::inEvent::RequestJoin"},
        {inEvent::RequestJoinSessionRefId::GetStaticType(), "player::inEvent::RequestJoinSessionRefId"},
        {inEvent::AcceptJoinRequest::GetStaticType(), "player::inEvent::AcceptJoinRequest"},
        {inEvent::RefuseJoinRequest::GetStaticType(), "player::inEvent::RefuseJoinRequest"},
        {inEvent::AcceptTicket::GetStaticType(), "player::inEvent::AcceptTicket"},
        {inEvent::RefuseTicket::GetStaticType(), "player::inEvent::RefuseTicket"},
        {inEvent::AcceptFollowHost::GetStaticType(), "player::inEvent::AcceptFollowHost"},
        {inEvent::RefuseFollowHost::GetStaticType(), "player::inEvent::RefuseFollowHost"},
        {inEvent::AcceptAddPlayerRequest::GetStaticType(), "player::inEvent::AcceptAddPlayerRequest"},
        {inEvent::RefuseAddPlayerRequest::GetStaticType(), "player::inEvent::RefuseAddPlayerRequest"},
        {session::resultEvent::RequestJoin::GetStaticType(), "session::resultEvent::RequestJoin"},
    };
    for (const Route& route : routes)
    {
        // The first fitting entry decides, so an event is sent at most once.
        if (!event.GetType().Contains(route.type))
            continue;
        WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "PlayerManager_Main::NetInvoke - netEvent.IsA<" << route.name << "> (Event "
                              << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                     });
        // With no core set there is nobody to hand the copy to, and the answer is Failed.
        return mCore ? mCore->InvokeCopy(event, mNetworkHandlerId) : EResult(EResult::Failed);
    }
    WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "PlayerManager_Main::NetInvoke - Not Implemented (Event "
                          << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                 });
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel::player
