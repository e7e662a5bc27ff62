#pragma once

// The bosses a level registered, shown as health bars on every local player's HUD: each change
// (a boss added, the bars hidden, a boss's health, stage or colour) goes to the HUD of each local
// player in the order of the players. The list only grows; hiding leaves the bosses in it, and
// they are let go with the list. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <functional>
#include <string>

namespace Ekr
{
class tLogic;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tInGameMenu;

namespace Gui
{
class tScreenSpaceHealthBarList
{
public:
    // Visits the HUD of each local player, in the order of the players.
    using tForEachHud = std::function<void(const std::function<void(tInGameMenu&)>&)>;

    explicit tScreenSpaceHealthBarList(tForEachHud forEachHud) : mForEachHud(std::move(forEachHud)) {}

    // Lists the boss (counted) and shows its bar on every HUD with its wave icon, its localised
    // name and its stage count.
    void fAddBoss(Ekr::tThreadSafeRefCounter& boss, const Ekr::tStringPtr& icon, const std::u16string& name,
                  Ekr::u32 stageCount);
    // As above, with what the game works out of the boss unit (no icon, name or stages for a
    // logic that is no unit).
    void fAddBoss(Ekr::tLogic& boss);
    // "ScreenSpaceHealthBarList" in "Gui": no member is called; the bars are the HUD movie's.
    static constexpr const char* cScriptName = "ScreenSpaceHealthBarList";
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    void fHideAll();
    void fSetHealth(Ekr::f32 fraction);
    void fSetStage(Ekr::u32 stage, Ekr::f32 value);
    void fSetColor(Ekr::f32 r, Ekr::f32 g, Ekr::f32 b, Ekr::f32 a);

    Ekr::u32 fBossCount() const noexcept { return mBosses.fCount(); }

private:
    void fForEachHud(const std::function<void(tInGameMenu&)>& call) const
    {
        if (mForEachHud)
        {
            mForEachHud(call);
        }
    }

    tForEachHud mForEachHud;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tThreadSafeRefCounter>> mBosses;
};
} // namespace Gui
} // namespace Gav
