/*
 * Registers the game's object type, its group, memento and two message protocols by posting events
 * to the library's registry, then creates master objects and keeps one handle for each session.
 * Each object gets a listener tied to a tNetSampleObject. Sends go from the transport to a
 * session's handle and from there to the listener, looked up anew each time, so no listener
 * pointer is kept here that could outlive its object. Added and removed sessions start and stop
 * the watch on the group before the library's own session listener is told.
 */
#include "game/multiplayer/tNetObjectController.hpp"

#include "game/multiplayer/tNetSampleObject.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"

namespace Gav
{
namespace
{
// Requests whose answer nobody waits for: tag -2, user data -1.
constexpr nimbral::U64 cObjectUnanswered = nimbral::MakeCookie(nimbral::U32(-2), nimbral::U32(-1));


// Built at the first call and kept, so registration and the descriptors name the type by the same
// id.
const nimbral::NameId& fTypeId() noexcept
{
    static const nimbral::NameId id(tNetObjectController::cObjectType);
    return id;
}

const nimbral::NameId& fGroupId() noexcept
{
    static const nimbral::NameId id(tNetObjectController::cObjectGroup);
    return id;
}
} // namespace

// The order matters to the reader of the requests: the type goes first, since the memento and
// protocol entries refer to it by id, and each message class gets its factory entry before the
// request that names it. The result is Ok whatever the engine makes of the requests, as their
// answers are not waited for.
nimbral::EResult tNetObjectController::fOnRegisterTypes() noexcept
{
    namespace registry = nimbral::sonvel::registry::inEvent;
    static const nimbral::NameId descriptorType(nimbral::sonvel::ObjectDescriptor::GetClassTypeName());
    static const nimbral::NameId memento(cMementoEntry);
    static const nimbral::NameId mementoType(Ekr::Net::NimbralObjectMemento::GetClassTypeName());
    static const nimbral::NameId containerStream("NetDataContainerStream");
    static const nimbral::NameId reliableOrdered("ReliableOrdered");
    static const nimbral::NameId broadcastKind("broadcast");
    static const nimbral::NameId unicastKind("unicast");
    static const nimbral::NameId broadcast(tNimbralMessage::cBroadcastProtocol);
    static const nimbral::NameId unicast(tNimbralMessage::cUnicastProtocol);
    static const nimbral::NameId messageType(tNimbralMessage::GetClassTypeName());
    const nimbral::S32 self = GetRefId();

    registry::PostAddObjectType(fTypeId(), descriptorType, false, self, cObjectUnanswered);
    registry::PostAddObjectGroupType(fGroupId(), self, cObjectUnanswered);
    nimbral::RegisterDefaultEngineFactoryEntry<Ekr::Net::NimbralObjectMemento>();
    registry::PostAddObjectMementoEntry(fTypeId(), memento, mementoType, containerStream, 100, 100, 0, true, self,
                                        cObjectUnanswered);
    // The result is not looked at, because the entry may already be there from the peer-channel
    // controller, which uses the same message class.
    nimbral::RegisterDefaultEngineFactoryEntry<tNimbralMessage>();
    registry::PostAddObjectProtocolEntry(fTypeId(), broadcastKind, broadcast, messageType, reliableOrdered, true,
                                         self, cObjectUnanswered);
    // The library carries no session time on a unicast: it refuses the entry that asks for one, and
    // every unicast with it.
    registry::PostAddObjectProtocolEntry(fTypeId(), unicastKind, unicast, messageType, reliableOrdered, false,
                                         self, cObjectUnanswered);
    return nimbral::EResult::Ok;
}

nimbral::EResult tNetObjectController::OnTeardown() noexcept
{
    // The peer-channel controller shares the message entry: whichever goes second finds nothing.
    nimbral::UnregisterFactoryEntry(nimbral::GetFactoryTypeId<Ekr::Net::NimbralObjectMemento>());
    nimbral::UnregisterFactoryEntry(nimbral::GetFactoryTypeId<tNimbralMessage>());
    // Ok in either case: an entry that is already gone is no failure here.
    return nimbral::EResult::Ok;
}

// Hides the library's CreateObject, which takes a finished descriptor: this one builds the
// descriptor, with a new id for each call, and then passes it on.
nimbral::EResult tNetObjectController::CreateObject(nimbral::ResultRelayer& relayer, nimbral::S32 session,
                                                    nimbral::U32 mode) noexcept
{
    nimbral::sonvel::ObjectDescriptor descriptor;
    descriptor.SetGroup(fGroupId());
    descriptor.SetObjectType(fTypeId());
    descriptor.SetValue(1);
    std::vector<nimbral::U8> id(GetStartupKey().begin(), GetStartupKey().end());
    // Appends the counter behind the startup key, highest byte first: a counter of 258 adds 0, 0,
    // 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8)
        id.push_back(nimbral::U8(mObjectCounter >> shift));
    // Counted up before the id is accepted, so a failed attempt uses up its number and the next
    // object does not get the same id.
    ++mObjectCounter;
    if (!descriptor.SetGuid(id.data(), nimbral::U32(id.size())))
        return nimbral::EResult::Failed;
    return DefaultObjectController::CreateObject(relayer, session, mode, descriptor);
}

nimbral::EResult
tNetObjectController::CreateObjectHandler(nimbral::DefaultObjectHandler*& handler, nimbral::S32 session,
                                          nimbral::U32 mode,
                                          const nimbral::sonvel::ObjectDescriptor& descriptor) noexcept
{
    // Cleared first so that each failure below leaves null, which fMakeReplica depends on, as it
    // ignores the result.
    handler = nullptr;
    if (!GetCore())
        return nimbral::EResult::Failed;
    auto* listener = nimbral::NewObject<tNetObjectListener>(*GetCore(), session, descriptor, mode, mOwner, this);
    if (!listener)
        return nimbral::EResult::Failed;
    auto* object = new tNetSampleObject;
    // Listener and game object are tied in both directions before the handler is handed out, so
    // the library does not get a listener without its game object.
    listener->fSetGameObject(object);
    object->fSetListener(listener);
    handler = listener;
    return nimbral::EResult::Ok;
}

// The constructor registers this function together with the controller's own pointer, which comes
// back as self; the cast is right only for that pair. Failure shows as a null handler.
nimbral::DefaultObjectHandler*
tNetObjectController::fMakeReplica(nimbral::DefaultObjectController&, nimbral::S32 session,
                                   const nimbral::sonvel::ObjectDescriptor& descriptor, void* self) noexcept
{
    nimbral::DefaultObjectHandler* handler = nullptr;
    static_cast<tNetObjectController*>(self)->CreateObjectHandler(handler, session,
                                                                  nimbral::DefaultObjectHandler::ROLE_REPLICA,
                                                                  descriptor);
    return handler;
}

// One handle is kept for each session: a later master in the same session replaces the earlier
// handle. If the map gives no slot, nothing is recorded and fFindMaster will not find the object.
void tNetObjectController::fOnMasterCreated(nimbral::S32 session, nimbral::S32 object) noexcept
{
    if (nimbral::S32* slot = mMasters.FindOrInsert(session))
        *slot = object;
}

tNetObjectListener* tNetObjectController::fFindMaster(nimbral::S32 session) const noexcept
{
    auto found = mMasters.Find(session);
    if (found == mMasters.End())
        return nullptr;
    // The cast holds because CreateObjectHandler makes no other kind of handler than
    // tNetObjectListener.
    return static_cast<tNetObjectListener*>(FindObject(session, found->second));
}

tNetObjectListener* tNetObjectController::fAnyMaster() const noexcept
{
    for (const auto& item : mMasters)
    {
        // A session whose handle leads to no listener is passed over, so it does not hide a master
        // in a later session.
        if (tNetObjectListener* listener = fFindMaster(item.first))
            return listener;
    }
    return nullptr;
}

void tNetObjectController::tSessions::OnSessionAdded(nimbral::S32 session) noexcept
{
    // The watch is asked for in the name of the observer adapter, which is where news of
    // discovered replicas is delivered.
    const nimbral::S32 observer = mOwner.GetObserverAdapter().GetRefId();
    nimbral::sonvel::objectObserver::inEvent::PostAddGroupObserver(session, fGroupId(), 1, observer, observer,
                                                                   cObjectUnanswered);
    // The base class must be named here: the controller's own GetSessionListener returns this very
    // object, and the call would recurse without end.
    mOwner.DefaultObjectController::GetSessionListener().OnSessionAdded(session);
}

void tNetObjectController::tSessions::OnSessionRemoved(nimbral::S32 session) noexcept
{
    const nimbral::S32 observer = mOwner.GetObserverAdapter().GetRefId();
    nimbral::sonvel::objectObserver::inEvent::PostRemoveGroupObserver(session, fGroupId(), 1, observer,
                                                                      observer, cObjectUnanswered);
    // Forgotten before the library's listener drops the session's objects, so fFindMaster cannot
    // look up a handle that is on its way out.
    mOwner.mMasters.EraseKey(session);
    mOwner.DefaultObjectController::GetSessionListener().OnSessionRemoved(session);
}

nimbral::EResult tNetObjectController::tLibraryTransport::fSendMasterBroadcast(const tNimbralMessage& message,
                                                                              nimbral::ResultRelayer& relayer) noexcept
{
    tNetObjectListener* master = mOwner.fAnyMaster();
    return master ? master->fSendMasterBroadcast(message, relayer) : nimbral::EResult(nimbral::EResult::Failed);
}

nimbral::EResult tNetObjectController::tLibraryTransport::fSendMasterUnicast(const tNimbralMessage& message,
                                                                            nimbral::ResultRelayer& relayer,
                                                                            Ekr::s32 machine) noexcept
{
    tNetObjectListener* master = mOwner.fAnyMaster();
    return master ? master->fSendMasterUnicast(message, relayer, machine)
                  : nimbral::EResult(nimbral::EResult::Failed);
}

bool tNetObjectController::tLibraryTransport::fFoundBy(Ekr::s32 machine) const noexcept
{
    // The master hears of each replica it resolved (and of each that went) on this thread.
    const tNetObjectListener* master = mOwner.fAnyMaster();
    // Without a master no machine counts as having found it, so a sender that asks first holds its
    // packets back.
    return master != nullptr && master->GetReplicas().Contains(machine);
}

void tNetObjectController::fDeliver(const nimbral::DataContainer* container, Ekr::s32 session,
                                    Ekr::s32 sender) noexcept
{
    mOwner.fOnNetObjectMessage(container, session, sender);
}
} // namespace Gav
