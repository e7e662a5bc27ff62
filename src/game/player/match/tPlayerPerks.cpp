// The perks and barrage a level's set-up gives a player from its hero.

#include "game/player/tBarrageController.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerStatsRecorder.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
void tPlayer::fCollectResources(const std::function<void(const Ekr::tFilePathPtr&)>& collector) const
{
    if (mBarrageController)
    {
        mBarrageController->fCollectResources(collector);
    }
    if (mPerkManager)
    {
        mPerkManager->fForEachSpawnedScene(collector);
    }
}

// The slot picks the table in the hero's data file and the hero's choice picks the row in it. A
// missing hero, file or table, a negative row or one past the end gives the empty key; with two
// rows, row 2 does.
Ekr::tStringPtr tPlayer::fPerkKey(Ekr::u32 slot) const
{
    const tHeroConfigInfo* hero = mProfile.fCurrentHeroConfig();
    const Ekr::lip::tDataTableFile* file = hero != nullptr ? fPlayerHost().fHeroDataFile(*this) : nullptr;
    const Ekr::lip::tDataTable* list = file != nullptr ? file->fTable(static_cast<Ekr::s32>(slot)) : nullptr;
    const Ekr::s32 row = hero != nullptr ? hero->fPerk(slot) : -1;
    return list != nullptr && row >= 0 && static_cast<Ekr::u32>(row) < list->fRowCount()
               ? list->fRowName(static_cast<Ekr::u32>(row))
               : Ekr::tStringPtr();
}

// Without a user or a hero the existing manager and controller stay. Otherwise both are replaced
// before keys are added, so a repeated set-up does not pile up perks or barrages.
void tPlayer::fSetupPerks()
{
    const tHeroConfigInfo* hero = mProfile.fCurrentHeroConfig();
    if (fUserPtr() == nullptr || hero == nullptr)
    {
        return;
    }
    mPerkManager = new tPerkManager(this);
    mBarrageController = new tBarrageController(*this);
    for (Ekr::u32 slot = 0; slot < 3; ++slot)
    {
        const Ekr::tStringPtr key = fPerkKey(slot);
        if (slot == 0)
        {
            // Slot 0 holds the barrage; its key is added even when empty.
            mBarrageController->fAddBarrageKey(key);
        }
        else
        {
            mPerkManager->fAddPerk(key);
        }
    }
    // The chosen perks' functions of the hero's set-up script take the player.
    if (fPlayerHost().fLoadHeroSetupScript(*this))
    {
        Ekr::tScriptVm& script = Ekr::tScriptVm::fInstance();
        HSQUIRRELVM vm = script.fVm();
        fPushScriptInstance(vm);
        // Index -1 is the stack's top, so the instance must be wrapped before the pop that
        // rebalances the stack.
        const Ekr::tScriptObject self(vm, SQInteger{-1});
        sq_pop(vm, 1);
        hero->fApplyPerks(self, script.fRootTable());
    }
    // Runs with or without a set-up script, once the barrage and perks are in place.
    fBuildActionBar();
}
} // namespace Gav
