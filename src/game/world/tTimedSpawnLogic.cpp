/*
 * Counts a marker's delay down in the think step and, when it runs out, spawns a child scene,
 * plays an effect, or both. Spawning joins the think list and lets the entity's name replace the
 * delay held in mTime; pausing leaves the list, which stops the clock without losing the time
 * left. A firing either rearms the clock or deletes the entity and marks the logic done.
 */
#include "game/world/tTimedSpawnLogic.hpp"

#include "engine/fx/tGameEffects.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace Gav
{
const Ekr::tLogicClassToken tTimedSpawnLogic::cClassToken{"tTimedSpawnLogic"};

namespace
{
const std::array<Ekr::tStringPtr, 13>& fMarkerEffects()
{
    static const std::array<Ekr::tStringPtr, 13> sEffects = {
        Ekr::tStringPtr("WW1_Ger_Timed_Flak_Explosion"),    Ekr::tStringPtr("ger_vereylight_flare"),
        Ekr::tStringPtr("ger_vereylight_shell"),            Ekr::tStringPtr("WW1_Ger_Bertha_Airburst"),
        Ekr::tStringPtr("STARPOWER_CUPCAKEEXPLOSION"),      Ekr::tStringPtr("WW1_Ger_Flak_88_Explosion_Harmful"),
        Ekr::tStringPtr("ShellExplosion1"),                 Ekr::tStringPtr("BarrageArtillery"),
        Ekr::tStringPtr("Nuke"),                            Ekr::tStringPtr("STARPOWER_IMPACT_STARFIELD"),
        Ekr::tStringPtr("Zepplin_Bomb_Explosion"),          Ekr::tStringPtr("STARPOWER_IMPACT_PEGASUS_MISSILE"),
        Ekr::tStringPtr("STARPOWER_EXPLOSION_BUBBLEPOP"),
    };
    return sEffects;
}
} // namespace

Ekr::f32 tTimedSpawnLogic::fDelayFromName(const char* name) noexcept
{
    // The longest leading decimal number, as the C library reads it; anything else is 0.
    const Ekr::f32 read = name != nullptr ? static_cast<Ekr::f32>(std::strtod(name, nullptr)) : 0.0f;
    // NaN would pass through the min and max below, because its comparisons are false, and a NaN
    // clock never satisfies fThinkST's test for 0, so the marker would never fire.
    if (std::isnan(read))
    {
        return 0.0f;
    }
    return std::max(std::min(read, cMaxDelay), 0.0f);
}

// An empty function throws std::bad_function_call at the first name.
void tTimedSpawnLogic::fPreloadEffects(const std::function<void(const Ekr::tStringPtr& effect)>& preload)
{
    for (const Ekr::tStringPtr& effect : fMarkerEffects())
    {
        preload(effect);
    }
}

void tTimedSpawnLogic::fOnSpawn()
{
    Ekr::tLogic::fOnSpawn();
    fOnPause(0);
    const Ekr::tEntity* owner = fOwnerEntity();
    if (owner != nullptr && !owner->fGetNameStr().fEmpty())
    {
        // A name overrides a Time set earlier, even when it is no number: "flak" gives 0 and fires
        // on the next think.
        mTime = fDelayFromName(owner->fGetName());
    }
}

void tTimedSpawnLogic::fOnPause(Ekr::u32 pauseMask)
{
    fRunListInsertOrRemove(Ekr::cRunListThinkST, pauseMask != 0);
}

void tTimedSpawnLogic::fThinkST(Ekr::f32 dt)
{
    // The owner may only be queued for deletion, so another think can still arrive; this keeps a
    // one-shot from firing twice.
    if (mDone != 0)
    {
        return;
    }
    mTime -= dt;
    if (mTime <= 0.0f)
    {
        fFire();
    }
}

void tTimedSpawnLogic::fFire()
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (mRepeatTime > 0.0f)
    {
        // The overshoot is dropped, not carried over: with a repeat of 3 s, a clock at -0.2
        // restarts at 3, not 2.8. A call therefore fires at most once, however long its step.
        mTime = mRepeatTime;
    }
    else
    {
        if (owner != nullptr)
        {
            owner->fDelete();
        }
        mDone = 1;
    }
    // Without an owner the clock or the done flag has still been updated; only the spawn and the
    // effect are skipped.
    if (owner == nullptr)
    {
        return;
    }
    // A one-shot marker still spawns and plays in the frame it deletes itself.
    if (!mFilePath.fEmpty())
    {
        owner->fSpawnChild(mFilePath);
    }
    if (!mEffectId.fEmpty())
    {
        Ekr::tGameEffects::fInstance().fPlayEffect(owner, mEffectId);
    }
}

void tTimedSpawnLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind("TimedSpawnLogic",
                          Ekr::tScriptDerivedClass<tTimedSpawnLogic, Ekr::tLogic,
                                                   Ekr::tScriptCountedAlloc<tTimedSpawnLogic>>(vm.fVm())
                              .fVar("Filepath", &tTimedSpawnLogic::mFilePath)
                              .fVar("EffectID", &tTimedSpawnLogic::mEffectId)
                              .fVar("Time", &tTimedSpawnLogic::mTime)
                              .fVar("RepeatTime", &tTimedSpawnLogic::mRepeatTime));
}
} // namespace Gav
