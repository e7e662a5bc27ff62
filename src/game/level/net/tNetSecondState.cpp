#include "game/level/net/tNetSecondState.hpp"

#include "game/uidata/ProfileArchive.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <cmath>
#include <cstring>

namespace Gav
{
namespace
{
constexpr std::uint64_t cFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t cFnvPrime = 1099511628211ull;

struct tHasher
{
    std::uint64_t mValue = cFnvOffset;

    void fBytes(const void* data, std::size_t size) noexcept
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
            mValue = (mValue ^ bytes[i]) * cFnvPrime;
        }
    }
    void fFloat(Ekr::f32 value) noexcept
    {
        // Both zeros hash alike.
        value = value == 0.0f ? 0.0f : value;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        fBytes(&bits, sizeof(bits));
    }
    void fInt(std::int64_t value) noexcept { fBytes(&value, sizeof(value)); }
    void fVector(const Ekr::Math::tVec3f& at) noexcept
    {
        fFloat(at.x);
        fFloat(at.y);
        fFloat(at.z);
    }
};

bool fFinite(const Ekr::Math::tVec3f& at) noexcept
{
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

template <typename tArchive>
void fVector(tArchive& archive, Ekr::Math::tVec3f& at)
{
    archive.fF32(at.x);
    archive.fF32(at.y);
    archive.fF32(at.z);
}

// A list's count: written as it is, read against its bound and the bytes left (each element
// at least `elementBytes`).
bool fListCount(tArchiveWriter& archive, std::size_t size, Ekr::u32&, Ekr::u32, Ekr::u32)
{
    Ekr::u32 count = static_cast<Ekr::u32>(size);
    archive.fU32(count);
    return archive.fOk();
}
bool fListCount(tArchiveReader& archive, std::size_t, Ekr::u32& count, Ekr::u32 bound, Ekr::u32 elementBytes)
{
    if (!archive.fCountOf(count, elementBytes))
    {
        return false;
    }
    if (count > bound)
    {
        archive.fStream().fSetFailed();
        return false;
    }
    return true;
}

template <typename tArchive>
void fArchiveState(tArchive& archive, tNetSecondState& state)
{
    archive.fS32(state.mSecond);
    archive.fU64(state.mOwnerHash);
    Ekr::u32 count = 0;
    if (!fListCount(archive, state.mUnits.size(), count, tNetSecondState::cMaxUnits, 21))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        state.mUnits.assign(count, tNetSecondState::tUnit());
    }
    for (tNetSecondState::tUnit& unit : state.mUnits)
    {
        archive.fS32(unit.mNetId);
        fVector(archive, unit.mPosition);
        archive.fF32(unit.mHitPoints);
        archive.fU8(unit.mDestroyed);
    }
    if (!fListCount(archive, state.mProjectiles.size(), count, tNetSecondState::cMaxProjectiles, 12))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        state.mProjectiles.assign(count, Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f));
    }
    for (Ekr::Math::tVec3f& at : state.mProjectiles)
    {
        fVector(archive, at);
    }
    if (!fListCount(archive, state.mSeats.size(), count, tNetSecondState::cMaxSeats, 8))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        state.mSeats.assign(count, tNetSecondState::tSeat());
    }
    for (tNetSecondState::tSeat& seat : state.mSeats)
    {
        archive.fS32(seat.mNumber);
        archive.fS32(seat.mMoney);
    }
    if (!fListCount(archive, state.mGoalBoxes.size(), count, tNetSecondState::cMaxGoalBoxes, 4))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        state.mGoalBoxes.assign(count, 0.0f);
    }
    for (Ekr::f32& hitPoints : state.mGoalBoxes)
    {
        archive.fF32(hitPoints);
    }
}
} // namespace

std::uint64_t tNetSecondState::fHash() const noexcept
{
    tHasher hasher;
    for (const tUnit& unit : mUnits)
    {
        hasher.fInt(unit.mNetId);
        hasher.fVector(unit.mPosition);
        hasher.fFloat(unit.mHitPoints);
        hasher.fInt(unit.mDestroyed != 0 ? 1 : 0);
    }
    for (const Ekr::Math::tVec3f& at : mProjectiles)
    {
        hasher.fVector(at);
    }
    for (const tSeat& seat : mSeats)
    {
        hasher.fInt(seat.mNumber);
        hasher.fInt(seat.mMoney);
    }
    for (const Ekr::f32 hitPoints : mGoalBoxes)
    {
        hasher.fFloat(hitPoints);
    }
    return hasher.mValue;
}

void tNetSecondState::fArchive(tArchiveWriter& archive)
{
    fArchiveState(archive, *this);
}

void tNetSecondState::fArchive(tArchiveReader& archive)
{
    tNetSecondState read;
    fArchiveState(archive, read);
    bool sound = archive.fOk();
    for (const tUnit& unit : read.mUnits)
    {
        sound = sound && fFinite(unit.mPosition) && std::isfinite(unit.mHitPoints) && unit.mDestroyed <= 1;
    }
    for (const Ekr::Math::tVec3f& at : read.mProjectiles)
    {
        sound = sound && fFinite(at);
    }
    for (const Ekr::f32 hitPoints : read.mGoalBoxes)
    {
        sound = sound && std::isfinite(hitPoints);
    }
    if (!sound)
    {
        archive.fStream().fSetFailed();
        return;
    }
    *this = std::move(read);
}

void tNetSecondState::fWrite(Ekr::tBinaryStream& stream) const
{
    tArchiveWriter archive(stream);
    const_cast<tNetSecondState*>(this)->fArchive(archive);
}

bool tNetSecondState::fRead(Ekr::tBinaryStream& stream)
{
    tArchiveReader archive(stream);
    fArchive(archive);
    return archive.fOk();
}
} // namespace Gav
