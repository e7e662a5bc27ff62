// The unit's persistent effects (gas, fire, stun), its floating texts and the damage a weapon's
// hit does to it.

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/unit/UnitDevVars.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
// Works out what a weapon's hit costs the unit and runs the lasting effect that the hit may leave
// behind. fApplyDamage turns a suitable hit into a stored copy, and fTickPersistentEffect delivers
// that copy again each tick until its time is up. Two fields track the effect: mPersistentKind is
// -1 when idle, while mPersistentBehaviour is 3 when idle and otherwise indexes mFireEffects. Both
// must be reset together, or a later effect could not start properly. Floating texts and hit
// confirm sounds are each held back by a wait of their own.
const tStringPtr cEffectImmune("Effect_Immune");
constexpr s32 cColumnControlledDamage = 27;
constexpr s32 cColumnControlledDamageVersus = 28;
constexpr s32 cColumnDamageKinds = 44;
} // namespace

f32 tUnitLogic::fResolveAmount(const tHitRecord& hit) const
{
    // An amount given by the hit is final: none of the multipliers below touch it. Zero means that
    // the damage comes from the weapon's description.
    if (hit.mAmount != 0.0f)
    {
        return hit.mAmount;
    }
    const tWeaponDesc* weapon = hit.mWeapon.fGetRawPtr();
    if (weapon == nullptr)
    {
        return 0.0f;
    }
    const tDamageSource& source = hit.mSource;
    const bool versus = tLevelLogic::fCurrentIsVersus();
    // Versus damage wins over all else. Otherwise a player's weapon uses entry 1 whatever the
    // difficulty is, and other weapons use the entry of the current difficulty.
    const f32 base = versus                      ? weapon->mVersusDamage
                     : source.mPlayerWeapon != 0 ? weapon->mDifficultyDamage[1]
                                                 : weapon->mDifficultyDamage[fDifficulty()];
    // The factors multiply. A base of 40 with a source multiplier of 1.5, a hit multiplier of 0.5
    // and a unit type factor of 0.8 gives 24, before any of the later factors.
    f32 scale = source.mDamageMultiplier * hit.mMultiplier;
    if (mUnitType >= 0 && static_cast<Ekr::u32>(mUnitType) < tWeaponDesc::cUnitTypeCount)
    {
        scale *= weapon->fUnitTypeDamage(mUnitType);
    }
    if (source.mPlayerWeapon != 0 || weapon->mCountsAsPlayerWeapon != 0)
    {
        scale *= source.mPlayerMultiplier;
    }
    if (mSharedState->mControllingPlayer >= 0)
    {
        scale *= fRowFloat(versus ? cColumnControlledDamageVersus : cColumnControlledDamage);
    }
    // The stored hit of a persistent effect has the DOT type, so this factor does not apply to it.
    if (hit.mDamageType == DAMAGE_TYPE_BULLET)
    {
        scale *= weapon->mDamageScale;
    }
    // Kinds 0 to 4 select columns 44 to 48 of the unit's row, so kind 3 reads column 47. Other
    // kinds leave the scale alone.
    if (hit.mColumnKind >= 0 && hit.mColumnKind <= 4)
    {
        scale *= fRowFloat(cColumnDamageKinds + hit.mColumnKind);
    }
    return base * scale * source.mFinalMultiplier;
}

s32 tUnitLogic::fPersistentBehaviourOf(const tHitRecord& hit) noexcept
{
    const tWeaponDesc* weapon = hit.mWeapon.fGetRawPtr();
    if (weapon == nullptr)
    {
        return -1;
    }
    const tWeaponDesc* after = weapon->fAfterEffectDesc();
    // The kind of the after effect's description comes first; when that is missing or says -1, the
    // weapon's own kind counts, which may be -1 as well.
    return after != nullptr && after->mAfterEffectKind != -1 ? after->mAfterEffectKind
                                                             : weapon->mAfterEffectKind;
}

bool tUnitLogic::fSetFireEffect(s32 slot, const tStringPtr& effect)
{
    // The slot is the behaviour number that fStartPersistentEffect later uses as its index, hence
    // the same range of 0 to 2.
    if (slot < 0 || slot > 2)
    {
        return false;
    }
    mFireEffects[slot] = tGameEffectRef(effect, true);
    return true;
}

