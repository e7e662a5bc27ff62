#pragma once

// The HUD of the level's two goals, made when a single-player or co-op level is prepared. Its
// script object (the level script's "RationTicketUI") is the goal panel's canvas script, which
// the in-game HUD makes; until it does, the object has none, and the goals' awards, failures,
// progress and new ranks reach the HUD through the level's match outlets.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/script/tScriptObject.hpp"

namespace Gav
{
class tLevelGoalHud : public Ekr::tRefCounter
{
public:
    const Ekr::tScriptObject& fScriptObject() const noexcept { return mScriptObject; }
    void fSetScriptObject(const Ekr::tScriptObject& object) { mScriptObject = object; }

private:
    Ekr::tScriptObject mScriptObject;
};
using tLevelGoalHudPtr = Ekr::tRefCounterPtr<tLevelGoalHud>;
} // namespace Gav
