/*
 * Turns an effect's feedback values into camera shake and pad rumble for one viewer, and repeats
 * that on each update for the persistent effects a listener holds. The listener asks its virtual
 * `fEffectViewer` who is watching; `fApplyFeedback` of that viewer then checks visibility, fades
 * by distance and drives camera and pad. The dev variables are read at the time of use, so a
 * change acts on the next call.
 */
#include "engine/fx/tGameEffectsListener.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tGamepadRumble.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tCameraController.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr
{
namespace
{
tDevVarBool gGameEffectsEnable("Gameplay_GameEffects_Enable", true);
tDevVarBool gGameEffectsFrustumTest("Gameplay_GameEffects_FrustumTest", true);

// A maximum at or below this skips the fade, which also keeps zero out of the division in
// `fLinearFade`.
constexpr f32 cNoFadeDistance = 0.0001f;

f32 fLinearFade(f32 distance, f32 maxDistance) noexcept
{
    return 1.0f - std::clamp(distance / maxDistance, 0.0f, 1.0f);
}
} // namespace

tGameEffectFades fGameEffectFades(const tGameEffectFeedback& feedback, f32 distance) noexcept
{
    tGameEffectFades fades;
    if (feedback.mShakeMaxDistance > cNoFadeDistance)
    {
        const f32 fade = fLinearFade(distance, feedback.mShakeMaxDistance);
        fades.mShake = fade * fade * fade;
    }
    if (feedback.mRumble.mMaxDistance > cNoFadeDistance)
    {
        // With a fall-off of 0 the result is 1 even beyond the maximum distance, since
        // `std::pow(0, 0)` is 1.
        fades.mRumble = std::pow(fLinearFade(distance, feedback.mRumble.mMaxDistance), feedback.mRumble.mFallOff);
    }
    return fades;
}

void fAddGameEffectRumble(tGamepadRumble& rumble, const tGameEffectRumble& values, f32 scale)
{
    tRumbleEvent event;
    event.mStrength = values.mStrength;
    event.mHold = values.mTime;
    event.mFade = values.mDecay;
    event.mBalance = values.mMix;
    rumble.fAddEvent(event, scale);
}

f32 tGameEffectViewer::fApplyFeedback(const tGameEffectFeedback& feedback, const Math::tVec3f& position,
                                      bool continuous, f32 scale) const
{
    Gfx::tViewport* viewport = mCamera ? mCamera->fViewport() : nullptr;
    if (viewport == nullptr)
    {
        return 0.0f;
    }
    if (feedback.mFrustumTest != 0 && gGameEffectsFrustumTest && !viewport->fCamera().fFrustum().fContains(position))
    {
        return 0.0f;
    }
    tGameEffectFades fades;
    if (mFullStrength == 0)
    {
        fades = fGameEffectFades(feedback, (position - mPosition).fLength());
    }
    fades.mShake *= scale;
    fades.mRumble *= scale;
    if (!gGameEffectsEnable)
    {
        return 0.0f;
    }
    f32 shook = 0.0f;
    if (fades.mShake > 0.0f)
    {
        // The fade scales amplitude and duration alike: amplitude 2 and time 1, seen from half the
        // maximum distance at scale 1, have a fade of 0.125 and become 0.25 and 0.125.
        const f32 amplitude = feedback.mShakeAmplitude * fades.mShake;
        mCamera->fAddShake(Math::tVec2f(amplitude, amplitude), feedback.mShakeTime * fades.mShake);
        shook = fades.mShake;
    }
    const tGameEffectRumble& rumble = feedback.mRumble;
    // Continuous feedback needs a time above 0 as well, although it passes on just the strength.
    if (fades.mRumble > 0.0f && rumble.mStrength > 0.0f && rumble.mTime > 0.0f)
    {
        tGamepad& pad = mUser ? mUser->fRawGamepad() : tGamepad::fNull();
        if (continuous)
        {
            pad.fRumble().fSetConstant(rumble.mStrength * fades.mRumble);
        }
        else
        {
            fAddGameEffectRumble(pad.fRumble(), rumble, fades.mRumble);
        }
    }
    return shook;
}

const tLogicClassToken tGameEffectsListener::cClassToken{"tGameEffectsListener"};

tLogic* tGameEffectsListener::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

tGameEffectViewer tGameEffectsListener::fEffectViewer(const tEntity*) const
{
    return tGameEffectViewer();
}

void tGameEffectsListener::fAddPersistentEffect(tPersistentGameEffect* effect)
{
    if (effect != nullptr)
    {
        // The list takes a reference of its own, which is why a count of 1 later means that nobody
        // else holds the record.
        mPersistentEffects.fPushBack(tPersistentGameEffectPtr(effect));
    }
}

void tGameEffectsListener::fUpdatePersistentEffects()
{
    // The loop runs backwards because erasing moves the last entry into the gap: that entry has
    // been handled already, so none is skipped or handled twice.
    for (u32 index = mPersistentEffects.fCount(); index-- > 0;)
    {
        tPersistentGameEffect& effect = *mPersistentEffects[index];
        const tEntity* target = effect.mFeedback.mTarget.fGetEntity();
        const tEntity* source = effect.mFeedback.mSource.fGetEntity();
        if (target != nullptr && source != nullptr && target->fSceneGraph() != nullptr &&
            source->fSceneGraph() != nullptr && effect.fRefCount() != 1)
        {
            fEffectViewer(target).fApplyFeedback(effect.mFeedback, source->fGetPosition(), true, effect.mScale);
            continue;
        }
        mPersistentEffects.fErase(index);
    }
}
} // namespace Ekr
