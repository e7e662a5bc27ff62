// tWeapon's muzzle effects: the persistent flash sets and lights of each muzzle, the effects a
// shot shows at its muzzle, the per-muzzle continuous effect, the recoil track and the visible
// rounds.

#include "game/weapon/tWeapon.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/fx/tFxSystem.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/weapon/tWeaponShotServices.hpp"

namespace Gav
{
using namespace Ekr;
using Effects::tFxSystemCollector;
using Effects::tFxSystemList;

namespace
{
// Builds one slot of flash systems and a light per muzzle and drives them as shots are fired. The
// slots are made on first use, because the firing methods call fMakeMuzzleEffects before touching
// them, and mMuzzleEffectsMade stops a second build. fOnShotFired restarts or spawns the flash of
// a single shot, while fBeginMuzzleFire and fEndMuzzleFire raise and cut the emission of systems
// that keep running. The visible rounds live in a vector of their own, where an empty slot means
// that muzzle shows no round.
tDevVarBool gForceImmediateParticleInit("WeaponStation_ForceImmediateParticleInit", false);
const tStringPtr cRecoil("Recoil");

void fSetEmission(const tFxSystemList& list, f32 emission)
{
    for (u32 i = 0; i < list.fCount(); ++i)
    {
        list[i]->fSetEmissionPercent(emission);
    }
}
} // namespace

tDevVarBool& tWeapon::fForceImmediateParticleInitVar()
{
    return gForceImmediateParticleInit;
}

void tWeapon::fOnSpawn()
{
    // The track is looked up here once and then reused by fPlayRecoil for each shot.
    mRecoilTrack.fFind(mInstance->mParams.mAnimatedEntity.fGetEntity(), cRecoil);
    fDrawEngageDistance();
}

void tWeapon::fOnMuzzlesFound()
{
    // Effects hang from the muzzle entities, so those already built are torn down and made again
    // on the new ones. If none were built yet, the first shot makes them.
    if (mMuzzleEffectsMade != 0)
    {
        fDestroyMuzzleEffects();
        fMakeMuzzleEffects();
    }
    if (fShowsRounds())
    {
        fMakeRounds();
    }
}

bool tWeapon::fPlayRecoil(u32 muzzle)
{
    // The muzzle and bank numbers go along as parameters of the track, so one recoil track can
    // tell the barrels apart.
    return mRecoilTrack.fStart(
        {{"MuzzleID", static_cast<s32>(muzzle)}, {"BankID", static_cast<s32>(mInstance->mParams.mBankId)}});
}

void tWeapon::fMakeMuzzleEffects()
{
    if (mMuzzleEffectsMade != 0)
    {
        return;
    }
    mMuzzleEffectsMade = 1;
    const tFilePathPtr flash = mDesc->fMuzzleEffectFile(&mOverrides);
    const tFilePathPtr& overcharge = mDesc->mOverchargeMuzzleEffectFile;
    const bool perMuzzle = mDesc->mFirePerMuzzle != 0;
    const u32 count = mInstance->mParams.mMuzzleCount;
    mMuzzleFx.clear();
    for (u32 m = 0; m < count; ++m)
    {
        // The slot is added before the muzzle is checked, so index m stays that of muzzle m. A
        // muzzle without an entity keeps an empty slot, and fOnMuzzlesFound must run to fill it
        // later.
        tMuzzleFx& slot = *mMuzzleFx.emplace_back(std::make_unique<tMuzzleFx>());
        tEntity* muzzle = fMuzzleEntity(m);
        if (muzzle == nullptr)
        {
            continue;
        }
        // Both the normal and the overcharge flash are prepared, so a shot can switch between them
        // without spawning anything.
        for (const auto& [file, list] : {std::pair{&flash, &slot.mFx}, std::pair{&overcharge, &slot.mFxAlt}})
        {
            if (file->fNull())
            {
                continue;
            }
            // A per-muzzle-fire effect hurts: it sits below a carrier of the weapon's hit record.
            tEntity* parent = muzzle;
            if (perMuzzle)
            {
                if (tEntity* carrier = tWeaponShotServices::fGet().fSpawnDamageCarrier(*this, *muzzle))
                {
                    parent = carrier;
                }
            }
            if (tEntity* spawned = parent->fSpawnChildImmediate(*file))
            {
                tFxSystemCollector(*list).fVisitTree(*spawned);
            }
            if (perMuzzle)
            {
                // The systems run from the start but emit nothing; fBeginMuzzleFire makes them
                // visible by raising the emission.
                list->fPauseAll(false);
                fSetEmission(*list, 0.0f);
            }
        }
        if (mDesc->mMuzzleLightRange > 0.0f)
        {
            tLightEffectLogic::fSpawn(slot.mLight, muzzle->fGetMatrix(), *muzzle, mDesc->mMuzzleLightColor,
                                      mDesc->mMuzzleLightRange, 0.0f, mDesc->mMuzzleLightTime, true);
            if (tLightEffectLogic* light = slot.mLight.fLogic())
            {
                // The light waits in the dark until fOnShotFired restarts it and turns it on.
                light->fSetOn(false);
            }
        }
    }
}

void tWeapon::fDestroyMuzzleEffects()
{
    for (const std::unique_ptr<tMuzzleFx>& slot : mMuzzleFx)
    {
        slot->mFx.fStopAll();
        slot->mFxAlt.fStopAll();
        // A persistent light goes at once when it is dark, else when it next is.
        if (tLightEffectLogic* light = slot->mLight.fLogic())
        {
            light->fSetOn(false);
            // Must come before the release below, after which the slot no longer reaches the
            // light.
            light->fSetPersistent(false);
        }
        slot->mLight.fRelease();
    }
    mMuzzleFx.clear();
    // Without this reset the next fMakeMuzzleEffects would return at once and the weapon would
    // stay without slots.
    mMuzzleEffectsMade = 0;
}

// The pointer leads into the slot, so it holds only until fDestroyMuzzleEffects clears the slots.
const tFxSystemList* tWeapon::fMuzzleFx(u32 muzzle, bool alternate) const noexcept
{
    if (muzzle >= mMuzzleFx.size())
    {
        return nullptr;
    }
    return alternate ? &mMuzzleFx[muzzle]->mFxAlt : &mMuzzleFx[muzzle]->mFx;
}

tLightEffectLogic* tWeapon::fMuzzleLight(u32 muzzle) const noexcept
{
    return muzzle < mMuzzleFx.size() ? mMuzzleFx[muzzle]->mLight.fLogic() : nullptr;
}

// Continuous weapons replay the set attached to the muzzle, while others spawn a fresh effect at
// the given matrix. A null flash file also suppresses the overcharge and second effects, but the
// light below still shows.
void tWeapon::fOnShotFired(u32 muzzle, const Math::tMat3f& at)
{
    fMakeMuzzleEffects();
    fPlayRecoil(muzzle);
    const bool overcharged = mInstance->mParams.mOvercharged != 0;
    tMuzzleFx* slot = muzzle < mMuzzleFx.size() ? mMuzzleFx[muzzle].get() : nullptr;
    const tFilePathPtr flash = mDesc->fMuzzleEffectFile(&mOverrides);
    if (!flash.fNull())
    {
        if (mContinuous != 0)
        {
            // One persistent set per muzzle, started again for every shot.
            if (slot != nullptr)
            {
                // An overcharged weapon falls back to its normal set when no overcharge systems
                // were collected for this muzzle.
                tFxSystemList& set = overcharged && slot->mFxAlt.fCount() != 0 ? slot->mFxAlt : slot->mFx;
                set.fResetAll();
                set.fPauseAll(false);
            }
        }
        else
        {
            tWeaponShotServices& shots = tWeaponShotServices::fGet();
            const tFilePathPtr& shown = overcharged && !mDesc->mOverchargeMuzzleEffectFile.fNull()
                                            ? mDesc->mOverchargeMuzzleEffectFile
                                            : flash;
            shots.fSpawnMuzzleEffect(*this, shown, at);
            if (!mDesc->mSecondMuzzleEffectFile.fNull())
            {
                shots.fSpawnMuzzleEffect(*this, mDesc->mSecondMuzzleEffectFile, at);
            }
        }
    }
    if (tLightEffectLogic* light = slot != nullptr ? slot->mLight.fLogic() : nullptr)
    {
        // Restarted on each shot, so rapid fire renews the light instead of letting an earlier
        // shot's time run out.
        light->fRestart();
        light->fSetOn(true);
    }
}

void tWeapon::fBeginMuzzleFire(u32 muzzle)
{
    fMakeMuzzleEffects();
    if (muzzle >= mMuzzleFx.size())
    {
        return;
    }
    tMuzzleFx& slot = *mMuzzleFx[muzzle];
    const bool alternate = mInstance->mParams.mOvercharged != 0 && slot.mFxAlt.fCount() != 0;
    // Both sets are written on each call, so if the overcharge has changed since the last one, the
    // set no longer wanted goes quiet.
    fSetEmission(slot.mFxAlt, alternate ? 1.0f : 0.0f);
    fSetEmission(slot.mFx, alternate ? 0.0f : 1.0f);
}

void tWeapon::fEndMuzzleFire(u32 muzzle)
{
    fMakeMuzzleEffects();
    if (muzzle < mMuzzleFx.size())
    {
        // Both sets are silenced without asking about the overcharge, which may have begun or
        // ended since fBeginMuzzleFire.
        fSetEmission(mMuzzleFx[muzzle]->mFx, 0.0f);
        fSetEmission(mMuzzleFx[muzzle]->mFxAlt, 0.0f);
    }
}

void tWeapon::fMakeRounds()
{
    const u32 count = mInstance->mParams.mMuzzleCount;
    // When the muzzle count shrinks, the surplus rounds are deleted first; the resize alone would
    // drop the references without deleting the entities.
    for (size_t i = count; i < mRounds.size(); ++i)
    {
        if (mRounds[i])
        {
            mRounds[i]->fDelete();
        }
    }
    mRounds.resize(count);
    for (u32 m = 0; m < count; ++m)
    {
        fMakeRound(m);
    }
}

void tWeapon::fMakeRound(u32 muzzle)
{
    tEntity* at = fMuzzleEntity(muzzle);
    // A filled slot is left alone, so fMakeRounds can be called repeatedly and adds just the
    // missing rounds.
    if (muzzle >= mRounds.size() || mRounds[muzzle] || at == nullptr)
    {
        return;
    }
    mRounds[muzzle] = tRefCounterPtr<tEntity>(at->fSpawnChildImmediate(mDesc->fProjectileFile(&mOverrides)));
}

void tWeapon::fRemoveRounds()
{
    for (tRefCounterPtr<tEntity>& round : mRounds)
    {
        if (round)
        {
            round->fDelete();
            round.fRelease();
        }
    }
    // Clearing comes first because fMakeRound skips filled slots. A weapon that shows its rounds
    // therefore ends with a fresh one at each muzzle that has an entity, which is how
    // fFinishReload restocks the display.
    if (fShowsRounds())
    {
        fMakeRounds();
    }
}

tEntity* tWeapon::fRound(u32 muzzle) const noexcept
{
    return muzzle < mRounds.size() ? mRounds[muzzle].fGetRawPtr() : nullptr;
}

// Gives the lowest loaded muzzle, or -1 when none is: with rounds 0 and 1 of four taken, the
// answer is 2.
s32 tWeapon::fFirstLoadedRound() const noexcept
{
    for (size_t m = 0; m < mRounds.size(); ++m)
    {
        if (mRounds[m])
        {
            return static_cast<s32>(m);
        }
    }
    return -1;
}

void tWeapon::fTakeRound(u32 muzzle)
{
    if (muzzle < mRounds.size() && mRounds[muzzle])
    {
        mRounds[muzzle]->fDelete();
        // Emptying the slot makes fFirstLoadedRound pass over it and lets fMakeRound fill it
        // again; a second take of the same muzzle does nothing.
        mRounds[muzzle].fRelease();
    }
}
} // namespace Gav
