/*
 * Builds perks from the table rows, tests their effects against units and keeps the marks and
 * baselines of their triggers. Adding a perk resolves its effects, triggers and modifiers by name
 * into a tree held by the manager. Applying walks that tree for one unit, marks the triggers that
 * caused a firing and hands the modifiers to the unit. Baselines move only in the reset, so the
 * units tested between two resets are measured against the same counts.
 */
#include "game/player/tPerkManager.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/math/Math.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;
using tTrig = tPerkTriggersTable::tColumn;

namespace PerkDevVars
{
tDevVarFloat gDefaultDuration("Gameplay_Perks_DefaultDuration", 1.0f);
} // namespace PerkDevVars

namespace
{
template <typename T>
bool fHasName(const std::vector<T>& items, const tStringPtr& name)
{
    return std::any_of(items.begin(), items.end(), [&](const T& item) { return item.mName == name; });
}

// The owner's statistic, truncated.
s32 fStatOf(const tPlayer& owner, const tStringPtr& id)
{
    // A statistic of 2.9 counts as 2, and a value beyond the s32 range is clamped to it.
    return Ekr::fTruncateSaturated<Ekr::s32>(owner.fStats().fStat(id));
}

// Matches a table cell's string id against the value strings of the AI flags, counting up from 0
// until an empty string ends the list. An id that belongs to no flag does not hold. The context
// must be the tUnitPerkState that fTriggerPasses hands over, as the cast cannot check it.
bool fAIFlagHolds(u32 id, const void* context)
{
    const tUnitPerkState& unit = *static_cast<const tUnitPerkState*>(context);
    for (u32 flag = 0; !AIFLAGEnumToValueString(flag).fEmpty(); ++flag)
    {
        if (AIFLAGEnumToValueString(flag).fId() == id)
        {
            return unit.fAIFlag(static_cast<s32>(flag));
        }
    }
    return false;
}
} // namespace

tPerkManagerPtr tPerkManager::fCreate(tPlayer* owner)
{
    return tPerkManagerPtr(new tPerkManager(owner));
}

bool tPerkManager::fHasPerk(const tStringPtr& name) const noexcept
{
    return fHasName(mPerks, name);
}

// Fills an effect whose name is already set. The tables must exist, which fAddPerk checks first. A
// missing trigger or modifier row makes the result false but does not stop the filling, so after a
// failure the effect is only partly built and must be dropped.
bool tPerkManager::fBuildEffect(tPerkEffect& effect) const
{
    tPerkTables& tables = *tPerkTables::fInstance();
    const tPerkRow row(*tables.mEffects, effect.mName);
    if (!row.fExists())
    {
        return false;
    }
    bool ok = true;
    const auto fTriggers = [&](u32 column, std::vector<tPerkTrigger>& out)
    {
        for (const tStringPtr& name : row.fNameList(column))
        {
            if (tables.mTriggers->fRow(name) < 0)
            {
                ok = false;
            }
            else if (!fHasName(out, name))
            {
                tPerkTrigger trigger;
                trigger.mName = name;
                // The trigger carries the owner itself, because fTriggerPasses reads it from there
                // and not from the manager. Its baselines start at 0, so counts run from the
                // beginning of the statistics until a first reset.
                trigger.mOwner = mOwner;
                out.push_back(trigger);
            }
        }
    };
    fTriggers(tPerkEffectsTable::cANDTriggers, effect.mAndTriggers);
    fTriggers(tPerkEffectsTable::cORTriggers, effect.mOrTriggers);
    for (const tStringPtr& name : row.fNameList(tPerkEffectsTable::cModifiers))
    {
        if (tables.mModifiers->fRow(name) < 0)
        {
            ok = false;
        }
        else if (!fHasName(effect.mModifiers, name))
        {
            effect.mModifiers.push_back(tPerkModifierRef{name, 0.0f, {}});
        }
    }
    return ok;
}

void tPerkManager::fAddPerk(const tStringPtr& name)
{
    tPerkTables* tables = tPerkTables::fInstance();
    if (tables == nullptr || fHasPerk(name))
    {
        return;
    }
    const tPerkRow row(*tables->mPerks, name);
    if (!row.fExists())
    {
        return;
    }
    // The perk is put together in a local and added last, so an early return on a bad effect
    // leaves mPerks as it was.
    tPerk perk;
    perk.mName = name;
    perk.mOwner = mOwner;
    for (const tStringPtr& effectName : row.fNameList(tPerksTable::cPerkEffects))
    {
        tPerkEffect effect;
        effect.mName = effectName;
        effect.mOwner = mOwner;
        if (!fBuildEffect(effect))
        {
            return;
        }
        // A repeated effect name is built again and then dropped; the first one keeps its place.
        if (!fHasName(perk.mEffects, effectName))
        {
            perk.mEffects.push_back(std::move(effect));
        }
    }
    mPerks.push_back(std::move(perk));
}

