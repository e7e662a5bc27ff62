/*
 * Answers the HUD's questions from the running application: scripts, texts, layers, users, screen
 * and money. The service keeps no state of its own beyond a reference to the application, so each
 * answer reflects the application at the time of the call. Lookups that find nothing give an empty
 * or null result or zero instead of failing, and callers have to expect that. The install and
 * remove functions at the end register it as the HUD service and take it away.
 */
#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/hud/base/tHudServices.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/ui/canvas/tCanvas.hpp"

#include <memory>

namespace Gav
{
namespace
{
class tGameAppHudServices final : public Gui::tHudServices
{
public:
    explicit tGameAppHudServices(tGameApp& app) noexcept : mApp(app) {}

    Ekr::tResourcePtr fHudScript(Ekr::u32 entry) const override
    {
        // The index is checked before the table is asked: an entry equal to cUiScriptCount is
        // already one too many and gives an empty pointer.
        return entry < tGameApp::cUiScriptCount ? mApp.fUiScript(entry) : Ekr::tResourcePtr();
    }
    Ekr::tResourcePtr fScriptFile(const Ekr::tFilePathPtr& path) const override
    {
        // The resource id is built from both the script-file type and the path, so the path alone
        // does not identify the file.
        return mApp.fResourceDepot().fQuery(tGameApp::fCompiledResourceId(Ekr::Rtti::FixedId::tScriptFile, path));
    }
    Ekr::tLocalizedString fUnitPurchaseText(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country,
                                            Ekr::s32 cost) const override
    {
        return mApp.fUnitPurchaseText(unitId, country, cost);
    }
    Ekr::Gui::tCanvasFrame* fHudLayer(const char* name) const override
    {
        const Ekr::tScriptObject layer = mApp.fHudLayer(Ekr::tStringPtr(name));
        // The cast checks nothing at run time: whatever is registered under this name has to be a
        // canvas frame.
        return static_cast<Ekr::Gui::tCanvasFrame*>(layer.fGetInstance());
    }
    tUserList fLocalUsersOfTeam(Ekr::s32 team) const override
    {
        tUserList users;
        for (const tPlayerPtr& player : mApp.fPlayers())
        {
            if (player && player->fIsLocalUser() && player->fTeam() == team)
            {
                users.emplace_back(player->fUserPtr());
            }
        }
        return users;
    }
    // Unlike the team query this takes local players of any team, but leaves out users whose
    // viewport is virtual.
    tUserList fViewingUsers() const override
    {
        tUserList users;
        for (const tPlayerPtr& player : mApp.fPlayers())
        {
            // The order matters: the player and then its user are tested for null before the
            // viewport question dereferences them.
            if (player && player->fIsLocalUser() && player->fUser() != nullptr &&
                !player->fUser()->fIsViewportVirtual())
            {
                users.emplace_back(player->fUserPtr());
            }
        }
        return users;
    }
    bool fIsSinglePlayer() const override { return mApp.fCurrentLevelLoadInfo().mGameMode.fIsSinglePlayer(); }
    Ekr::Gfx::tScreen* fAppScreen() const override
    {
        // The renderer is a part of the screen object, so its address is formed only when a screen
        // exists. The caller gets a plain pointer and no share in the screen's ownership.
        Ekr::Gfx::tAppScreen* const screen = mApp.fScreen().fGetRawPtr();
        return screen != nullptr ? &screen->fRenderer() : nullptr;
    }
    void fListenToMoney(const Ekr::tUser* user, tMoneyListener& listener) const override
    {
        // With a null user, or one no player belongs to, nothing is connected and the caller is
        // not told.
        if (tPlayer* const player = user != nullptr ? mApp.fGetPlayerByUser(user) : nullptr)
        {
            player->fMoneyChanged().fConnect(&listener);
        }
    }
    Ekr::s32 fMoneyOf(const tPlayer* player) const override { return player != nullptr ? player->fMoney() : 0; }

    const tGameApp& fApp() const noexcept { return mApp; }

private:
    // Not owned: the application has to outlive this service.
    tGameApp& mApp;
};
} // namespace

void fInstallHudServices(tGameApp& app)
{
    fInstallAppService<Gui::tHudServices, tGameAppHudServices>(app);
}

void fRemoveHudServices(const tGameApp& app)
{
    fRemoveAppService<Gui::tHudServices, tGameAppHudServices>(app);
}
} // namespace Gav
