#pragma once

// The perk effects on a unit: timed effects that players' perks put on it, each reverted when
// its time runs out, the nesting count of disruptions and the cash-refund factor. In this form
// an effect is a duration and the change that takes it back; the perks come with the players.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <functional>
#include <vector>

namespace Gav
{
class tPerkEffectState : public Ekr::tRefCounter
{
public:
    // Adds an effect for the seconds; the revert runs once when they have passed.
    void fAddTimedEffect(Ekr::f32 seconds, std::function<void()> revert);
    Ekr::u32 fTimedEffectCount() const noexcept { return static_cast<Ekr::u32>(mTimed.size()); }
    // Counts each effect down and reverts and removes those whose time has run out.
    void fTick(Ekr::f32 frameTime);

    // A begin at count 0 and an end at count 1 are the ones that change the unit; both are
    // answered with whether they did.
    bool fBeginDisruption() noexcept { return mDisruptions++ == 0; }
    bool fEndDisruption() noexcept { return mDisruptions > 0 && --mDisruptions == 0; }
    Ekr::u32 fDisruptions() const noexcept { return mDisruptions; }

    Ekr::f32 fRefundFactor() const noexcept { return mRefundFactor; }
    void fSetRefundFactor(Ekr::f32 factor) noexcept { mRefundFactor = factor; }

private:
    struct tTimed
    {
        Ekr::f32 mLeft;
        std::function<void()> mRevert;
    };
    std::vector<tTimed> mTimed;
    Ekr::u32 mDisruptions = 0;
    Ekr::f32 mRefundFactor = 1.0f;
};
using tPerkEffectStatePtr = Ekr::tRefCounterPtr<tPerkEffectState>;
} // namespace Gav