bool tUnitLogic::fStartPersistentEffect(s32 behaviour, f32 seconds)
{
    if (behaviour < 0 || behaviour >= 3)
    {
        return false;
    }
    // The time is set even when an effect is already running. In that case the result is false and
    // the entity spawned for the first effect stays.
    mPersistentTime = seconds;
    if (mPersistentBehaviour != 3)
    {
        return false;
    }
    mPersistentBehaviour = behaviour;
    tEntity* owner = fOwnerEntity();
    tUnitServices& host = tUnitServices::fGet();
    if (owner != nullptr && !mFireEffects[behaviour].fEmpty())
    {
        mPersistentEffectEntity = tRefCounterPtr<tEntity>(
            host.fSpawnEffect(mFireEffects[behaviour].fName(), *owner, owner->fGetPosition(), 1.0f));
    }
    return true;
}

bool tUnitLogic::fShowFloatingText(const tStringPtr& text, bool localized, const Math::tVec4f& colour,
                                   f32 fontSize, f32 interval)
{
    // Only the text is compared, not its colour or size. An entry blocks its text until fActST has
    // counted the interval down: with 2 seconds, repeats within that time return false and show
    // nothing.
    for (const auto& [shown, left] : mTimedTexts)
    {
        if (shown == text)
        {
            return false;
        }
    }
    mTimedTexts.emplace_back(text, interval);
    tUnitServices& host = tUnitServices::fGet();
    host.fFloatingText(*this, text, localized, colour, fontSize);
    return true;
}

void tUnitLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    // Only a real change of hit points restarts the wait for regeneration, and it does so before
    // the team test below can return.
    if (result.mAfter != result.mBefore)
    {
        mRegenTimer = mRegenDelay;
    }
    // Turrets, characters and vehicles ignore hits that do not affect them.
    if (mLogicType < cLogicTypeNone && !fAffectedBy(hit.mSource.mTeam))
    {
        return;
    }
    const s32 behaviour = fPersistentBehaviourOf(hit);
    if (behaviour < 0)
    {
        fHitConfirm(hit);
        return;
    }
    // The flag is set while fTickPersistentEffect delivers the stored hit. Without it, that
    // delivery could start or replace an effect from within itself.
    if (behaviour >= 3 || mApplyingPersistentHit)
    {
        return;
    }
    // The weapon cannot be null here, because fPersistentBehaviourOf answers -1 for a hit without
    // one.
    const tWeaponDesc* weapon = hit.mWeapon.fGetRawPtr();
    const tWeaponDesc* after = weapon->fAfterEffectDesc();
    const f32 duration = hit.mDamageType == DAMAGE_TYPE_DOT || after == nullptr ? weapon->mAfterEffectTime
                                                                                : after->mAfterEffectTime;
    if (duration <= 0.0f)
    {
        return;
    }
    const tWeaponDesc* effect = after != nullptr ? after : weapon;
    // A factor of zero for this unit type means immunity: the player sees a text, red for fire and
    // green for the others, and no effect starts.
    if (effect->fUnitTypeDamage(mUnitType) == 0.0f)
    {
        const bool fire = behaviour == PERSISTENT_EFFECT_BEHAVIOR_FIRE;
        fShowFloatingText(cEffectImmune, true,
                          fire ? Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f) : Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f),
                          UnitDevVars::gImmuneFontSize.mValue, UnitDevVars::gNoSpamInterval.mValue);
        return;
    }
    if (fIsCharacter() && behaviour != PERSISTENT_EFFECT_BEHAVIOR_STUN)
    {
        tUnitServices::fGet().fCountSeatStat(hit.mSource.mAttackerPlayer, hit.mSource.mAttackerSeat.fGet(),
                                             behaviour == PERSISTENT_EFFECT_BEHAVIOR_GAS
                                                 ? SessionStatIds::fInfantryGassed()
                                                 : SessionStatIds::fInfantrySetOnFire(),
                                             1.0f);
    }
    // A hit of the kind already running leaves its time and stored hit as they are, while a hit of
    // another kind replaces both.
    if (behaviour == mPersistentKind)
    {
        return;
    }
    mPersistentKind = behaviour;
    tHitRecordPtr persistent(new tHitRecord(hit));
    // With the amount at zero, fResolveAmount works from the weapon set below instead of repeating
    // the damage of the first hit.
    persistent->mAmount = 0.0f;
    persistent->mDamageType = DAMAGE_TYPE_DOT;
    persistent->mExplicit = 0;
    if (after != nullptr)
    {
        persistent->mWeapon = weapon->mAfterEffectDesc;
    }
    mPersistentHit = persistent;
    tEntity* owner = fOwnerEntity();
    // The start has to stay the first operand: it must run for gas and stun too, and the later
    // tests would cut it off.
    if (fStartPersistentEffect(behaviour, duration) && behaviour == PERSISTENT_EFFECT_BEHAVIOR_FIRE &&
        hit.mSource.mAttacker.fGetEntity() != nullptr && owner != nullptr)
    {
        tTutorialEvent event = tTutorialEvent::fConstruct(TUTORIAL_EVENT_UNIT_IGNITED, -1);
        event.mCurrentUnitId = mUnitId;
        event.mEventUnitType = mUnitType;
        event.fSetEntity(owner);
        tTutorialEvent::fFire(event);
    }
    fHitConfirm(hit);
}