void tPerkManager::fRemovePerk(const tStringPtr& name)
{
    // Fills the gap with the last perk instead of shifting the rest: removing A from A, B, C
    // leaves C, B, which is also the order fApplyToUnit then follows. Going from the back means
    // the perk moved in has already been checked.
    for (std::size_t i = mPerks.size(); i-- > 0;)
    {
        if (mPerks[i].mName == name)
        {
            // The last perk is simply popped, as moving it onto itself could empty it.
            if (i + 1 != mPerks.size())
            {
                mPerks[i] = std::move(mPerks.back());
            }
            mPerks.pop_back();
        }
    }
}

// The conditions are joined by AND, and a blank cell skips its condition, so a row with no cells
// passes for any present unit when the trigger has an owner. It marks nothing itself; the trigger
// is not const because its row cache is updated.
bool tPerkManager::fTriggerPasses(tPerkTrigger& trigger, const lip::tDataTable& table,
                                  const tUnitPerkState& unit) const
{
    const tPlayer* owner = trigger.mOwner;
    if (owner == nullptr || !unit.fHasUnit())
    {
        return false;
    }
    const tPerkRow row(*tPerkTables::fInstance()->mTriggers, table, trigger.mName, trigger.mRow);
    if (!row.fExists())
    {
        return false;
    }
    if (row.fHas(tTrig::cTeamFilter))
    {
        static const tStringPtr cAlly("ALLY");
        static const tStringPtr cEnemy("ENEMY");
        const tStringPtr filter = row.fText(tTrig::cTeamFilter);
        const bool sameTeam = unit.fTeam() == owner->fTeam();
        // Any other filter text matches neither side and fails for every unit.
        if (!(filter == cAlly && sameTeam) && !(filter == cEnemy && !sameTeam))
        {
            return false;
        }
    }
    // Every flag listed must hold at the same time, whereas one match is enough for the unit types
    // below.
    if (row.fHas(tTrig::cAIFlagsFilter) &&
        !row.fEveryListId(tTrig::cAIFlagsFilter, &fAIFlagHolds, &unit))
    {
        return false;
    }
    if (row.fHas(tTrig::cUnitTypesFilter))
    {
        const s32 type = unit.fUnitType();
        // A negative type must not be cast to u32, so an empty name is looked up instead.
        const tStringPtr name = type >= 0 ? UNIT_TYPEEnumToValueString(static_cast<u32>(type)) : tStringPtr();
        if (!row.fListHolds(tTrig::cUnitTypesFilter, name))
        {
            return false;
        }
    }
    struct tCount
    {
        u32 mColumn;
        const tStringPtr* mStat;
        s32 mBaseline;
    };
    const tCount counts[] = {
        {tTrig::cNumEnemyTurretsDestroyed, &SessionStatIds::fTurretsDestroyed(), trigger.mEnemyTurrets},
        {tTrig::cNumAllyTurretsDestroyed, &SessionStatIds::fTurretsLost(), trigger.mAllyTurrets},
        {tTrig::cNumEnemyWaveUnitsDestroyed, &SessionStatIds::fWaveUnitsDestroyed(), trigger.mEnemyWaveUnits},
        {tTrig::cNumAllyWaveUnitsDestroyed, &SessionStatIds::fWaveUnitsLost(), trigger.mAllyWaveUnits},
    };
    for (const tCount& count : counts)
    {
        // Compares what was gained since the baseline. With 3 required and a baseline of 3, a
        // total of 5 gives 2 and fails, while 6 gives 3 and passes.
        if (row.fHas(count.mColumn) &&
            static_cast<u32>(fStatOf(*owner, *count.mStat) - count.mBaseline) < row.fU32(count.mColumn))
        {
            return false;
        }
    }
    if (row.fHas(tTrig::cTotalCash) &&
        owner->fMoney() < static_cast<s32>(row.fU32(tTrig::cTotalCash)))
    {
        return false;
    }
    if (row.fHas(tTrig::cDistanceFromAllyHero))
    {
        const f32 limit = row.fFloat(tTrig::cDistanceFromAllyHero);
        // Stays -1 without a controlling player or hero, which puts the unit within any limit of
        // zero or more.
        f32 distance = -1.0f;
        // The hero is that of the player controlling the unit, who need not be the perk's owner.
        const tPlayer* linked = unit.fControllingPlayer();
        if (const tEntity* hero = linked != nullptr ? linked->fHeroUnit() : nullptr)
        {
            const Math::tVec3f from = unit.fPosition();
            const Math::tVec3f to = hero->fGetMatrix().fTranslation();
            // Height is left out: offsets of 6 in x and 8 in z give 10 however far apart the two
            // are in y.
            distance = std::hypot(from.x - to.x, from.z - to.z);
        }
        if (!(limit >= 0.0f && distance < limit))
        {
            return false;
        }
    }
    return true;
}

