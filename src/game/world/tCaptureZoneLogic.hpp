#pragma once

// A capture zone (script class "CaptureZoneLogic"): a platform teams take by standing on it.
// Players on foot inside its "capture" volume earn occupation time for their team at every
// scan of its sensor (the scan interval per player, whatever the real time between scans); the
// first team whose time reaches `Gameplay_Platforms_CaptureTime` captures it for good. Team time
// never decays; on equal totals the lower team leads. The "captureGfx" child is tinted in the
// colour of the capturing or leading team, and each "captureFlag" child's flag logic
// ("AnimFlagLogic") follows its team's share of the capture time. Main thread.

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"
#include "game/world/tPlayerProximity.hpp"
#include "game/world/tSimpleAnimLogic.hpp"

#include <array>
#include <vector>

namespace Ekr
{
class tScriptVm;
class tShapeEntity;
} // namespace Ekr

namespace Gav
{
class tPlayer;

namespace CaptureZoneDevVars
{
extern Ekr::tDevVarFloat gCaptureTime;
} // namespace CaptureZoneDevVars

// A capture zone's flag: its progress (0 down, 1 up, written by the zone) is the value source
// of its motion map's "DownUp" input, bound at the spawn and again for each motion map the
// animatable takes later.
class tAnimFlagLogic : public tDerivedLogic<tAnimFlagLogic, tSimpleAnimLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    void fOnSpawn() override;
    void fAnimateMT(Ekr::f32 step) override;

    Ekr::f32 mProgress = 0.0f;

private:
    void fBindProgress();

    const void* mBoundMotionMap = nullptr;
};

class tCaptureZoneLogic : public tDerivedLogic<tCaptureZoneLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::u32 cTeamCount = 3;
    static constexpr Ekr::f32 cScanInterval = 0.25f;

    // The children found, the volume made when there is no "capture" child, the sensor set up
    // and the colour applied; the zone joins run list ActST.
    void fOnSpawn() override;
    // Leaves every run list (a deleted zone is stepped no more).
    void fOnDelete() override { Ekr::tLogic::fOnDelete(); }
    void fOnPause(Ekr::u32 pauseMask) override;
    // While open: the sensor, and an occupation step at each scan.
    void fActST(Ekr::f32 dt) override;

    // The logic when it is a capture zone, else null.
    static tCaptureZoneLogic* fFromLogic(Ekr::tLogic* logic) noexcept
    {
        return Ekr::fLogicCast<tCaptureZoneLogic>(logic);
    }
    // The shared team colours: ally, enemy and neutral as the first player's team places them.
    static const std::array<Ekr::Math::tVec4f, cTeamCount>& fTeamColours() noexcept;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::s32 mCapturedTeam = -1;
    Ekr::s32 mLeadingTeam = -1;
    Ekr::f32 mProgress = 0.0f;

    Ekr::tShapeEntity* fCaptureVolume() const noexcept { return mCaptureVolume; }
    Ekr::tEntity* fCaptureGfx() const noexcept { return mCaptureGfx; }
    const tPlayerProximity& fSensor() const noexcept { return mProximity; }
    const Ekr::Math::tVec4f& fColour() const noexcept { return mColour; }
    Ekr::f32 fTeamSeconds(Ekr::u32 team) const noexcept { return mTeamSeconds[team]; }
    Ekr::u32 fTeamPlayerCount(Ekr::u32 team) const noexcept
    {
        return static_cast<Ekr::u32>(mTeamPlayers[team].size());
    }

private:
    void fOccupy(Ekr::f32 step);
    void fApplyColour();

    Ekr::tShapeEntity* mCaptureVolume = nullptr;
    tPlayerProximity mProximity;
    Ekr::tEntity* mCaptureGfx = nullptr;
    Ekr::Math::tVec4f mColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<Ekr::f32, cTeamCount> mTeamSeconds{};
    std::array<std::vector<tPlayer*>, cTeamCount> mTeamPlayers;
    std::array<std::vector<tAnimFlagLogic*>, cTeamCount> mFlagLogics;
};
} // namespace Gav
