#pragma once

// The small identifier values by which the session and replication managers name sessions, peers,
// objects, connections, channels and activations. Each is its own class around one integer, so that
// one kind can never be passed for another; the raw integer is there for the wire and for logs.
// Ordering compares the raw values as unsigned integers of the identifier's width, so an invalid
// value (all bits set) sorts after every valid one.
//
// Plain values; any thread may use them.

#include "nimbral/base/NameId.hpp"
#include "nimbral/base/TextUtil.hpp"

#include <type_traits>

namespace nimbral::sonvel
{
namespace Detail
{
// Appends the unsigned decimal digits of a value.
void AppendDecimal(Vorn::String& text, U64 value) noexcept;
} // namespace Detail

// An identifier of the given raw type; HasInvalid says whether the kind reserves the value
// Invalid for "not known yet" (a default-constructed identifier holds it, or 0 when none is reserved).
template <class Tag, class Raw, Raw Invalid, bool HasInvalid = true>
class Identifier
{
    static_assert(std::is_unsigned_v<Raw>);

public:
    using RawType = Raw;
    static constexpr Raw INVALID = Invalid;

    constexpr Identifier() noexcept : mValue(HasInvalid ? Invalid : Raw(0)) {}
    constexpr explicit Identifier(Raw value) noexcept : mValue(value) {}

    constexpr Raw Get() const noexcept { return mValue; }
    constexpr bool IsValid() const noexcept requires HasInvalid { return mValue != Invalid; }

    friend constexpr bool operator==(Identifier a, Identifier b) noexcept { return a.mValue == b.mValue; }
    friend constexpr bool operator!=(Identifier a, Identifier b) noexcept { return a.mValue != b.mValue; }
    friend constexpr bool operator<(Identifier a, Identifier b) noexcept { return a.mValue < b.mValue; }
    friend constexpr bool operator>=(Identifier a, Identifier b) noexcept { return a.mValue >= b.mValue; }

    // The unsigned decimal digits, whatever the value.
    Vorn::String ToString() const noexcept
    {
        Vorn::String text;
        Detail::AppendDecimal(text, mValue);
        return text;
    }

private:
    Raw mValue;
};

// One session instance of the engine: 0 to 127, an index into per-session tables.
using SessionRefId = Identifier<struct SessionRefIdTag, U32, 0xFFFFFFFFu>;
// One peer inside one session, used directly as an index into per-peer tables.
using SessionPeerId = Identifier<struct SessionPeerIdTag, U32, 0xFFFFFFFFu>;
// A net object inside the object table of its master peer; 0 is never handed out.
using ObjectNetId = Identifier<struct ObjectNetIdTag, U16, U16(0), false>;
// One end of a connection to a peer.
using ConnectionId = Identifier<struct ConnectionIdTag, U16, U16(0xFFFF)>;
// A group of peers that may relay for each other.
using RoutingGroupId = Identifier<struct RoutingGroupIdTag, U32, 0xFFFFFFFFu>;
// A peer-channel handler slot.
using ChannelIndex = Identifier<struct ChannelIndexTag, U32, 0xFFFFFFFFu>;
// One activation of a peer proxy; 0 means not known yet.
using ActivationId = Identifier<struct ActivationIdTag, U16, U16(0)>;
// One instance of an object group.
using ObjectGroupInstanceId = Identifier<struct ObjectGroupInstanceIdTag, U64, U64(0), false>;

// A handler reference id that names a session's handler: bits 28-29 the dispatcher, bits 21-27 the
// session (see HandlerRefId in events/Event.hpp for the rest of the layout).
template <class Tag>
class SessionHandlerId : public Identifier<Tag, U32, 0xFFFFFFFFu>
{
public:
    using Identifier<Tag, U32, 0xFFFFFFFFu>::Identifier;
    constexpr SessionHandlerId(Identifier<Tag, U32, 0xFFFFFFFFu> id) noexcept
        : Identifier<Tag, U32, 0xFFFFFFFFu>(id)
    {
    }

    constexpr U32 GetDispatcherIndex() const noexcept { return (this->Get() >> 28) & 3u; }
    // The session the handler was registered for; meaningless for the invalid id, whose session
    // the caller knows otherwise.
    constexpr U32 GetSessionBits() const noexcept { return (this->Get() >> 21) & 0x7Fu; }
    // The decimal value, or "invalid" for -1: the form object descriptions print.
    Vorn::String ToDescriptionString() const noexcept
    {
        return this->IsValid() ? this->ToString() : Vorn::String("invalid");
    }
};

// The application's handle of one net object on this peer.
using ObjectRefId = SessionHandlerId<struct ObjectRefIdTag>;
// One simulation camera: the reference id of its state handler.
using SimulationId = SessionHandlerId<struct SimulationIdTag>;

// A peer-channel type: the hash of its name with the registered text.
using ChannelTypeId = NameId;

// A net object across all peers: a byte string of any length. Ordered byte by byte as unsigned
// values, a proper prefix first; printed as two upper-case hexadecimal digits per byte.
class ObjectGUID
{
public:
    ObjectGUID() noexcept = default;
    ObjectGUID(const U8* bytes, U32 count) noexcept { Set(bytes, count); }
    ObjectGUID(const ObjectGUID& other) noexcept = default;
    ObjectGUID& operator=(const ObjectGUID& other) noexcept = default;

    void Set(const U8* bytes, U32 count) noexcept;
    const ByteVector& GetBytes() const noexcept { return mBytes; }
    U32 GetCount() const noexcept { return mBytes.Count(); }

    friend bool operator==(const ObjectGUID& a, const ObjectGUID& b) noexcept;
    friend bool operator!=(const ObjectGUID& a, const ObjectGUID& b) noexcept { return !(a == b); }
    friend bool operator<(const ObjectGUID& a, const ObjectGUID& b) noexcept;
    Vorn::String ToString() const noexcept { return FormatHexBytes(mBytes); }

private:
    ByteVector mBytes;
};

// The byte-string order of ObjectGUID: the first differing byte decides, a proper prefix first.
bool ByteStringLess(const U8* a, U32 aCount, const U8* b, U32 bCount) noexcept;
} // namespace nimbral::sonvel

namespace nimbral
{
// Appends an identifier's decimal digits (beside the other appenders of log lines, so that it
// never hides them).
template <class Tag, class Raw, Raw Invalid, bool HasInvalid>
Vorn::String& operator<<(Vorn::String& line, sonvel::Identifier<Tag, Raw, Invalid, HasInvalid> id) noexcept
{
    sonvel::Detail::AppendDecimal(line, id.Get());
    return line;
}
} // namespace nimbral
