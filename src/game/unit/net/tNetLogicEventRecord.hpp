#pragma once

// A logic event as the hero, vehicle and spawned-unit components carry it to the copies of
// their unit: the event number and an optional payload record, which travels class-tagged
// (its class id, 0 for none, then its fields). A payload of a class no record is made of fails
// the read: its fields cannot be skipped.

#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/net/tNetSyncArray.hpp"
#include "game/unit/net/tNetTransformInterpolator.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tBinaryStream.hpp"

#include <vector>

namespace Gav
{
struct tNetLogicEventRecord
{
    // The event number and the payload's class id.
    static constexpr Ekr::u32 cMinWireBytes = 8;

    Ekr::u32 mEvent = 0;
    tNetActionRecordPtr mPayload;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU32(mEvent);
        if (!archive.fOk())
        {
            return;
        }
        if constexpr (tArchive::cReading)
        {
            tNetActionRecord::fRead(archive.fStream(), mPayload, true);
        }
        else
        {
            tNetActionRecord::fWrite(archive.fStream(), mPayload.fGetRawPtr());
        }
    }
};
using tNetLogicEventRecords = std::vector<tNetLogicEventRecord>;

// Writes at most 255 of the events, oldest first, and drops those written from the queue.
inline void fSendLogicEvents(tArchiveWriter& archive, tNetLogicEventRecords& queue)
{
    const std::size_t sent = std::min<std::size_t>(queue.size(), NetSyncArray::cMaxCount);
    tNetLogicEventRecords batch(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(sent));
    fWriteCountedArray(archive, batch);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(sent));
}

// The head of a hero's and of a vehicle's record: the transform, then the events.
inline void fWriteMoveRecord(tArchiveWriter& archive, tNetTransform transform, tNetLogicEventRecords& queue)
{
    transform.fArchive(archive);
    fSendLogicEvents(archive, queue);
}
inline void fReadMoveRecord(tArchiveReader& archive, tNetTransform& transform, tNetLogicEventRecords& events)
{
    transform.fArchive(archive);
    fReadCountedArray(archive, events);
}
} // namespace Gav
