#pragma once

// The statistics records of one network frame (or one interval): its packets and, inside each,
// the parts the packing code reported. Positions and sizes are as the statistics module measures them.
//
// Plain records the network half's statistics manager fills and hands on, owned by whoever holds
// them.

#include "nimbral/base/NameId.hpp"
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/net/IpAddress.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
// "count" is 0 in a frame's record and counts the merged occurrences in an interval's; "values"
// are the posting code's figures, carried through unchanged.
struct PeerChannelMessageStats
{
    U32 start = 0;
    U32 size = 0;
    Vorn::String names[3];
    U32 count = 0;
    S32 values[6] = {};
};

struct PeerChannelStats
{
    U32 start = 0;
    U32 size = 0;
    U32 count = 0;
    Vorn::Vector<PeerChannelMessageStats> messages;
};

struct MementoStats
{
    U32 start = 0;
    U32 size = 0;
    Vorn::String names[2];
    Vorn::String text;
    U32 count = 0;
    S32 values[4] = {};
};

struct ObjectMessageStats
{
    U32 start = 0;
    U32 size = 0;
    Vorn::String names[2];
    U32 count = 0;
    S32 values[4] = {};
};

struct ObjectMessageStreamStats
{
    U32 start = 0;
    U32 size = 0;
    U32 count = 0;
    Vorn::Vector<ObjectMessageStats> messages;
};

// start: the object's header bits; size: its data bits.
struct ObjectStats
{
    ByteVector identifier;
    Vorn::String name;
    NameId typeName;
    U32 start = 0;
    U32 size = 0;
    U32 count = 0;
    Vorn::Vector<MementoStats> mementos;
    ObjectMessageStreamStats messageStream;
};

struct ObjectStreamStats
{
    U32 start = 0;
    U32 size = 0;
    U32 count = 0;
    Vorn::Vector<ObjectStats> objects;
};

enum PacketKind : U32
{
    PACKET_STREAM = 0,
    PACKET_SESSION = 1,
    PACKET_SYSTEM = 2,
    PACKET_PLAYER = 3,
};

struct PacketStats
{
    U32 number = 0;
    U32 kind = PACKET_STREAM;
    U32 udpData = 0;
    U32 udpHeader = 0;
    U32 sonvelData = 0;
    U32 sonvelHeader = 0;
    U32 overhead = 0;
    U8 routed = 0;
    IpAddress peer;
    U8 begin = 1;
    // The destination peer's handle (-1: not a peer packet), and the packets merged into this one.
    S32 peerHandle = -1;
    U32 count = 0;
    PeerChannelStats peerChannel;
    ObjectStreamStats objectStream;
    U32 voiceStart = 0;
    U32 voiceSize = 0;
    U32 voiceCount = 0;
};

struct FrameStats
{
    U32 number = 0;
    U32 totalSize = 0;
    F32 valueA = 0.0f;
    F32 valueB = 0.0f;
    U32 valueC = 0;
    U32 valueD = 0;
    U32 valueE = 0;
    U32 valueF = 0;
    // An interval's measured length (ms) and the frames merged into it.
    U32 duration = 0;
    U32 count = 0;
    Vorn::Vector<PacketStats> packets;
};

// One latency measurement of a memento, a packing or a message.
struct LatencySample
{
    U32 kind = 0; // 'M' memento, 'P' packing, 'S' message
    U32 time0 = 0;
    U32 latencyMs = 0;
    U32 time1 = 0;
    U32 time2 = 0;
    U32 time3 = 0;
    S32 oneWaySessionTime = 0;
    U32 further = 0;
    IpAddress peer;
};
} // namespace nimbral
