#pragma once

// What the application asked of one object under its handle, and the net object it stands for. The
// network half owns one per object reference id; it points at its net object without owning it.

#include "nimbral/base/EResult.hpp"
#include "nimbral/protocol/Identifiers.hpp"
#include "nimbral/sonvel/descriptors/MigrationSettings.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/descriptors/ReplicationMode.hpp"

namespace nimbral
{
class CoreImpl;
class LogContext;
} // namespace nimbral

namespace nimbral::sonvel
{
class NetObject;

namespace object::internal::inEvent
{
class Create;
}
namespace object::inEvent
{
class Activate;
}

// What the application asked of one object, under the handle it knows the object by, and once
// known the net object it stands for. The network half keeps one per object reference id.
class ObjectProxy
{
public:
    static constexpr U32 ROLE_MASTER = 0;
    static constexpr U32 ROLE_REPLICA = 1;

    // Takes the creation's descriptor (a copy of its own), role, handle, handler and time; fails
    // once set up or bound.
    EResult SetUp(const object::internal::inEvent::Create& request) noexcept;
    // Fails unless set up, not active, the request names this handle and the modes agree.
    EResult Activate(const object::inEvent::Activate& request) noexcept;
    // A master's proxy, set up and active, takes its net object.
    EResult Bind(NetObject* object, const ObjectGUID& guid) noexcept;
    // A replica's proxy, set up and unbound, takes the replica and tells its handler the master.
    EResult ResolveMaster(CoreImpl* core, NetObject* object, const ObjectGUID& guid, S32 masterPeerId,
                          U32 activationTime, U16 majorVersion, U16 minorVersion, const ReplicationMode& mode,
                          const MigrationSettings& settings) noexcept;
    void SetMaster(U32 activationTime, U16 majorVersion, U16 minorVersion) noexcept;
    void ResetToReplica() noexcept;
    void Unbind() noexcept;
    void ReleaseDescriptor() noexcept { descriptor.Reset(); }
    // False when a move of the master role is asked for while the replication mode cannot follow it.
    bool AreModesConsistent() const noexcept;
    Vorn::String ToString() const noexcept;

    const ObjectDescriptor* GetDescriptor() const noexcept
    {
        return static_cast<const ObjectDescriptor*>(descriptor.Get());
    }

    U32 role = ROLE_MASTER;
    OwnedDataContainer descriptor;
    S32 handler = -1;
    S32 handle = -1;
    U32 activationTime = 0;
    U16 minorVersion = 0;
    U16 majorVersion = 0;
    ReplicationMode replicationMode;
    MigrationSettings migrationSettings;
    ObjectGUID guid;
    NetObject* netObject = nullptr;
    U8 setUp = 0;
    U8 active = 0;
    U8 bound = 0;

private:
    void SetVersion(U32 activationTime, U16 majorVersion, U16 minorVersion) noexcept;
    // Binds the proxy and makes it the object's proxy.
    void Attach(NetObject* object, const ObjectGUID& guid) noexcept;
};
} // namespace nimbral::sonvel
