#pragma once

// What a kill tells the players involved: who made it, with what, and the unit that died. The
// unit code fills these from its hit record and its table row; the player reads only these.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

#include <string>

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tPlayer;

struct tKillVictim
{
    // The unit kinds (its logic type): 0 turret, 1 character, 2 vehicle, 3 none.
    static constexpr Ekr::s32 cKindCharacter = 1;
    static constexpr Ekr::s32 cKindVehicle = 2;
    static constexpr Ekr::u32 cHitZones = 5;

    // The dead unit's entity (null when it has none); texts about the kill float over it.
    const Ekr::tEntity* mEntity = nullptr;
    Ekr::s32 mTeam = 2;
    Ekr::s32 mType = 0;
    Ekr::tStringPtr mName;
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    // The number the unit's combo tag selects from the game's tag table, -1 without the tag.
    Ekr::s32 mTagNumber = -1;
    // The kills the unit counts for towards a combo (its table row).
    Ekr::f32 mComboKills = 1.0f;
    Ekr::s32 mDestroyValue = 0;
    // The reward the unit carries for its killer, -1 for none; a kill takes it.
    Ekr::s32 mKillReward = -1;
    Ekr::f32 mActionValue = 0.0f;
    bool mInPlayerWaves = false;
    Ekr::s32 mKind = 3;
    // Characters marked special (mark 1) earn the special-kill icon.
    Ekr::s32 mSpecialMark = 0;
    // The unit had hurt the player before it died.
    bool mPayback = false;
    // Damage of one killing hit at or above the threshold is an overkill (its table row).
    Ekr::f32 mOverkillThreshold = 0.0f;
    // The damage multiplier of each hit zone (its table row); above 1 a zone is a weak point.
    Ekr::f32 mZoneMultipliers[cHitZones] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    bool fIsCharacter() const noexcept { return mKind == cKindCharacter; }
};

// A unit a player lost: whether it came from the player's waves and, for a turret, its owner
// and its unit state (1 = dying).
struct tLostUnit
{
    bool mInPlayerWaves = false;
    bool mIsTurret = false;
    const tPlayer* mTurretOwner = nullptr;
    Ekr::s32 mState = 0;
};

struct tKillContext
{
    tPlayer* mKiller = nullptr;
    // The unit logic that made the kill, when known, and whether that unit came out of an
    // action bar's delivery box.
    const void* mKillerUnit = nullptr;
    bool mKillerDelivered = false;
    bool mByBarrage = false;
    // Kills this shot made so far, and the value the speed bonus multiplies.
    Ekr::s32 mKillCount = 0;
    Ekr::s32 mValue = 0;
    bool mOwnFlag = false;
    // The damage of the killing hit, the hit zone it struck (-1 none) and whether the shooter
    // looked through night vision.
    Ekr::f32 mDamage = 0.0f;
    Ekr::s32 mHitZone = -1;
    bool mNightVision = false;
};

// What the statistics recorder says of a kill, for the kill icons and the kill event.
struct tKillStatFlags
{
    bool mPayback = false;
    bool mCloseCall = false;
    bool mOverkill = false;
    bool mAssist = false;
    bool mSpecialCharacter = false;
};

// A combo's answer to a kill: whether a combo took it, whether its text showed, and the count.
struct tComboKillResult
{
    bool mHandled = false;
    bool mShown = false;
    Ekr::u32 mCount = 0;
};

// A text that floats over the level for a while.
struct tFloatingText
{
    std::string mText;
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mColour{1.0f, 1.0f, 1.0f};
    Ekr::f32 mScale = 1.0f;
    Ekr::f32 mDuration = 0.0f;
    Ekr::f32 mRise = 0.0f;
    Ekr::tStringPtr mStyle;
    // One second after its start the text flies off towards the player's camera.
    bool mFlyOff = false;
};

// What the player's event listeners hear (the HUD, scripts).
struct tPlayerEvent
{
    // 2: a kill; 25: a combo ended; 29: a kill reward of kind 3.
    Ekr::s32 mId = 0;
    Ekr::s32 mUnitType = 0;
    Ekr::tStringPtr mName;
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    // Kill flags: bit 0 payback, 1 close call, 2 barrage kill, 3 speed bonus, 4 the shot's own
    // flag, 5 assist.
    Ekr::u32 mFlags = 0;
    Ekr::s32 mValue = 0;
};
} // namespace Gav