namespace
{
// The game-wide time before which no hit confirm is heard.
f64 gNextHitConfirm = 0.0;
} // namespace

void tUnitLogic::fHitConfirm(const tHitRecord& hit)
{
    const s32 player = hit.mSource.mAttackerPlayer;
    tUnitServices& host = tUnitServices::fGet();
    // The sound is for a local player who hits infantry with a bullet or an explosion.
    if (player < 0 || mUnitType != UNIT_TYPE_INFANTRY ||
        (hit.mDamageType != DAMAGE_TYPE_BULLET && hit.mDamageType != DAMAGE_TYPE_EXPLOSION) ||
        !host.fIsLocalUser(player))
    {
        return;
    }
    const tUnitLogic* attacker = fFromEntity(hit.mSource.mAttacker.fGetEntity());
    // The attacking unit must still be under that player's control when the hit lands.
    if (attacker == nullptr || attacker->fControllingPlayer() != player)
    {
        return;
    }
    const tSceneGraph* scene = fSceneGraph();
    const f64 now = scene != nullptr ? scene->fGameTime() : 0.0;
    // A clock that went back (a new level) further than one wait leaves no wait behind.
    const f64 longest =
        (UnitDevVars::gHitConfirmWaitMs.mValue + UnitDevVars::gHitConfirmJogMs.mValue) / 1000.0;
    // With a longest wait of 0.3 seconds, a stored time of 100 and a clock now at 5, the gap of 95
    // is too long to be a real wait, so the sound plays.
    if (now < gNextHitConfirm && gNextHitConfirm - now <= longest)
    {
        return;
    }
    const tStringPtr event = fRowString(cColumnHitConfirmAudio);
    // Returning here leaves gNextHitConfirm alone, so a unit without a sound does not delay the
    // confirm of the next one.
    if (event.fEmpty())
    {
        return;
    }
    host.fPostPlayerAudio(player, event);
    // A cosmetic draw: the jog keeps confirms from sounding like a metronome.
    const f64 jog = UnitDevVars::gHitConfirmJogMs.mValue * tRandom::fSubjectiveRand().fFloatZeroToOne();
    // The variables are in milliseconds and the clock in seconds: a wait of 200 with a drawn jog
    // of 50 gives 0.25.
    gNextHitConfirm = now + (UnitDevVars::gHitConfirmWaitMs.mValue + jog) / 1000.0;
}

void tUnitLogic::fTickPersistentEffect(f32 t)
{
    if (mPersistentKind == -1)
    {
        return;
    }
    mPersistentTime -= t;
    // The time runs down everywhere, but only the side with authority over the hit points delivers
    // the hit. Delivery comes before the expiry test, so the tick that ends the effect still deals
    // its damage.
    if (mPersistentHit && fHitPointsAuthoritative())
    {
        // Kept alive across the delivery, which may end the effect.
        const tHitRecordPtr hit = mPersistentHit;
        mApplyingPersistentHit = true;
        fReceiveHit(*hit);
        mApplyingPersistentHit = false;
    }
    if (mPersistentTime <= 0.0f)
    {
        // Both idle marks are restored, which lets fStartPersistentEffect spawn an entity for the
        // next effect.
        mPersistentKind = -1;
        mPersistentTime = 10.0f;
        mPersistentBehaviour = 3;
        if (mPersistentEffectEntity)
        {
            mPersistentEffectEntity->fDelete();
            mPersistentEffectEntity.fRelease();
        }
        mPersistentHit.fRelease();
    }
}
} // namespace Gav
