#pragma once

// The state of a match at one whole second of its level time, as the machine that owns the
// level sees it: every unit of the level in registration order (its network id, position, hit
// points and whether it is destroyed), the projectiles below the scene's root in tree order
// (their positions), each seat's money by the seat's player number, and the goal boxes' hit
// points. The owner takes one each second and sends it with its level root; the other machines
// hold what arrived as their copy of that second, hash it as the owner hashes its own, and
// compare it with their own simulation of the same second.
//
// Wire form, little-endian: the second (s32), the owner's hash of it (u64), then four counted
// lists (each a u32 count, bounded below): units (net id s32, three f32, hit points f32,
// destroyed u8), projectiles (three f32), seats (player number s32, money s32), goal boxes
// (hit points f32). A record that is cut, lies about a count, carries a count past its bound or
// a value that is not finite, is not taken.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <cstdint>
#include <vector>

namespace Ekr
{
class tBinaryStream;
}

namespace Gav
{
class tArchiveReader;
class tArchiveWriter;

struct tNetSecondState
{
    static constexpr Ekr::u32 cMaxUnits = 1024;
    static constexpr Ekr::u32 cMaxProjectiles = 1024;
    static constexpr Ekr::u32 cMaxSeats = 16;
    static constexpr Ekr::u32 cMaxGoalBoxes = 64;

    struct tUnit
    {
        Ekr::s32 mNetId = -1;
        Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
        Ekr::f32 mHitPoints = 0.0f;
        Ekr::u8 mDestroyed = 0;
        bool operator==(const tUnit&) const = default;
    };
    struct tSeat
    {
        Ekr::s32 mNumber = -1;
        Ekr::s32 mMoney = 0;
        bool operator==(const tSeat&) const = default;
    };

    // FNV-1a (64 bits) over the lists in the order above, each value's bytes as they are in
    // memory (both zeros of a float alike); the second and the owner's hash are not part of it.
    std::uint64_t fHash() const noexcept;

    void fWrite(Ekr::tBinaryStream& stream) const;
    // False, with the record unchanged, for bytes that do not hold a whole, sound record.
    bool fRead(Ekr::tBinaryStream& stream);
    void fArchive(tArchiveWriter& archive);
    void fArchive(tArchiveReader& archive);

    bool operator==(const tNetSecondState&) const = default;

    Ekr::s32 mSecond = 0;
    std::uint64_t mOwnerHash = 0;
    std::vector<tUnit> mUnits;
    std::vector<Ekr::Math::tVec3f> mProjectiles;
    std::vector<tSeat> mSeats;
    std::vector<Ekr::f32> mGoalBoxes;
};
} // namespace Gav
