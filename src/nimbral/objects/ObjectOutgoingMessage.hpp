#pragma once

// One part of a replicated object's application message on its way out, shared by counted reference
// among the queues of every peer it goes to; the last release frees it and reports its delivery
// when asked. Network thread only.

#include "nimbral/base/NameId.hpp"
#include "nimbral/packer/OutgoingMessage.hpp"

namespace nimbral::sonvel
{
class ObjectEventPoster;

// One part of an application message of a replicated object on its way out: at most 2048 bits of
// the payload, with the protocol entry it belongs to and whom it goes to. One part is shared by the
// queues of every peer it goes to. The orderingKey of the base is the attached handle (0: none).
//
// When the last reference goes and a delivery report is asked for (flag bit 4 with a requester),
// the requester receives a result event with the delivery result, "Message was not sent to the
// peer" when none was ever set.
class ObjectOutgoingMessage : public OutgoingMessage
{
public:
    static constexpr U32 PART_BYTES = 256;
    static constexpr U32 PART_BITS = 8 * PART_BYTES;
    static constexpr U8 FLAG_FROM_MASTER = 1;
    static constexpr U8 FLAG_LAST = 2;
    static constexpr U8 FLAG_MULTI_PART = 4;
    static constexpr U8 FLAG_REPORT = 16;

    ObjectOutgoingMessage() noexcept = default;
    ~ObjectOutgoingMessage() override;

    // Copies the payload (bits rounded up to whole bytes); more than one part's bits is refused.
    bool SetPayload(const U8* bytes, U32 bits) noexcept;
    // The requester of the delivery report and the poster it goes through.
    void SetRequester(ObjectEventPoster* poster, S32 requester, U64 userValue) noexcept
    {
        mPoster = poster;
        mRequester = requester;
        mUserValue = userValue;
    }
    bool IsFromMaster() const noexcept { return (flags & FLAG_FROM_MASTER) != 0; }
    bool IsLast() const noexcept { return (flags & FLAG_LAST) != 0; }
    bool IsMultiPart() const noexcept { return (flags & FLAG_MULTI_PART) != 0; }
    S32 GetRequester() const noexcept { return mRequester; }

    U8 flags = FLAG_LAST | FLAG_REPORT;
    NameId entryId;
    NameId payloadTypeId;
    U32 sizeBits = 0;
    // -1 for every peer.
    S32 targetPeer = -1;
    U32 entryIndex = 0;
    U32 serial = 0;
    U8 payload[PART_BYTES] = {};

private:
    ObjectEventPoster* mPoster = nullptr;
    S32 mRequester = -1;
    U64 mUserValue = 0;
};
} // namespace nimbral::sonvel
