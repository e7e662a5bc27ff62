/*
 * Drives one combo's count from a countdown that kills refill and ticks drain; fComboBonus asks
 * fBonusApplies about the current count, so the bonus is gone once a tick has zeroed it.
 */
#include "game/player/stats/tComboRecord.hpp"

namespace Gav
{
void tComboRecord::fAddToCombo(Ekr::u32 kills, const Ekr::Math::tVec2f& anchor)
{
    if (!(mTimer > 0.0f))
    {
        mActive = 1;
        mStartAnchor = anchor;
        mCount = 0;
    }
    mTimer = mWindow;
    mCount += kills;
}

bool tComboRecord::fTickCombo(Ekr::f32 dt)
{
    mTimer -= dt;
    if (mTimer <= 0.0f && mCount != 0)
    {
        mCount = 0;
        return true;
    }
    return false;
}

bool tComboRecord::fBonusApplies() const noexcept
{
    // Widened to 64 bits so the unsigned count and the signed mEvery and list entries compare by
    // value.
    const Ekr::s64 count = mCount;
    if (count != 0 && (mEvery == 0 || count % mEvery != 0))
    {
        for (const Ekr::s32 listed : mBonusCounts)
        {
            if (listed == count)
            {
                return true;
            }
        }
        return false;
    }
    return count != 0;
}

Ekr::f32 tComboRecord::fComboBonus() const noexcept
{
    return fBonusApplies() ? static_cast<Ekr::f32>(mCount) * mBonusPercent * 0.01f : 0.0f;
}
} // namespace Gav
