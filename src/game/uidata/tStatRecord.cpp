#include "game/uidata/tStatRecord.hpp"

#include <algorithm>
#include <ctime>

namespace Gav
{
void tStatRecord::fAdd(Ekr::f32 value)
{
    mTotal += value;
    mBest = std::max(mBest, value);
    mLastUpdate = Ekr::Time::tDateTime::fFromSeconds(static_cast<Ekr::s64>(std::time(nullptr)), true);
}
} // namespace Gav