void tPerkManager::fApplyToUnit(tUnitPerkState& unit)
{
    tPerkTables* tables = tPerkTables::fInstance();
    if (tables == nullptr || mPerks.empty())
    {
        return;
    }
    const lip::tDataTable& triggers = tables->mTriggers->fTable();
    for (tPerk& perk : mPerks)
    {
        for (tPerkEffect& effect : perk.mEffects)
        {
            bool fire = false;
            for (tPerkTrigger& trigger : effect.mOrTriggers)
            {
                if (fTriggerPasses(trigger, triggers, unit))
                {
                    trigger.mActivated = true;
                    fire = true;
                    // Later OR triggers stay untested and unmarked, so they keep their baselines
                    // in the next reset.
                    break;
                }
            }
            // The emptiness test is needed because std::all_of is true for an empty list, which
            // would fire an effect without triggers.
            if (!fire && !effect.mAndTriggers.empty())
            {
                fire = std::all_of(effect.mAndTriggers.begin(), effect.mAndTriggers.end(),
                                   [&](tPerkTrigger& trigger) { return fTriggerPasses(trigger, triggers, unit); });
                // Marks wait until all have passed; a trigger that passed beside a failing one
                // must not lose its count in the reset.
                if (fire)
                {
                    for (tPerkTrigger& trigger : effect.mAndTriggers)
                    {
                        trigger.mActivated = true;
                    }
                }
            }
            if (fire)
            {
                for (const tPerkModifierRef& modifier : effect.mModifiers)
                {
                    unit.fAddModifier(modifier);
                }
            }
        }
    }
}

// Belongs after the units of a frame have been tested: a baseline moved earlier would make a
// counting trigger fail for the units still to come.
void tPerkManager::fResetActivatedTriggers()
{
    tPerkTables* tables = tPerkTables::fInstance();
    if (tables == nullptr)
    {
        return;
    }
    const auto fReset = [&](tPerkTrigger& trigger)
    {
        if (!trigger.mActivated)
        {
            return;
        }
        trigger.mActivated = false;
        if (mOwner != nullptr && tPerkRow(*tables->mTriggers, trigger.mName).fBool(tTrig::cResetOnActivate))
        {
            // All four counts are taken, whichever of them the row tests.
            trigger.mAllyTurrets = fStatOf(*mOwner, SessionStatIds::fTurretsLost());
            trigger.mAllyWaveUnits = fStatOf(*mOwner, SessionStatIds::fWaveUnitsLost());
            trigger.mEnemyTurrets = fStatOf(*mOwner, SessionStatIds::fTurretsDestroyed());
            trigger.mEnemyWaveUnits = fStatOf(*mOwner, SessionStatIds::fWaveUnitsDestroyed());
        }
    };
    for (tPerk& perk : mPerks)
    {
        for (tPerkEffect& effect : perk.mEffects)
        {
            std::for_each(effect.mAndTriggers.begin(), effect.mAndTriggers.end(), fReset);
            std::for_each(effect.mOrTriggers.begin(), effect.mOrTriggers.end(), fReset);
        }
    }
}

void tPerkManager::fForEachSpawnedScene(const std::function<void(const tFilePathPtr&)>& callback) const
{
    tPerkTables* tables = tPerkTables::fInstance();
    if (tables == nullptr)
    {
        return;
    }
    for (const tPerk& perk : mPerks)
    {
        for (const tPerkEffect& effect : perk.mEffects)
        {
            for (const tPerkModifierRef& modifier : effect.mModifiers)
            {
                // Called once per modifier, so a scene named by two effects is reported twice. No
                // owner is needed here.
                const tPerkRow row(*tables->mModifiers, modifier.mName);
                if (row.fHas(tPerkModifiersTable::cSpawnEkrmlOnTarget))
                {
                    callback(row.fPath(tPerkModifiersTable::cSpawnEkrmlOnTarget));
                }
            }
        }
    }
}
} // namespace Gav
