#pragma once

// The game's controller of networked objects over the library's: it carries the command-stream
// packets of the game session's master object (a broadcast for this machine's own streams, a
// unicast to one peer for that peer's) and hands every packet received to the network manager.
// Sends go through a transport; until the master object exists the library's answers "Failed".

#include "engine/base/core/Types.hpp"
#include "nimbral/controllers/DefaultObjectController.hpp"

namespace Gav
{
class tOZMNetwork;
class tNimbralMessage;

// Where the controller's packets go.
class tNetObjectTransport
{
public:
    virtual ~tNetObjectTransport() = default;
    virtual nimbral::EResult fSendMasterBroadcast(const tNimbralMessage& message,
                                                  nimbral::ResultRelayer& relayer) noexcept = 0;
    virtual nimbral::EResult fSendMasterUnicast(const tNimbralMessage& message,
                                                nimbral::ResultRelayer& relayer,
                                                Ekr::s32 machine) noexcept = 0;
};

class tNetObjectController : public nimbral::DefaultObjectController
{
public:
    explicit tNetObjectController(tOZMNetwork& owner) noexcept : mOwner(owner) {}

    // Null puts back the library's.
    void fSetTransport(tNetObjectTransport* transport) noexcept
    {
        mTransport = transport ? transport : &mLibrary;
    }
    nimbral::EResult fSendMasterBroadcast(const tNimbralMessage& message,
                                          nimbral::ResultRelayer& relayer) noexcept
    {
        return mTransport->fSendMasterBroadcast(message, relayer);
    }
    nimbral::EResult fSendMasterUnicast(const tNimbralMessage& message, nimbral::ResultRelayer& relayer,
                                        Ekr::s32 machine) noexcept
    {
        return mTransport->fSendMasterUnicast(message, relayer, machine);
    }
    // A packet the master object's agent received.
    void fDeliver(const nimbral::DataContainer* container, Ekr::s32 session, Ekr::s32 sender) noexcept;

private:
    // The library's side: no master object yet.
    class tLibraryTransport final : public tNetObjectTransport
    {
    public:
        nimbral::EResult fSendMasterBroadcast(const tNimbralMessage&,
                                              nimbral::ResultRelayer&) noexcept override
        {
            return nimbral::EResult::Failed;
        }
        nimbral::EResult fSendMasterUnicast(const tNimbralMessage&, nimbral::ResultRelayer&,
                                            Ekr::s32) noexcept override
        {
            return nimbral::EResult::Failed;
        }
    };

    tOZMNetwork& mOwner;
    tLibraryTransport mLibrary;
    tNetObjectTransport* mTransport = &mLibrary;
};
} // namespace Gav
