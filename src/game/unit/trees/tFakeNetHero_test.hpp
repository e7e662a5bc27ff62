#pragma once

// A hero as its replicated state sees it, for the tests of the state kinds: what its character
// and its entity were asked, in order (100 for control values taken, 43 for a weapon switch,
// 1000 + player for a use, 2000 + player for an end of use, the number of any logic event).

#include "game/unit/net/tNetHeroCharacter.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/scene/events/tLogicEvent.hpp"

#include <vector>

namespace Gav
{
class tFakeHero final : public tUnitLogic, public tNetHeroCharacter
{
public:
    tNetControlBlock fNetControlBlock() const override { return mBlock; }
    void fApplyNetControlBlock(const tNetControlBlock& block) override
    {
        mBlock = block;
        mCalls.push_back(100);
    }
    void fNetSwitchWeapons() override { mCalls.push_back(43); }
    void fKeepHeroSync(tNetSyncComponent* sync) override { mKept = sync; }
    bool fTryToUse(Ekr::s32 player) override
    {
        mCalls.push_back(1000 + player);
        return true;
    }
    bool fEndUse(Ekr::s32 player) override
    {
        mCalls.push_back(2000 + player);
        return true;
    }
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mCalls.push_back(event.mId);
        return true;
    }
    tNetControlBlock mBlock;
    std::vector<Ekr::u32> mCalls;
    Ekr::tRefCounterPtr<tNetSyncComponent> mKept;
};
} // namespace Gav
