/*
 * Carries one proxy through its states: a request fills it in, a second call activates it, and
 * then a net object is attached. A master's proxy gets there by Bind after Activate, a replica's
 * by ResolveMaster, which also notifies the handler. Both end in Attach, while SetMaster and
 * ResetToReplica switch the role and drop the link through Unbind. The flags setUp, active and
 * bound gate these steps, so SetUp, Activate, Bind and ResolveMaster return Failed when called out
 * of order.
 */
#include "nimbral/objects/ObjectProxy.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"

#include <cstdio>

namespace nimbral::sonvel
{
EResult ObjectProxy::SetUp(const object::internal::inEvent::Create& request) noexcept
{
    if (bound || setUp)
        return EResult::Failed;
    const ObjectDescriptor* source = request.GetDescriptor();
    if (!source)
        return EResult::Failed;
    // A class without filed copy functions keeps the base members.
    if (!descriptor.SetCopy(*source) && !descriptor.Set(*source))
        return EResult::Failed;
    // Role 0 makes a master; every other value counts as a replica.
    role = request.role == 0 ? ROLE_MASTER : ROLE_REPLICA;
    handle = request.objectRefId;
    handler = request.notificationRefId;
    activationTime = request.activationTime;
    guid.Set(source->GetGuid().GetData(), source->GetGuid().GetCount());
    // Set last, so a failed descriptor copy leaves the proxy open to another SetUp.
    setUp = 1;
    return EResult::Ok;
}

EResult ObjectProxy::Activate(const object::inEvent::Activate& request) noexcept
{
    // SetUp does not fill the replication mode or migration settings, so they are checked here
    // with the values they hold by now.
    if (!setUp || active || request.objectRefId != handle || !AreModesConsistent())
        return EResult::Failed;
    active = 1;
    return EResult::Ok;
}

EResult ObjectProxy::Bind(NetObject* object, const ObjectGUID& objectGuid) noexcept
{
    if (role != ROLE_MASTER || !setUp || !active || !object)
        return EResult::Failed;
    Attach(object, objectGuid);
    return EResult::Ok;
}

EResult ObjectProxy::ResolveMaster(CoreImpl* core, NetObject* object, const ObjectGUID& objectGuid,
                                   S32 masterPeerId, U32 time, U16 major, U16 minor,
                                   const ReplicationMode& mode, const MigrationSettings& settings) noexcept
{
    // Unlike Bind, this does not ask for an active proxy, but it refuses one already bound.
    if (bound || !setUp || role != ROLE_REPLICA || !object)
        return EResult::Failed;
    SetVersion(time, major, minor);
    replicationMode = mode;
    migrationSettings = settings;
    Attach(object, objectGuid);
    // Comes after Attach, so a handler called from here finds the proxy bound. Without a handler
    // (-1) the proxy is bound all the same and no event goes out.
    if (handler != -1)
    {
        WriteLogLine(core, LogChannel(LOG_NETOBJECT), LOG_INFO,
                     [&](Vorn::String& line) {
                         line << "[[E_OUT]] object::outEvent::MasterResolved: (GUID " << guid.ToString()
                              << ") ";
                     });
        object::outEvent::MasterResolved resolved;
        resolved.objectRefId = handle;
        resolved.peer = masterPeerId;
        if (core)
            core->Invoke(&resolved, handler);
    }
    return EResult::Ok;
}

// Leaves setUp and active as they are, so a proxy that was active can take its master object
// through Bind next.
void ObjectProxy::SetMaster(U32 time, U16 major, U16 minor) noexcept
{
    role = ROLE_MASTER;
    SetVersion(time, major, minor);
    Unbind();
}

void ObjectProxy::SetVersion(U32 time, U16 major, U16 minor) noexcept
{
    activationTime = time;
    majorVersion = major;
    minorVersion = minor;
}

void ObjectProxy::Attach(NetObject* object, const ObjectGUID& objectGuid) noexcept
{
    bound = 1;
    netObject = object;
    guid = objectGuid;
    object->SetProxy(this);
}

void ObjectProxy::ResetToReplica() noexcept
{
    role = ROLE_REPLICA;
    Unbind();
    replicationMode = ReplicationMode();
    migrationSettings = MigrationSettings();
}

void ObjectProxy::Unbind() noexcept
{
    netObject = nullptr;
    bound = 0;
}

// If only the give setting differs from Disable and the mode is UniqueSessionPeerMode, moves is
// true and follows is false, so the result is false and Activate fails. With all three settings
// disabled, every mode passes.
bool ObjectProxy::AreModesConsistent() const noexcept
{
    const NameId& disabled = MigrationSettings::Disable();
    const bool moves = migrationSettings.GetAcquireMasterRole() != disabled ||
                       migrationSettings.GetGiveMasterRole() != disabled ||
                       migrationSettings.GetReplaceGoneMaster() != disabled;
    const bool follows = replicationMode.mode == ReplicationMode::EverySessionPeerMode() ||
                         replicationMode.mode == ReplicationMode::SimulationCameraMode();
    return !moves || follows;
}

Vorn::String ObjectProxy::ToString() const noexcept
{
    char handleText[16];
    if (handle == -1)
        std::snprintf(handleText, sizeof(handleText), "invalid");
    else
        std::snprintf(handleText, sizeof(handleText), "%u", U32(handle));
    Vorn::String text;
    text << "-- ObjectRefId(" << handleText << "). " << guid.ToString();
    text << (role == ROLE_MASTER ? " Role(Master) " : " Role(Replica) ");
    text << (active ? " (Active) " : " (Not active) ");
    text << (bound ? " Bound(true) " : " Bound(false) ");
    text << "-- ReplicationMode(" << (replicationMode.mode.GetText() ? replicationMode.mode.GetText() : "")
         << ")";
    text << "-- MigrationMode(" << migrationSettings.ToText() << ")";
    return text;
}
} // namespace nimbral::sonvel
