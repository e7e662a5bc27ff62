#pragma once

// The script functions a level registered on one unit for its level events (LEVEL_EVENT values
// 0..4: destroyed, reached the goal, reached the end of its path, at or below 0 hit points, boss
// stage changed), made on the unit's first registration. Firing an event calls every function of
// its list in registration order with the logic attached to the unit's entity as argument; the
// list is walked by index, so a function registered while its event fires runs in the same pass.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/script/tScriptFunction.hpp"

#include <array>

namespace Gav
{
class tUnitLogic;

class tLevelEventCallbacks : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::s32 cEventCount = 5;
    static bool fIsEvent(Ekr::s32 event) noexcept { return event >= 0 && event < cEventCount; }

    ~tLevelEventCallbacks() override;

    // Appends a copy of the function to the event's list; nothing for an event outside 0..4.
    void fAdd(Ekr::s32 event, const Ekr::tScriptFunction& function);
    // Calls the event's list for the unit; return values are ignored.
    void fFire(Ekr::s32 event, tUnitLogic& unit);
    Ekr::u32 fCount(Ekr::s32 event) const noexcept { return fIsEvent(event) ? mLists[event].fCount() : 0; }

private:
    std::array<Ekr::tGrowableArray<Ekr::tScriptFunction>, cEventCount> mLists;
};
using tLevelEventCallbacksPtr = Ekr::tRefCounterPtr<tLevelEventCallbacks>;
} // namespace Gav
