#pragma once

// The factory entries of the session protocol, registered by the managers that own the classes so
// that a receiver creates each by its type id. Each registration first checks that no two type
// names of the protocol, and no other name of the process, share a type id: on a clash it answers
// Failed and registers nothing. A class already registered keeps its entry.
//
// The managers that own the classes call these from their own start-up, on their thread; the
// factory then owns the entries.

#include "nimbral/data/ObjectFactory.hpp"

namespace nimbral::sonvel
{
// The session manager's: the join attachment, the 28 session messages, the session descriptor,
// the ticket and request attachments and the ticket.
EResult RegisterSessionClasses(ObjectFactory& factory) noexcept;
void UnregisterSessionClasses(ObjectFactory& factory) noexcept;
// The player manager's: the player descriptor, the two player attachments, the 7 player messages.
EResult RegisterPlayerClasses(ObjectFactory& factory) noexcept;
void UnregisterPlayerClasses(ObjectFactory& factory) noexcept;
// The secure-key manager's and the peer manager's one class each.
EResult RegisterSecureKeyClass(ObjectFactory& factory) noexcept;
EResult RegisterPeerDescriptorClass(ObjectFactory& factory) noexcept;

// The protocol's checksum, carried by join requests: CRC-32 over every session and player class
// in registration order, each as its type name, a 0 byte and the bytes its members write for a
// default instance. Builds whose messages differ in a name or a member differ in it.
U32 ComputeProtocolCrc() noexcept;

// Every class above, in that order.
const DynamicType* const* GetProtocolClasses(U32& count) noexcept;
// The start-up check over every type name of the protocol, bases included; the clashing names
// when it fails.
bool CheckProtocolTypeNames(const char*& first, const char*& second) noexcept;
} // namespace nimbral::sonvel
