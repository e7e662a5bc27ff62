#pragma once

// The bases of the session messages peers exchange. A message travels as one framed object
// (SerializeObject): its type id, its length, then its members in wire order, the base's first.
// Message members have no owner flag.
//
// Wire classes made by the factory on receipt and owned by the thread handling them.

#include "nimbral/data/ArrayMember.hpp"
#include "nimbral/data/ContainerRefMember.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/RecordMember.hpp"

namespace nimbral::sonvel::session
{
// Never sent as itself.
class SessionBaseMessage : public DataContainerOf<SessionBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionBaseMessage, "nimbral::sonvel::session::SessionBaseMessage", DataContainer)
};

// A message to a peer that knows the session: the receiver's reference id of it comes first.
class SessionRefIdBaseMessage : public DataContainerOf<SessionRefIdBaseMessage, SessionBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionRefIdBaseMessage, "nimbral::sonvel::session::SessionRefIdBaseMessage",
                         SessionBaseMessage)

    auto Members() noexcept { return std::tie(sessionRefId); }

    CompressedUInt32Member sessionRefId{nullptr, 0xFFFFFFFF};
};

// A message sent before the sender knows the receiver's reference id: the session's own id (the
// same on every peer) comes first.
class SessionIdBaseMessage : public DataContainerOf<SessionIdBaseMessage, SessionBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionIdBaseMessage, "nimbral::sonvel::session::SessionIdBaseMessage",
                         SessionBaseMessage)

    auto Members() noexcept { return std::tie(sessionId); }

    ByteVectorMember sessionId{nullptr};
};

// A message of a reason text and its reason id after the reference id (a refusal, a leave).
#define NIMBRAL_SESSION_REASON_MESSAGE(Class)                                                                \
    class Class : public DataContainerOf<Class, SessionRefIdBaseMessage>                                     \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::session::" #Class, SessionRefIdBaseMessage)            \
        auto Members() noexcept { return std::tie(reason, reasonId); }                                       \
        TextMember reason{nullptr};                                                                          \
        NameIdMember reasonId{nullptr};                                                                      \
    };

// A message of the reference id alone.
#define NIMBRAL_SESSION_REFID_MESSAGE(Class)                                                                 \
    class Class : public DataContainerOf<Class, SessionRefIdBaseMessage>                                     \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::session::" #Class, SessionRefIdBaseMessage)            \
    };
} // namespace nimbral::sonvel::session
