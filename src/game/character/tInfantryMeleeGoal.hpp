#pragma once

// The melee goal ("InfantryMeleeGoal"): a soldier swings under it. Key frames of the swing
// queue the hit (kind 11), start the lunge (kind 16, its tag the seconds, 0.2 when not above 0)
// and end the move (kind 17); a fire pressed during the swing is held and handed to the
// soldier once the swing ended.

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/goals/tEkrAIGoal.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <optional>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tCharacterLogic;

class tInfantryMeleeGoal : public tDerivedLogic<tInfantryMeleeGoal, Ekr::AI::tEkrAIGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    static constexpr Ekr::u32 GAME_EVENT_USER_FIRE_BEGIN = 11;
    static constexpr Ekr::u32 cKeyFrameQueueHit = 11;
    static constexpr Ekr::u32 cKeyFrameLunge = 16;
    static constexpr Ekr::u32 cKeyFrameEnd = 17;

    void fOnActivate() override;
    void fOnSuspend() override;
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;

    void fSetUseMeleeWeapon(bool use) noexcept { mUseMeleeWeapon = use ? 1 : 0; }
    bool fUseMeleeWeapon() const noexcept { return mUseMeleeWeapon != 0; }
    bool fDone() const noexcept { return mDone != 0; }
    bool fHasDeferredEvent() const noexcept { return mDeferredEvent.has_value(); }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    // The unit's replicated state is absent or this machine's.
    bool fAuthority() const noexcept;
    bool fHandleKeyFrame(Ekr::u32 kind, const Ekr::tStringPtr& tag);

    tCharacterLogic* mCharacter = nullptr;
    Ekr::u8 mUseMeleeWeapon = 1;
    Ekr::u32 mDone = 0;
    std::optional<Ekr::tLogicEvent> mDeferredEvent;
};
} // namespace Gav
