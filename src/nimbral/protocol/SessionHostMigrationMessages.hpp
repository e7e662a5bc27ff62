#pragma once

// The messages that hand the host role over, announce the elected host, end a migration and
// spread a changed session descriptor.
//
// Wire classes owned by the thread handling them, the session managers' network thread.

#include "nimbral/protocol/SessionBaseMessage.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"

namespace nimbral::sonvel::session
{
class SessionHostTransferMessage : public DataContainerOf<SessionHostTransferMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionHostTransferMessage, "nimbral::sonvel::session::SessionHostTransferMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept { return std::tie(transferPeerId, exclusive, reason, reasonId); }

    // The peer that is to become host; all bits set name none.
    CompressedUInt32Member transferPeerId{nullptr};
    BoolMember exclusive{nullptr};
    TextMember reason{nullptr};
    NameIdMember reasonId{nullptr};
};

// The session's descriptor as the sender now has it.
#define NIMBRAL_SESSION_DESCRIPTOR_MESSAGE(Class)                                                            \
    class Class : public DataContainerOf<Class, SessionRefIdBaseMessage>                                     \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::session::" #Class, SessionRefIdBaseMessage)            \
        auto Members() noexcept { return std::tie(sessionDescriptor); }                                      \
        ContainerRefMember sessionDescriptor{nullptr, SessionDescriptor::GetStaticType()};                   \
    };

NIMBRAL_SESSION_DESCRIPTOR_MESSAGE(SessionHostElectedMessage)
NIMBRAL_SESSION_DESCRIPTOR_MESSAGE(SessionChangeSessionDescriptorMessage)
NIMBRAL_SESSION_REFID_MESSAGE(SessionExitHostMigrationMessage)
} // namespace nimbral::sonvel::session
