#pragma once

// The bosses a level registered, shown as health bars on every local player's HUD: each change
// (a boss added, the bars hidden, a boss's health, stage or colour) goes to the HUD of each local
// player in the order of the players. The list only grows; hiding leaves the bosses in it, and
// they are let go with the list. It is the level's boss health bars: its canvas (script class
// "ScreenSpaceHealthBarList") is made for the user of the application's first player and sits on
// the HUD layer the level names, but none of its script methods is called: the bars are drawn
// by the in-game movie. Main thread only.

#include "game/level/services/tBossHealthBars.hpp"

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
class tUser;
} // namespace Ekr

namespace Gav
{
class tInGameMenu;

namespace Gui
{
class tScreenSpaceHealthBarList : public tBossHealthBars
{
public:
    // Visits the HUD of each local player, in the order of the players.
    using tForEachHud = std::function<void(const std::function<void(tInGameMenu&)>&)>;

    // Without a script (or a user) the list makes no canvas and still forwards every change.
    explicit tScreenSpaceHealthBarList(tForEachHud forEachHud, const Ekr::tResourcePtr& script = {},
                                       Ekr::tUser* user = nullptr);
    ~tScreenSpaceHealthBarList() override;

    // Lists the boss (counted) and shows its bar on every HUD with its wave icon, its localised
    // name and its stage count.
    void fAddBoss(Ekr::tThreadSafeRefCounter& boss, const Ekr::tStringPtr& icon, const std::u16string& name,
                  Ekr::u32 stageCount);
    // As above, with what the game works out of the boss unit (no icon, name or stages for a
    // logic that is no unit).
    void fAddBoss(Ekr::tLogic& boss) override;
    // "ScreenSpaceHealthBarList" in "Gui": no member is called; the bars are the HUD movie's.
    static constexpr const char* cScriptName = "ScreenSpaceHealthBarList";
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // Its entry of the application's UI script table.
    static constexpr Ekr::u32 cUiScriptSlot = 18;
    static constexpr const char* cCreateFunction = "CanvasCreateScreenSpaceHealthBarList";
    void fHideAll() override;
    void fSetHealth(Ekr::f32 fraction) override;
    void fSetStage(Ekr::u32 stage, Ekr::f32 value) override;
    void fSetColor(const Ekr::Math::tVec4f& colour) override;
    void fPutOnHudLayer(const char* layer) override;

    Ekr::u32 fBossCount() const noexcept { return mBosses.fCount(); }
    Ekr::tUser* fUser() const noexcept { return mUser.fGetRawPtr(); }

private:
    void fForEachHud(const std::function<void(tInGameMenu&)>& call) const
    {
        if (mForEachHud)
        {
            mForEachHud(call);
        }
    }

    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    tForEachHud mForEachHud;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tThreadSafeRefCounter>> mBosses;
};
} // namespace Gui
} // namespace Gav
