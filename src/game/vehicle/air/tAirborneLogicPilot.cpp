// The aircraft under a player: his input, bomb mode, special moves and the flight box.
#include "game/vehicle/air/tAirborneLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/vehicle/air/tAirborneCamera.hpp"
#include "game/vehicle/air/tVehicleFlightBox.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeaponUI.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;
using Ekr::Physics::tAirborneInput;

namespace
{
// Seconds a single roll action must stay held before its roll starts, which leaves time for the
// second action to join in and ask for the 180 turn instead.
Ekr::tDevVarFloat gSpecialMoveTiming("Gameplay_Airborne_SpecialMoveTiming", 0.05f);
Ekr::tDevVarFloat gFlightBoxDamper("Gameplay_Airborne_FlightBoxDamper", 1.95f);
Ekr::tDevVarFloat gFlightBoxSpring("Gameplay_Airborne_FlightBoxSpring", 0.589f);
constexpr s32 cTutorialEventSpecialMove = 26;
} // namespace

// Later steps override earlier ones: the sticks come first, then level flight in bomb mode or the
// 180 turn replaces the pitch, and the flight box comes last so that it can still force the nose
// down.
tAirborneInput tAirborneLogic::fPilotInput(const tPlayer& pilot, f32 dt)
{
    tAirborneInput input;
    input.mSpeedControl = fStarted() ? 0 : 1;
    if (fStarted())
    {
        return input;
    }
    const Ekr::tUser* user = pilot.fUserPtr();
    const Ekr::tGamepad* pad = user != nullptr ? user->fGamepad() : nullptr;
    const tGameController& controls = pilot.fGameController();
    input.mThrottle = 1.0f;
    // During the 180 turn the sticks, the bomb toggle and the boost are not read, so roll stays at
    // its default and throttle at 1. A plain roll leaves them live.
    if (mSpecialMoveTurn == 0)
    {
        if (pad != nullptr)
        {
            const Ekr::Math::tVec2f aim = pad->fRightStick();
            input.mRoll = std::clamp(aim.x, -1.0f, 1.0f);
            // Positive pitch is nose down, hence the sign change: a stick y of 0.25 gives -0.25.
            input.mPitch = -std::clamp(aim.y, -1.0f, 1.0f);
            // Shifts the stick's -1 to 1 onto 0 to 2, so a centred stick gives the same 1 as
            // having no pad.
            input.mThrottle = std::clamp(pad->fLeftStick().y, -1.0f, 1.0f) + 1.0f;
        }
        if (mBombModeLocked == 0 && controls.fButtonDown(cFlightInputSet, cActionBombMode))
        {
            fSetBombMode(mBombMode == 0);
        }
        if (fBoost(true))
        {
            mJetFx.fFireBoostFx();
        }
        if (fBoostFraction() > 0.0f)
        {
            input.mBoost = fBoostFraction();
            input.mThrottle = 2.0f;
        }
    }
    if (mBombMode != 0 || mSpecialMoveTurn != 0)
    {
        tVec3f level = mFlight.mTransform.fZAxis();
        level.y = 0.0f;
        // With the nose straight up or down there is no heading left to level out to, so the pitch
        // is left as it was.
        if (level.fLength() > 1e-6f)
        {
            bool behind = false;
            input.mPitch = mFlight.fSteerTowards(level, behind).y;
        }
    }
    if (mSpecialMove == 0)
    {
        const s32 move = fChooseSpecialMove(controls.fButtonHeld(cFlightInputSet, cActionRollLeft),
                                            controls.fButtonHeld(cFlightInputSet, cActionRollRight), dt);
        if (move >= 0)
        {
            fDoSpecialMove(move);
        }
    }
    fFlightBoxStep(input);
    return input;
}

// Returns the move to start, or -1 for none. Left and right share one hold time, so swapping from
// one to the other without letting go keeps the count running.
s32 tAirborneLogic::fChooseSpecialMove(bool left, bool right, f32 dt)
{
    if (mSpecialMove != 0)
    {
        return -1;
    }
    if (left && right)
    {
        mRollButtonTime = 0.0f;
        return SPECIAL_ANIM_180;
    }
    if (!left && !right)
    {
        mRollButtonTime = 0.0f;
        return -1;
    }
    mRollButtonTime += dt;
    // With frames of 0.02 s the count goes 0.02, 0.04, 0.06, so the roll starts on the third
    // frame.
    if (mRollButtonTime > gSpecialMoveTiming.mValue)
    {
        mRollButtonTime = 0.0f;
        return left ? SPECIAL_ANIM_ROLL_LEFT : SPECIAL_ANIM_ROLL_RIGHT;
    }
    return -1;
}

// Only sends the request as an event to the owner entity; the move flags change in
// fStartSpecialMove. The tutorial event fires even without an owner.
void tAirborneLogic::fDoSpecialMove(s32 move)
{
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_DO_SPECIAL_MOVE, new Ekr::tIntEventContext(move)));
    }
    tTutorialEvent event = tTutorialEvent::fConstruct(cTutorialEventSpecialMove, move);
    event.mCurrentUnitId = fUnitId();
    tTutorialEvent::fFire(event);
}

