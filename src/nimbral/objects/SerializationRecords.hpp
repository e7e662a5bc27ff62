#pragma once

// One object's part of one packet to or from one peer, as its agents write and read it. Short-lived
// records on the network thread.

#include "nimbral/base/Types.hpp"

namespace nimbral::sonvel
{
// One object's part of one packet to one peer, as its agents write it.
struct SerializeRecord
{
    S32 transmissionId = -1;
    // The highest write position the packet may reach.
    U32 bitLimit = 0;
    S32 objectRefId = -1;
    // Every memento member goes out, whatever is pending.
    bool forceAll = false;
    bool suppressReRequest = false;
    // Only messages with an attached handle go out.
    bool readyOnly = false;
    U32 agentMask = 0;
    U32 written = 0;
};

// One object's part of a received packet.
struct ReceiveRecord
{
    S32 transmissionId = -1;
    bool acceptWhileRemoving = false;
};
} // namespace nimbral::sonvel
