/*
 * Builds, writes and reads the records of network actions by their class id. One constexpr table
 * feeds the id list, the registration with the class table and the construction in place, so the
 * three agree on the classes. Writing puts the class id ahead of the fields; reading makes an
 * empty record from that id, lets it read its own fields and gives it to the holder once the
 * archive is still good at the end. The check of transforms for NaN and infinity is separate from
 * reading: fRead does not call it.
 */
#include "game/level/net/tNetActionRecord.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/rtti/tClassTable.hpp"

#include <cmath>
#include <mutex>
#include <new>

namespace Gav
{
using namespace Ekr;

namespace
{
// What the table keeps of each class, in registration order.
struct tRecordClassEntry
{
    Rtti::tClassId mId;
    void* (*mNew)(u32 loadInPlace);
    tNetActionRecord* (*mNewInPlace)(void* memory);
};

template <typename T>
void* fNewRecord(u32 /*loadInPlace*/)
{
    // The cast to the base comes before the turn into void*, because fCreate casts the void*
    // straight back to tNetActionRecord*. Both ends must name the same type.
    return static_cast<tNetActionRecord*>(new (std::nothrow) T());
}

template <typename T>
tNetActionRecord* fNewRecordInPlace(void* memory)
{
    // Placement new on null memory is undefined, hence the test first.
    return memory != nullptr ? new (memory) T() : nullptr;
}

template <typename T>
constexpr tRecordClassEntry fEntry()
{
    return {T::cClassId, &fNewRecord<T>, &fNewRecordInPlace<T>};
}

constexpr tRecordClassEntry cClasses[tNetActionRecord::cRecordClassCount] = {
    fEntry<tGeneratorLaunchAction>(),  fEntry<tWaveLaunchedAction>(),          fEntry<tOffensiveWavePurchaseAction>(),
    fEntry<tWaveSkippedAction>(),      fEntry<tHeroDeliveryAction>(),          fEntry<tOffensiveWaveLaunchAction>(),
    fEntry<tBarragePurchaseAction>(),  fEntry<tVehicleDeliveryAction>(),       fEntry<tBarrageTargetAction>(),
};

// The indices are written out by hand: a class added to cClasses needs its index here too, or the
// last id stays 0.
constexpr Rtti::tClassId cIds[tNetActionRecord::cRecordClassCount] = {
    cClasses[0].mId, cClasses[1].mId, cClasses[2].mId, cClasses[3].mId, cClasses[4].mId,
    cClasses[5].mId, cClasses[6].mId, cClasses[7].mId, cClasses[8].mId,
};

const tRecordClassEntry* fFindEntry(Rtti::tClassId id) noexcept
{
    for (const tRecordClassEntry& entry : cClasses)
    {
        if (entry.mId == id)
        {
            return &entry;
        }
    }
    return nullptr;
}
} // namespace

const void* tNetActionRecord::fFamily() noexcept
{
    // The address is the family's tag, one for the whole process; the value is not used.
    static const char family = 0;
    return &family;
}

void tNetActionRecord::fRegisterClasses()
{
    static std::once_flag once;
    // A second thread that comes during the registration waits here until it is done, so after the
    // call the classes can be found.
    std::call_once(once,
                   []
                   {
                       for (const tRecordClassEntry& entry : cClasses)
                       {
                           Rtti::tClassFactoryEntry native;
                           native.mCreate = entry.mNew;
                           native.mFamily = fFamily();
                           Rtti::fRegisterNativeClass(entry.mId, native);
                       }
                   });
}

const Rtti::tClassId (&tNetActionRecord::fClassIds())[cRecordClassCount]
{
    return cIds;
}

tNetActionRecordPtr tNetActionRecord::fCreate(Rtti::tClassId id)
{
    fRegisterClasses();
    // Only the family's own classes: an id of another family is never made here.
    const Rtti::tClassFactoryEntry* native = Rtti::fFindNativeClass(id, fFamily());
    if (native == nullptr || native->mCreate == nullptr)
    {
        return tNetActionRecordPtr();
    }
    return tNetActionRecordPtr(static_cast<tNetActionRecord*>(native->mCreate(0)));
}

// Goes by the local table and not the class table, so it works before fRegisterClasses has run.
tNetActionRecord* tNetActionRecord::fNewInPlace(Rtti::tClassId id, void* memory, u32 /*loadInPlace*/)
{
    const tRecordClassEntry* entry = fFindEntry(id);
    return entry != nullptr ? entry->mNewInPlace(memory) : nullptr;
}

void tNetActionRecord::fWrite(tBinaryStream& stream, tNetActionRecord* record)
{
    tArchiveWriter archive(stream);
    u32 id = record != nullptr ? record->fClassId() : 0u;
    archive.fU32(id);
    if (record != nullptr)
    {
        record->fSerialize(archive);
    }
}

void tNetActionRecord::fRead(tBinaryStream& stream, tNetActionRecordPtr& holder, bool unknownFails)
{
    // An already failed stream leaves the holder as it was; the later failures empty it.
    if (stream.fFailed())
    {
        return;
    }
    tArchiveReader archive(stream);
    u32 id = 0;
    archive.fU32(id);
    if (!archive.fOk() || id == 0)
    {
        holder.fRelease();
        return;
    }
    // The fields go into a fresh record, so what the holder had is never half overwritten.
    tNetActionRecordPtr record = fCreate(id);
    if (!record)
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: a network action names no record class (0x%08x); it has no record.\n",
                  static_cast<unsigned>(id));
        holder.fRelease();
        if (unknownFails)
        {
            // Without this the stream stands just behind the id with the unknown fields unread,
            // and a caller reading on would take them for its own data.
            stream.fSetFailed();
        }
        return;
    }
    record->fSerialize(archive);
    if (!archive.fOk())
    {
        // Cut short: a record of half its fields is not applied.
        fLogPrint(LOG_GROUP_NONE, "Warning: the network action record 0x%08x is cut short; dropped.\n",
                  static_cast<unsigned>(id));
        holder.fRelease();
        return;
    }
    holder = record;
}
bool fIsFiniteTransform(const Math::tMat3f& transform) noexcept
{
    for (const Math::tVec4f* row : {&transform.mRow0, &transform.mRow1, &transform.mRow2})
    {
        if (!std::isfinite(row->x) || !std::isfinite(row->y) || !std::isfinite(row->z) || !std::isfinite(row->w))
        {
            return false;
        }
    }
    return true;
}
} // namespace Gav
