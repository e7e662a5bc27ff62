#include "game/player/tPlayerAction.hpp"

namespace Gav
{
tPlayerAction& tPlayerAction::operator=(const tPlayerAction& other)
{
    if (this == &other)
    {
        return *this;
    }
    mIcon = other.mIcon;
    mLockedIcon = other.mLockedIcon;
    mCost = other.mCost;
    mIndex = other.mIndex;
    mRow = other.mRow;
    mName = other.mName;
    mUseEvent.fDisconnectAll();
    for (tListener* listener : other.mUseEvent.mListeners)
    {
        mUseEvent.fConnect(listener);
    }
    return *this;
}
} // namespace Gav
