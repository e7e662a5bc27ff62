#pragma once

// A player's perks, built from the perk file's tables: each perk a list of effects, each
// effect a list of AND triggers, OR triggers and modifier rows. Every frame every character,
// turret and vehicle is tested against every effect of every perk: an effect fires when one of
// its OR triggers passes (the first, which alone is marked) or else when it has AND triggers and
// all of them pass (all marked); a firing effect starts or refreshes its modifiers on the unit.
// The owner's tick clears the marks, and a trigger whose row resets on activation takes the
// owner's counts as its new baselines. A perk with any row missing in its tree is not added.
// Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/player/tUnitPerkState.hpp"

#include <functional>
#include <vector>

namespace Gav
{
class tPlayer;

namespace PerkDevVars
{
// The seconds of a modifier without a "Duration".
extern Ekr::tDevVarFloat gDefaultDuration;
} // namespace PerkDevVars

struct tPerkTrigger
{
    Ekr::tStringPtr mName;
    tPlayer* mOwner = nullptr;
    // The owner's counts at the last reset.
    Ekr::s32 mEnemyTurrets = 0;
    Ekr::s32 mAllyTurrets = 0;
    Ekr::s32 mEnemyWaveUnits = 0;
    Ekr::s32 mAllyWaveUnits = 0;
    // Took part in a firing since the owner's last tick.
    bool mActivated = false;
    // Where the name's row was last found.
    tPerkRowCache mRow;
};

struct tPerkEffect
{
    std::vector<tPerkTrigger> mAndTriggers;
    std::vector<tPerkTrigger> mOrTriggers;
    std::vector<tPerkModifierRef> mModifiers;
    Ekr::tStringPtr mName;
    tPlayer* mOwner = nullptr;
};

struct tPerk
{
    std::vector<tPerkEffect> mEffects;
    Ekr::tStringPtr mName;
    tPlayer* mOwner = nullptr;
};

class tPerkManager : public Ekr::tRefCounter
{
public:
    // A manager without perks; the owner may be null (a manager that only lists scenes).
    static Ekr::tRefCounterPtr<tPerkManager> fCreate(tPlayer* owner);
    explicit tPerkManager(tPlayer* owner) noexcept : mOwner(owner) {}

    tPlayer* fOwner() const noexcept { return mOwner; }
    const std::vector<tPerk>& fPerks() const noexcept { return mPerks; }
    bool fHasPerk(const Ekr::tStringPtr& name) const noexcept;

    // Builds the perk and adds it when every row of its tree exists and it is not present.
    void fAddPerk(const Ekr::tStringPtr& name);
    // Removes the perk; modifiers it started run out their time.
    void fRemovePerk(const Ekr::tStringPtr& name);
    // Every effect of every perk, in order, against the unit.
    void fApplyToUnit(tUnitPerkState& unit);
    // The owner's frame: marks cleared, resetting triggers re-baselined.
    void fResetActivatedTriggers();
    // Each modifier of every effect whose row spawns a scene, with the scene's path.
    void fForEachSpawnedScene(const std::function<void(const Ekr::tFilePathPtr&)>& callback) const;

private:
    bool fBuildEffect(tPerkEffect& effect) const;
    bool fTriggerPasses(tPerkTrigger& trigger, const Ekr::lip::tDataTable& table, const tUnitPerkState& unit) const;

    std::vector<tPerk> mPerks;
    tPlayer* mOwner;
};
using tPerkManagerPtr = Ekr::tRefCounterPtr<tPerkManager>;
} // namespace Gav
