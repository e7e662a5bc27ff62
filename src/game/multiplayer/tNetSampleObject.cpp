/*
 * Ties one replicated library object to the game: what arrives for the object goes up to the
 * network manager, and the manager's messages go out through it. Both receive handlers funnel into
 * fDeliver, which passes on protocol events alone. OnCreated reports a master's creation first to
 * the optional controller, then to the manager. The listener also owns the game object bound to it
 * and deletes it when it is replaced or when the listener goes.
 */
#include "game/multiplayer/tNetSampleObject.hpp"

#include "game/multiplayer/tNetObjectController.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"

namespace Gav
{
tNetObjectListener::tNetObjectListener(nimbral::Core& core, nimbral::S32 session,
                                       const nimbral::sonvel::ObjectDescriptor& descriptor, nimbral::U32 mode,
                                       tOZMNetwork& owner, tNetObjectController* controller) noexcept
    : nimbral::DefaultObjectHandler(core, session, -1, descriptor, mode), mOwner(owner), mController(controller)
{
}

tNetObjectListener::~tNetObjectListener()
{
    delete mGameObject;
}

void tNetObjectListener::fSetGameObject(tNetSampleObject* object) noexcept
{
    // Binding the object already held must do nothing: the delete below would otherwise free it
    // and leave mGameObject dangling.
    if (object == mGameObject)
        return;
    delete mGameObject;
    mGameObject = object;
}

void tNetObjectListener::fDeliver(const ObjectEvent& event) noexcept
{
    namespace out = nimbral::sonvel::object::outEvent;
    // The cast below is valid only for this event type; other events are dropped, and the handlers
    // still answer Ok.
    if (!nimbral::IsA<out::ObjectProtocolEvent>(event))
        return;
    const auto& message = static_cast<const out::ObjectProtocolEvent&>(event);
    mOwner.fOnNetObjectMessage(message.GetContainer(), GetSessionRefId(), message.GetSender());
}

nimbral::EResult tNetObjectListener::OnMasterBroadcast(const ObjectEvent& event) noexcept
{
    fDeliver(event);
    return nimbral::EResult::Ok;
}

nimbral::EResult tNetObjectListener::OnMasterUnicast(const ObjectEvent& event) noexcept
{
    fDeliver(event);
    return nimbral::EResult::Ok;
}

nimbral::EResult
tNetObjectListener::OnCreated(const nimbral::sonvel::object::resultEvent::Create& result) noexcept
{
    const nimbral::EResult handled = DefaultObjectHandler::OnCreated(result);
    // A failed creation is told too: the object's handle is still -1 then.
    if (GetRole() == ROLE_MASTER)
    {
        // A failed creation (handle -1) skips the controller but still reaches the manager, which
        // is given the -1.
        if (mController && GetObjectRefId() != -1)
            mController->fOnMasterCreated(GetSessionRefId(), GetObjectRefId());
        mOwner.fOnMasterObjectSeen(GetObjectRefId(), 1);
    }
    return handled;
}

nimbral::EResult tNetObjectListener::fSendMasterBroadcast(const nimbral::DataContainer& message,
                                                         nimbral::ResultRelayer& relayer) noexcept
{
    // Built on the first call and kept, so later sends reuse the id.
    static const nimbral::NameId protocol(tNimbralMessage::cBroadcastProtocol);
    return SendMasterBroadcast(relayer, protocol.GetId(), &message);
}

nimbral::EResult tNetObjectListener::fSendMasterUnicast(const nimbral::DataContainer& message,
                                                       nimbral::ResultRelayer& relayer,
                                                       nimbral::S32 peer) noexcept
{
    static const nimbral::NameId protocol(tNimbralMessage::cUnicastProtocol);
    return SendMasterUnicast(relayer, peer, protocol.GetId(), &message);
}

void tNetObjectListener::GetObjectIdText(Vorn::String& text) const noexcept
{
    text = nimbral::FormatHexBytes(GetDescriptorKey());
}
} // namespace Gav
