#pragma once

// The game's controller of networked objects over the library's: it registers the game's object
// type with its memento and its two message protocols, creates the game session's master object,
// makes a listener for every object of its type, master or replica, and watches the type's group in
// every session it is told about. The command-stream packets of the master object (a broadcast for
// this machine's own streams, a unicast to one peer for that peer's) go through a transport: the
// master object's listener unless a test installs its own; without a master object sends fail.
// What goes through the master object to a machine that has not found it yet (whose replica its
// master has not resolved) is lost there: the library takes it and drops it, so a sender asks
// first whether the machine has found it.

#include "engine/base/core/Types.hpp"
#include "nimbral/controllers/DefaultObjectController.hpp"

namespace Gav
{
class tOZMNetwork;
class tNimbralMessage;
class tNetObjectListener;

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
    // Whether the machine holds a replica of the master object, which its master resolved: from
    // then on the object's packets reach it.
    virtual bool fFoundBy(Ekr::s32 machine) const noexcept = 0;
};

class tNetObjectController : public nimbral::DefaultObjectController
{
public:
    static constexpr const char* cObjectType = "NimbralSampleObject";
    static constexpr const char* cObjectGroup = "NimbralSampleObjectGroup";
    static constexpr const char* cMementoEntry = "NimbralSampleObjectMemento";

    // Replicas the library discovers get their listeners as this peer's objects do.
    explicit tNetObjectController(tOZMNetwork& owner) noexcept : mOwner(owner)
    {
        SetReplicaFactory(&fMakeReplica, this);
    }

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
    bool fFoundBy(Ekr::s32 machine) const noexcept { return mTransport->fFoundBy(machine); }
    // A packet the master object's agent received.
    void fDeliver(const nimbral::DataContainer* container, Ekr::s32 session, Ekr::s32 sender) noexcept;

    // A master object of the game's type in the session; its id is the identity bytes followed by
    // the object counter, 4 bytes most significant first.
    nimbral::EResult CreateObject(nimbral::ResultRelayer& relayer, nimbral::S32 session,
                                  nimbral::U32 mode) noexcept;
    // The listener of this peer's master object in the session, once created.
    tNetObjectListener* fFindMaster(nimbral::S32 session) const noexcept;
    // The listener tells of its master object's handle once created.
    void fOnMasterCreated(nimbral::S32 session, nimbral::S32 object) noexcept;
    // The next object's counter value.
    Ekr::u32 fObjectCounter() const noexcept { return mObjectCounter; }

    // Watches the type's group as sessions come and go, then lets the library's listener drop
    // the objects of a removed session.
    nimbral::SessionListener& GetSessionListener() noexcept { return mSessions; }

protected:
    nimbral::EResult OnInitialize(void*) noexcept override { return fOnRegisterTypes(); }
    nimbral::EResult OnTeardown() noexcept override;
    nimbral::EResult CreateObjectHandler(nimbral::DefaultObjectHandler*& handler, nimbral::S32 session,
                                         nimbral::U32 mode,
                                         const nimbral::sonvel::ObjectDescriptor& descriptor) noexcept override;

private:
    class tSessions final : public nimbral::SessionListener
    {
    public:
        explicit tSessions(tNetObjectController& owner) noexcept : mOwner(owner) {}
        void OnSessionAdded(nimbral::S32 session) noexcept override;
        void OnSessionRemoved(nimbral::S32 session) noexcept override;

    private:
        tNetObjectController& mOwner;
    };

    // The master object of the session the packets name: the first session with one.
    class tLibraryTransport final : public tNetObjectTransport
    {
    public:
        explicit tLibraryTransport(tNetObjectController& owner) noexcept : mOwner(owner) {}
        nimbral::EResult fSendMasterBroadcast(const tNimbralMessage& message,
                                              nimbral::ResultRelayer& relayer) noexcept override;
        nimbral::EResult fSendMasterUnicast(const tNimbralMessage& message, nimbral::ResultRelayer& relayer,
                                            Ekr::s32 machine) noexcept override;
        bool fFoundBy(Ekr::s32 machine) const noexcept override;

    private:
        tNetObjectController& mOwner;
    };

    static nimbral::DefaultObjectHandler* fMakeReplica(nimbral::DefaultObjectController& controller,
                                                      nimbral::S32 session,
                                                      const nimbral::sonvel::ObjectDescriptor& descriptor,
                                                      void* self) noexcept;
    nimbral::EResult fOnRegisterTypes() noexcept;
    tNetObjectListener* fAnyMaster() const noexcept;

    tOZMNetwork& mOwner;
    tSessions mSessions{*this};
    tLibraryTransport mLibrary{*this};
    tNetObjectTransport* mTransport = &mLibrary;
    Ekr::u32 mObjectCounter = 0;
    // This peer's master object of each session, by object handle.
    Vorn::Map<nimbral::S32, nimbral::S32> mMasters;
};
} // namespace Gav
