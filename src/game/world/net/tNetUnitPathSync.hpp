#pragma once

// A walking unit's progress along its path in a networked game. The owner sends which segment
// the unit walks (the waypoints it moved on to) and how far along it the unit is: at once when
// its path moves on to a waypoint (a unit whose path looks ahead, a driven vehicle, may not have
// reached the segment's start yet: the distance is then below 0), else when it drifted along the
// segment by more than `Network_SyncPositionIfDeltaBiggerThan` (1 by default) since the distance
// last sent. A copy puts its unit's path on the same segment at the same distance and faces it
// the same way (a waypoint with the blend flag blends from the previous waypoint's facing by the
// distance); the waypoints it was given make the trail its unit walks (tUnitPath's network
// side), so that a unit still behind follows its owner's way round a bend. In between, its unit
// walks on by itself, steered twice that drift beyond the distance (the owner's unit may be one
// drift further without a record), so that it keeps pace with the owner's rather than stopping
// at each distance heard.
//
// Record: the distance (f32), then the new waypoints as a counted array, each: position
// (three f32), kind (u8), facing (three f32), blend flag (u8). A record that is cut, lies about
// its count or is not finite is applied not at all.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

#include "engine/math/tVector.hpp"

#include <cmath>
#include <vector>

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tUnitLogic;
class tUnitPath;

struct tNetWaypointRecord
{
    static constexpr Ekr::u32 cMinWireBytes = 26;
    // A waypoint entity's enumeration of its kind, the kind without one, and the flag of its
    // facing blend.
    static constexpr Ekr::s32 cEnumWaypointKind = 24;
    static constexpr Ekr::u32 cNoKind = 11;
    static constexpr Ekr::u32 cBlendTag = 1u << 13;

    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::u32 mKind = cNoKind;
    Ekr::Math::tVec3f mFacing{0.0f, 0.0f, 1.0f};
    Ekr::u32 mBlend = 0;

    // The record of a waypoint at the position with the facing, kind and flag from its entity
    // (none: kind 11, no blend).
    static tNetWaypointRecord fOf(const Ekr::Math::tVec3f& position, const Ekr::Math::tVec3f& facing,
                                  const Ekr::tEntity* waypoint);
    bool fIsFinite() const noexcept
    {
        return std::isfinite(mPosition.x) && std::isfinite(mPosition.y) && std::isfinite(mPosition.z) &&
               std::isfinite(mFacing.x) && std::isfinite(mFacing.y) && std::isfinite(mFacing.z);
    }
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fF32(mPosition.x);
        archive.fF32(mPosition.y);
        archive.fF32(mPosition.z);
        Ekr::u8 kind = static_cast<Ekr::u8>(mKind);
        archive.fU8(kind);
        mKind = kind;
        archive.fF32(mFacing.x);
        archive.fF32(mFacing.y);
        archive.fF32(mFacing.z);
        Ekr::u8 blend = mBlend != 0 ? 1 : 0;
        archive.fU8(blend);
        mBlend = blend;
        if constexpr (tArchive::cReading)
        {
            if (archive.fOk() && !fIsFinite())
            {
                archive.fStream().fSetFailed();
            }
        }
    }
};

class tNetUnitPathSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    static constexpr Ekr::f32 cSamePoint = 1e-5f;

    // The drift beyond which the distance is sent again, as the dev variable holds it.
    static Ekr::f32 fSyncDistance() noexcept;
    static void fSetSyncDistance(Ekr::f32 distance) noexcept;

    using tUnitLinkedSync::tUnitLinkedSync;
    // Makes this kind the path child of every spawned unit's tree from now on.
    static void fInstallAsPathMaker() noexcept;

    // Links the unit; when it has a path with a current waypoint, puts the path in network mode
    // (driven from here on a copy, with the argument as its seed) on a segment of that
    // waypoint alone.
    void fAttach(tUnitLogic& unit, Ekr::u32 pathArgument);
    // The unit moved on to the waypoint: the current record becomes the previous one; the
    // owner also queues the new one for the next send.
    void fPushWaypoint(const Ekr::Math::tVec3f& position, const Ekr::Math::tVec3f& facing,
                       const Ekr::tEntity* waypoint);
    const tNetWaypointRecord& fCurrent() const noexcept { return mCurrent; }
    const tNetWaypointRecord& fPrevious() const noexcept { return mPrevious; }
    Ekr::f32 fLastSentDistance() const noexcept { return mLastSent; }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;

private:
    tUnitPath* fLivePath() const;
    void fHandSegment(tUnitPath& path) const;

    Ekr::f32 mLastSent = 0.0f;
    std::vector<tNetWaypointRecord> mQueue;
    tNetWaypointRecord mCurrent;
    tNetWaypointRecord mPrevious;
};
} // namespace Gav
