#pragma once

// Turns its entity's shape into a trigger volume (script class "ProximityLogic"): a periodic
// query over the shape tells script when the number of entities inside changes
// ("EntityCountChangedCallback", called with the logic) and which entities came in
// ("NewEntCallback", called once per entity and refresh). Disabling empties the query and
// reports the empty count once; an entity without a shape reports nothing.

#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/script/tScriptObject.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tProximityLogic : public tDerivedLogic<tProximityLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tProximityLogic();
    ~tProximityLogic() override;

    void fOnSpawn() override;
    // The query is cleared and the callbacks forgotten.
    void fOnDelete() override;
    // Paused: out of the think list; resumed: in it.
    void fOnPause(Ekr::u32 pauseMask) override;
    // While enabled: the query's countdown and, when due, its refresh, then the callbacks. The
    // think step comes after the units move, so a change the query finds reaches the script in
    // the frame that made it.
    void fThinkST(Ekr::f32 dt) override;

    bool fEnabled() const noexcept { return mEnabled != 0; }
    void fSetEnabled(bool enabled);
    Ekr::tProximity& fProximity() noexcept { return *mProximity; }
    Ekr::u32 fLastCount() const noexcept { return mLastCount; }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::tScriptObject mCountCallback;
    Ekr::tScriptObject mNewEntityCallback;

private:
    // The callbacks for what the query holds now.
    void fReport();

    Ekr::tRefCounterPtr<Ekr::tProximity> mProximity;
    Ekr::u32 mEnabled = 1;
    Ekr::u32 mLastCount = 0;
    // Refreshes of the query, and the one whose newly entered entities were reported.
    Ekr::u32 mRefreshes = 0;
    Ekr::u32 mReportedRefresh = 0;
};
} // namespace Gav
