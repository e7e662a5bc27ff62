#pragma once

// A sensor that gameplay objects embed to learn which players stand near a point: on each scan
// it lists the players whose current unit lies within a radius of the centre in the ground
// plane (height ignored, the boundary outside), optionally only units of one type, and which
// of them entered or left since the last scan. Scans come at a jittered interval drawn from a
// stream of the sensor's own, which the objective random generator seeds at its first scan, so
// every peer scans at the same game times. Game thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "game/unit/tTimerDraws.hpp"

#include <vector>

namespace Gav
{
class tPlayer;

class tPlayerProximity
{
public:
    using tPlayers = std::vector<Ekr::tRefCounterPtr<tPlayer>>;
    static constexpr Ekr::s32 cAnyType = -1;

    tPlayerProximity();
    ~tPlayerProximity();
    tPlayerProximity(const tPlayerProximity&) = delete;
    tPlayerProximity& operator=(const tPlayerProximity&) = delete;

    // The scan interval; the jitter stays.
    void fSetInterval(Ekr::f32 seconds) noexcept { mInterval = seconds; }
    void fSetSphere(const Ekr::Math::tVec3f& centre, Ekr::f32 radiusSquared) noexcept
    {
        mCentre = centre;
        mRadiusSquared = radiusSquared;
    }
    // Once a frame: the entered and exited lists are emptied, and when the countdown has run
    // out a scan runs and the next is set interval +/- jitter later. True on scan frames.
    bool fUpdate(Ekr::f32 dt);
    void fClear();

    Ekr::f32 fInterval() const noexcept { return mInterval; }
    Ekr::f32 fJitter() const noexcept { return mJitter; }
    Ekr::f32 fRadiusSquared() const noexcept { return mRadiusSquared; }
    const Ekr::Math::tVec3f& fCentre() const noexcept { return mCentre; }
    const tPlayers& fInside() const noexcept { return mInside; }
    const tPlayers& fEntered() const noexcept { return mEntered; }
    const tPlayers& fExited() const noexcept { return mExited; }

    // A UNIT_TYPE value, or cAnyType.
    Ekr::s32 mUnitTypeFilter = cAnyType;

private:
    void fScan();

    Ekr::f32 mCountdown = 0.0f;
    Ekr::f32 mInterval = 0.1f;
    Ekr::f32 mJitter = 0.1f;
    tTimerDraws mJitterDraws;
    Ekr::f32 mRadiusSquared = 1.0f;
    Ekr::Math::tVec3f mCentre{0.0f, 0.0f, 0.0f};
    tPlayers mInside;
    tPlayers mEntered;
    tPlayers mExited;
};
} // namespace Gav
