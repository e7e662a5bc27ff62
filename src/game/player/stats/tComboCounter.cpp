/*
 * Each event refills a countdown that fTickCombo drains; the count stands until the tick that
 * empties the timer, so a bonus has to be read with fComboBonus before then.
 */
#include "game/player/stats/tComboCounter.hpp"

namespace Gav
{
void tComboCounter::fAddToCombo(Ekr::u32 n, const Ekr::Math::tVec2f& position)
{
    if (!(mTimer > 0.0f))
    {
        mActive = 1;
        mStartAnchor = position;
        mCount = 0;
    }
    mTimer = mWindow;
    mCount += n;
}

bool tComboCounter::fTickCombo(Ekr::f32 dt)
{
    mTimer -= dt;
    if (mTimer <= 0.0f && mCount != 0)
    {
        mCount = 0;
        return true;
    }
    return false;
}

tComboCounter::tBonus tComboCounter::fComboBonus() const noexcept
{
    const Ekr::s64 count = mCount;
    if (count == 0)
    {
        return {};
    }
    // The mEvery > 0 test also keeps the modulo from dividing by zero; with mEvery 5, count 10
    // earns.
    bool earned = mEvery > 0 && count % mEvery == 0;
    for (Ekr::u32 i = 0; !earned && i < mBonusCounts.fCount(); ++i)
    {
        earned = mBonusCounts[i] == count;
    }
    return earned ? tBonus{true, static_cast<Ekr::f32>(mCount) * mBonusPercent * 0.01f} : tBonus{};
}
} // namespace Gav
