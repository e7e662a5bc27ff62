/*
 * Posts the delivery report from the destructor, and copies in a payload of bounded size.
 */
#include "nimbral/objects/ObjectOutgoingMessage.hpp"

#include "nimbral/events/Event.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"

#include <cstring>

namespace nimbral::sonvel
{
ObjectOutgoingMessage::~ObjectOutgoingMessage()
{
    if (!(flags & FLAG_REPORT) || mRequester == -1)
        return;
    if (completion.GetCode() == EResult::NotAssigned)
        completion = EResult(EResult::MessageNotSent);
    if (!mPoster)
        return;
    ResultEvent report(completion, mUserValue);
    mPoster->PostEvent(report, mRequester);
}

bool ObjectOutgoingMessage::SetPayload(const U8* bytes, U32 bits) noexcept
{
    if (bits > PART_BITS || (bits && !bytes))
        return false;
    // 9 bits copy (9 + 7) / 8 = 2 bytes; the limit of 2048 bits copies 256, exactly what the array
    // holds.
    std::memcpy(payload, bytes, (bits + 7) / 8);
    sizeBits = bits;
    size = bits;
    return true;
}
} // namespace nimbral::sonvel
