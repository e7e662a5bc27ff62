#pragma once

// The records that networked players' discrete actions carry between machines. An action is a
// kind plus an optional counted record; on the wire a record is its class id (0 for none)
// followed by its fields. The receiving machine makes an empty record of the class by id and
// reads the fields into it. Only the nine classes below are made by id: any other id on the
// wire (the records' common base, a class of another family, garbage) makes no record and one
// log line, so that a peer can never pick what kind of object is built. The class ids are fixed:
// every machine uses the same ones.
//
// The classes register themselves, once, with the class table's native factories of their own
// family the first time a record is made by id (or when asked); the registrations last for
// the process.

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/rtti/tClassId.hpp"
#include "game/uidata/ProfileArchive.hpp"

namespace Ekr
{
class tBinaryStream;
}

namespace Gav
{
class tNetActionRecord : public Ekr::tRefCounter
{
public:
    // The common base's id: a record answers the query for it, but nothing is made by it.
    static constexpr Ekr::Rtti::tClassId cBaseClassId = 0x93ff1b7d;
    static constexpr Ekr::u32 cRecordClassCount = 9;

    virtual Ekr::Rtti::tClassId fClassId() const noexcept = 0;
    virtual Ekr::u32 fObjectSize() const noexcept = 0;
    // The action kind the record goes with.
    virtual Ekr::u32 fActionKind() const noexcept = 0;
    // The record when the id is its class's own or the base's, else null.
    tNetActionRecord* fQueryByClassId(Ekr::Rtti::tClassId id) noexcept
    {
        return id == fClassId() || id == cBaseClassId ? this : nullptr;
    }
    // The fields, written or read in their wire order.
    virtual void fSerialize(tArchiveWriter& archive) = 0;
    virtual void fSerialize(tArchiveReader& archive) = 0;

    // The family the nine classes are filed under in the class table.
    static const void* fFamily() noexcept;
    // Registers the nine classes; again, nothing.
    static void fRegisterClasses();
    // The ids of the nine classes, in registration order.
    static const Ekr::Rtti::tClassId (&fClassIds())[cRecordClassCount];
    // A new default record of the class; null for an id that names none of the nine.
    static Ekr::tRefCounterPtr<tNetActionRecord> fCreate(Ekr::Rtti::tClassId id);
    // The class's construction in the caller's memory (at least the class's size, suitably
    // aligned); null for null memory or an id of no record class. The load-in-place flag asks
    // for nothing different.
    static tNetActionRecord* fNewInPlace(Ekr::Rtti::tClassId id, void* memory, Ekr::u32 loadInPlace = 0);

    // The record on the wire: its class id, 0 for none, then its fields.
    static void fWrite(Ekr::tBinaryStream& stream, tNetActionRecord* record);
    // Reads what fWrite wrote into the holder: no record for id 0, an unknown id or a record
    // whose fields ran past the end of the stream. Nothing is read from a failed stream. Where
    // the record's end is known only from its class, an unknown id fails the stream.
    static void fRead(Ekr::tBinaryStream& stream, Ekr::tRefCounterPtr<tNetActionRecord>& holder,
                      bool unknownFails = false);
};
using tNetActionRecordPtr = Ekr::tRefCounterPtr<tNetActionRecord>;

// The common part of the nine classes: their id, size and kind, and the field visit of the
// derived class for both directions.
template <typename tDerived, Ekr::Rtti::tClassId cId, Ekr::u32 cKind>
class tNetActionRecordOf : public tNetActionRecord
{
public:
    static constexpr Ekr::Rtti::tClassId cClassId = cId;
    static constexpr Ekr::u32 cActionKind = cKind;

    static Ekr::Rtti::tClassId fStaticClassId() noexcept { return cId; }
    Ekr::Rtti::tClassId fClassId() const noexcept override { return cId; }
    Ekr::u32 fObjectSize() const noexcept override { return sizeof(tDerived); }
    Ekr::u32 fActionKind() const noexcept override { return cKind; }
    void fSerialize(tArchiveWriter& archive) override { static_cast<tDerived*>(this)->fArchive(archive); }
    void fSerialize(tArchiveReader& archive) override { static_cast<tDerived*>(this)->fArchive(archive); }
};

// A generator named by its world x and z, each truncated toward zero; (-1, -1) names none.
struct tGeneratorKey
{
    Ekr::s32 mX = -1;
    Ekr::s32 mZ = -1;

