/*
 * Records a value partly counted before: 10 with 4 stored adds 6 to the total, while the best
 * compares the whole 10.
 */
#include "game/uidata/tStatRecord.hpp"

#include <algorithm>
#include <ctime>

namespace Gav
{
void tStatRecord::fAddUnstored(Ekr::f32 value, Ekr::f32 stored)
{
    mTotal += value - stored;
    mBest = std::max(mBest, value);
    mLastUpdate = Ekr::Time::tDateTime::fFromSeconds(static_cast<Ekr::s64>(std::time(nullptr)), true);
}
} // namespace Gav
