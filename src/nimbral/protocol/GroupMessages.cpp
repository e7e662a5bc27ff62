#include "nimbral/protocol/GroupMessages.hpp"

#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"

namespace nimbral::sonvel
{
const GroupJoinAttachment& GroupJoinAttachment::GetDefault() noexcept
{
    static const GroupJoinAttachment instance;
    return instance;
}

namespace group
{
namespace
{
template <class... T>
struct GroupClassList
{
    static EResult Register(ObjectFactory& factory) noexcept
    {
        const char* first = nullptr;
        const char* second = nullptr;
        if (!CheckProtocolTypeNames(first, second))
            return EResult::Failed;
        bool failed = false;
        ((failed = RegisterDefaultFactoryEntry<T>(factory).HasFailed() || failed), ...);
        return failed ? EResult::Failed : EResult::Ok;
    }
    static void Unregister(ObjectFactory& factory) noexcept { (factory.Unregister(GetFactoryTypeId<T>()), ...); }
};

using GroupClasses =
    GroupClassList<RequestMessage, ResponseMessage, DropMessage, PeerConnectedMessage, PlayerJoinedMessage,
                   PlayerUpdateMessage, PlayerLeftMessage, GroupJoinAttachment, SessionDescriptor, PlayerDescriptor>;
} // namespace

EResult RegisterGroupClasses(ObjectFactory& factory) noexcept
{
    return GroupClasses::Register(factory);
}

void UnregisterGroupClasses(ObjectFactory& factory) noexcept
{
    GroupClasses::Unregister(factory);
}
} // namespace group
} // namespace nimbral::sonvel
