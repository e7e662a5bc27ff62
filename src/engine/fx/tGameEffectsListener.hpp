#pragma once

// What a played game effect does to the players who see it: the shake and rumble values of one
// play, the viewer a player reports for an effect's target (camera, user, position, whether the
// effect is on its own unit), and the player's side of it, `tGameEffectsListener`, which keeps
// the persistent effects that shake and rumble every frame while someone holds them.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/user/tCameraController.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
class tEntity;
class tGamepadRumble;

// The six rumble values of an effect row, in the table's order.
struct tGameEffectRumble
{
    f32 mStrength = 0.0f;
    f32 mTime = 0.0f;
    f32 mDecay = 1.0f;
    f32 mMix = 0.5f;
    f32 mMaxDistance = 1.0f;
    f32 mFallOff = 1.0f;
};

struct tGameEffectFeedback
{
    tEntityWeakPtr mTarget;
    tEntityWeakPtr mSource;
    // Viewers whose camera does not see the effect are skipped (unless "DontFrustumCull").
    u32 mFrustumTest = 1;
    tGameEffectRumble mRumble;
    f32 mShakeAmplitude = 0.0f;
    f32 mShakeTime = 0.0f;
    f32 mShakeMaxDistance = 1.0f;
};

// The two distance fades of one viewer at distance d: the shake's (1 - d / max)^3, the rumble's
// (1 - d / max)^fall-off, the ratio clamped to [0, 1]; a maximum distance of 0.0001 or less
// does not fade.
struct tGameEffectFades
{
    f32 mShake = 1.0f;
    f32 mRumble = 1.0f;
};
tGameEffectFades fGameEffectFades(const tGameEffectFeedback& feedback, f32 distance) noexcept;

// Adds the rumble values as a timed request of the pad (the strength scaled); nothing while
// the pad's rumble is paused.
void fAddGameEffectRumble(tGamepadRumble& rumble, const tGameEffectRumble& values, f32 scale);

class tPersistentGameEffect : public tRefCounter
{
public:
    tGameEffectFeedback mFeedback;
    f32 mScale = 1.0f;
};
using tPersistentGameEffectPtr = tRefCounterPtr<tPersistentGameEffect>;

struct tGameEffectViewer
{
    tRefCounterPtr<tCameraController> mCamera;
    tRefCounterPtr<tUser> mUser;
    Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    // Set when the effect is on the viewer's own unit: no distance fades.
    u32 mFullStrength = 0;

    // Shakes the camera and rumbles the user's pad (the shared null pad without a user) by the
    // feedback seen from here: nothing without a camera or its viewport, or with the frustum
    // test on and the point outside the camera's frustum; `Gameplay_GameEffects_Enable` off
    // leaves camera and pad alone. Continuous feedback raises the pad's constant level instead
    // of adding a timed request. Returns the fade of the shake it added (0 for none): the
    // shake's amplitude and time are the feedback's times this.
    f32 fApplyFeedback(const tGameEffectFeedback& feedback, const Math::tVec3f& position, bool continuous,
                       f32 scale) const;
};

class tGameEffectsListener : public tLogic
{
public:
    static const tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Who sees an effect on the target, and from where; the base answers nobody.
    virtual tGameEffectViewer fEffectViewer(const tEntity* target) const;

    void fAddPersistentEffect(tPersistentGameEffect* effect);
    void fClearPersistentEffects() noexcept { mPersistentEffects.fSetCount(0); }
    // Once a frame: every held record whose target and source are both in a scene graph and
    // that someone besides this list holds gets continuous feedback measured from its source;
    // the others are dropped (the last entry takes the place).
    void fUpdatePersistentEffects();
    u32 fPersistentEffectCount() const noexcept { return mPersistentEffects.fCount(); }

private:
    tGrowableArray<tPersistentGameEffectPtr> mPersistentEffects;
};
using tGameEffectsListenerPtr = tRefCounterPtr<tGameEffectsListener>;
} // namespace Ekr
