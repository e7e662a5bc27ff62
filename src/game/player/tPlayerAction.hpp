#pragma once

// One entry of a player's action bar (script class "PlayerAction"): what it shows, what it
// costs in action-meter points, its place in the list, the vehicle-sheet row it calls in and
// the listeners that carry it out when it is used. Copies keep the listeners.

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tPlayerAction
{
public:
    using tUseEvent = Ekr::tCallbackEvent<tPlayerAction*>;
    using tListener = tUseEvent::tListener;

    tPlayerAction() = default;
    tPlayerAction(const Ekr::tFilePathPtr& icon, const Ekr::tFilePathPtr& lockedIcon, Ekr::u32 cost)
        : mIcon(icon), mLockedIcon(lockedIcon), mCost(cost)
    {
    }
    tPlayerAction(const tPlayerAction& other) { *this = other; }
    tPlayerAction& operator=(const tPlayerAction& other);

    // A listener hears every use once, however often it is added.
    void fAddListener(tListener* listener) { mUseEvent.fConnect(listener); }
    // Script "UseAction": every listener, in the order they were added, hears the action.
    void fUse() { mUseEvent.fFire(this); }

    // Script class "PlayerAction": "Icon", "LockedIcon", "GameDollarCost", "Index", "Name" and
    // "UseAction"; scripts get copies of the player's records, and make records of their own.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::tFilePathPtr mIcon;
    Ekr::tFilePathPtr mLockedIcon;
    Ekr::u32 mCost = 0;
    Ekr::u32 mIndex = 0;
    Ekr::s32 mRow = 0;
    // The localisation id of its fly-in text.
    Ekr::tStringPtr mName;

private:
    tUseEvent mUseEvent;
};
} // namespace Gav