    // The key of a generator standing at the world position.
    static tGeneratorKey fAt(const Ekr::Math::tVec3f& position) noexcept
    {
        return tGeneratorKey{Ekr::fTruncateSaturated<Ekr::s32>(position.x),
                             Ekr::fTruncateSaturated<Ekr::s32>(position.z)};
    }

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fS32(mX);
        archive.fS32(mZ);
    }
};

// No NaN or infinity among the twelve floats: a transform from another machine is used only
// then.
bool fIsFiniteTransform(const Ekr::Math::tMat3f& transform) noexcept;

// Twelve floats, the three rows of the matrix.
template <typename tArchive>
void fArchiveTransform(tArchive& archive, Ekr::Math::tMat3f& transform)
{
    for (Ekr::Math::tVec4f* row : {&transform.mRow0, &transform.mRow1, &transform.mRow2})
    {
        archive.fF32(row->x);
        archive.fF32(row->y);
        archive.fF32(row->z);
        archive.fF32(row->w);
    }
}

// A wave list launched a group at a generator (versus play).
class tGeneratorLaunchAction : public tNetActionRecordOf<tGeneratorLaunchAction, 0x772f3319, 7>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        mGenerator.fArchive(archive);
    }
    tGeneratorKey mGenerator;
};

// A wave list launched its wave of the total index; and skipped it.
template <typename tDerived, Ekr::Rtti::tClassId cId, Ekr::u32 cKind>
class tWaveIndexAction : public tNetActionRecordOf<tDerived, cId, cKind>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU32(mListIndex);
        archive.fU32(mTotalIndex);
    }
    Ekr::u32 mListIndex = 0;
    Ekr::u32 mTotalIndex = 0;
};

class tWaveLaunchedAction : public tWaveIndexAction<tWaveLaunchedAction, 0xafbd7d59, 0>
{
};

class tWaveSkippedAction : public tWaveIndexAction<tWaveSkippedAction, 0x0ee6c56e, 1>
{
};

// A player bought an offensive wave; launched one at a generator.
class tOffensiveWavePurchaseAction : public tNetActionRecordOf<tOffensiveWavePurchaseAction, 0x1d1f063a, 6>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fText(mWaveName);
    }
    Ekr::tStringPtr mWaveName{""};
};

class tOffensiveWaveLaunchAction : public tNetActionRecordOf<tOffensiveWaveLaunchAction, 0x5af9bf0b, 5>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        mGenerator.fArchive(archive);
        archive.fText(mWaveName);
    }
    tGeneratorKey mGenerator;
    Ekr::tStringPtr mWaveName{""};
};

// The hero comes: where it was delivered to when the flag is set.
class tHeroDeliveryAction : public tNetActionRecordOf<tHeroDeliveryAction, 0x581831fb, 2>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mHasTransform);
        if (mHasTransform != 0)
        {
            fArchiveTransform(archive, mTransform);
        }
    }
    Ekr::u8 mHasTransform = 0;
    Ekr::Math::tMat3f mTransform = Ekr::Math::tMat3f::cIdentity;
};

// A player bought a barrage; aimed a targeted one.
class tBarragePurchaseAction : public tNetActionRecordOf<tBarragePurchaseAction, 0x0c7f42be, 8>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fText(mBarrageName);
    }
    Ekr::tStringPtr mBarrageName{""};
};

class tBarrageTargetAction : public tNetActionRecordOf<tBarrageTargetAction, 0x64ada4dc, 9>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        fArchiveTransform(archive, mTransform);
    }
    Ekr::Math::tMat3f mTransform = Ekr::Math::tMat3f::cIdentity;
};

// A player paid for the delivery of the vehicle of the index at the transform.
class tVehicleDeliveryAction : public tNetActionRecordOf<tVehicleDeliveryAction, 0x25af6a73, 3>
{
public:
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        fArchiveTransform(archive, mTransform);
        archive.fU32(mVehicleIndex);
    }
    Ekr::Math::tMat3f mTransform = Ekr::Math::tMat3f::cIdentity;
    Ekr::u32 mVehicleIndex = 0;
};
} // namespace Gav
