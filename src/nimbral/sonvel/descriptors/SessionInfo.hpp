#pragma once

// A session's summary as its record, the main thread's copy and peer notices hold it, and the key
// the tables use. Plain values, copied between threads inside events.

#include "nimbral/data/DataMembers.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel
{
// A session key is the session's id as bytes.
using SessionKey = Vorn::Vector<U8>;
} // namespace nimbral::sonvel

namespace nimbral::sonvel::session
{
// A session's summary: the session's own record, the main thread's copy of it and the one the
// peer notices carry. The session's reference id, its host's and the local peer's ids and a word
// of the session manager's (the descriptor's mesh flag where the record is posted), all -1 when
// unset, then the session's id and a second id of the session manager's.
struct SessionInfo
{
    U32 sessionRefId = 0xFFFFFFFF;
    S32 hostPeerId = -1;
    S32 localPeerId = -1;
    S32 descriptorFlag = -1;
    SessionKey sessionId;
    SessionKey secondId;

    void SetSessionRefId(S32 value) noexcept { sessionRefId = U32(value); }
    void SetHostPeerId(S32 value) noexcept { hostPeerId = value; }
    void SetLocalPeerId(S32 value) noexcept { localPeerId = value; }
    void SetDescriptorFlag(S32 value) noexcept { descriptorFlag = value; }
    // Whether the local peer hosts the session.
    bool IsHost() const noexcept { return localPeerId != -1 && localPeerId == hostPeerId; }
    void Reset() noexcept { *this = SessionInfo(); }
};

// A session id's bytes as the key the tables use.
SessionKey KeyOf(const ByteVectorMember& id) noexcept;
} // namespace nimbral::sonvel::session
