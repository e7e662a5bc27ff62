#pragma once

// Two sides of one replicated object for tests: its master on peer 0 and its replica on peer 1,
// built from one object type with the services given, observed, and linked to each other (each has
// a route to the other peer and a history over the window given).
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"

#include <memory>

namespace nimbral::Testing
{
struct ObjectPair
{
    // False when either side's agents could not be made.
    bool Make(LogContext* log, const sonvel::ObjectTypeRecord& type, const sonvel::ReplicationServices& services,
              sonvel::ObjectObserverInterface& observer, U32 peers, U8 guid, S32 handler) noexcept
    {
        sonvel::ObjectDescriptor descriptor;
        descriptor.SetGuid(&guid, 1);
        const sonvel::SessionPeerId host(0), remote(1);
        master = std::make_unique<sonvel::NetObject>(descriptor, sonvel::ObjectPeerRoles(host, host, host), peers);
        replica = std::make_unique<sonvel::NetObject>(descriptor, sonvel::ObjectPeerRoles(host, host, remote), peers);
        for (sonvel::NetObject* object : {master.get(), replica.get()})
        {
            object->SetServices(&services);
            object->objectRefId = 3;
            if (object->Build(log, type).HasFailed())
                return false;
            object->SetHandler(handler);
            object->AttachObserver(log, &observer);
        }
        master->AddRoute(log, 1, 0, &masterWindow, 0);
        master->GetRoutes().SetPeerLinkState(1, 1);
        replica->AddRoute(log, 0, 0, &replicaWindow, 0);
        replica->GetRoutes().SetPeerLinkState(1, 0);
        return true;
    }
    void Reset() noexcept
    {
        master.reset();
        replica.reset();
    }

    sonvel::TransmissionWindow masterWindow, replicaWindow;
    std::unique_ptr<sonvel::NetObject> master, replica;
};
} // namespace nimbral::Testing