void tAirborneLogic::fFlightBoxStep(tAirborneInput& input)
{
    const Ekr::tEntity* box = tVehicleFlightBox::fOfTeam(fTeam());
    if (box == nullptr)
    {
        return;
    }
    // The look-ahead is a span of game time, the damper's count of the flight model's own steps,
    // not of this frame's: a long frame would otherwise turn the aircraft further from the edge.
    const f32 lookAhead = gFlightBoxDamper.mValue * Ekr::Physics::tAirbornePhysics::cModelStep;
    const tVec3f ahead = mFlight.fPosition() + mFlight.mVelocity * lookAhead;
    const Ekr::Math::tAabbf bounds = tVehicleFlightBox::fWorldBounds(*box);
    // The nearest point of the box to the look-ahead point. Clamping returns an inside coordinate
    // unchanged, so the exact comparison below is a valid inside test.
    const tVec3f c(std::clamp(ahead.x, bounds.mMin.x, bounds.mMax.x), std::clamp(ahead.y, bounds.mMin.y, bounds.mMax.y),
                   std::clamp(ahead.z, bounds.mMin.z, bounds.mMax.z));
    if (c.x == ahead.x && c.y == ahead.y && c.z == ahead.z)
    {
        return;
    }
    const bool sideways = std::fabs(c.x - ahead.x) > 1e-5f || std::fabs(c.z - ahead.z) > 1e-5f;
    if (sideways && mSpecialMove == 0)
    {
        tVec3f back = c - ahead;
        const f32 length = back.fLength();
        back = length > 1e-6f ? back / length : tVec3f(0.0f, 0.0f, 1.0f);
        // Turns only when the nose points away from the box. At (0, 20, 30) with the box ending at
        // z 10, back is (0, 0, -1), so facing +z gives -1 and asks for the turn, while facing -z
        // gives 1 and does not.
        if (mFlight.mTransform.fZAxis().fDot(back) < 0.0f)
        {
            fDoSpecialMove(SPECIAL_ANIM_180);
        }
    }
    if (ahead.y > c.y + 0.1f)
    {
        tVec3f down = mFlight.mTransform.fZAxis();
        // The further above the ceiling, the steeper the aim: 10 too high with a level nose along
        // +z aims at (0, -10, 1).
        down.y += c.y - ahead.y;
        bool behind = false;
        // The larger value wins, so a pilot already diving harder keeps his own pitch.
        input.mPitch = std::max(input.mPitch, mFlight.fSteerTowards(down, behind).y);
    }
}

// Does its full work even when the mode does not change, so a call also brings the HUDs and banks
// back in line with it.
void tAirborneLogic::fSetBombMode(bool on)
{
    mBombMode = on ? 1 : 0;
    // The weapon HUDs show the bomb controls in bomb mode, the others out of it.
    for (u32 i = 0; i < fWeaponStationCount(); ++i)
    {
        if (tWeaponUI* hud = fWeaponStation(i)->fWeaponUI())
        {
            hud->fHideControls(on ? 0 : 1);
            hud->fShowControls(on ? 1 : 0);
        }
    }
    fApplyBombBanks();
}

void tAirborneLogic::fApplyBombBanks()
{
    tWeaponStation* station = fWeaponStationCount() > 0 ? fWeaponStation(0) : nullptr;
    if (station == nullptr)
    {
        return;
    }
    // With no controlling player every listed bank is enabled, whatever the bomb mode.
    const bool free = fControllingPlayer() < 0;
    const auto apply = [&](const std::vector<s32>& banks, bool enabled)
    {
        for (const s32 index : banks)
        {
            if (index >= 0 && static_cast<u32>(index) < station->fBankCount())
            {
                station->fBankPtr(static_cast<u32>(index))->fSetEnabled(free || enabled);
            }
        }
    };
    apply(mEnableBombBanks, mBombMode != 0);
    // Runs second, so a bank named in both lists ends up with this list's setting.
    apply(mDisableBombBanks, mBombMode == 0);
}

// mSpecialMove marks any move and blocks choosing another; mSpecialMoveTurn marks only the 180,
// which also takes the sticks from the pilot.
void tAirborneLogic::fStartSpecialMove(s32 move)
{
    mSpecialMove = 1;
    mSpecialMoveTurn = move == SPECIAL_ANIM_180 ? 1 : 0;
}

void tAirborneLogic::fStopSpecialMove()
{
    mSpecialMove = 0;
    mSpecialMoveTurn = 0;
}

void tAirborneLogic::fOnUserControlBegin(tPlayer& player, u32)
{
    Ekr::tUser* user = player.fUserPtr();
    if (player.fIsLocalUser() && user != nullptr && user->fViewport() != nullptr)
    {
        player.fPushCamera(new tAirborneCamera(user->fViewport(), &player, this));
    }
    // Runs for remote players too, unlike the camera, so each pilot begins out of bomb mode.
    fSetBombMode(false);
}
} // namespace Gav
